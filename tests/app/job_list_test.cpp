// The job list's selection, duplicate test, removal and clearing.
#include "app/job_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace corvane {
namespace {

// MakeJobs names its jobs /videos/clipN.mp4 and flags only the job at current as Selected. The
// flag and CurrentJob therefore agree from the start, and -1 or an index past the end flags none.
Jobs MakeJobs(int count, int current = -1) {
    Jobs jobs;
    for (int i = 0; i < count; ++i) {
        TList_item job;
        job.FileName = QStringLiteral("/videos/clip%1.mp4").arg(i);
        job.Selected = i == current;
        jobs.JobList.push_back(job);
    }
    jobs.CurrentJob = current;
    return jobs;
}

std::vector<QString> Names(const Jobs& jobs) {
    std::vector<QString> names;
    for (const TList_item& job : jobs.JobList) names.push_back(job.FileName);
    return names;
}

// SelectedIndexes lists every flagged job, so expecting a single index also proves no other job
// stayed flagged.
std::vector<int> SelectedIndexes(const Jobs& jobs) {
    std::vector<int> selected;
    for (std::size_t i = 0; i < jobs.JobList.size(); ++i)
        if (jobs.JobList[i].Selected) selected.push_back(static_cast<int>(i));
    return selected;
}

TEST(JobList, NewRecordHasTheDocumentedDefaults) {
    const TList_item job;
    EXPECT_FALSE(job.Selected);
    EXPECT_TRUE(job.Thumbnail.isNull());
    // -1 marks a value that is not known yet, for channels, aspect ratio, duration and the current
    // job alike.
    EXPECT_EQ(job.AudioChannels, -1);
    EXPECT_EQ(job.AspectRatio, -1.0f);
    EXPECT_EQ(job.Duration, -1);
    EXPECT_TRUE(job.InputFormat.isEmpty());
    EXPECT_EQ(Jobs{}.CurrentJob, -1);
}

TEST(JobList, DuplicateTestIsExactAndCaseSensitive) {
    const Jobs jobs = MakeJobs(3);
    // HasJobFor compares the path text exactly: letter case, a trailing space and "./" all count
    // as different paths. An empty list holds nothing, not even an empty name.
    EXPECT_TRUE(HasJobFor(jobs, QStringLiteral("/videos/clip1.mp4")));
    EXPECT_FALSE(HasJobFor(jobs, QStringLiteral("/videos/CLIP1.mp4")));
    EXPECT_FALSE(HasJobFor(jobs, QStringLiteral("/videos/clip1.mp4 ")));
    EXPECT_FALSE(HasJobFor(jobs, QStringLiteral("/videos/./clip1.mp4")));
    EXPECT_FALSE(HasJobFor(Jobs{}, QString()));
}

TEST(JobList, AfterAddTheLastJobIsTheSelectedOne) {
    Jobs jobs = MakeJobs(4, 1);
    // Both CurrentJob and the Selected flag move from job 1 to job 3, the last of four.
    EXPECT_TRUE(SelectLastJob(jobs));
    EXPECT_EQ(jobs.CurrentJob, 3);
    EXPECT_EQ(SelectedIndexes(jobs), std::vector<int>{3});

    Jobs empty;
    empty.CurrentJob = -1;
    // An empty list has no job to select, so the call reports no change and leaves -1.
    EXPECT_FALSE(SelectLastJob(empty));
    EXPECT_EQ(empty.CurrentJob, -1);
}

TEST(JobList, PressOnARowSelectsIt) {
    struct Case {
        int index;
        bool changed;
        int current;
    };
    // Starting from job 1 of 3: pressing 2 or 0 changes the selection. Pressing the current row,
    // an index past the end or -1 returns false and leaves job 1 selected.
    const Case cases[] = {{2, true, 2}, {0, true, 0}, {1, false, 1}, {3, false, 1}, {-1, false, 1}};
    for (const Case& c : cases) {
        Jobs jobs = MakeJobs(3, 1);
        EXPECT_EQ(SelectJob(jobs, c.index), c.changed) << c.index;
        EXPECT_EQ(jobs.CurrentJob, c.current) << c.index;
        EXPECT_EQ(SelectedIndexes(jobs), std::vector<int>{c.current}) << c.index;
    }
}

TEST(JobList, RemovingSelectsTheFollowingOrTheNewLastJob) {
    struct Case {
        int count, current;
        bool removed;
        int newCurrent;
        std::vector<QString> left;
    };
    const QString c0 = QStringLiteral("/videos/clip0.mp4");
    const QString c1 = QStringLiteral("/videos/clip1.mp4");
    const QString c2 = QStringLiteral("/videos/clip2.mp4");
    const Case cases[] = {
        {3, 1, true, 1, {c0, c2}},  // the job after the removed one
        {3, 2, true, 1, {c0, c1}},  // the last job: the new last one
        {3, 0, true, 0, {c1, c2}},
        {1, 0, true, -1, {}},       // the only job
        {3, -1, false, -1, {c0, c1, c2}},
    };
    for (const Case& c : cases) {
        Jobs jobs = MakeJobs(c.count, c.current);
        EXPECT_EQ(RemoveCurrentJob(jobs), c.removed);
        EXPECT_EQ(jobs.CurrentJob, c.newCurrent);
        EXPECT_EQ(Names(jobs), c.left);
        // The selection flag is checked only while a job remains selected.
        if (c.newCurrent >= 0) {
            EXPECT_EQ(SelectedIndexes(jobs), std::vector<int>{c.newCurrent});
        }
    }
}

TEST(JobList, ClearEmptiesTheList) {
    Jobs jobs = MakeJobs(5, 3);
    ClearJobs(jobs);
    EXPECT_TRUE(jobs.JobList.empty());
    // Clearing also resets the selection to -1, so no index is left pointing into the emptied
    // list.
    EXPECT_EQ(jobs.CurrentJob, -1);
}

TEST(JobList, TheCurrentRecordIsTheSelectedJobOrNone) {
    const struct {
        const char* what;
        int count, current;
        const char* file;  // nullptr: no record
    } cases[] = {
        {"none selected", 3, -1, nullptr},
        {"the second", 3, 1, "/videos/clip1.mp4"},
        {"an index past the end", 2, 2, nullptr},
        {"an empty list", 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Jobs jobs = MakeJobs(c.count, c.current);
        const TList_item* job = CurrentJobRecord(jobs);
        if (!c.file) {
            EXPECT_EQ(job, nullptr);
        } else {
            ASSERT_NE(job, nullptr);
            EXPECT_EQ(job->FileName, QLatin1String(c.file));
        }
    }
}

}  // namespace
}  // namespace corvane
