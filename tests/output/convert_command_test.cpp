// corvane-cli convert end to end on generated media.
#include "fixtures/media_fixtures.h"
#include "media/encoder_test_util.h"
#include "output/run_progress.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdlib>
#include <future>

#include <sys/stat.h>

namespace corvane {
namespace {

using test::Fixture;

// Result of one CLI run: the exit code plus standard output and standard error decoded as UTF-8;
// exitCode stays -1 only if a caller builds one without running anything.
struct CliRun {
    int exitCode = -1;
    QString out;
    QString errors;
};

// Runs the convert subcommand with a 180000 timeout. The check is EXPECT, not ASSERT, so a run
// that never finished still returns a CliRun and the caller's own exit-code check reports the
// failure with the captured text.
CliRun RunConvert(const QStringList& args) {
    const test::ToolRun run = test::RunCli(QStringLiteral("convert"), args, 180000);
    EXPECT_TRUE(run.finished) << run.err.toStdString();
    return {run.exitCode, QString::fromUtf8(run.out), QString::fromUtf8(run.err)};
}

class ConvertCommand : public ::testing::Test {
protected:
    // Each test starts from a fresh folder with an empty "out" subfolder, which most profiles name
    // as their output folder. dir_ is joined to names with no separator ("out", "box.json"), so
    // the folder FreshTestFolder returns must already end in one.
    void SetUp() override {
        dir_ = test::FreshTestFolder("convert_command");
        ASSERT_TRUE(QDir().mkpath(dir_ + QStringLiteral("out")));
    }
    // A design of one filled white rectangle between two corners (frame pixels).
    QString BoxDesign(const QPoint& from, const QPoint& to) {
        // Writes box.json, replacing any earlier one, and returns its path. The placeholders take
        // x and y of each corner in order: BoxDesign({40, 40}, {120, 100}) stores "Points": [[40,
        // 40], [120, 100]].
        const QString path = dir_ + QStringLiteral("box.json");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(R"({"version": 1, "layers": [{"kind": "shape", "ShapeKind": 2,
            "State": {"Points": [[%1, %2], [%3, %4]], "Color": "#FFFFFF", "FillColor": "#FFFFFF", "Filled": true}}]})")
                       .arg(from.x())
                       .arg(from.y())
                       .arg(to.x())
                       .arg(to.y())
                       .toUtf8());
        return path;
    }
    // Writes the given JSON to profile.json and returns its path. Each call overwrites the same
    // file, so in a loop every iteration's run reads the profile written just before it.
    QString Profile(const QByteArray& json) {
        const QString path = dir_ + QStringLiteral("profile.json");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
        return path;
    }
    // The per-test folder, ending in a separator; every path in these tests is built by appending
    // to it.
    QString dir_;
};

