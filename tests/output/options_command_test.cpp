// corvane-cli options on generated media, and the encoder's acceptance of
// what the builder writes for real probed files.
#include "app/probe.h"
#include "fixtures/media_fixtures.h"
#include "media/ff_decoder.h"
#include "media/ff_encoder.h"
#include "output/option_builder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

namespace corvane {
namespace {

using test::Fixture;

// Holds one run of the command: its exit code, each non-empty stdout line (one JSON object per
// source file) and all of stderr.
struct CliRun {
    int exitCode = -1;
    QStringList lines;
    QString errors;
};

// Runs the "options" command with the given arguments; 120000 is passed to RunCli as its limit,
// and a run that does not finish fails the test but still returns what it got.
CliRun RunOptions(const QStringList& args) {
    const test::ToolRun run = test::RunCli(QStringLiteral("options"), args, 120000);
    EXPECT_TRUE(run.finished) << run.err.toStdString();
    // SkipEmptyParts drops the blank piece after the final newline, so lines.size() equals the
    // number of records printed.
    return {run.exitCode, QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts),
            QString::fromUtf8(run.err)};
}

// Each test gets a fresh folder with an "out" subfolder, which the profiles refer to as their
// output folder.
class OptionsCommand : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test::FreshTestFolder("options_command");
        ASSERT_TRUE(QDir().mkpath(dir_ + QStringLiteral("out")));
    }
    // Writes the text to a file in the test folder and returns its path; a name used again
    // overwrites the earlier file.
    QString Write(const char* name, const QByteArray& text) {
        const QString path = dir_ + QLatin1String(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }
    QString dir_;
};

// Four sources give four lines in argument order: the unreadable file still gets a record, and the
// repeated AVI gets one too.
TEST_F(OptionsCommand, OneLinePerFileInOrder) {
    const QString profile = Write("mkv.json", R"({"format": "MKV", "folder": "out"})");
    const QString avi = Fixture(QStringLiteral("mpeg4_mp3.avi"));
    const QString bad = Fixture(QStringLiteral("random_bytes.avi"));
    const QString mp4 = Fixture(QStringLiteral("h264_aac.mp4"));
    const CliRun run = RunOptions({QStringLiteral("--profile"), profile, avi, bad, mp4, avi});
    // Exit code 1 comes from the one unrecognised file, yet every other file is still reported.
    EXPECT_EQ(run.exitCode, 1) << run.errors.toStdString();
    ASSERT_EQ(run.lines.size(), 4) << run.errors.toStdString();

    // The fields in this order, the option string as built.
    const QString threads = QThread::idealThreadCount() > 1
                                ? QStringLiteral(" -threads %1").arg(QThread::idealThreadCount())
                                : QString();
    // QJsonObject equality ignores key order, so the order of the fields is checked separately on
    // the raw text below.
    const QJsonObject first{{QStringLiteral("FileName"), avi},
                            {QStringLiteral("Options"), QStringLiteral(" -b:v 488k -b:a 256k -ac 2 -r 29.97 -c:a ac3 -c:v libx264") + threads},
                            {QStringLiteral("Output"), dir_ + QStringLiteral("out/mpeg4_mp3_(new).mkv")},
                            {QStringLiteral("Hook"), false}};
    EXPECT_EQ(QJsonDocument::fromJson(run.lines[0].toUtf8()).object(), first);
    EXPECT_TRUE(run.lines[0].startsWith(QLatin1String(R"({"FileName":)")));
    EXPECT_LT(run.lines[0].indexOf(QLatin1String(R"("Options":)")), run.lines[0].indexOf(QLatin1String(R"("Output":)")));
    EXPECT_LT(run.lines[0].indexOf(QLatin1String(R"("Output":)")), run.lines[0].indexOf(QLatin1String(R"("Hook":)")));

    // An unrecognised file's record carries only its name and the flag, with no Options, Output or
    // Hook.
    EXPECT_EQ(QJsonDocument::fromJson(run.lines[1].toUtf8()).object(),
              (QJsonObject{{QStringLiteral("FileName"), bad}, {QStringLiteral("unrecognised"), true}}));

    // What the program builds for the same job.
    FFDecoder decoder;
    const std::optional<TList_item> job = ProbeFile(decoder, mp4);
    ASSERT_TRUE(job.has_value());
    OutputProfile p = InitialOutputProfile(dir_ + QStringLiteral("out"));
    // For the comparison below to hold, this index must be the format entry that the profile's
    // "MKV" selects.
    p.ComboBox_format.ItemIndex = 4;
    ComboBox_formatChange(p);
    SourceFacts facts = SourceFactsOf(*job);
    BuildEnvironment env;
    // The CLI's option string holds a -threads value only when idealThreadCount is above 1, so the
    // builder is given the same count to produce the same text.
    env.ProcessorCount = QThread::idealThreadCount();
    const TOutputOptions expected = BuildOutputOptions(p, facts, env);
    const QJsonObject third = QJsonDocument::fromJson(run.lines[2].toUtf8()).object();
    // Options and Output of the third line (the MP4 source) must match what the builder gives for
    // the same probed job.
    EXPECT_EQ(third.value(QStringLiteral("Options")).toString(), expected.Options);
    EXPECT_EQ(third.value(QStringLiteral("Output")).toString(), expected.FileName);

    // The same source again: the first one's name is taken in this batch.
    EXPECT_EQ(QJsonDocument::fromJson(run.lines[3].toUtf8()).object().value(QStringLiteral("Output")).toString(),
              dir_ + QStringLiteral("out/mpeg4_mp3_(new_1).mkv"));
    // A dry run writes nothing.
    EXPECT_TRUE(QDir(dir_ + QStringLiteral("out")).isEmpty());
}

