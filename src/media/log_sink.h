#pragma once
// Collects the media libraries' log lines for the main window, which keeps
// them out of sight and shows them when an output cannot be started.
//
// Lines may be posted from any thread; the lineLogged signal is delivered on
// the thread the sink lives on (the main thread in the program).

#include <QObject>
#include <QString>

namespace corvane {

class LogSink : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Thread-safe: queues the line for delivery on the sink's thread.
    void Post(const QString& line);

    // Routes FFmpeg's own log output (warnings and worse) into this sink.
    // Only one sink can be installed at a time; a destroyed sink uninstalls
    // itself.
    void InstallAsFFmpegLogger();
    ~LogSink() override;

signals:
    void lineLogged(const QString& line);
};

}  // namespace corvane
