/*
 * Builds media errors whose message joins the context with libav's text for the code.
 */
#include "media/media_error.h"

extern "C" {
#include <libavutil/error.h>
}

namespace corvane {

QString MediaErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    // When libav has no text for the code, the number itself is shown.
    if (av_strerror(code, text, sizeof text) < 0) return QStringLiteral("error %1").arg(code);
    return QString::fromUtf8(text);
}

MediaError::MediaError(int code, const QString& context)
    : std::runtime_error((context + QStringLiteral(": ") + MediaErrorText(code)).toStdString()),
      code_(code),
      context_(context) {}

}  // namespace corvane
