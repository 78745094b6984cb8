// corvane_convert_bench: converts one file with FFEncoder, as a run of the
// program would, for bench/convert-vs-ffmpeg.sh.
//
//   corvane_convert_bench INPUT OUTPUT "OPTIONS" [--logo PNG --text TEXT [--whole]]
//
// With --logo the hook composes a design of the logo and the text line
// (with a shadow) into every frame; --whole converts every frame whole
// instead of only the design's covered region. Exit status 0 when the task finished.
#include "bench_design.h"

#include "media/ff_encoder.h"
#include "media/log_sink.h"
#include "media/malloc_tuning.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv) {
    // As the program and corvane-cli do, before any thread allocates.
    corvane::LimitMallocArenas();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: %s INPUT OUTPUT \"OPTIONS\" [--logo PNG --text TEXT [--whole]]\n", argv[0]);
        return 2;
    }
    using namespace corvane;
    FFEncoder encoder;
    LogSink log;
    QObject::connect(&log, &LogSink::lineLogged, [](const QString& line) {
        std::fprintf(stderr, "%s\n", qPrintable(line));
    });
    encoder.SetLogSink(&log);

    TOutputOptions output;
    output.FileName = args[2];
    output.Options = args[3];
    const int logoAt = args.indexOf(QStringLiteral("--logo"));
    if (logoAt > 0 && logoAt + 1 < args.size()) {
        const int textAt = args.indexOf(QStringLiteral("--text"));
        const QString text = textAt > 0 && textAt + 1 < args.size() ? args[textAt + 1] : QStringLiteral("Corvane");
        bench::UseDesign(encoder, bench::WatermarkDesign(args[logoAt + 1], text),
                         !args.contains(QStringLiteral("--whole")));
        output.VideoInputHook = true;
    }

    int code = 1;
    QObject::connect(&encoder, &FFEncoder::terminated, [&](const TTerminateInfo& info) {
        if (info.TaskIndex >= 0) {
            code = info.Finished ? 0 : 1;
            if (!info.Message.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(info.Message));
        } else {
            app.quit();
        }
    });
    const int task = encoder.AddTask(args[1], TInputOptions{args[1], {}});
    if (task < 0 || encoder.SetOutput(task, args[2], output) < 0 || !encoder.StartTask(1)) {
        std::fprintf(stderr, "%s\n", qPrintable(encoder.LastErrorMessage()));
        return 1;
    }
    QElapsedTimer timer;
    timer.start();
    app.exec();
    std::fprintf(stderr, "converted in %.3f s\n", timer.elapsed() / 1000.0);
    return code;
}
