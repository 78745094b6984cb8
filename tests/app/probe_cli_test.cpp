// corvane-cli probe, run as a process on generated media.
#include "app/probe.h"
#include "fixtures/media_fixtures.h"
#include "media/ff_decoder.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>

namespace corvane {
namespace {

using test::Fixture;

// The exit code starts at -1, a value no run in these tests expects. The lines are the tool's
// standard output split at newlines with empty pieces dropped, so a trailing newline adds no entry
// and each index matches one probed file.
struct CliRun {
    int exitCode = -1;
    QStringList lines;
};

// Runs the probe subcommand through test::RunCli with a 120000 limit. A run that does not finish
// adds a failure, but its exit code and output are still returned, so the caller's checks also
// report.
CliRun RunProbe(const QStringList& args) {
    const test::ToolRun run = test::RunCli(QStringLiteral("probe"), args, 120000);
    EXPECT_TRUE(run.finished) << run.err.toStdString();
    return {run.exitCode, QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)};
}

// Each JSON line is checked against ProbeFile on the same file. There are 15 keys, one for each
// record field compared here; the thumbnail is not among them.
TEST(ProbeCommand, JsonHoldsEveryFieldOfTheRecord) {
    const QStringList files = {Fixture(QStringLiteral("h264_ac3_51.mkv")), Fixture(QStringLiteral("Été, Ünïcode clip.mp4")),
                               Fixture(QStringLiteral("mpeg4_silent.mov"))};
    // The option comes before the names, and the tool writes one JSON object per line in the order
    // the names were given.
    const CliRun run = RunProbe(QStringList{QStringLiteral("--json")} + files);
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.lines.size(), files.size());
    FFDecoder decoder;
    for (int i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].toStdString());
        const QJsonObject o = QJsonDocument::fromJson(run.lines[i].toUtf8()).object();
        const std::optional<TList_item> job = ProbeFile(decoder, files[i]);
        ASSERT_TRUE(job.has_value());
        EXPECT_EQ(o.size(), 15);
        EXPECT_EQ(o.value(QStringLiteral("FileName")).toString(), job->FileName);
        EXPECT_EQ(o.value(QStringLiteral("DisplayName")).toString(), job->DisplayName);
        EXPECT_EQ(o.value(QStringLiteral("DurationText")).toString(), job->DurationText);
        EXPECT_EQ(o.value(QStringLiteral("FileSizeText")).toString(), job->FileSizeText);
        // The default "missing" makes an absent key fail. InputFormat must be present and must be
        // empty.
        EXPECT_EQ(o.value(QStringLiteral("InputFormat")).toString(QStringLiteral("missing")), QString());
        EXPECT_EQ(o.value(QStringLiteral("FrameRateText")).toString(), job->FrameRateText);
        EXPECT_EQ(o.value(QStringLiteral("VideoBitrateText")).toString(), job->VideoBitrateText);
        EXPECT_EQ(o.value(QStringLiteral("AudioBitrateText")).toString(), job->AudioBitrateText);
        EXPECT_EQ(o.value(QStringLiteral("AudioChannels")).toInt(0), job->AudioChannels);
        // The record holds a float, so the JSON double is narrowed before the exact comparison.
        EXPECT_EQ(static_cast<float>(o.value(QStringLiteral("AspectRatio")).toDouble()), job->AspectRatio);
        // The "missing" default makes a missing AudioCodec key fail whatever the record holds,
        // including an empty codec.
        EXPECT_EQ(o.value(QStringLiteral("AudioCodec")).toString(QStringLiteral("missing")), job->AudioCodec);
        EXPECT_EQ(o.value(QStringLiteral("VideoCodec")).toString(), job->VideoCodec);
        EXPECT_EQ(o.value(QStringLiteral("Width")).toInt(), job->Width);
        EXPECT_EQ(o.value(QStringLiteral("Height")).toInt(), job->Height);
        // Read as a 64-bit integer, the same type as the record's Duration.
        EXPECT_EQ(o.value(QStringLiteral("Duration")).toInteger(), job->Duration);
    }
}

