// The messages after an add: unrecognised files and duplicates.
#include "app/add_report.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Builds the expected list: one "/v/fN.avi" line ending in a newline for each N from `from` to
// `to` inclusive, the same paths the loop below adds.
QString Paths(int from, int to) {
    QString list;
    for (int i = from; i <= to; ++i) list += QStringLiteral("/v/f%1.avi\n").arg(i);
    return list;
}

struct ReportCase {
    int count;
    QString unrecognised;
    QString duplicates;
};

TEST(AddReport, SentencesCountsAndAtMostNinePaths) {
    // Zero files give an empty message. One file uses the singular sentence and the count after a
    // colon. More files use the plural with the count in parentheses. Past nine, only the first
    // nine paths are listed, followed by six dots and no newline.
    const ReportCase cases[] = {
        {0, QString(), QString()},
        {1, QStringLiteral("Corvane does not recognizing file: 1\n\n/v/f1.avi\n"),
         QStringLiteral("Below file has been added to list, please don't repeat the adding.\n\n/v/f1.avi\n")},
        {2, QStringLiteral("Corvane does not recognizing files (2):\n\n") + Paths(1, 2),
         QStringLiteral("Below files have been added to list, please don't repeat the adding. (2):\n\n") + Paths(1, 2)},
        {9, QStringLiteral("Corvane does not recognizing files (9):\n\n") + Paths(1, 9),
         QStringLiteral("Below files have been added to list, please don't repeat the adding. (9):\n\n") + Paths(1, 9)},
        {10, QStringLiteral("Corvane does not recognizing files (10):\n\n") + Paths(1, 9) + QStringLiteral("......"),
         QStringLiteral("Below files have been added to list, please don't repeat the adding. (10):\n\n") + Paths(1, 9) +
             QStringLiteral("......")},
        {12, QStringLiteral("Corvane does not recognizing files (12):\n\n") + Paths(1, 9) + QStringLiteral("......"),
         QStringLiteral("Below files have been added to list, please don't repeat the adding. (12):\n\n") + Paths(1, 9) +
             QStringLiteral("......")},
    };
    // Each case fills two fresh reports, one with only unrecognised files and one with only
    // duplicates, so each check also shows that one kind leaves the other's message empty.
    for (const ReportCase& c : cases) {
        AddReport unrecognised;
        AddReport duplicates;
        for (int i = 1; i <= c.count; ++i) {
            unrecognised.AddUnrecognised(QStringLiteral("/v/f%1.avi").arg(i));
            duplicates.AddDuplicate(QStringLiteral("/v/f%1.avi").arg(i));
        }
        EXPECT_EQ(unrecognised.UnrecognisedCount(), c.count);
        EXPECT_EQ(unrecognised.UnrecognisedMessage(), c.unrecognised) << c.count;
        EXPECT_TRUE(unrecognised.DuplicateMessage().isEmpty());
        EXPECT_EQ(duplicates.DuplicateCount(), c.count);
        EXPECT_EQ(duplicates.DuplicateMessage(), c.duplicates) << c.count;
        EXPECT_TRUE(duplicates.UnrecognisedMessage().isEmpty());
    }
    EXPECT_EQ(AddReport::Title(), QStringLiteral("Tips"));
}

// Skipped files give only a sentence with the count, singular for one and plural otherwise; zero
// gives an empty string, and no unrecognised message is produced.
TEST(AddReport, SkippedFilesAreCountedNotListed) {
    const std::pair<int, const char*> cases[] = {
        {0, ""},
        {1, "1 file that is not a video was skipped."},
        {12, "12 files that are not videos were skipped."},
    };
    for (const auto& [n, text] : cases) {
        AddReport report;
        for (int i = 0; i < n; ++i) report.AddSkipped();
        EXPECT_EQ(report.SkippedCount(), n);
        EXPECT_EQ(report.SkippedMessage(), QString::fromUtf8(text)) << n;
        EXPECT_EQ(report.UnrecognisedMessage(), QString()) << n;
    }
}

}  // namespace
}  // namespace corvane