TEST_F(ConvertCommand, GoodFilesConvertAndAnUnreadableOneIsSkipped) {
    // A relative "folder" value is expected to resolve to dir_ + "out", the folder SetUp created,
    // since the outputs are looked for there.
    const QString profile = Profile(R"({"format": "MP4", "folder": "out"})");
    const QString silent = Fixture(QStringLiteral("mpeg4_silent.mov"));
    const QString bad = Fixture(QStringLiteral("random_bytes.avi"));
    const QString good = Fixture(QStringLiteral("h264_aac.mp4"));
    const CliRun run = RunConvert({QStringLiteral("--profile"), profile, silent, bad, good});
    // One unreadable input among three makes the whole run exit 1 even though the other two
    // convert.
    EXPECT_EQ(run.exitCode, 1) << run.out.toStdString() << run.errors.toStdString();
    // The skip message begins with the full input path as given, so the bad file's exact path is
    // searched for.
    EXPECT_TRUE(run.errors.contains(bad + QStringLiteral(": unrecognised, skipped"))) << run.errors.toStdString();

    // Outputs are named after the source's base name plus "_(new)" and the profile's container
    // extension, whatever the source's own extension was.
    const QString silentOut = dir_ + QStringLiteral("out/mpeg4_silent_(new).mp4");
    const QString goodOut = dir_ + QStringLiteral("out/h264_aac_(new).mp4");
    // Not a terminal: plain lines, no cursor movements.
    EXPECT_FALSE(run.out.contains(QLatin1Char('\033')));
    EXPECT_FALSE(run.out.contains(QLatin1Char('\r')));
    // The skipped file is not counted: the two good files are numbered 0 and 1 of 2 in ClipLine's
    // progress lines. Each line must end with a newline, not a carriage return.
    EXPECT_TRUE(run.out.contains(ClipLine(0, 2, silentOut) + QLatin1Char('\n'))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(ClipLine(1, 2, goodOut) + QLatin1Char('\n'))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Total 100 %"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("2 of 3 files converted."))) << run.out.toStdString();
    // The summary puts two spaces before each status word, then pads it, so the spacing is matched
    // exactly.
    EXPECT_TRUE(run.out.contains(QStringLiteral("  skipped    ") + bad)) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("  converted  ") + good + QStringLiteral(" -> ") + goodOut));

    // The file without sound got the silent track, two seconds longer than
    // its picture, so the sound lasts as long as the video.
    const QJsonObject withTrack = test::FFprobe(silentOut);
    // FFprobeStream picks a stream by its type. The added track is checked for codec aac with 2
    // channels, and the video is checked to still be present.
    const QJsonObject audio = test::FFprobeStream(withTrack, QStringLiteral("audio"));
    EXPECT_EQ(audio.value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
    EXPECT_EQ(test::ProbeInt(audio, "channels"), 2);
    EXPECT_FALSE(test::FFprobeStream(withTrack, QStringLiteral("video")).isEmpty());
    const QJsonObject converted = test::FFprobe(goodOut);
    EXPECT_FALSE(test::FFprobeStream(converted, QStringLiteral("video")).isEmpty());
    EXPECT_FALSE(test::FFprobeStream(converted, QStringLiteral("audio")).isEmpty());
}

// A source without sound gets a silent track longer than its picture; the
// output still ends where the picture does, in every container.
TEST_F(ConvertCommand, ASilentSourceEndsWithItsVideo) {
    const QString silent = Fixture(QStringLiteral("mpeg4_silent.mov"));
    const double source =
        test::FFprobe(silent).value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    ASSERT_NEAR(source, 2.0, 0.05);
    // Each container gets its own output folder, so entryList finds exactly the one file this run
    // made, whatever extension the container uses.
    for (const char* format : {"MP4", "AVI", "WMV", "FLV"}) {
        SCOPED_TRACE(format);
        const QString folder = QStringLiteral("out_") + QLatin1String(format);
        ASSERT_TRUE(QDir().mkpath(dir_ + folder));
        const QString profile =
            Profile(QStringLiteral(R"({"format": "%1", "folder": "%2"})").arg(QLatin1String(format), folder).toUtf8());
        const CliRun run = RunConvert({QStringLiteral("--profile"), profile, silent});
        ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.errors.toStdString();
        const QStringList made = QDir(dir_ + folder).entryList(QDir::Files);
        ASSERT_EQ(made.size(), 1) << made.join(QLatin1Char(' ')).toStdString();
        const QJsonObject probe = test::FFprobe(dir_ + folder + QLatin1Char('/') + made.front());
        const double length =
            probe.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
        // The container length must stay within 0.1 s of the source's 2 s, although the silent
        // track fed in is longer.
        EXPECT_NEAR(length, source, 0.1);
        // The track is there and ends with the picture too.
        const QJsonObject audio = test::FFprobeStream(probe, QStringLiteral("audio"));
        ASSERT_FALSE(audio.isEmpty());
        // ProbeNumber returns the default -1 when the audio stream has no duration field. That
        // case is skipped below rather than failed.
        const double audioLength = test::ProbeNumber(audio, "duration", -1);
        if (audioLength >= 0) {
            EXPECT_NEAR(audioLength, source, 0.1);
        }
    }
}