// A clip filmed sideways (stored 320x240, shown turned a quarter
// counter-clockwise) is reported at its shown size, and its thumbnail is
// upright: the stored top-left red square shows at the bottom left.
TEST(ProbeCommand, ATurnedClipIsReportedAndPicturedUpright) {
    const QString file = Fixture(QStringLiteral("turned_90.mp4"));
    const CliRun run = RunProbe({QStringLiteral("--json"), file});
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.lines.size(), 1);
    const QJsonObject o = QJsonDocument::fromJson(run.lines[0].toUtf8()).object();
    // The stored 320x240 is reported with width and height swapped, the size at which the clip is
    // shown.
    EXPECT_EQ(o.value(QStringLiteral("Width")).toInt(), 240);
    EXPECT_EQ(o.value(QStringLiteral("Height")).toInt(), 320);

    FFDecoder decoder;
    const std::optional<TList_item> job = ProbeFile(decoder, file);
    ASSERT_TRUE(job.has_value());
    // 240x320 fitted into 100x80: 60x80 in the middle, black either side.
    const QImage& thumb = job->Thumbnail;
    ASSERT_EQ(thumb.size(), QSize(100, 80));
    // The picture fills x 20..79 of the thumbnail. Samples at x 5 and 95 must be black, the red
    // square shows at the bottom left (25,75), and the other three picture corners are blue.
    const struct {
        int x, y;
        QRgb colour;
    } samples[] = {{25, 75, qRgb(255, 0, 0)}, {25, 5, qRgb(0, 0, 255)}, {75, 5, qRgb(0, 0, 255)},
                   {75, 75, qRgb(0, 0, 255)}, {5, 40, qRgb(0, 0, 0)},    {95, 40, qRgb(0, 0, 0)}};
    for (const auto& s : samples) {
        const QRgb p = thumb.pixel(s.x, s.y);
        // The summed channel difference must stay under 60, which allows for compression and
        // scaling error without letting red pass for blue or black.
        EXPECT_LT(std::abs(qRed(p) - qRed(s.colour)) + std::abs(qGreen(p) - qGreen(s.colour)) +
                      std::abs(qBlue(p) - qBlue(s.colour)),
                  60)
            << s.x << "," << s.y << " " << std::hex << p;
    }
}

// Exit status is 1 when any named file is unrecognised and 2 for a usage error, here no names at
// all or an unknown option.
TEST(ProbeCommand, UnrecognisedFilesAndExitStatus) {
    const QString good = Fixture(QStringLiteral("h264_aac.mp4"));
    const QString bad = Fixture(QStringLiteral("random_bytes.avi"));
    // The bad file comes first, so the first output line belongs to it even though the good file
    // is probed too.
    const CliRun json = RunProbe({QStringLiteral("--json"), bad, good});
    EXPECT_EQ(json.exitCode, 1);
    ASSERT_EQ(json.lines.size(), 2);
    const QJsonObject o = QJsonDocument::fromJson(json.lines[0].toUtf8()).object();
    // An unrecognised file gives exactly these two keys and nothing else.
    EXPECT_EQ(o, (QJsonObject{{QStringLiteral("FileName"), bad}, {QStringLiteral("unrecognised"), true}}));
    EXPECT_EQ(QJsonDocument::fromJson(json.lines[1].toUtf8()).object().value(QStringLiteral("VideoCodec")).toString(),
              QStringLiteral("h264"));

    // Without --json each line reads "name: codec WxH, rate fps, ..." and keeps the order of the
    // names.
    const CliRun text = RunProbe({good, bad});
    EXPECT_EQ(text.exitCode, 1);
    ASSERT_EQ(text.lines.size(), 2);
    EXPECT_TRUE(text.lines[0].startsWith(good + QStringLiteral(": h264 320x240, 25 fps, ")));
    EXPECT_EQ(text.lines[1], bad + QStringLiteral(": unrecognised"));

    EXPECT_EQ(RunProbe({}).exitCode, 2);
    EXPECT_EQ(RunProbe({QStringLiteral("--jsn"), good}).exitCode, 2);
    // "--" ends the options, so the next argument is read as a file name.
    const CliRun dashed = RunProbe({QStringLiteral("--"), QStringLiteral("--json")});
    EXPECT_EQ(dashed.exitCode, 1);  // a file named --json, which does not exist
    EXPECT_EQ(dashed.lines, QStringList{QStringLiteral("--json: unrecognised")});
}

}  // namespace
}  // namespace corvane