// The hook turns on for a visible layer or for any effect; when it is on, "-c:v copy" drops out of
// the options and only the audio is still copied.
TEST_F(OptionsCommand, HookFollowsTheDesign) {
    // With "original" as the destination, the output goes into the source's own folder, so every
    // case expects it next to the fixture.
    const QString profile = Write("avi.json", R"({"format": "AVI", "destination": "original"})");
    const struct {
        const char* name;
        const char* design;
        bool hook;
        const char* options;
    } cases[] = {
        // Without a layer the AVI source is copied as it is.
        {"no layer", R"({"version": 1, "layers": []})", false, " -b:v 976k -b:a 96k -ac 2 -r 29.97 -c:a copy -c:v copy"},
        {"hidden layer", R"({"version": 1, "layers": [{"kind": "shape", "Visible": false}]})", false,
         " -b:v 976k -b:a 96k -ac 2 -r 29.97 -c:a copy -c:v copy"},
        {"visible layer", R"({"version": 1, "layers": [{"kind": "shape"}]})", true,
         " -b:v 976k -b:a 96k -ac 2 -r 29.97 -c:a copy"},
        {"an effect", R"({"version": 1, "layers": [], "effects": {"Mirror": 1}})", true,
         " -b:v 976k -b:a 96k -ac 2 -r 29.97 -c:a copy"},
    };
    const QString avi = Fixture(QStringLiteral("mpeg4_mp3.avi"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same design.json before its run.
        const QString design = Write("design.json", c.design);
        const CliRun run = RunOptions({QStringLiteral("--design"), design, QStringLiteral("--profile"), profile, avi});
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        ASSERT_EQ(run.lines.size(), 1);
        const QJsonObject o = QJsonDocument::fromJson(run.lines[0].toUtf8()).object();
        EXPECT_EQ(o.value(QStringLiteral("Hook")), QJsonValue(c.hook));
        EXPECT_EQ(o.value(QStringLiteral("Options")).toString(), QLatin1String(c.options));
        // Beside the source.
        EXPECT_EQ(o.value(QStringLiteral("Output")).toString(), Fixture(QStringLiteral("mpeg4_mp3_(new).avi")));
    }
}

// The quality and speed keys change both the codec options and, through the format, the extension;
// e.g. WebM at High quality gives -crf 24 with -b:v 0, and "Fast" gives -cpu-used 4.
TEST_F(OptionsCommand, TheNewerFormatsQualityAndSpeedKeys) {
    const struct {
        const char* profile;
        const char* options;
        const char* output;
    } cases[] = {
        {R"({"format": "WebM", "quality": "High", "speed": "Fast"})",
         " -crf 24 -b:v 0 -b:a 96k -ac 2 -r 29.97 -c:a libopus -c:v libvpx-vp9 -cpu-used 4", "mpeg4_mp3_(new).webm"},
        {R"({"format": "MP4 HEVC", "quality": "Bit rate", "videoBitrate": "Same as source"})",
         " -b:v 976k -b:a 96k -ac 2 -r 29.97 -c:a aac -astrict experimental -c:v libx265 -tag:v hvc1",
         "mpeg4_mp3_(new).mp4"},
        {R"({"format": "MOV ProRes"})", " -ac 2 -r 29.97 -c:a pcm_s16le -c:v prores_ks -profile:v 3",
         "mpeg4_mp3_(new).mov"},
        {R"({"format": "MKV AV1", "speed": "Faster"})", " -crf 32 -b:a 96k -ac 2 -r 29.97 -c:a libopus -c:v libsvtav1 -preset 12",
         "mpeg4_mp3_(new).mkv"},
    };
    const QString avi = Fixture(QStringLiteral("mpeg4_mp3.avi"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        QByteArray json = c.profile;
        // json.size() − 1 is the index of the closing brace, so the folder key is added as the
        // last member; e.g. {"format": "MOV ProRes"} becomes {"format": "MOV ProRes", "folder":
        // "out"}.
        json.insert(json.size() - 1, R"(, "folder": "out")");
        const CliRun run = RunOptions({QStringLiteral("--profile"), Write("p.json", json), avi});
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        ASSERT_EQ(run.lines.size(), 1);
        const QJsonObject o = QJsonDocument::fromJson(run.lines[0].toUtf8()).object();
        EXPECT_EQ(o.value(QStringLiteral("Options")).toString(), QLatin1String(c.options));
        EXPECT_EQ(o.value(QStringLiteral("Output")).toString(), dir_ + QStringLiteral("out/") + QLatin1String(c.output));
    }
}

// Missing or unknown arguments end with exit code 2 and bad profile or design contents with 1; in
// every case stdout stays empty and stderr holds the message.
TEST_F(OptionsCommand, Problems) {
    const QString good = Write("good.json", R"({"format": "MP4", "folder": "out"})");
    const QString bad = Write("bad.json", R"({"format": "MP4", "frameSize": "999x999"})");
    const QString avi = Fixture(QStringLiteral("mpeg4_mp3.avi"));
    const struct {
        QStringList args;
        int exitCode;
        const char* message;
    } cases[] = {
        {{avi}, 2, "--profile is required"},
        {{QStringLiteral("--profile"), good}, 2, "no video file given"},
        {{QStringLiteral("--profile")}, 2, "--profile needs a file"},
        {{QStringLiteral("--profile"), good, QStringLiteral("--fast"), avi}, 2, "unknown option --fast"},
        {{QStringLiteral("--profile"), bad, avi}, 1, "frameSize: \"999x999\" is not one of \"Keep Original\""},
        {{QStringLiteral("--profile"), dir_ + QStringLiteral("none.json"), avi}, 1, "none.json: "},
        {{QStringLiteral("--profile"), good, QStringLiteral("--design"), dir_ + QStringLiteral("none.json"), avi}, 1,
         "none.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const CliRun run = RunOptions(c.args);
        // A missing profile or design file reports its name, so only "none.json" is matched, not
        // the text of the system's error.
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.lines.isEmpty());
        EXPECT_TRUE(run.errors.contains(QLatin1String(c.message))) << run.errors.toStdString();
    }
    // A folder that does not exist is only a warning in a dry run.
    const QString missing = Write("missing.json", R"({"folder": "nowhere"})");
    const CliRun run = RunOptions({QStringLiteral("--profile"), missing, avi});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.lines.size(), 1);
    EXPECT_TRUE(run.errors.contains(QLatin1String("does not exist"))) << run.errors.toStdString();
}

// Every format's default profile, with and without the hook, on sources of
// different kinds: the encoder takes the options and plans the output.
TEST_F(OptionsCommand, EncoderAcceptsWhatIsBuilt) {
    FFDecoder decoder;
    const char* sources[] = {"mpeg4_mp3.avi", "h264_ac3_51.mkv", "mpeg4_silent.mov", "h264_aac.mp4", "portrait.mp4"};
    for (const char* name : sources) {
        const std::optional<TList_item> job = ProbeFile(decoder, Fixture(QLatin1String(name)));
        ASSERT_TRUE(job.has_value()) << name;
        // Every format index, with and without the hook, with the default frame size and with
        // 640x480, gives 4 × formats × 5 sources encoder checks.
        for (int format = 0; format < FormatItems().size(); ++format) {
            for (const bool hook : {false, true}) {
                for (const char* size : {"", "640x480"}) {
                    OutputProfile p = InitialOutputProfile(dir_ + QStringLiteral("out"));
                    p.ComboBox_format.ItemIndex = format;
                    ComboBox_formatChange(p);
                    // An empty size leaves the format's default frame size in place; only a
                    // non-empty one is selected in the list.
                    if (*size) p.cboFrameSize.Select(QLatin1String(size));
                    // The other side of the quality list where it applies:
                    // a constant quality for the twelve, the bit rate for
                    // the newer formats, each at its fastest.
                    if (QualityApplies(p) && *size) {
                        // Flipping between the first two quality entries only in the sized runs
                        // means each format is tried on both sides of the quality list, once at
                        // default and once at speed index 3.
                        p.Quality.ItemIndex = p.Quality.ItemIndex == 0 ? 1 : 0;
                        p.Speed.ItemIndex = 3;
                    }
                    SourceFacts facts = SourceFactsOf(*job);
                    BuildEnvironment env;
                    env.HookNeeded = hook;
                    // A fixed count of 2 keeps the options the same on any machine.
                    env.ProcessorCount = 2;
                    const TOutputOptions out = BuildOutputOptions(p, facts, env);
                    FFEncoder encoder;
                    // A negative task id means the source was not accepted, and the encoder's last
                    // error message says why.
                    const int task = encoder.AddTask(facts.SourceFile, BuildInputOptions(facts));
                    ASSERT_GE(task, 0) << encoder.LastErrorMessage().toStdString();
                    // A result of 0 or more means the encoder accepted the output options; the
                    // failure message lists the source, format key, hook, size and the full option
                    // string.
                    EXPECT_GE(encoder.SetOutput(task, out.FileName, out), 0)
                        << name << " " << FormatKey(p).toStdString() << (hook ? " hook " : " ") << size << ": "
                        << out.Options.toStdString() << "\n  " << encoder.LastErrorMessage().toStdString();
                }
            }
        }
    }
}

}  // namespace
}  // namespace corvane