// A signalstats average (SATAVG, YAVG...) of the frame at 1 s, after the
// filters in `before` (a crop, say); -1 when it cannot be measured.
double FrameStat(const QString& video, const QString& key, const QString& before = {}) {
    // Seeks to 1 s, decodes one frame, and lets signalstats measure it. metadata=print writes
    // "lavfi.signalstats.KEY=value" lines to standard error, and the null muxer discards the
    // picture. `before` is prepended as-is, so it must end in a comma, as in
    // "crop=iw:ih-120:0:120,".
    const test::ToolRun run =
        test::RunTool(QStringLiteral("ffmpeg"),
                      {QStringLiteral("-hide_banner"), QStringLiteral("-ss"), QStringLiteral("1"), QStringLiteral("-i"),
                       video, QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-vf"),
                       before + QStringLiteral("signalstats,metadata=print"), QStringLiteral("-f"),
                       QStringLiteral("null"), QStringLiteral("-")},
                      60000);
    // A run that did not finish, or a log without the tag, gives -1. Callers comparing with
    // EXPECT_GT then fail rather than pass by accident.
    if (!run.finished) return -1;
    const QString log = QString::fromUtf8(run.err);
    const QString tag = QStringLiteral("lavfi.signalstats.") + key + QLatin1Char('=');
    const qsizetype at = log.indexOf(tag);
    if (at < 0) return -1;
    // Takes the text after the first matching tag up to the end of its line. For
    // "lavfi.signalstats.YAVG=231.5", this returns 231.5.
    return log.mid(at + tag.size()).section(QLatin1Char('\n'), 0, 0).trimmed().toDouble();
}

// Average saturation of the frame at 1 s, or -1 when unmeasurable.
double Saturation(const QString& video) { return FrameStat(video, QStringLiteral("SATAVG")); }

TEST_F(ConvertCommand, TheDesignsEffectsAreApplied) {
    const QString profile = Profile(R"({"format": "MP4", "folder": "out"})");
    const QString design = dir_ + QStringLiteral("grey.json");
    QFile file(design);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A design with no layers and only a saturation effect of -255; the output is expected to come
    // out grey.
    file.write(R"({"version": 1, "layers": [], "effects": {"Saturation": -255}})");
    file.close();
    const QString source = Fixture(QStringLiteral("h264_aac.mp4"));
    const CliRun run = RunConvert({QStringLiteral("--profile"), profile, QStringLiteral("--design"), design, source});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.errors.toStdString();
    // The source must be clearly coloured (above 20) for the near-zero result on the output (below
    // 2) to show the effect was applied.
    EXPECT_GT(Saturation(source), 20);
    EXPECT_LT(Saturation(dir_ + QStringLiteral("out/h264_aac_(new).mp4")), 2);
}

// Without effects only the part of each frame the layers cover is redrawn:
// the white rectangle shows in full and the rest of the picture is the
// source's.
TEST_F(ConvertCommand, TheDesignsLayersAreDrawnAndTheRestIsKept) {
    const QString profile = Profile(R"({"format": "MP4", "folder": "out"})");
    // Box from (40, 40) to (120, 100) in frame pixels.
    const QString design = BoxDesign({40, 40}, {120, 100});
    const QString source = Fixture(QStringLiteral("h264_aac.mp4"));
    const CliRun run = RunConvert({QStringLiteral("--profile"), profile, QStringLiteral("--design"), design, source});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.errors.toStdString();
    const QString output = dir_ + QStringLiteral("out/h264_aac_(new).mp4");
    // A 64x44 crop at (48, 48) covers x 48..112 and y 48..92. That lies 8 px inside the box on
    // every side, so edge blending does not lower the average.
    const QString inside = QStringLiteral("crop=64:44:48:48,");
    EXPECT_GT(FrameStat(output, QStringLiteral("YAVG"), inside), 225);
    // The same area in the source is darker than 200, so the bright output there comes from the
    // box and not from the source.
    EXPECT_LT(FrameStat(source, QStringLiteral("YAVG"), inside), 200);
    // Rows 120 to the bottom of the picture, 20 rows below the box's lower edge at 100. Their
    // brightness must match the source within 3 levels.
    const QString below = QStringLiteral("crop=iw:ih-120:0:120,");
    EXPECT_NEAR(FrameStat(output, QStringLiteral("YAVG"), below), FrameStat(source, QStringLiteral("YAVG"), below), 3);
}

