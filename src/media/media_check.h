#pragma once
// Start-up check that the media libraries found at run time are the ones we
// were built against and offer what the output profiles need. Stands where a
// program that ships its own libraries would check that they load.

#include <QString>
#include <QStringList>

namespace corvane {

struct MediaRequirements {
    QStringList muxers;    // short names, e.g. "avi", "vcd"
    QStringList encoders;  // encoder names, e.g. "libx264", "mp2"
    QStringList decoders;  // decoder names, e.g. "h264"
};

// The containers and codecs that the twelve output formats and the preview
// rely on.
MediaRequirements DefaultMediaRequirements();

struct MediaCheckResult {
    bool ok = true;
    QStringList problems;  // one readable line per missing piece
};

// Compares the run-time library versions with the build's and looks every
// required component up. Safe to call more than once.
MediaCheckResult CheckMediaSupport(const MediaRequirements& needs);

// "libavformat 59.27.100, libavcodec ..., SDL 2.26.5": for --version and logs.
QString MediaVersionText();

}  // namespace corvane
