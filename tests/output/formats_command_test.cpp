// corvane-cli formats: every format a profile can name, with what a run at
// its defaults writes.
#include "fixtures/run_tool.h"
#include "output/output_profile.h"
#include "output/profile_file.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace corvane {
namespace {

TEST(FormatsCommand, JsonListsEveryFormatWithItsEncodersAndLists) {
    // With --json each format is printed as one JSON object on its own line.
    const test::ToolRun run = test::RunCli(QStringLiteral("formats"), {QStringLiteral("--json")}, 60000);
    ASSERT_TRUE(run.Succeeded()) << run.err.toStdString();
    QHash<QString, QJsonObject> byName;
    QStringList order;
    // Empty pieces, such as the one after the final newline, are skipped.
    for (const QByteArray& line : run.out.split('\n')) {
        if (line.isEmpty()) continue;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        ASSERT_TRUE(doc.isObject()) << line.toStdString();
        const QString name = doc.object().value(QStringLiteral("name")).toString();
        order << name;
        byName.insert(name, doc.object());
    }
    // Comparing the whole list catches a missing, extra or reordered format, not just a wrong
    // field.
    EXPECT_EQ(order, FormatNames());

    const struct {
        const char* name;
        const char* extension;
        const char* video;
        const char* audio;
        const char* quality;  // the default, "" when the format has none
    } cases[] = {
        {"AVI", ".avi", "mpeg4", "libmp3lame", ""},
        {"MP4", ".mp4", "libx264", "aac", "Bit rate"},
        {"MKV", ".mkv", "libx264", "ac3", "Bit rate"},
        {"WMV", ".wmv", "wmv2", "wmav2", ""},
        {"VCD", ".mpg", "mpeg1video", "mp2", ""},
        {"DVD", ".mpg", "mpeg2video", "ac3", ""},
        {"MP4 HEVC", ".mp4", "libx265", "aac", "Good"},
        {"WebM", ".webm", "libvpx-vp9", "libopus", "Good"},
        {"MKV AV1", ".mkv", "libsvtav1", "libopus", "Good"},
        {"MOV ProRes", ".mov", "prores_ks", "pcm_s16le", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A name missing from the output yields an empty object, so every field check below fails
        // instead of the loop crashing.
        const QJsonObject o = byName.value(QLatin1String(c.name));
        EXPECT_EQ(o.value(QStringLiteral("extension")).toString(), QLatin1String(c.extension));
        EXPECT_EQ(o.value(QStringLiteral("videoCodec")).toString(), QLatin1String(c.video));
        EXPECT_EQ(o.value(QStringLiteral("audioCodec")).toString(), QLatin1String(c.audio));
        EXPECT_EQ(o.value(QStringLiteral("defaultQuality")).toString(), QLatin1String(c.quality));
        // Each list is the one a profile file chooses from.
        OutputProfile p;
        QString error;
        // A profile naming only the format gets that format's default lists, which the command
        // must print unchanged.
        const QByteArray json = QStringLiteral(R"({"format": "%1"})").arg(QLatin1String(c.name)).toUtf8();
        ASSERT_TRUE(ParseProfile(json, QStringLiteral("/"), QStringLiteral("/out/"), &p, &error)) << error.toStdString();
        // JSON arrays go through QVariant to become QStringLists comparable with the profile's
        // Items.
        EXPECT_EQ(o.value(QStringLiteral("videoEncoder")).toVariant().toStringList(), p.Video_Encoder.Items);
        EXPECT_EQ(o.value(QStringLiteral("audioEncoder")).toVariant().toStringList(), p.Audio_Encoder.Items);
        EXPECT_EQ(o.value(QStringLiteral("frameSize")).toVariant().toStringList(), p.cboFrameSize.Items);
    }
}

// Success prints to standard output with exit 0. Usage mistakes exit with 2 and explain themselves
// on standard error. An unknown name such as "HEVC" lists the valid formats.
TEST(FormatsCommand, TextAndArguments) {
    const struct {
        QStringList args;
        int exitCode;
        const char* out;  // part of standard output, or of standard error on failure
    } cases[] = {
        {{}, 0, "WebM (.webm): video libvpx-vp9, audio libopus\n"},
        {{}, 0, "MOV ProRes (.mov): video prores_ks, audio pcm_s16le\n"},
        {{}, 0, "  quality        Bit rate, High, Good, Small (Good)\n"},
        {{QStringLiteral("--help")}, 0, "Usage: corvane-cli formats [--json] [FORMAT...]"},
        {{QStringLiteral("--xml")}, 2, "unknown option --xml"},
        {{QStringLiteral("HEVC")}, 2, "\"HEVC\" is no format; the formats are \"AVI\", \"MPG\""},
        {{QStringLiteral("MKV AV1"), QStringLiteral("3GP")}, 0,
         "MKV AV1 (.mkv): video libsvtav1, audio libopus\n  videoEncoder   Auto, AV1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        const test::ToolRun run = test::RunCli(QStringLiteral("formats"), c.args, 60000);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // Standard output is checked for successful runs and standard error for failed ones,
        // matching where each case's text appears.
        const QByteArray& text = c.exitCode == 0 ? run.out : run.err;
        // Only containment is checked, so each case pins down one line or fragment, not the whole
        // text.
        EXPECT_TRUE(text.contains(c.out)) << text.toStdString();
    }
    // Only the formats named, in the order given.
    const test::ToolRun two =
        test::RunCli(QStringLiteral("formats"), {QStringLiteral("MKV AV1"), QStringLiteral("3GP")}, 60000);
    // Naming two formats yields exactly two format blocks and no others.
    EXPECT_EQ(two.out.count(": video "), 2);
    // The blocks follow the order of the arguments, not the order of FormatNames().
    EXPECT_LT(two.out.indexOf("MKV AV1"), two.out.indexOf("3GP (.3gp)"));
}

}  // namespace
}  // namespace corvane