// The first picture of a video exactly as stored (no display matrix
// applied), from the ffmpeg tool; null when it cannot be decoded.
QImage StoredFirstPicture(const QString& video) {
    // The size comes from ffprobe so the raw byte count can be checked. A missing or zero width or
    // height gives a null image.
    const QJsonObject stream = test::FFprobeStream(test::FFprobe(video), QStringLiteral("video"));
    const int w = static_cast<int>(test::ProbeInt(stream, "width")), h = static_cast<int>(test::ProbeInt(stream, "height"));
    if (w <= 0 || h <= 0) return {};
    // -noautorotate stops ffmpeg applying the display matrix, so the picture comes out in stored
    // orientation. rgb24 raw output is 3 bytes per pixel with no padding.
    const test::ToolRun run = test::RunTool(
        QStringLiteral("ffmpeg"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-noautorotate"), QStringLiteral("-i"), video,
         QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("rawvideo"),
         QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"), QStringLiteral("-")},
        60000);
    // A short or failed decode is rejected: for 240x320, exactly 240 * 320 * 3 = 230400 bytes are
    // required.
    if (!run.Succeeded() || run.out.size() != qsizetype(w) * h * 3) return {};
    // This QImage constructor only wraps run.out's buffer with a row stride of w * 3. copy() gives
    // the image its own data before run goes out of scope.
    return QImage(reinterpret_cast<const uchar*>(run.out.constData()), w, h, w * 3, QImage::Format_RGB888).copy();
}

// A clip filmed sideways is converted upright: the output is stored at the
// shown size with no display matrix, the source's red corner is where the
// viewer saw it, and the design's white box lands on the upright picture.
TEST_F(ConvertCommand, ATurnedClipIsConvertedUprightWithTheWatermarkOnTheShownPicture) {
    // A white box in the top right corner of a 240x320 picture.
    const QString design = BoxDesign({190, 10}, {230, 50});
    // Each container gets its own folder, so the single file listed there is this run's output.
    for (const char* format : {"MP4", "AVI"}) {
        SCOPED_TRACE(format);
        const QString folder = QStringLiteral("out_") + QLatin1String(format);
        ASSERT_TRUE(QDir().mkpath(dir_ + folder));
        const QString profile =
            Profile(QStringLiteral(R"({"format": "%1", "folder": "%2"})").arg(QLatin1String(format), folder).toUtf8());
        const CliRun run = RunConvert({QStringLiteral("--profile"), profile, QStringLiteral("--design"), design,
                                       Fixture(QStringLiteral("turned_90.mp4"))});
        ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.errors.toStdString();
        const QStringList made = QDir(dir_ + folder).entryList(QDir::Files);
        ASSERT_EQ(made.size(), 1);
        const QString output = dir_ + folder + QLatin1Char('/') + made.front();
        const QJsonObject video = test::FFprobeStream(test::FFprobe(output), QStringLiteral("video"));
        // No side_data_list on the video stream means no display matrix was written, so the
        // picture must be upright as stored.
        EXPECT_FALSE(video.contains(QStringLiteral("side_data_list"))) << QJsonDocument(video).toJson().toStdString();
        const QImage picture = StoredFirstPicture(output);
        // Stored at 240x320. This is the shown size of the turned source, whose stored size the
        // copy test below expects to stay 320x240 when copied.
        ASSERT_EQ(picture.size(), QSize(240, 320));
        // Expected colours at points near each corner of the stored output. The red corner sits
        // bottom left, and (210, 30) falls inside the white box from (190, 10) to (230, 50).
        const struct {
            const char* corner;
            int x, y;
            QRgb colour;
        } samples[] = {{"bottom left", 10, 310, qRgb(255, 0, 0)},
                       {"top right", 210, 30, qRgb(255, 255, 255)},
                       {"top left", 10, 10, qRgb(0, 0, 255)},
                       {"bottom right", 230, 310, qRgb(0, 0, 255)}};
        for (const auto& sample : samples) {
            const QRgb p = picture.pixel(sample.x, sample.y);
            // A pixel matches when its red, green and blue differences from the expected colour
            // add up to less than 90. This allows for compression error.
            EXPECT_LT(std::abs(qRed(p) - qRed(sample.colour)) + std::abs(qGreen(p) - qGreen(sample.colour)) +
                          std::abs(qBlue(p) - qBlue(sample.colour)),
                      90)
                << sample.corner << " " << std::hex << p;
        }
    }
}

// The display matrix's turn as ffprobe reports it, in 0..359; -1 without one.
int ProbedTurn(const QJsonObject& video) {
    // Only the first side-data entry whose type is "Display Matrix" is used.
    for (const QJsonValue& side : video.value(QStringLiteral("side_data_list")).toArray()) {
        const QJsonObject o = side.toObject();
        if (o.value(QStringLiteral("side_data_type")).toString() == QLatin1String("Display Matrix"))
            return ((static_cast<int>(test::ProbeInt(o, "rotation", 0)) % 360) + 360) % 360;
    }
    // -1 marks a stream with no display matrix, distinct from a matrix whose turn is 0.
    return -1;
}

// A copied video cannot be turned: it keeps the source's display matrix so
// that it is still shown upright.
TEST_F(ConvertCommand, ACopiedTurnedClipKeepsItsDisplayMatrix) {
    const QString profile = Profile(R"({"format": "MP4", "folder": "out"})");
    // All three outputs share the "out" folder but differ in base name, so none of them shifts to
    // a "_(new_1)" name.
    for (const char* name : {"turned_90.mp4", "turned_180.mp4", "turned_270.mp4"}) {
        SCOPED_TRACE(name);
        const QString source = Fixture(QLatin1String(name));
        const CliRun run = RunConvert({QStringLiteral("--profile"), profile, source});
        ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.errors.toStdString();
        // completeBaseName drops only the last suffix: turned_90.mp4 gives turned_90_(new).mp4.
        const QString output = dir_ + QStringLiteral("out/") + QFileInfo(source).completeBaseName() +
                               QStringLiteral("_(new).mp4");
        const QJsonObject in = test::FFprobeStream(test::FFprobe(source), QStringLiteral("video"));
        const QJsonObject out = test::FFprobeStream(test::FFprobe(output), QStringLiteral("video"));
        // Guards the fixture: without a turn in the source, the equality check below would pass
        // trivially at -1.
        ASSERT_GT(ProbedTurn(in), 0);
        EXPECT_EQ(ProbedTurn(out), ProbedTurn(in));
        // The stored size stays 320x240 because the frames are copied, not turned; only the matrix
        // makes them show upright.
        EXPECT_EQ(test::ProbeInt(out, "width"), 320);
        EXPECT_EQ(test::ProbeInt(out, "height"), 240);
    }
}

TEST_F(ConvertCommand, ExitStatus) {
    // One CLI run: the profile JSON to write (empty means pass no --profile), the input files, the
    // expected exit code and a phrase expected in the output.
    struct Case {
        const char* what;
        QByteArray profile;
        QStringList files;
        int exitCode;
        QString says;  // on standard output or error
    };
    // Exit 0 when every file converts. Exit 1 for nothing readable, a missing output folder or an
    // encoder that refuses the output. Exit 2 when the required --profile is absent.
    const Case cases[] = {
        {"every file converts", R"({"format": "AVI", "folder": "out"})", {Fixture(QStringLiteral("h264_aac.mp4"))}, 0,
         QStringLiteral("1 of 1 file converted.")},
        {"nothing readable", R"({"format": "AVI", "folder": "out"})", {Fixture(QStringLiteral("empty.mp4"))}, 1,
         QStringLiteral("no file to convert")},
        {"no output folder", R"({"format": "AVI", "folder": "missing"})", {Fixture(QStringLiteral("h264_aac.mp4"))}, 1,
         QStringLiteral("Can not find the output folder, please reselect an output folder.")},
        {"an output the encoder refuses", R"({"format": "WMV", "videoEncoder": "WMV3", "folder": "out"})",
         {Fixture(QStringLiteral("h264_aac.mp4"))}, 1, QStringLiteral("wmv3")},
        {"no profile", {}, {Fixture(QStringLiteral("h264_aac.mp4"))}, 2, QStringLiteral("--profile is required")},
    };
    for (const Case& c : cases) {
        QStringList args;
        // Profile() rewrites profile.json for each case, so a case never reads the previous case's
        // settings.
        if (!c.profile.isEmpty()) args << QStringLiteral("--profile") << Profile(c.profile);
        const CliRun run = RunConvert(args + c.files);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << "\n" << run.out.toStdString() << run.errors.toStdString();
        // Standard output and error are searched together and case-insensitively, so "wmv3"
        // matches however the encoder's name is capitalised.
        EXPECT_TRUE((run.out + run.errors).contains(c.says, Qt::CaseInsensitive))
            << c.what << "\n" << run.out.toStdString() << run.errors.toStdString();
    }
}

// Pictures smaller than the scaler's vector blocks, with a design that
// draws a layer and an effect on every frame.
TEST_F(ConvertCommand, TinyVideosConvertWithADesignAndAnEffect) {
    const QString profile = Profile(R"({"format": "AVI", "folder": "out"})");
    const QString design = dir_ + QStringLiteral("tiny.json");
    QFile file(design);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One text and one filled shape layer, plus mirror and saturation effects, so every frame is
    // both drawn on and filtered.
    file.write(R"({"version": 1, "layers": [{"kind": "text", "Lines": ["Hi"]},
        {"kind": "shape", "ShapeKind": 2, "State": {"Points": [[0, 0], [3, 3]], "Filled": true}}],
        "effects": {"Mirror": 1, "Saturation": -100}})");
    file.close();
    // Sizes from 2x2 up to 16x16, plus 15x9 with odd dimensions; the comment above ties them to
    // the scaler's vector block size.
    const QStringList sources = {Fixture(QStringLiteral("tiny_2x2.mp4")), Fixture(QStringLiteral("tiny_4x4.mp4")),
                                 Fixture(QStringLiteral("tiny_14x14.mp4")), Fixture(QStringLiteral("tiny_16x16.mp4")),
                                 Fixture(QStringLiteral("tiny_15x9.avi"))};
    // All five sources go through one run, so a failure on any of them makes the exit code
    // non-zero.
    const CliRun run = RunConvert(QStringList{QStringLiteral("--profile"), profile, QStringLiteral("--design"), design} + sources);
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.errors.toStdString();
    for (const QString& source : sources) {
        SCOPED_TRACE(source.toStdString());
        const QString output = dir_ + QStringLiteral("out/") + QFileInfo(source).completeBaseName() + QStringLiteral("_(new).avi");
        const QJsonObject in = test::FFprobeStream(test::FFprobe(source), QStringLiteral("video"));
        const QJsonObject out = test::FFprobeStream(test::FFprobe(output), QStringLiteral("video"));
        // The output must keep each source's exact width and height; no padding or rounding is
        // allowed.
        EXPECT_EQ(test::ProbeInt(out, "width"), test::ProbeInt(in, "width"));
        EXPECT_EQ(test::ProbeInt(out, "height"), test::ProbeInt(in, "height"));
    }
}

