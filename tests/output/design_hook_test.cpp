// The design hook in a real conversion: each task's text fields take its
// own job's values and each frame's time, and draw exactly what the text
// written out draws.
#include "output/design_hook.h"

#include "app/job_list.h"
#include "layers/text_layer.h"

#include "../media/encoder_test_util.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// One frame of a file as raw planar YUV, decoded by the ffmpeg tool.
QByteArray RawFrame(const QString& path, int index) {
    // The select filter keeps only the frame whose number n equals index. Its comma is escaped so
    // the filter parser does not read it as a separator between filters. "-f rawvideo" to "-"
    // sends the bytes to standard output, which is what this returns.
    return test::RunTool(QStringLiteral("ffmpeg"),
                         {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                          path, QStringLiteral("-vf"), QStringLiteral("select=eq(n\\,%1)").arg(index),
                          QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-f"),
                          QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                          QStringLiteral("-")},
                         60000)
        .out;
}

// Replaces whatever the design held with a single white text layer, so the two conversions below
// differ only in the text line. Without the Clear, layers would pile up across calls.
void UseText(Design& design, const QString& line) {
    design.Clear();
    auto layer = std::make_unique<TTextLayer>(QStringList{line});
    layer->State = NewTextState();
    layer->State.Color = 0xFFFFFF;
    layer->State.FontSize = 30;
    layer->State.PosY = 50;
    design.InsertLayer(std::move(layer));
}

// Converts `source` once per output, losslessly at 25 fps, with the hooks
// that `hooks` sets once the tasks exist.
bool Convert(FFEncoder& encoder, const QString& source, const QStringList& outputs,
             const std::function<void()>& hooks) {
    // The recorder is attached before any task is added, so it sees the termination of every task
    // the loop creates.
    test::EventRecorder recorder(encoder);
    for (const QString& out : outputs) {
        // Each output gets its own task of the same source, so task i writes outputs[i].
        const int task = encoder.AddTask(source, TInputOptions{source, {}});
        TOutputOptions options;
        options.FileName = out;
        // ffv1 is lossless, so frames from separate conversions can be compared byte for byte. -r
        // 25 makes frame n fall at the same time in every output, and -an drops the sound.
        options.Options = QStringLiteral(" -c:v ffv1 -r 25 -an");
        options.VideoInputHook = true;
        if (task < 0 || encoder.SetOutput(task, out, options) < 0) return false;
    }
    // The hooks run only once every task exists, because the setters address tasks by index.
    hooks();
    if (!encoder.StartTask(1) || !recorder.WaitForEnd()) return false;
    // Only terminations with a task index count, and any such task that ended unfinished fails the
    // conversion.
    for (const TTerminateInfo& info : recorder.events.terminations)
        if (info.TaskIndex >= 0 && !info.Finished) return false;
    return true;
}

TEST(DesignHook, EachTaskDrawsItsJobsFieldsAtEachFramesTime) {
    const QString dir = test::ScratchDir(QStringLiteral("design_hook"));
    const QString source = test::EncoderFixture(QStringLiteral("av.mp4"));
    Design design;

    // Two jobs of the same source, fields filled per task.
    UseText(design, QStringLiteral("{file} #{index} {timecode}"));
    // Both jobs share the source and the rate text "25". Job i+1 fills task i's fields, so
    // outputs[1] is job 2 and writes "#2".
    std::vector<TList_item> jobs(2);
    for (TList_item& job : jobs) {
        job.FileName = source;
        job.FrameRateText = QStringLiteral("25");
    }
    FFEncoder fielded;
    const QStringList outputs = {dir + QStringLiteral("/job1.mkv"), dir + QStringLiteral("/job2.mkv")};
    ASSERT_TRUE(Convert(fielded, source, outputs, [&] {
        // The answer says whether the design needs a hook, and it is passed on to
        // SetJobFieldHooks.
        const bool needed = SetDesignHook(fielded, design);
        ASSERT_TRUE(needed);
        ASSERT_TRUE(SetJobFieldHooks(fielded, design, jobs, QDateTime::currentDateTime(), needed));
        // Only tasks 0 and 1 exist, so index 2 must be refused.
        EXPECT_FALSE(SetDesignTaskHook(fielded, 2, design, {})) << "there is no third task";
    }));

    // The same text written out for job 2 at frame 10.
    UseText(design, QStringLiteral("av #2 00:00:00:10"));
    FFEncoder written;
    const QString reference = dir + QStringLiteral("/written.mkv");
    ASSERT_TRUE(Convert(written, source, {reference}, [&] { ASSERT_TRUE(SetDesignHook(written, design)); }));

    const QByteArray expected = RawFrame(reference, 10);
    // A yuv420p frame holds one full 320x240 luma plane and two quarter-size chroma planes: 76800
    // + 2 × 19200 = 115200 bytes. The size check keeps two empty reads from comparing equal.
    ASSERT_EQ(expected.size(), 320 * 240 * 3 / 2);
    EXPECT_TRUE(RawFrame(outputs[1], 10) == expected) << "job 2, frame 10";
    // At frame 11 job 2's timecode reads ...:11 while the reference still says :10, so a match
    // here would mean the text ignored the frame time.
    EXPECT_FALSE(RawFrame(outputs[1], 11) == RawFrame(reference, 11)) << "the timecode moved on";
    EXPECT_FALSE(RawFrame(outputs[0], 10) == expected) << "job 1 writes #1";
}

TEST(DesignHook, OutputFrameRateFollowsTheOptionsThenTheSource) {
    struct Case {
        const char* options;
        const char* source;
        double rate;
    };
    // An explicit -r wins over the source rate. -target ntsc-dvd implies 30000/1001 even for a 25
    // fps source. Without either, the source rate is used. An empty or "n/a" source rate falls
    // back to 25.
    const std::vector<Case> cases = {
        {" -b:v 500k -r 25", "29.97", 25},
        {" -b:v 500k -r 29.97", "25", 29.97},
        {" -b:v 500k", "23.976", 23.976},
        {" -target ntsc-dvd", "25", 30000.0 / 1001.0},
        {" -b:v 500k", "", 25},
        {" -b:v 500k", "n/a", 25},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(OutputFrameRate(QLatin1String(c.options), QLatin1String(c.source)), c.rate, 1e-9) << c.options;
}

TEST(DesignHook, JobValuesNameTheSourceAndTheRecipient) {
    const QDateTime start(QDate(2026, 5, 4), QTime(23, 59));
    // {file} drops only the last extension, so "Überraschung.final.MOV" gives "Überraschung.final"
    // and {ext} gives "MOV" with its case kept.
    const FieldValues v = JobFieldValues(QStringLiteral("/in/Überraschung.final.MOV"), 4, start, 25,
                                         QStringLiteral("Zoë"));
    EXPECT_EQ(FieldText(QStringLiteral("{file}|{ext}|{index}|{date} {time}|{recipient}")).Fill(v, 0),
              QStringLiteral("Überraschung.final|MOV|4|2026-05-04 23:59|Zoë"));
    // Without a recipient list {recipient} writes nothing.
    EXPECT_EQ(FieldText(QStringLiteral("[{recipient}]")).Fill(JobFieldValues("/a.mp4", 1, start, 25), 0),
              QStringLiteral("[]"));
}

}  // namespace
}  // namespace corvane
