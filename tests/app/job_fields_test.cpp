// What the preview and the editors show for a job's text fields.
#include "app/job_fields.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(PreviewFieldValues, ShowTheJobsValuesAndARecipientPlaceholder) {
    struct Case {
        const char* rate;
        QStringList recipients;
        const char* expected;
    };
    // The recipient is the first of the list, or the placeholder "Recipient" when the list is
    // empty. The date and time drop the seconds.
    const std::vector<Case> cases = {
        {"29.97", {}, "clip|mkv|#3|2026-01-02 03:04|00:01:00;02|Recipient"},
        {"25", {"ana@example.org", "bob"}, "clip|mkv|#3|2026-01-02 03:04|00:01:12:00|ana@example.org"},
        {"", {}, "clip|mkv|#3|2026-01-02 03:04|00:01:12:00|Recipient"},  // no rate probed: 25
    };
    TList_item job;
    job.FileName = QStringLiteral("/media/clip.mkv");
    const QDateTime now(QDate(2026, 1, 2), QTime(3, 4, 5));
    const FieldText text(QStringLiteral("{file}|{ext}|#{index}|{date} {time}|{timecode}|{recipient}"));
    for (const Case& c : cases) {
        job.FrameRateText = QLatin1String(c.rate);
        const FieldValues v = PreviewFieldValues(job, 3, now, c.recipients);
        // Fill is given frame 1800, and {index} shows the 3 passed to PreviewFieldValues.
        EXPECT_EQ(text.Fill(v, 1800), QLatin1String(c.expected)) << c.rate;
    }
}

// The editors open with the selected job's values, played or not; with no
// job selected only what needs no job is known.
TEST(SelectedJobFieldValues, TheSelectedJobOrOnlyWhatNeedsNoJob) {
    Jobs jobs;
    for (const char* name : {"/v/first.mp4", "/v/second.MOV"}) {
        TList_item job;
        job.FileName = QLatin1String(name);
        job.FrameRateText = QStringLiteral("25");
        jobs.JobList.push_back(job);
    }
    struct Case {
        int selected;
        QStringList recipients;
        const char* expected;
    };
    // The index is shown from one, so job 1 reads "#2", and the extension keeps its letter case
    // ("MOV").
    const std::vector<Case> cases = {
        {1, {}, "second|MOV|#2|2026-01-02 03:04|00:00:01:00|Recipient"},
        {0, {"Zoë", "bob"}, "first|mp4|#1|2026-01-02 03:04|00:00:01:00|Zoë"},
        {-1, {}, "{file}|{ext}|#{index}|2026-01-02 03:04|{timecode}|Recipient"},
        {-1, {"Zoë"}, "{file}|{ext}|#{index}|2026-01-02 03:04|{timecode}|Zoë"},
    };
    const QDateTime now(QDate(2026, 1, 2), QTime(3, 4, 5));
    const FieldText text(QStringLiteral("{file}|{ext}|#{index}|{date} {time}|{timecode}|{recipient}"));
    for (const Case& c : cases) {
        jobs.CurrentJob = c.selected;
        // At 25 fps, frame 25 is exactly one second, 00:00:01:00.
        EXPECT_EQ(text.Fill(SelectedJobFieldValues(jobs, now, c.recipients), 25), QString::fromUtf8(c.expected))
            << c.selected;
    }
}

}  // namespace
}  // namespace corvane
