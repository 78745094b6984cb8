// Adding files: the dialog's filter, the folder scan and the add loops.
#include "app/job_adding.h"
#include "fixtures/media_fixtures.h"
#include "media/ff_decoder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <filesystem>
#include <set>
#include <string>

namespace corvane {
namespace {

using test::Fixture;

TEST(VideoFileFilter, ElevenEntriesInOrderAsOneString) {
    const std::vector<VideoFileFilter>& filters = VideoFileFilters();
    ASSERT_EQ(filters.size(), 11u);
    EXPECT_EQ(filters[kInitialVideoFileFilter].description, QStringLiteral("All Files *.*"));
    EXPECT_EQ(VideoFileFilterString(),
              QStringLiteral(
                  "AVI *.avi;*.avm;*.avs|*.avi;*.avm;*.avs|"
                  "MPEG *.mpg;*.mpeg;*.m1v;*.mp2;*.DAT|*.mpg;*.mpeg;*.m1v;*.mp2;*.DAT|"
                  "Windows Media *.wmv;*.wm;*.asf|*.wmv;*.wm;*.asf|"
                  "DVD *.vob|*.vob|"
                  "MicroSoft TV *.dvr-ms|*.dvr-ms|"
                  "RealMedia *.rm;*.rmvb|*.rm;*.rmvb|"
                  "Flash Video *.flv;*.swf|*.flv;*.swf|"
                  "QuickTime *.mov|*.mov|"
                  "Other Video Files *.mp4;*.3gp;*.mkv;*.ogm;*.ts;*.tp;*.ifo;*.nsv;*.m2ts;*.mts|"
                  "*.mp4;*.3gp;*.mkv;*.ogm;*.ts;*.tp;*.ifo;*.nsv;*.m2ts;*.mts|"
                  "All Supported Video Files  *.AVI;*.AVM;*.ASF;*.WMV;*.AVS;*.FLV;*.SWF;*.MKV;*.MOV;*.3GP;*.MP4;"
                  "*.MPG;*.MPEG;*.DAT;*.OGM;*.VOB;*.RM;*.RMVB;*.TS;*.TP;*.IFO;*.NSV;*.M2TS;*.MTS|"
                  "*.AVI;*.AVM;*.ASF;*.WMV;*.AVS;*.FLV;*.SWF;*.MKV;*.MOV;*.3GP;*.MP4;*.MPG;*.MPEG;*.DAT;*.OGM;*.VOB;"
                  "*.RM;*.RMVB;*.TS;*.TP;*.IFO;*.NSV;*.M2TS;*.MTS|"
                  "All Files *.*|*.*"));
}

// Whether a QFileDialog name filter lets a file name through.
bool DialogShows(const QString& nameFilter, const QString& fileName) {
    // DialogShows reads the globs from after the last "(" with the closing ")" chopped off, split
    // on spaces with empty pieces skipped. For a filter ending "(*.avi *.avs)" it tries "*.avi"
    // and then "*.avs".
    const int open = nameFilter.lastIndexOf(QLatin1Char('('));
    const QStringList globs = nameFilter.mid(open + 1).chopped(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // wildcardToRegularExpression anchors the glob to the whole name, and the expression is
    // case-sensitive. So an upper-case name can only pass if the filter text itself lists a glob
    // that matches those letters.
    for (const QString& glob : globs)
        if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(glob)).match(fileName).hasMatch())
            return true;
    // The name is hidden only when no glob in the parentheses matched it.
    return false;
}

TEST(VideoFileFilter, DialogFiltersKeepTheTextsAndIgnoreLetterCase) {
    const QStringList filters = VideoFileDialogFilters();
    ASSERT_EQ(filters.size(), 11);
    // Each dialog filter must begin with the description at the same index in VideoFileFilters()
    // followed by " (". The shown text is kept and the globs follow it.
    for (int i = 0; i < filters.size(); ++i)
        EXPECT_TRUE(filters[i].startsWith(VideoFileFilters()[static_cast<std::size_t>(i)].description + QStringLiteral(" (")));
    struct Case {
        int filter;
        const char* name;
        bool shown;
    };
    // The indexes pick dialog filters by position: 0 AVI, 1 MPEG, 4 the TV entry, 8 Other Video
    // Files, 9 All Supported, 10 All Files. "clip.mp" is hidden by filter 9 because a glob must
    // match the whole name, while the folder scan below accepts it. "no-dot" must still pass the
    // All Files filter.
    const Case cases[] = {
        {0, "clip.avi", true},    {0, "CLIP.AVI", true},   {0, "clip.Avs", true},  {0, "clip.mp4", false},
        {1, "video.dat", true},   {1, "video.DAT", true},  {4, "tv.dvr-ms", true}, {8, "x.M2TS", true},
        {9, "clip.mkv", true},    {9, "clip.MKV", true},   {9, "notes.txt", false}, {9, "clip.mp", false},
        {10, "notes.txt", true},  {10, "no-dot", true},
    };
    // On a mismatch the filter index and the name are printed, so one failing case can be found
    // among the fourteen.
    for (const Case& c : cases)
        EXPECT_EQ(DialogShows(filters[c.filter], QString::fromLatin1(c.name)), c.shown) << c.filter << " " << c.name;
}

TEST(FolderScan, ExtensionIsASubstringOfTheFilter) {
    // The cases accept a name when its text from the last dot on, in any letter case, occurs in
    // the accepted text. ".mp" and ".m" lie inside ".mp4", and "x." leaves only "." to find.
    // "noextension" has no dot, and ".part" and ".gz" occur nowhere.
    const std::pair<const char*, bool> cases[] = {
        {"clip.mp4", true}, {"CLIP.MP4", true}, {"clip.mp", true},  // part of ".mp4"
        {"a.m", true},      {"tv.dvr-ms", true}, {"readme.txt", false}, {"noextension", false},
        {"movie.mkv.part", false}, {"archive.tar.gz", false}, {"clip.webm", false}, {"x.", true},
    };
    for (const auto& [name, accepted] : cases) EXPECT_EQ(ExtensionAccepted(QString::fromLatin1(name)), accepted) << name;
    // The searched text is the whole filter string in lower case, descriptions and separators
    // included, not a list of extensions.
    EXPECT_EQ(AcceptedExtensionText(), VideoFileFilterString().toLower());
}

// FileNames keeps only the last component of each path, in a set, so the order FolderFiles returns
// is not checked and repeated names would collapse into one.
std::set<QString> FileNames(const QStringList& paths) {
    std::set<QString> names;
    for (const QString& p : paths) names.insert(QFileInfo(p).fileName());
    return names;
}

TEST(FolderScan, OnlyTheFolderItselfWithoutDotNamesOrSubFolders) {
    const QString folder = Fixture(QStringLiteral("folder"));
    // The folder is given with and without a trailing slash, and both spellings must give the same
    // listing.
    for (const QString& given : {folder, folder + QLatin1Char('/')}) {
        const QStringList files = FolderFiles(given);
        // FolderFiles lists every plain file regardless of extension, readme.txt and noextension
        // included; deciding what becomes a job is left to AddFolder.
        EXPECT_EQ(FileNames(files), (std::set<QString>{"a.mp4", "b.mov", "prefix.mp", "readme.txt", "noise.avi",
                                                       "noextension"}));
        for (const QString& f : files) EXPECT_EQ(QFileInfo(f).path(), folder) << f.toStdString();
        // With the slash-ended spelling, the paths must not simply append the name after a second
        // slash.
        for (const QString& f : files) EXPECT_FALSE(f.contains(QStringLiteral("//"))) << f.toStdString();
    }
}

// Unlike FileNames, JobNames keeps the list's order, so comparing it with a vector also checks the
// order in which jobs were appended.
std::vector<QString> JobNames(const Jobs& jobs) {
    std::vector<QString> names;
    for (const TList_item& job : jobs.JobList) names.push_back(QFileInfo(job.FileName).fileName());
    return names;
}

TEST(AddFolder, ProbesAcceptedNamesReportsTheRest) {
    const QString folder = Fixture(QStringLiteral("folder"));
    Jobs jobs;
    FFDecoder decoder;
    AddReport report;
    int added = 0;
    // AddFolder takes three callbacks. The counts here show that the middle one runs once for each
    // job that is added.
    AddFolder(jobs, decoder, folder, report, {{}, [&added] { ++added; }, {}});
    const std::vector<QString> names = JobNames(jobs);
    // noextension is a good video: probed as the command-line tool would,
    // whatever its name says.
    EXPECT_EQ(std::set<QString>(names.begin(), names.end()),
              (std::set<QString>{"a.mp4", "b.mov", "prefix.mp", "noextension"}));
    // Four jobs come from six files. readme.txt has an extension that is not accepted and is only
    // counted as skipped. noise.avi passes by name but is not recognised. prefix.mp passes through
    // the substring test.
    EXPECT_EQ(added, 4);
    // A video by its name that does not probe is an error worth listing; a
    // text file is only counted.
    EXPECT_EQ(report.UnrecognisedCount(), 1);
    EXPECT_TRUE(report.UnrecognisedMessage().contains(folder + QStringLiteral("/noise.avi")));
    EXPECT_FALSE(report.UnrecognisedMessage().contains(QStringLiteral("readme.txt")));
    EXPECT_EQ(report.SkippedCount(), 1);
    EXPECT_EQ(report.SkippedMessage(), QStringLiteral("1 file that is not a video was skipped."));
    EXPECT_EQ(report.DuplicateCount(), 0);
    // The decoder used for probing must be closed again once the folder has been handled.
    EXPECT_FALSE(decoder.IsOpen());

    // The same folder again: every job is a duplicate now.
    AddReport again;
    // A second scan of the same folder leaves the list at four. Each earlier job counts as a
    // duplicate, and noise.avi and readme.txt are examined and counted again.
    AddFolder(jobs, decoder, folder, again);
    EXPECT_EQ(jobs.JobList.size(), 4u);
    EXPECT_EQ(again.DuplicateCount(), 4);
    EXPECT_EQ(again.UnrecognisedCount(), 1);
    EXPECT_EQ(again.SkippedCount(), 1);
}

TEST(AddFiles, DuplicatesUnrecognisedAndNewJobsInOrder) {
    const QString a = Fixture(QStringLiteral("folder/a.mp4"));
    // The duplicate test is exact, so A.MP4 is a new path. It is not added, though, but reported
    // as unrecognised.
    const QString upper = Fixture(QStringLiteral("folder/A.MP4"));  // another path: not a duplicate
    const QString odd = Fixture(QStringLiteral("odd_size.avi"));
    const QStringList paths = {a, a, upper, Fixture(QStringLiteral("folder")), odd, Fixture(QStringLiteral("readme.txt"))};
    Jobs jobs;
    FFDecoder decoder;
    AddReport report;
    int messages = 0;
    AddFiles(jobs, decoder, paths, report, {[&messages] { ++messages; }, {}, {}});
    // The first callback runs once per given path, six times here, including repeats and the
    // folder.
    EXPECT_EQ(messages, paths.size());
    EXPECT_EQ(JobNames(jobs), (std::vector<QString>{"a.mp4", "odd_size.avi"}));
    // The second copy of a is the only duplicate, and the message lists it once, after a blank
    // line.
    EXPECT_EQ(report.DuplicateMessage(),
              QStringLiteral("Below file has been added to list, please don't repeat the adding.\n\n") + a +
                  QLatin1Char('\n'));
    // The header holds the count, and the three paths that were not added follow in input order.
    // Through AddFiles, readme.txt is reported as unrecognised rather than skipped, unlike in the
    // folder scan.
    EXPECT_EQ(report.UnrecognisedMessage(), QStringLiteral("Corvane does not recognizing files (3):\n\n") + upper +
                                                QLatin1Char('\n') + Fixture(QStringLiteral("folder")) +
                                                QLatin1Char('\n') + Fixture(QStringLiteral("readme.txt")) +
                                                QLatin1Char('\n'));
    // With two jobs, SelectLastJob succeeds and selects index 1, the last one added.
    EXPECT_TRUE(SelectLastJob(jobs));
    EXPECT_EQ(jobs.CurrentJob, 1);
}

TEST(AddFiles, ListMayChangeWhileMessagesRun) {
    const QString a = Fixture(QStringLiteral("folder/a.mp4"));
    Jobs jobs;
    FFDecoder decoder;
    AddReport report;
    // The user clears the list between two files of the same add.
    AddFiles(jobs, decoder, {a, a, a}, report, {[&jobs] { ClearJobs(jobs); }, {}, {}});
    EXPECT_EQ(jobs.JobList.size(), 1u);
    EXPECT_EQ(report.DuplicateCount(), 0);
}

// Names whose bytes are not UTF-8 arrive from Qt with replacement marks and
// lead nowhere: they are reported as names that cannot be used, not as files
// that were not recognised. A name that holds the mark as real UTF-8 is an
// ordinary name.
TEST(AddFiles, NamesThatAreNotUtf8AreReportedAsUnusable) {
    namespace fs = std::filesystem;
    // The scratch folder lives under the directory named by the CORVANE_TEST_TMP environment
    // variable, so the test writes nothing beside the fixtures.
    const QString dir = test::EnvPath("CORVANE_TEST_TMP") + QStringLiteral("/job_adding_names");
    // The folder is also kept as bytes, because std::filesystem must create and remove names that
    // Qt cannot represent.
    const std::string base = QFile::encodeName(dir).toStdString();
    fs::remove_all(base);  // by bytes: Qt cannot remove what it cannot name
    ASSERT_TRUE(QDir().mkpath(dir));
    const std::string source = QFile::encodeName(Fixture(QStringLiteral("folder/a.mp4"))).toStdString();
    struct Case {
        const char* bytes;  // the name on disk
        bool usable;
    };
    // The first two names hold bytes that do not form UTF-8. The third holds the replacement mark
    // encoded properly, and the fourth is plain.
    const Case cases[] = {
        {"bad\xff" "name.mp4", false},
        {"latin\xe9.mp4", false},
        {"mark\xef\xbf\xbd.mp4", true},  // U+FFFD written as UTF-8
        {"plain.mp4", true},
    };
    QStringList paths;
    for (const Case& c : cases) {
        // Every case is a copy of the same video, so the probe would succeed for each, and only
        // the name decides the outcome.
        fs::copy_file(source, base + "/" + c.bytes);
        // decodeName turns the on-disk bytes into the QString Qt would hand over, replacement
        // marks included.
        paths << QFile::decodeName(QByteArray(base.c_str()) + '/' + c.bytes);
    }
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(FileNameUsable(paths[static_cast<int>(i)]), cases[i].usable) << cases[i].bytes;

    // Chosen or dropped one by one.
    Jobs jobs;
    FFDecoder decoder;
    AddReport report;
    // Unusable names are reported separately and never reach the unrecognised list, so the
    // unrecognised count stays zero.
    AddFiles(jobs, decoder, paths, report);
    EXPECT_EQ(JobNames(jobs), (std::vector<QString>{QString::fromUtf8("mark\xef\xbf\xbd.mp4"), "plain.mp4"}));
    EXPECT_EQ(report.UnrecognisedCount(), 0);
    EXPECT_EQ(report.UnusableNameCount(), 2);
    EXPECT_TRUE(report.UnusableNameMessage().startsWith(QStringLiteral("These file names are not valid UTF-8 and cannot be used")));
    EXPECT_TRUE(report.UnusableNameMessage().contains(paths[0] + QLatin1Char('\n')));
    EXPECT_TRUE(report.UnusableNameMessage().contains(paths[1] + QLatin1Char('\n')));

    // The same folder added whole.
    Jobs folderJobs;
    AddReport folderReport;
    // The folder scan sees all four copies and splits them the same way: two jobs and two unusable
    // names.
    AddFolder(folderJobs, decoder, dir, folderReport);
    EXPECT_EQ(folderJobs.JobList.size(), 2u);
    EXPECT_EQ(folderReport.UnusableNameCount(), 2);
    EXPECT_EQ(folderReport.UnrecognisedCount(), 0);

    // One such name reads in the singular.
    AddReport one;
    // A report holding exactly one unusable name uses the singular wording. folderJobs already
    // holds the usable copies, but this path is unusable and is never added.
    AddFiles(folderJobs, decoder, {paths[0]}, one);
    EXPECT_EQ(one.UnusableNameMessage(),
              QStringLiteral("This file name is not valid UTF-8 and cannot be used; rename the file (or its folder) to a "
                             "UTF-8 name and add it again:\n\n") +
                  paths[0] + QLatin1Char('\n'));
}

}  // namespace
}  // namespace corvane
