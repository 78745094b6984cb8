// The render command end to end: the tool is run as a separate process.
#include "fixtures/run_tool.h"
#include "layer_test_util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

namespace corvane {
namespace {

using test::Rgb;

// The exit code is -1 until a run sets it; errors holds the tool's standard error as text.
struct CliResult {
    int exitCode = -1;
    QString errors;
};

CliResult RunCli(const QStringList& args) {
    // A run that does not finish is reported as a failure here, yet its exit code and errors are
    // still returned to the caller.
    const test::ToolRun run = test::RunCli(QStringLiteral("render"), args, 60000);
    EXPECT_TRUE(run.finished) << run.err.toStdString();
    return {run.exitCode, QString::fromUtf8(run.err)};
}

class RenderCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // The CLI binary is found through CORVANE_BIN_DIR; without it, every test in this fixture
        // is skipped.
        if (qEnvironmentVariableIsEmpty("CORVANE_BIN_DIR")) GTEST_SKIP() << "CORVANE_BIN_DIR is not set";
        input_ = test::ScratchPath(QStringLiteral("render-in.png"));
        // A black 200 x 100 input: the white square drawn on it shows plainly.
        ASSERT_TRUE(test::FlatFrame(200, 100, 0x000000).save(input_));
        // A white square that fades in between 1 s and 3 s, at 10 % x 20 %.
        design_ = test::ScratchPath(QStringLiteral("render-design.json"));
        QImage square(10, 10, QImage::Format_RGB32);
        square.fill(Qt::white);
        // The design names the square by its file name alone, so it is saved in the same scratch
        // folder as the design.
        ASSERT_TRUE(square.save(test::ScratchPath(QStringLiteral("render-square.png"))));
        // KeyTime is in microseconds: 1000000 is 1 s. PosX 10 and PosY 20 on a 200 x 100 frame put
        // the square's corner at (20, 20).
        test::WriteFile(design_, R"({"version": 1, "layers": [
            {"kind": "image", "FileName": "render-square.png", "State": {"PosX": 10, "PosY": 20},
             "Keys": [{"KeyTime": 1000000, "Opacity": 0}, {"KeyTime": 3000000, "Opacity": 255}]}],
            "effects": {"Mirror": 1}})");
        output_ = test::ScratchPath(QStringLiteral("render-out.png"));
        // A stale output from an earlier run would make the later "file exists" checks
        // meaningless.
        QFile::remove(output_);
    }
    QString input_, design_, output_;
};

TEST_F(RenderCommand, DrawsTheDesignAtTheGivenTime) {
    // White over black with the effective alpha a: (a * 255) >> 8.
    struct Case {
        QString time;
        int value;  // of the square's pixel at (20, 20)
    };
    // Opacity runs linearly between the keys: at 2.5 s, 255 * 1.5 / 2 = 191.25 rounds to 191, and
    // (191 * 255) >> 8 = 190. At 1.999999 s, 127 gives 32385 >> 8 = 126. At 3 s, 65025 >> 8 = 254.
    for (const Case& c : {Case{QStringLiteral("2.5"), 190},        // opacity round(191.25)
                          Case{QStringLiteral("-1"), 0},           // before the first key
                          Case{QStringLiteral("3"), 254},          // opacity 255
                          Case{QStringLiteral("1.999999"), 126}}) {  // opacity round(127.4999)
        const CliResult run = RunCli({QStringLiteral("--design"), design_, QStringLiteral("--time"), c.time,
                                QStringLiteral("--no-effects"), input_, output_});
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const QImage out(output_);
        ASSERT_EQ(out.size(), QSize(200, 100));
        EXPECT_EQ(Rgb(out, 20, 20), static_cast<uint32_t>(c.value * 0x010101)) << c.time.toStdString();
        // (19, 20) lies just left of the square, so it must stay black.
        EXPECT_EQ(Rgb(out, 19, 20), 0u);
    }
}

