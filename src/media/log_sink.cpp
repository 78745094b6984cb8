/*
 * Forwards FFmpeg's warnings and errors to one installed LogSink through a process-wide atomic
 * pointer; each line is queued to the sink's thread before lineLogged fires.
 */
#include "media/log_sink.h"

#include <QMetaObject>
#include <QPointer>

#include <atomic>
#include <cstdio>

extern "C" {
#include <libavutil/log.h>
}

namespace corvane {

namespace {
std::atomic<LogSink*> g_ffmpegSink{nullptr};

void FFmpegLogCallback(void* avcl, int level, const char* fmt, va_list args) {
    if (level > AV_LOG_WARNING) return;
    LogSink* sink = g_ffmpegSink.load();
    if (!sink) return;
    char line[1024];
    int prefix = 1;
    // prefix starts at 1 so each line carries its context prefix; longer lines are cut at the
    // buffer's size.
    av_log_format_line2(avcl, level, fmt, args, line, sizeof line, &prefix);
    QString text = QString::fromUtf8(line).trimmed();
    if (!text.isEmpty()) sink->Post(text);
}
}  // namespace

void LogSink::Post(const QString& line) {
    QMetaObject::invokeMethod(this, [this, line] { emit lineLogged(line); }, Qt::QueuedConnection);
}

void LogSink::InstallAsFFmpegLogger() {
    g_ffmpegSink.store(this);
    av_log_set_callback(FFmpegLogCallback);
}

LogSink::~LogSink() {
    LogSink* self = this;
    // Only the installed sink restores libav's default logger.
    if (g_ffmpegSink.compare_exchange_strong(self, nullptr)) av_log_set_callback(av_log_default_callback);
}

}  // namespace corvane
