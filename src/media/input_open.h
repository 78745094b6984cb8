#pragma once
// Opening a media file for reading, as the decoder and the player do it, and
// the streams they play. Internal to src/media (uses libav types).

#include "media/av_ptr.h"

#include <QString>

#include <cstdint>

namespace corvane::detail {

// Opens the regular file at path (never a URL; the demuxer may reach local
// files only) and reads its stream facts. `interrupt` is installed on the
// demuxer for the whole life of the context; when it answers "stop", a
// failure is reported as having taken too long. *fileSize gets the size in
// bytes. Throws MediaError with the context "opening <path>", "reading the
// streams of <path>" or "<...> took too long".
av::InputPtr OpenInputFile(const QString& path, AVIOInterruptCB interrupt, std::int64_t* fileSize);

// The default video stream (a cover picture inside an audio file does not
// count) and the best audio stream related to it; -1 each when none.
struct ChosenStreams {
    int video = -1;
    int audio = -1;
};
ChosenStreams ChooseStreams(AVFormatContext& input);

}  // namespace corvane::detail