// Two processes started together on the same source into one folder, as
// the documentation suggests for scaling out, each get their own file.
TEST_F(ConvertCommand, TwoRunsStartedTogetherWriteTwoFiles) {
    const QString profile = Profile(R"({"format": "MP4", "folder": "out"})");
    const QString source = Fixture(QStringLiteral("h264_aac.mp4"));
    const QStringList args = {QStringLiteral("--profile"), profile, source};
    // std::launch::async starts each run on its own thread, so both processes overlap. The lambdas
    // capture args by reference, which holds because both get() calls return before args leaves
    // scope.
    auto first = std::async(std::launch::async, [&] { return RunConvert(args); });
    auto second = std::async(std::launch::async, [&] { return RunConvert(args); });
    const CliRun a = first.get(), b = second.get();
    ASSERT_EQ(a.exitCode, 0) << a.out.toStdString() << a.errors.toStdString();
    ASSERT_EQ(b.exitCode, 0) << b.out.toStdString() << b.errors.toStdString();
    const QStringList outputs = QDir(dir_ + QStringLiteral("out")).entryList(QDir::Files, QDir::Name);
    // Sorted by name, the first run to claim the planned name gets "h264_aac_(new).mp4" and the
    // other gets the next free name, "h264_aac_(new_1).mp4".
    EXPECT_EQ(outputs, (QStringList{QStringLiteral("h264_aac_(new).mp4"), QStringLiteral("h264_aac_(new_1).mp4")}));
    for (const QString& name : outputs) {
        const QString output = dir_ + QStringLiteral("out/") + name;
        // The != makes this an exclusive or: each output path must be reported by exactly one of
        // the two runs.
        EXPECT_TRUE(a.out.contains(output) != b.out.contains(output)) << name.toStdString();
        // Each file must be a complete copy of the 2 s source: 2000000 microseconds, within
        // 100000.
        EXPECT_NEAR(test::ProbeMicroseconds(test::FFprobe(output).value(QStringLiteral("format")).toObject(), "duration"),
                    2000000, 100000) << name.toStdString();
    }
}

