// Runs with a recipient list end to end: corvane-cli convert --recipients
// and plan --recipients make one copy of every source per recipient, and
// every copy's frames carry its own recipient.
#include "fixtures/media_fixtures.h"
#include "output/recipients.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <limits>
#include <vector>

namespace corvane {
namespace {

using test::Fixture;

// The recipients of the list below, as the run reads them.
const QStringList kRecipients = {QStringLiteral("Doe, Ana"), QStringLiteral("Bo/b"), QStringLiteral("Zoë")};

// Each test gets a fresh folder holding an MP4 profile that writes into out/, a three-row CSV of
// recipients and a design whose one line is "{recipient}".
class RecipientRun : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test::FreshTestFolder("recipient_run");
        ASSERT_TRUE(QDir().mkpath(dir_ + QStringLiteral("out")));
        // The folder is absolute, so every conversion lands in dir_/out whichever profile location
        // is used.
        Write(QStringLiteral("profile.json"),
              QStringLiteral(R"({"format": "MP4", "folder": "%1"})").arg(dir_ + QStringLiteral("out")).toUtf8());
        // A CSV list: the first column, quoted where it holds the comma.
        Write(QStringLiteral("people.csv"), "\"Doe, Ana\",ana@example.org\nBo/b,bob@example.org\nZo\xC3\xAB,z@example.org\n");
        design_ = TextDesign(QStringLiteral("fields.json"), QStringLiteral("{recipient}"));
    }
    // Truncate replaces any earlier file of the same name. An ASSERT failure here returns from
    // Write only, not from the calling test.
    void Write(const QString& name, const QByteArray& bytes) {
        QFile file(dir_ + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // A design of one large white line across the middle of the frame.
    QString TextDesign(const QString& name, const QString& line) {
        // BandDistance compares rows 40% to 70% of the height, the band the comment on that
        // function says this line covers.
        const QJsonObject state{{QStringLiteral("PosX"), 4},
                                {QStringLiteral("PosY"), 60},
                                {QStringLiteral("FontSize"), 34},
                                {QStringLiteral("Color"), QStringLiteral("#FFFFFF")}};
        const QJsonObject layer{{QStringLiteral("kind"), QStringLiteral("text")},
                                {QStringLiteral("Lines"), QJsonArray{line}},
                                {QStringLiteral("State"), state}};
        Write(name, QJsonDocument(QJsonObject{{QStringLiteral("version"), 1}, {QStringLiteral("layers"), QJsonArray{layer}}})
                        .toJson());
        return dir_ + name;
    }
    // Only checks that the tool finished. Exit codes are left to callers, because some cases
    // expect 1 or 2.
    test::ToolRun Cli(const QString& command, const QStringList& args) {
        const test::ToolRun run = test::RunCli(command, args, 300000);
        EXPECT_TRUE(run.finished) << run.err.toStdString();
        return run;
    }
    // Frame `index` of a video as a picture.
    QImage Frame(const QString& video, int index, const QString& name) {
        const QString png = dir_ + name;
        // select=eq(n,index) picks the frame by its number, and the comma is escaped because a
        // bare comma separates filters. -y lets a later call overwrite a picture of the same name.
        const test::ToolRun run = test::RunTool(
            QStringLiteral("ffmpeg"),
            {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
             QStringLiteral("-i"), video, QStringLiteral("-vf"), QStringLiteral("select=eq(n\\,%1)").arg(index),
             QStringLiteral("-frames:v"), QStringLiteral("1"), png},
            60000);
        EXPECT_TRUE(run.Succeeded()) << run.err.toStdString();
        // Converted to RGB32 because BandDistance reads each scanline as an array of QRgb.
        return QImage(png).convertToFormat(QImage::Format_RGB32);
    }
    // corvane-cli render of the design with `line` written out on `picture`.
    QImage WrittenOut(const QString& line, const QString& picture, const QString& name) {
        // Each reference gets its own design file named after `name`, so references made in the
        // same test do not overwrite each other.
        const QString design = TextDesign(name + QStringLiteral(".json"), line);
        const QString png = dir_ + name + QStringLiteral(".png");
        // --time=1 renders the design at one second, the time of frame 25 taken from the sources
        // at 25 frames per second.
        const test::ToolRun run = Cli(QStringLiteral("render"), {QStringLiteral("--design"), design,
                                                                 QStringLiteral("--time=1"), picture, png});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        return QImage(png).convertToFormat(QImage::Format_RGB32);
    }
    QString dir_;
    QString design_;
};

// How far two frames are apart where the text is: the mean difference per
// channel over the band of rows the line covers.
double BandDistance(const QImage& a, const QImage& b) {
    // An infinite distance makes a check fail where it stands on the left of EXPECT_LT and pass
    // where it stands on the right.
    if (a.size() != b.size() || a.isNull()) return std::numeric_limits<double>::infinity();
    // At height 720 this covers rows 288 to 503, since bottom is 504 and excluded.
    const int top = a.height() * 40 / 100, bottom = a.height() * 70 / 100;
    double sum = 0;
    for (int y = top; y < bottom; ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            sum += std::abs(qRed(p[x]) - qRed(q[x])) + std::abs(qGreen(p[x]) - qGreen(q[x])) +
                   std::abs(qBlue(p[x]) - qBlue(q[x]));
    }
    // Divides by 3 channels × width × rows, giving a mean in the range 0 to 255.
    return sum / (3.0 * a.width() * (bottom - top));
}

// Two sources for three recipients: six valid outputs named for their
// recipients, each showing its own recipient's name as the design with that
// name written out shows it, and no other recipient's.
TEST_F(RecipientRun, EverySourceOnceForEachRecipient) {
    const QStringList sources = {Fixture(QStringLiteral("h264_aac.mp4")), Fixture(QStringLiteral("mpeg4_silent.mov"))};
    const test::ToolRun run = Cli(QStringLiteral("convert"), QStringList{QStringLiteral("--profile"), dir_ + QStringLiteral("profile.json"),
                                                                         QStringLiteral("--design"), design_,
                                                                         QStringLiteral("--recipients"),
                                                                         dir_ + QStringLiteral("people.csv")} +
                                                                 sources);
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    // 2 sources × 3 recipients gives 6 files.
    EXPECT_TRUE(run.out.contains("6 of 6 files converted.")) << run.out.toStdString();

    // File names replace characters from the recipient name. "Doe, Ana" turns its comma and blank
    // into two underscores, "Bo/b" its slash into one, and "Zoë" stays as it is.
    const QStringList names = {QStringLiteral("Doe__Ana"), QStringLiteral("Bo_b"), QStringLiteral("Zoë")};
    QStringList expected;
    for (const QString& base : {QStringLiteral("h264_aac"), QStringLiteral("mpeg4_silent")})
        for (const QString& n : names) expected << base + QStringLiteral("_(") + n + QStringLiteral(").mp4");
    QStringList made = QDir(dir_ + QStringLiteral("out")).entryList(QDir::Files);
    QStringList sortedExpected = expected;
    made.sort();
    // Both lists are sorted because entryList order need not match this one. Equality also rules
    // out any extra file in out/.
    sortedExpected.sort();
    EXPECT_EQ(made, sortedExpected) << made.join(u' ').toStdString();

    // Frame 25 (one second in) of each source, and the design with each
    // name written out drawn on it.
    for (qsizetype s = 0; s < sources.size(); ++s) {
        const QString picture = dir_ + QStringLiteral("source%1.png").arg(s);
        // Writes the picture that `picture` names, which every reference of this source is drawn
        // on.
        Frame(sources[s], 25, QStringLiteral("source%1.png").arg(s));
        std::vector<QImage> written;
        for (qsizetype r = 0; r < kRecipients.size(); ++r)
            written.push_back(WrittenOut(kRecipients[r], picture, QStringLiteral("written%1_%2").arg(s).arg(r)));
        for (qsizetype r = 0; r < kRecipients.size(); ++r) {
            SCOPED_TRACE(expected[s * 3 + r].toStdString());
            const QString output = dir_ + QStringLiteral("out/") + expected[s * 3 + r];
            const QJsonObject probe = test::FFprobe(output);
            ASSERT_FALSE(test::FFprobeStream(probe, QStringLiteral("video")).isEmpty());
            EXPECT_FALSE(test::FFprobeStream(probe, QStringLiteral("audio")).isEmpty());
            EXPECT_NEAR(probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble(),
                        2.0, 0.1);
            const QImage frame = Frame(output, 25, QStringLiteral("out%1_%2.png").arg(s).arg(r));
            const double own = BandDistance(frame, written[static_cast<std::size_t>(r)]);
            for (qsizetype other = 0; other < kRecipients.size(); ++other) {
                if (other == r) continue;
                // Only coding noise apart from its own name; a wrong name
                // differs in whole letters.
                EXPECT_LT(own * 2, BandDistance(frame, written[static_cast<std::size_t>(other)]))
                    << "own " << own << ", against " << kRecipients[other].toStdString();
            }
        }
    }
}

// --help names every field a design's lines may hold; a usage error stays
// short.
TEST_F(RecipientRun, HelpListsTheFields) {
    const test::ToolRun help = Cli(QStringLiteral("convert"), {QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    // The usage error must exit with 2, unlike the help text, which exits with 0.
    const test::ToolRun wrong = Cli(QStringLiteral("convert"), {QStringLiteral("--jobs"), QStringLiteral("99"), QStringLiteral("a.mp4")});
    EXPECT_EQ(wrong.exitCode, 2);
    for (const char* field : {"{file}", "{ext}", "{date}", "{time}", "{timecode}", "{frame}", "{index}", "{recipient}",
                              "--recipients LIST"}) {
        EXPECT_TRUE(help.out.contains(field)) << field << "\n" << help.out.toStdString();
        // Of these strings, the usage error may hold only "--recipients LIST". It must hold that
        // one and none of the field names.
        EXPECT_EQ(wrong.err.contains(field), QByteArrayView(field) == "--recipients LIST") << field;
    }
}

TEST_F(RecipientRun, ListsThatCannotBeUsed) {
    // Only blank lines, so the list names nobody.
    Write(QStringLiteral("blank.txt"), "\n  \n");
    struct Case {
        const char* what;
        QStringList list;
        int exitCode;
        const char* says;
    };
    const Case cases[] = {
        {"a missing list", {QStringLiteral("--recipients"), dir_ + QStringLiteral("none.txt")}, 1, "Cannot read"},
        {"a list of nobody", {QStringLiteral("--recipients=") + dir_ + QStringLiteral("blank.txt")}, 1, "names no recipient"},
        {"no list named", {QStringLiteral("--recipients=")}, 2, "--recipients needs a file"},
    };
    // plan also needs --out, so its arguments get the manifest path as well.
    for (const QString& command : {QStringLiteral("convert"), QStringLiteral("plan")}) {
        for (const Case& c : cases) {
            QStringList args = {QStringLiteral("--profile"), dir_ + QStringLiteral("profile.json")};
            if (command == QLatin1String("plan")) args << QStringLiteral("--out") << dir_ + QStringLiteral("m.jsonl");
            const test::ToolRun run = Cli(command, args + c.list + QStringList{Fixture(QStringLiteral("h264_aac.mp4"))});
            EXPECT_EQ(run.exitCode, c.exitCode) << command.toStdString() << ": " << c.what;
            EXPECT_TRUE(run.err.contains(c.says)) << command.toStdString() << ": " << c.what << "\n" << run.err.toStdString();
        }
    }
    // After all six failed runs, neither command may have left an output or a manifest.
    EXPECT_TRUE(QDir(dir_ + QStringLiteral("out")).isEmpty());
    EXPECT_FALSE(QFile::exists(dir_ + QStringLiteral("m.jsonl")));
}

// plan --recipients: one task per source and recipient, side by side, each
// carrying its recipient, its file's number and the one start of the run;
// a task converted on its own stamps those, and report names its recipient.
TEST_F(RecipientRun, PlannedTasksCarryTheirRecipientAndTheRunsStart) {
    // Uses four fields at once, so the rendered frame shows recipient, file number, date and time
    // together.
    const QString design = TextDesign(QStringLiteral("plan.json"), QStringLiteral("{recipient} #{index} {date} {time}"));
    const QStringList sources = {Fixture(QStringLiteral("h264_aac.mp4")), Fixture(QStringLiteral("mpeg4_mp3.avi"))};
    const QString manifest = dir_ + QStringLiteral("m.jsonl");
    const test::ToolRun plan =
        Cli(QStringLiteral("plan"), QStringList{QStringLiteral("--profile"), dir_ + QStringLiteral("profile.json"),
                                                QStringLiteral("--design"), design, QStringLiteral("--recipients"),
                                                dir_ + QStringLiteral("people.csv"), QStringLiteral("--out"), manifest} +
                                        sources);
    ASSERT_EQ(plan.exitCode, 0) << plan.err.toStdString();
    EXPECT_TRUE(plan.out.contains("Planned 6 tasks")) << plan.out.toStdString();
    QFile file(manifest);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<QJsonObject> tasks;
    // The manifest holds one JSON task per non-empty line.
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty()) tasks.push_back(QJsonDocument::fromJson(line).object());
    ASSERT_EQ(tasks.size(), 6u);
    const QString runStart = tasks[0].value(QStringLiteral("runStart")).toString();
    EXPECT_TRUE(QDateTime::fromString(runStart, Qt::ISODate).isValid()) << runStart.toStdString();
    QSet<QString> outputs;
    for (std::size_t k = 0; k < tasks.size(); ++k) {
        const QJsonObject& t = tasks[k];
        // Tasks run source by source. For k = 5 this gives the second source and the third
        // recipient, Zoë.
        const int source = static_cast<int>(k / 3);
        const QString recipient = kRecipients[static_cast<qsizetype>(k % 3)];
        EXPECT_EQ(t.value(QStringLiteral("source")).toString(), sources[source]) << k;
        EXPECT_EQ(t.value(QStringLiteral("recipient")).toString(), recipient) << k;
        // The index counts files from 1, not recipients, so all three copies of a source share it.
        EXPECT_EQ(t.value(QStringLiteral("index")).toInt(), source + 1) << k;
        EXPECT_EQ(t.value(QStringLiteral("runStart")).toString(), runStart) << k;
        const QString output = t.value(QStringLiteral("output")).toString();
        EXPECT_TRUE(output.endsWith(QStringLiteral("_(") + RecipientFileName(recipient) + QStringLiteral(").mp4")))
            << output.toStdString();
        outputs.insert(output);
    }
    // Duplicate paths collapse in the set, so a size of 6 means each copy has its own name.
    EXPECT_EQ(outputs.size(), 6) << "every copy has a name of its own";
    EXPECT_TRUE(QDir(dir_ + QStringLiteral("out")).isEmpty()) << "planning claims nothing";

    // Task 5: the second source for the third recipient, converted alone.
    const test::ToolRun task = Cli(QStringLiteral("convert"), {QStringLiteral("--manifest"), manifest, QStringLiteral("--task"), QStringLiteral("5")});
    ASSERT_EQ(task.exitCode, 0) << task.out.toStdString() << task.err.toStdString();
    const QString output = tasks[5].value(QStringLiteral("output")).toString();
    // The converted task leaves a JSON result beside its output, named after it with
    // ".result.json".
    QFile result(output + QStringLiteral(".result.json"));
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(result.readAll()).object().value(QStringLiteral("recipient")).toString(), kRecipients[2]);

    // Its frame shows what the plan fixed, not the task's own clock.
    const QDateTime start = QDateTime::fromString(runStart, Qt::ISODate);
    // Zoë is recipient 2 of the second source, so the expected line is "Zoë #2" plus runStart in
    // "yyyy-MM-dd HH:mm" form.
    const QString written = kRecipients[2] + QStringLiteral(" #2 ") + start.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    Frame(sources[1], 30, QStringLiteral("source.png"));
    const QImage expected = WrittenOut(written, dir_ + QStringLiteral("source.png"), QStringLiteral("written"));
    const QImage wrong = WrittenOut(kRecipients[0] + QStringLiteral(" #1 ") + start.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                                    dir_ + QStringLiteral("source.png"), QStringLiteral("wrong"));
    const QImage frame = Frame(output, 30, QStringLiteral("task.png"));
    // Same rule as above: the frame must be at least twice as close to the expected text as to
    // another recipient's.
    EXPECT_LT(BandDistance(frame, expected) * 2, BandDistance(frame, wrong));

    const test::ToolRun report = Cli(QStringLiteral("report"), {manifest});
    EXPECT_TRUE(QString::fromUtf8(report.out).contains(sources[1] + QStringLiteral(" for ") + kRecipients[2]))
        << report.out.toStdString();
    // Only task 5 was converted, so the other five count as missing.
    EXPECT_TRUE(report.out.contains("1 done, 0 incomplete, 0 failed, 5 missing of 6 tasks.")) << report.out.toStdString();
}

}  // namespace
}  // namespace corvane
