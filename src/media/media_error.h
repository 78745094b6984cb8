#pragma once
// The one error type of the media layer: a libav result code together with
// what we were doing when it came back. "Try again" and "end of stream" are
// never errors; functions report them as states.

#include <QString>

#include <stdexcept>
#include <string>

namespace corvane {

class MediaError : public std::runtime_error {
public:
    // code: a negative libav result (AVERROR(...) or AVERROR_*). context: what
    // failed, in words, e.g. "opening /videos/a.mp4". what() is
    // "<context>: <libav's text for code>".
    MediaError(int code, const QString& context);

    int code() const noexcept { return code_; }
    const QString& context() const noexcept { return context_; }
    // what() as a QString, for windows and logs.
    QString message() const { return QString::fromUtf8(what()); }

private:
    int code_;
    QString context_;
};

// libav's own text for a result code, e.g. "Invalid data found when
// processing input". The only place that calls av_strerror.
QString MediaErrorText(int code);

}  // namespace corvane