// A dangling link at the planned name is left alone and nothing is written
// outside the folder: the next name is used.
TEST_F(ConvertCommand, ALinkAtThePlannedNameIsPassedOver) {
    const QString profile = Profile(R"({"format": "MP4", "folder": "out"})");
    const QString outside = dir_ + QStringLiteral("outside.mp4");
    const QString planned = dir_ + QStringLiteral("out/h264_aac_(new).mp4");
    // QFile::link makes planned a symbolic link to outside, which does not exist, so the link
    // dangles. Writing through it would create a file outside the output folder.
    ASSERT_TRUE(QFile::link(outside, planned));
    const CliRun run = RunConvert({QStringLiteral("--profile"), profile, Fixture(QStringLiteral("h264_aac.mp4"))});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.errors.toStdString();
    // The link must still be there and its target must still not exist: the converter neither
    // replaced the link nor followed it.
    EXPECT_TRUE(QFileInfo(planned).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(outside));
    EXPECT_TRUE(run.out.contains(QStringLiteral("-> ") + dir_ + QStringLiteral("out/h264_aac_(new_1).mp4")))
        << run.out.toStdString();
}

// A source cut in half (its index promises 6 s, its data holds about 3) is
// converted as far as it goes, and the run says so and fails.
TEST_F(ConvertCommand, ASourceThatEndsEarlyIsConvertedButIncomplete) {
    const QString profile = Profile(R"({"format": "MP4", "folder": "out"})");
    // The fixture's index states 6 s but its data holds about 3 s.
    const QString source = test::EncoderFixture(QStringLiteral("cut_faststart.mp4"));
    const CliRun run = RunConvert({QStringLiteral("--profile"), profile, source});
    // A shortened conversion counts as a failure for the exit code, yet the output file is kept
    // (checked below).
    EXPECT_EQ(run.exitCode, 1) << run.out.toStdString() << run.errors.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("  converted, incomplete  ") + source)) << run.out.toStdString();
    // The report compares the converted length with the length the source states, given as
    // 00:00:06.000.
    EXPECT_TRUE(run.out.contains(QStringLiteral("of the 00:00:06.000 it states"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("finished, incomplete: "))) << run.out.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir_ + QStringLiteral("out/cut_faststart_(new).mp4")));
}

