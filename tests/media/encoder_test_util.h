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
#include <QString>
#include <QStringList>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace corvane::test {

inline QString EncoderEnv(const char* name) {
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty()) throw std::runtime_error(std::string(name) + " is not set; run the tests through ctest");
    return value;
}

// What a program run to its end wrote and how it ended.
struct ToolRun {
    bool finished = false;  // it ended by itself within the time
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    bool Succeeded() const { return finished && exitCode == 0; }
};

// Runs a program (looked up in PATH) with stdin from /dev/null until it
// ends or timeoutMs pass (then it is killed), and collects its output.
//
// Not QProcess: QProcess starts its children with clone(CLONE_VM |
// CLONE_VFORK), and ThreadSanitizer's clone wrapper runs its child-side
// bookkeeping in that child, on the very thread state of the parent thread,
// which the parent side then undoes a second time. From then on the
// calling thread's lock and atomic operations are not recorded, so every
// later hand-over between the test's thread and the encoder's threads
// shows up as a race that is not there. posix_spawn clones inside the C
// library, which ThreadSanitizer does not wrap.
inline ToolRun RunTool(const QString& program, const QStringList& arguments, int timeoutMs) {
    ToolRun run;
    std::vector<QByteArray> words{program.toLocal8Bit()};
    for (const QString& a : arguments) words.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    int outPipe[2], errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0) return run;
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(outPipe[1]);
    close(errPipe[1]);
    if (spawned != 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        run.err = QByteArray("cannot start ") + words[0];
        return run;
    }

    QElapsedTimer clock;
    clock.start();
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    QByteArray* sinks[2] = {&run.out, &run.err};
    bool timedOut = false;
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        const int ready = poll(fds, 2, static_cast<int>(left));
        if (ready < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[65536];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, n);
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
            }
        }
    }
    for (const pollfd& f : fds)
        if (f.fd >= 0) close(f.fd);
    if (timedOut) kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.finished = !timedOut && WIFEXITED(status);
    if (run.finished) run.exitCode = WEXITSTATUS(status);
    return run;
}

// The folder of the encoder's sources, made on first use.
inline const QString& EncoderFixtureDir() {
    static const QString dir = [] {
        const QString d = EncoderEnv("CORVANE_TEST_TMP") + QStringLiteral("/encoder-fixtures");
        const ToolRun run = RunTool(
            QStringLiteral("bash"),
            {EncoderEnv("CORVANE_SOURCE_DIR") + QStringLiteral("/tests/fixtures/encoder_fixtures.sh"), d}, 300000);
        if (!run.Succeeded())
            throw std::runtime_error("encoder_fixtures.sh failed: " + run.err.toStdString());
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
    const ToolRun run = RunTool(QStringLiteral("ffprobe"),
                                QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-print_format"),
                                            QStringLiteral("json"), QStringLiteral("-show_format"),
                                            QStringLiteral("-show_streams")} +
                                    extra + QStringList{path},
                                60000);
    if (!run.Succeeded()) return {};
    return QJsonDocument::fromJson(run.out).object();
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
