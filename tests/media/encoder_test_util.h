#pragma once
// Helpers of the encoder tests: the sources made by encoder_fixtures.sh,
// ffprobe's independent view of an output, a full decode with the ffmpeg
// tool, and running an FFEncoder until its list has ended.

#include "media/ff_encoder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvane::test {

inline QString EncoderEnv(const char* name) {
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty()) throw std::runtime_error(std::string(name) + " is not set; run the tests through ctest");
    return value;
}

// The folder of the encoder's sources, made on first use.
inline const QString& EncoderFixtureDir() {
    static const QString dir = [] {
        const QString d = EncoderEnv("CORVANE_TEST_TMP") + QStringLiteral("/encoder-fixtures");
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QStringLiteral("bash"),
                {EncoderEnv("CORVANE_SOURCE_DIR") + QStringLiteral("/tests/fixtures/encoder_fixtures.sh"), d});
        if (!p.waitForFinished(300000) || p.exitCode() != 0) throw std::runtime_error("encoder_fixtures.sh failed");
        return d;
    }();
    return dir;
}

inline QString EncoderFixture(const QString& name) { return EncoderFixtureDir() + QLatin1Char('/') + name; }

// A fresh, empty scratch folder for one test.
inline QString ScratchDir(const QString& name) {
    QDir dir(EncoderEnv("CORVANE_TEST_TMP") + QStringLiteral("/encoder-out/") + name);
    dir.removeRecursively();
    dir.mkpath(QStringLiteral("."));
    return dir.absolutePath();
}

// ffprobe -show_format -show_streams as JSON (extra arguments before the file).
inline QJsonObject Probe(const QString& path, const QStringList& extra = {}) {
    QProcess p;
    p.start(QStringLiteral("ffprobe"), QStringList{QStringLiteral("-v"), QStringLiteral("error"),
                                                  QStringLiteral("-print_format"), QStringLiteral("json"),
                                                  QStringLiteral("-show_format"), QStringLiteral("-show_streams")} +
                                           extra + QStringList{path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

inline std::vector<QJsonObject> ProbeStreams(const QJsonObject& probe, const QString& type) {
    std::vector<QJsonObject> streams;
    for (const QJsonValue& s : probe.value(QStringLiteral("streams")).toArray())
        if (s.toObject().value(QStringLiteral("codec_type")).toString() == type) streams.push_back(s.toObject());
    return streams;
}

inline QJsonObject ProbeStream(const QJsonObject& probe, const QString& type) {
    const auto streams = ProbeStreams(probe, type);
    return streams.empty() ? QJsonObject{} : streams.front();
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
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                                      QStringLiteral("-i"), path, QStringLiteral("-f"), QStringLiteral("null"),
                                      QStringLiteral("-")});
    if (!p.waitForFinished(120000)) return QStringLiteral("ffmpeg did not finish");
    const QString errors = QString::fromUtf8(p.readAllStandardError()).trimmed();
    if (p.exitCode() != 0 && errors.isEmpty()) return QStringLiteral("ffmpeg failed");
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