// A disk that fills up: the conversion fails with the system's reason, the
// partial file is removed and the summary says so. The small disk is a
// tmpfs in a mount namespace of the test's own.
TEST_F(ConvertCommand, AFullDiskLeavesNoPartialFile) {
    // `unshare -rm` needs a user namespace mapped to root and a private mount namespace. Where it
    // cannot make them, the test is skipped rather than failed.
    if (test::RunTool(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("true")}, 10000).exitCode != 0)
        GTEST_SKIP() << "no mount namespaces here";
    const QString profile = Profile(R"({"format": "MP4", "folder": "out"})");
    // Positional parameters: $1 is the output folder, $2 the CLI binary, $3 the profile and $4 the
    // source ("sh" fills $0). Exit 99 marks a failed mount, distinct from the CLI's own codes. The
    // mount exists only inside the namespace, and the CLI's status is kept across the ls so the
    // script exits with it.
    const QString script = QStringLiteral(
        "mount -t tmpfs -o size=96k tmpfs \"$1\" || exit 99\n"
        "\"$2\" convert --profile \"$3\" \"$4\"\n"
        "status=$?\n"
        "echo \"LEFT:[$(ls -A \"$1\")]\"\n"
        "exit $status\n");
    // A 1080p source ensures the output outgrows the 96k tmpfs mounted over the output folder.
    const test::ToolRun run = test::RunTool(
        QStringLiteral("unshare"),
        {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"),
         dir_ + QStringLiteral("out"), test::EnvPath("CORVANE_BIN_DIR") + QStringLiteral("/corvane-cli"), profile,
         Fixture(QStringLiteral("h264_1080p.mp4"))},
        180000);
    const QString out = QString::fromUtf8(run.out);
    // 99 means the tmpfs could not be mounted, so the CLI never ran; the test stops there.
    ASSERT_NE(run.exitCode, 99) << run.err.toStdString();
    EXPECT_EQ(run.exitCode, 1) << out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("No space left on device"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("was removed"))) << out.toStdString();
    // The reason shown must be the system's "No space left on device", not a misleading codec
    // error.
    EXPECT_FALSE(out.contains(QStringLiteral("incorrect codec parameters"))) << out.toStdString();
    // ls -A also lists hidden files, so an empty "LEFT:[]" means no partial or temporary file
    // stayed on the small disk.
    EXPECT_TRUE(out.contains(QStringLiteral("LEFT:[]"))) << out.toStdString();
}