TEST_F(RenderCommand, ProblemsAreReported) {
    struct Case {
        QStringList args;
        int exitCode;
        const char* message;
    };
    const QString missing = test::ScratchPath(QStringLiteral("no-such-design.json"));
    // Usage errors exit with 2; a design or input that cannot be read exits with 1, and its
    // message names the file.
    const Case cases[] = {
        {{QStringLiteral("--time"), QStringLiteral("1"), input_, output_}, 2, "--design is required"},
        {{QStringLiteral("--design"), design_, input_, output_}, 2, "--time is required"},
        {{QStringLiteral("--design"), design_, QStringLiteral("--time"), QStringLiteral("soon"), input_, output_},
         2, "--time: not a number"},
        {{QStringLiteral("--design"), design_, QStringLiteral("--time=1"), input_}, 2, "expected an input"},
        {{QStringLiteral("--design"), design_, QStringLiteral("--time=1"), QStringLiteral("--fast"), input_, output_},
         2, "unknown option --fast"},
        {{QStringLiteral("--design"), missing, QStringLiteral("--time=1"), input_, output_}, 1, "no-such-design.json"},
        {{QStringLiteral("--design"), design_, QStringLiteral("--time=1"), missing, output_}, 1, "no-such-design.json"},
        {{QStringLiteral("--design"), design_, QStringLiteral("--time=1"), QStringLiteral("--rate"), QStringLiteral("0"),
          input_, output_},
         2, "--rate: not a number of frames per second"},
        {{QStringLiteral("--design"), design_, QStringLiteral("--time=1"), input_, output_, QStringLiteral("--recipient")},
         2, "--recipient needs a value"},
    };
    for (const Case& c : cases) {
        const CliResult run = RunCli(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.message;
        EXPECT_TRUE(run.errors.contains(QLatin1String(c.message))) << run.errors.toStdString();
    }
    // No case may leave an output file behind, not even a partial one.
    EXPECT_FALSE(QFile::exists(output_));
}

// Text fields are filled as the conversion fills them for this picture as
// a video: the picture is exactly the one of the text written out.
TEST_F(RenderCommand, FieldsDrawAsTheirTextWrittenOut) {
    struct Case {
        const char* what;
        QString line;
        QStringList options;
        QString written;
    };
    // At 1.6 s and 25 frames per second, the frame is 1.6 * 25 = 40 and the timecode 00:00:01:15,
    // that is 1 s plus 0.6 * 25 frames. At 50 frames per second the frame is 80 and the timecode
    // 00:00:01:30. The index is written as 1.
    const Case cases[] = {
        {"recipient, file, frame and timecode at 25 frames per second",
         QStringLiteral("{recipient} {file}.{ext} {frame} {timecode}"),
         {QStringLiteral("--recipient"), QStringLiteral("Zoë Ngô")},
         QStringLiteral("Zoë Ngô render-in.png 40 00:00:01:15")},
        {"another rate", QStringLiteral("{frame} {timecode}"),
         {QStringLiteral("--rate"), QStringLiteral("50")},
         QStringLiteral("80 00:00:01:30")},
        {"no recipient writes nothing", QStringLiteral("[{recipient}] #{index}"), {},
         QStringLiteral("[] #1")},
        {"braces and unknown names", QStringLiteral("{{x}} {name} {File}"), {QStringLiteral("--recipient=Ana")},
         QStringLiteral("{x} {name} {File}")},
    };
    const auto textDesign = [](const QString& name, const QString& line) {
        const QString path = test::ScratchPath(name);
        QJsonObject state{{QStringLiteral("PosX"), 2}, {QStringLiteral("PosY"), 60}, {QStringLiteral("FontSize"), 12},
                          {QStringLiteral("Color"), QStringLiteral("#FFFFFF")}};
        QJsonObject layer{{QStringLiteral("kind"), QStringLiteral("text")},
                          {QStringLiteral("Lines"), QJsonArray{line}},
                          {QStringLiteral("State"), state}};
        test::WriteFile(path, QJsonDocument(QJsonObject{{QStringLiteral("version"), 1},
                                                        {QStringLiteral("layers"), QJsonArray{layer}}})
                                  .toJson());
        return path;
    };
    const QString writtenOut = test::ScratchPath(QStringLiteral("render-written.png"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both designs are rewritten under the same names for each case, and so are the two
        // outputs.
        const QString fielded = textDesign(QStringLiteral("render-fields.json"), c.line);
        const QString written = textDesign(QStringLiteral("render-written.json"), c.written);
        // Every frame at 1.6 s; only the fielded design is told the rest.
        const QStringList common = {QStringLiteral("--time=1.6"), input_};
        ASSERT_EQ(RunCli(QStringList{QStringLiteral("--design"), fielded} + c.options + common + QStringList{output_}).exitCode, 0);
        ASSERT_EQ(RunCli(QStringList{QStringLiteral("--design"), written} + common + QStringList{writtenOut}).exitCode, 0);
        const QImage expected(writtenOut);
        // If no text were drawn, both renders would be the bare black input and the comparison
        // below would pass trivially.
        EXPECT_FALSE(expected == test::FlatFrame(200, 100, 0x000000).convertToFormat(expected.format())) << "text drawn";
        EXPECT_TRUE(QImage(output_) == expected);
    }
}

// The picture must reach the file: a full device, a folder, a missing
// folder or a symbolic link at OUT fail with the reason, and nothing is left
// behind or written through the link.
TEST_F(RenderCommand, OutputsThatCannotBeWrittenFailAndLeaveNothing) {
    const QString folder = test::ScratchPath(QStringLiteral("render-folder"));
    QDir().mkpath(folder);
    const QString link = test::ScratchPath(QStringLiteral("render-link.png"));
    const QString linkTarget = test::ScratchPath(QStringLiteral("render-elsewhere.png"));
    QFile::remove(link);
    QFile::remove(linkTarget);
    // The link points at a file that does not exist, so a write through the link would create
    // linkTarget; this is checked at the end.
    ASSERT_TRUE(QFile::link(linkTarget, link));
    struct Case {
        QString out;
        const char* reason;
    };
    // The reasons are the system's error texts for each failure.
    const Case cases[] = {
        {QStringLiteral("/dev/full"), "No space left on device"},
        {folder, "Is a directory"},
        {test::ScratchPath(QStringLiteral("no-such-folder/out.png")), "No such file or directory"},
        {link, "symbolic link"},
    };
    for (const Case& c : cases) {
        const CliResult run =
            RunCli({QStringLiteral("--design"), design_, QStringLiteral("--time=2"), input_, c.out});
        EXPECT_EQ(run.exitCode, 1) << c.out.toStdString();
        EXPECT_TRUE(run.errors.contains(QLatin1String(c.reason))) << run.errors.toStdString();
    }
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // The folder and the link are left as they were, and nothing was written through the link.
    EXPECT_FALSE(QFileInfo::exists(linkTarget));
}

// A render that fails on a full disk leaves the picture already at OUT as
// it was (the new one is written beside it and only then renamed over it),
// and no temporary file behind. The disk is a small tmpfs, filled up, in a
// mount namespace of the test's own.
TEST_F(RenderCommand, AFullDiskLeavesThePreviousPictureIntact) {
    // unshare -rm maps the user to root in a new user and mount namespace; if even running true
    // fails, the mount below cannot be done.
    if (test::RunTool(QStringLiteral("unshare"), {QStringLiteral("-rm"), QStringLiteral("true")}, 10000).exitCode != 0)
        GTEST_SKIP() << "no mount namespaces here";
    const QString disk = test::ScratchPath(QStringLiteral("full-disk"));
    QDir().mkpath(disk);
    // $1 is the disk, $2 the binary, $3 the design and $4 the input. Exit 99 marks a mount that
    // failed, kept apart from a render failure. dd writes until the 64k tmpfs is full.
    const QString script = QStringLiteral(
        "mount -t tmpfs -o size=64k tmpfs \"$1\" || exit 99\n"
        "printf 'previous picture' > \"$1/out.png\"\n"
        "dd if=/dev/zero of=\"$1/filler\" bs=4096 2>/dev/null\n"
        "\"$2\" render --design \"$3\" --time 2 \"$4\" \"$1/out.png\"\n"
        "status=$?\n"
        "echo \"OUT:[$(cat \"$1/out.png\")]\"\n"
        "echo \"LEFT:[$(ls -A \"$1\" | tr '\\n' ' ')]\"\n"
        "exit $status\n");
    // The "sh" after the script becomes $0, so the folder is $1.
    const test::ToolRun run = test::RunTool(
        QStringLiteral("unshare"),
        {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"), disk,
         qEnvironmentVariable("CORVANE_BIN_DIR") + QStringLiteral("/corvane-cli"), design_, input_},
        60000);
    const QString out = QString::fromUtf8(run.out);
    ASSERT_NE(run.exitCode, 99) << run.err.toStdString();
    EXPECT_EQ(run.exitCode, 1) << out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("No space left on device")) << run.err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("OUT:[previous picture]"))) << out.toStdString();
    // ls -A lists the names sorted, and tr turns each newline into a space, hence the trailing
    // space. Only the filler and the old picture may remain.
    EXPECT_TRUE(out.contains(QStringLiteral("LEFT:[filler out.png ]"))) << out.toStdString();
}

