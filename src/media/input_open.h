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

// Sends the demuxer to the key frame at or before `us` (the file's own
// clock, its start time included) of `stream`, or of the default stream when
// it is -1. The time goes into the stream's time base rounded down, so that
// a target a hair before a key frame does not land on that key frame (the
// demuxer's own conversion rounds to the nearest tick). The libav code.
int SeekKeyFrameBefore(AVFormatContext& input, int stream, std::int64_t us);

// The time (in the stream's time base) of the key frame that
// SeekKeyFrameBefore would send `stream` to for `us`, as the demuxer's index
// of the stream knows it; AV_NOPTS_VALUE when the stream has no index there.
std::int64_t IndexedKeyFrameBefore(AVFormatContext& input, int stream, std::int64_t us);

// How a decoder spreads its work over the machine's cores.
enum class DecoderThreads {
    // The slices of one frame at a time: no frame is held back, so the first
    // picture after an open or a key-frame seek comes soonest.
    Slices,
    // Several frames at once where the codec can (slices otherwise): the
    // most frames per second over a long stretch, such as the way from a
    // key frame to an exact seek's target, for one frame held back per
    // extra thread.
    Frames,
};

// How many frames a Frames decoder works on at once: one per core, at
// most 4 (more only adds frames held back); 1 on a single core.
int FrameThreadCount();

// A decoder for the stream, opened, with its packet time base set. Null
// when the codec is unknown or does not open; *error (when given) then
// holds the libav code.
av::CodecContextPtr OpenStreamDecoder(const AVStream& stream, DecoderThreads threads, int* error = nullptr);

}  // namespace corvane::detail
