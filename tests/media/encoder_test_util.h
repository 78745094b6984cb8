#pragma once
// Helpers of the encoder tests: the sources made by encoder_fixtures.sh,
// ffprobe's independent view of an output, a full decode with the ffmpeg
// tool, and running an FFEncoder until its list has ended.

#include "fixtures/media_fixtures.h"
#include "fixtures/run_tool.h"
#include "media/ff_encoder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvane::test {

// The folder of the encoder's sources, made on first use.
inline const QString& EncoderFixtureDir() {
    static const QString dir = [] {
        const QString d = EnvPath("CORVANE_TEST_TMP") + QStringLiteral("/encoder-fixtures");
        const ToolRun run = RunTool(
            QStringLiteral("bash"),
            {EnvPath("CORVANE_SOURCE_DIR") + QStringLiteral("/tests/fixtures/encoder_fixtures.sh"), d}, 300000);
        if (!run.Succeeded())
            throw std::runtime_error("encoder_fixtures.sh failed: " + run.err.toStdString());
        return d;
    }();
    return dir;
}

inline QString EncoderFixture(const QString& name) { return EncoderFixtureDir() + QLatin1Char('/') + name; }

// A fresh, empty scratch folder for one test.
inline QString ScratchDir(const QString& name) {
    QDir dir(EnvPath("CORVANE_TEST_TMP") + QStringLiteral("/encoder-out/") + name);
    dir.removeRecursively();
    dir.mkpath(QStringLiteral("."));
    return dir.absolutePath();
}

inline std::vector<QJsonObject> ProbeStreams(const QJsonObject& probe, const QString& type) {
    std::vector<QJsonObject> streams;
    for (const QJsonValue& s : probe.value(QStringLiteral("streams")).toArray())
        if (s.toObject().value(QStringLiteral("codec_type")).toString() == type) streams.push_back(s.toObject());
    return streams;
}

// A number that ffprobe prints either as a number or as text.
inline double ProbeNumber(const QJsonObject& o, const char* key, double missing = -1) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isDouble()) return v.toDouble();
    bool ok = false;
    const double d = v.toString().toDouble(&ok);
    return ok ? d : missing;
}

// "30000/1001" as a number.
inline double ProbeRate(const QJsonObject& o, const char* key) {
    const QStringList parts = o.value(QLatin1String(key)).toString().split(QLatin1Char('/'));
    if (parts.size() != 2 || parts[1].toDouble() == 0) return -1;
    return parts[0].toDouble() / parts[1].toDouble();
}

// Decodes every stream of a file with the ffmpeg tool; returns what it
// complained about (empty when the file decodes cleanly).
inline QString DecodeErrors(const QString& path) {
    const ToolRun run = RunTool(QStringLiteral("ffmpeg"),
                                {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                                 QStringLiteral("-i"), path, QStringLiteral("-f"), QStringLiteral("null"),
                                 QStringLiteral("-")},
                                120000);
    if (!run.finished) return QStringLiteral("ffmpeg did not finish");
    const QString errors = QString::fromUtf8(run.err).trimmed();
    if (run.exitCode != 0 && errors.isEmpty()) return QStringLiteral("ffmpeg failed");
    return errors;
}

// Every event of one run, in order.
struct RunEvents {
    std::vector<TTerminateInfo> terminations;
    std::vector<std::int64_t> positions;
    bool ended = false;  // the -1 event came
};

// Connects to the encoder's signals and keeps what they say.
class EventRecorder {
public:
    explicit EventRecorder(FFEncoder& encoder) {
        QObject::connect(&encoder, &FFEncoder::terminated, &context_, [this](const TTerminateInfo& info) {
            events.terminations.push_back(info);
            if (info.TaskIndex < 0) events.ended = true;
        });
        QObject::connect(&encoder, &FFEncoder::progress, &context_,
                         [this](int, qint64 position, qint64) { events.positions.push_back(position); });
    }
    // Processes events until the list has ended or the time is up.
    bool WaitForEnd(int timeoutMs = 120000) {
        QElapsedTimer timer;
        timer.start();
        while (!events.ended && timer.elapsed() < timeoutMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        return events.ended;
    }
    RunEvents events;

private:
    QObject context_;
};

// Adds one task (input, optional second input, output) and runs the list.
struct OneTask {
    QString input;
    QString inputOptions;
    QString output;
    QString outputOptions;
    bool hook = false;
    QString secondInput;
};

inline RunEvents RunTasks(FFEncoder& encoder, const std::vector<OneTask>& tasks, QString* setupError = nullptr) {
    EventRecorder recorder(encoder);
    for (const OneTask& t : tasks) {
        const int index = encoder.AddTask(t.input, TInputOptions{t.input, t.inputOptions});
        bool ok = index >= 0;
        if (ok && !t.secondInput.isEmpty()) ok = encoder.AddInput(index, t.secondInput, TInputOptions{t.secondInput, {}}) >= 0;
        TOutputOptions out;
        out.FileName = t.output;
        out.Options = t.outputOptions;
        out.VideoInputHook = t.hook;
        if (ok) ok = encoder.SetOutput(index, t.output, out) >= 0;
        if (!ok) {
            if (setupError) *setupError = encoder.LastErrorMessage();
            encoder.ClearTasks();
            return {};
        }
    }
    if (!encoder.StartTask(1)) {
        if (setupError) *setupError = encoder.LastErrorMessage();
        return {};
    }
    recorder.WaitForEnd();
    return recorder.events;
}

}  // namespace corvane::test