// A render over an existing picture replaces it whole.
TEST_F(RenderCommand, AnExistingPictureIsReplaced) {
    // The old content is not a valid image, so reading the output as 200 x 100 proves that it was
    // replaced.
    test::WriteFile(output_, QByteArray("previous picture"));
    const CliResult run = RunCli({QStringLiteral("--design"), design_, QStringLiteral("--time=2"), input_, output_});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(QImage(output_).size(), QSize(200, 100));
    // Temporary files are hidden names starting with .corvane-, and none may remain next to the
    // output.
    EXPECT_TRUE(QDir(QFileInfo(output_).absolutePath()).entryList({QStringLiteral(".corvane-*")}, QDir::Hidden | QDir::Files).isEmpty());
}

// Pictures smaller than the scaler's blocks, and odd sizes, are drawn on
// like any other.
TEST_F(RenderCommand, TinyAndOddPicturesAreDrawn) {
    for (const QSize size : {QSize(1, 1), QSize(2, 2), QSize(4, 4), QSize(15, 9), QSize(16, 16)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        const QString in = test::ScratchPath(QStringLiteral("tiny-in.png"));
        ASSERT_TRUE(test::FlatFrame(size.width(), size.height(), 0x000000).save(in));
        QFile::remove(output_);
        const CliResult run = RunCli({QStringLiteral("--design"), design_, QStringLiteral("--time=3"), in, output_});
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        // The output keeps the input's size, even 1 x 1.
        EXPECT_EQ(QImage(output_).size(), size);
    }
}

// A FIFO or a device as the design or the picture is refused at once: read
// as a file it would block for ever or without end.
TEST_F(RenderCommand, FifoAndDeviceInputsAreRefused) {
    const QString fifo = test::ScratchPath(QStringLiteral("render.fifo"));
    QFile::remove(fifo);
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = test::ScratchPath(QStringLiteral("huge.json"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // resize makes a 17 MB file without writing data, just past the design's 16 MB cap.
        ASSERT_TRUE(f.resize(qint64(17) << 20));  // sparse
    }
    struct Case {
        QString design, in;
        const char* reason;
    };
    const Case cases[] = {
        {fifo, input_, "not a regular file"},
        {QStringLiteral("/dev/zero"), input_, "not a regular file"},
        {huge, input_, "larger than 16 MB"},
        {design_, fifo, "not a regular file"},
        {design_, QStringLiteral("/dev/zero"), "not a regular file"},
    };
    for (const Case& c : cases) {
        const CliResult run = RunCli({QStringLiteral("--design"), c.design, QStringLiteral("--time=1"), c.in, output_});
        EXPECT_EQ(run.exitCode, 1) << c.design.toStdString() << " " << c.in.toStdString();
        EXPECT_TRUE(run.errors.contains(QLatin1String(c.reason))) << run.errors.toStdString();
    }
    // A refused design or input must never produce an output.
    EXPECT_FALSE(QFile::exists(output_));
}

}  // namespace
}  // namespace corvane
