/*
 * Checks at start-up that each libav library and SDL found at run time has the major version the
 * program was built with, and that every named muxer, encoder and decoder can be found; each miss
 * adds a line to the result and clears ok. MediaVersionText reports the same libraries' run-time
 * versions.
 */
#include "media/media_check.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}
#include <SDL2/SDL.h>

namespace corvane {

namespace {

struct LibraryVersion {
    const char* name;
    unsigned builtWith;
    unsigned (*runtime)();
};

// Each entry pairs the version the headers declared at build time with the function that reports
// the loaded library's version.
const LibraryVersion kLibraries[] = {
    {"libavutil", LIBAVUTIL_VERSION_INT, avutil_version},
    {"libavcodec", LIBAVCODEC_VERSION_INT, avcodec_version},
    {"libavformat", LIBAVFORMAT_VERSION_INT, avformat_version},
    {"libavfilter", LIBAVFILTER_VERSION_INT, avfilter_version},
    {"libswscale", LIBSWSCALE_VERSION_INT, swscale_version},
    {"libswresample", LIBSWRESAMPLE_VERSION_INT, swresample_version},
};

QString VersionText(unsigned v) {
    // Splits a packed AV_VERSION_INT value into its major, minor and micro parts.
    return QStringLiteral("%1.%2.%3").arg(AV_VERSION_MAJOR(v)).arg(AV_VERSION_MINOR(v)).arg(AV_VERSION_MICRO(v));
}

}  // namespace

MediaRequirements DefaultMediaRequirements() {
    MediaRequirements r;
    r.muxers = {"avi", "mpeg", "mp4", "asf", "matroska", "mov", "rm", "3gp", "flv", "swf", "vcd", "dvd", "wav"};
    r.encoders = {"mpeg4", "mpeg1video", "mpeg2video", "libx264", "msmpeg4", "wmv2", "rv10", "h263", "flv",
                  "mp2", "ac3", "aac", "libmp3lame", "libvorbis", "wmav2", "pcm_s16le"};
    r.decoders = {"h264", "mpeg4", "mpeg2video", "aac", "mp3", "pcm_s16le"};
    return r;
}

MediaCheckResult CheckMediaSupport(const MediaRequirements& needs) {
    MediaCheckResult result;
    // Every problem clears ok, but checking continues, so all missing pieces are listed at once.
    auto problem = [&result](const QString& text) {
        result.ok = false;
        result.problems << text;
    };
    for (const LibraryVersion& lib : kLibraries) {
        const unsigned rt = lib.runtime();
        // Only the major numbers must match; a differing minor or micro version is accepted.
        if (AV_VERSION_MAJOR(rt) != AV_VERSION_MAJOR(lib.builtWith))
            problem(QStringLiteral("%1 %2 found, %3 needed").arg(QLatin1String(lib.name), VersionText(rt),
                                                               VersionText(lib.builtWith)));
    }
    SDL_version linked;
    SDL_GetVersion(&linked);
    // SDL is compared the same way, by major number only.
    if (linked.major != SDL_MAJOR_VERSION)
        problem(QStringLiteral("SDL %1.%2 found, SDL %3 needed").arg(linked.major).arg(linked.minor).arg(SDL_MAJOR_VERSION));

    for (const QString& m : needs.muxers)
        if (!av_guess_format(m.toUtf8().constData(), nullptr, nullptr)) problem(QStringLiteral("muxer %1 missing").arg(m));
    for (const QString& e : needs.encoders)
        if (!avcodec_find_encoder_by_name(e.toUtf8().constData())) problem(QStringLiteral("encoder %1 missing").arg(e));
    for (const QString& d : needs.decoders)
        if (!avcodec_find_decoder_by_name(d.toUtf8().constData())) problem(QStringLiteral("decoder %1 missing").arg(d));
    return result;
}

QString MediaVersionText() {
    QStringList parts;
    for (const LibraryVersion& lib : kLibraries) parts << QLatin1String(lib.name) + QLatin1Char(' ') + VersionText(lib.runtime());
    SDL_version linked;
    SDL_GetVersion(&linked);
    parts << QStringLiteral("SDL %1.%2.%3").arg(linked.major).arg(linked.minor).arg(linked.patch);
    return parts.join(QStringLiteral(", "));
}

}  // namespace corvane