// A FIFO or a device as the profile or the design is refused at once by
// the commands that read them.
TEST_F(ConvertCommand, FifoAndDeviceInputsAreRefused) {
    const QString fifo = dir_ + QStringLiteral("in.fifo");
    // A FIFO with no writer: opening it for reading blocks, so a command that tried to read it
    // would hang until its 60000 timeout.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString profile = Profile(R"({"format": "MP4", "folder": "out"})");
    const QString source = Fixture(QStringLiteral("h264_aac.mp4"));
    struct Case {
        const char* command;
        QStringList args;
    };
    // A FIFO and /dev/zero, each tried as the profile and as the design, across the convert and
    // options commands. The last case uses the --design=value form.
    const Case cases[] = {
        {"convert", {QStringLiteral("--profile"), fifo, source}},
        {"convert", {QStringLiteral("--profile"), QStringLiteral("/dev/zero"), source}},
        {"convert", {QStringLiteral("--profile"), profile, QStringLiteral("--design"), fifo, source}},
        {"options", {QStringLiteral("--profile"), profile, QStringLiteral("--design=/dev/zero"), source}},
    };
    for (const Case& c : cases) {
        const test::ToolRun run = test::RunCli(QLatin1String(c.command), c.args, 60000);
        ASSERT_TRUE(run.finished) << c.args.join(QLatin1Char(' ')).toStdString();
        // Every case must end with exit 1 and the "not a regular file" message on standard error.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(QString::fromUtf8(run.err).contains(QStringLiteral("not a regular file"))) << run.err.toStdString();
    }
    // No case may have written anything to the output folder.
    EXPECT_TRUE(QDir(dir_ + QStringLiteral("out")).isEmpty());
}

// A file name whose bytes are not UTF-8 cannot be carried through Qt's
// text: every command says so plainly, showing the bytes, instead of
// calling the file unreadable.
TEST_F(ConvertCommand, NamesThatAreNotUtf8AreRefusedPlainly) {
    const QString profile = Profile(R"({"format": "MP4", "folder": "out"})");
    // The CLI is run through sh so that names with raw bytes can be passed. $0 is the CLI binary
    // and $1 the profile, from the arguments after the script.
    const QString cli = test::EnvPath("CORVANE_BIN_DIR") + QStringLiteral("/corvane-cli");
    // The shell makes the byte 0xFF, which no QString argument can carry.
    const QStringList commands = {
        QStringLiteral("\"$0\" probe \"$(printf 'bad\\377name.mp4')\""),
        QStringLiteral("\"$0\" convert --profile \"$1\" \"$(printf 'bad\\377name.mp4')\""),
        QStringLiteral("\"$0\" options --profile \"$1\" \"$(printf 'bad\\377name.mp4')\""),
        QStringLiteral("\"$0\" render --design \"$(printf 'd\\377.json')\" --time 0 in.png out.png"),
    };
    for (const QString& command : commands) {
        // Each command, including probe and render, must fail with exit 1. Its standard error must
        // show the byte escaped as \xff together with the UTF-8 message.
        const test::ToolRun run = test::RunTool(QStringLiteral("sh"), {QStringLiteral("-c"), command, cli, profile}, 60000);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 1) << command.toStdString();
        const QString err = QString::fromUtf8(run.err);
        EXPECT_TRUE(err.contains(QStringLiteral("\\xff"))) << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("is not valid UTF-8 and cannot be used"))) << err.toStdString();
    }
}

}  // namespace
}  // namespace corvane
