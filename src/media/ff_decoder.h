#pragma once
// FFDecoder: reads one video file at a time for the probe, the information
// window, the editors and the effect preview. It opens the file, describes it
// (a summary text in the manner of FFmpeg's own stream dump, and structured
// facts), decodes the default video stream frame by frame from any time, and
// hands out the decoded picture as a 32-bit QImage.
//
// Threads: an FFDecoder is not thread-safe. It may live on any thread, but
// every call on one instance must come from one thread at a time (callers that
// share an instance across threads serialise it themselves). Different
// instances are independent.
//
// Time: signed microseconds from the start of the file (the container's start
// time is subtracted, so the first frame of most files sits at 0).
//
// Bounds: every call that reads the file (Open, Seek, DecodeNextVideoFrame)
// gives up with a MediaError whose code is AVERROR_EXIT once it has run for
// the time limit (10 s by default), so that no file can freeze the caller.

#include "media/media_error.h"

#include <QImage>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>

namespace corvane {

class RecentFrames;

// Facts of the container; all -1 while nothing is open.
struct ContainerInfo {
    QString formatName;      // demuxer short name(s), e.g. "mov,mp4,m4a,3gp,3g2,mj2"
    QString formatLongName;  // e.g. "QuickTime / MOV"
    std::int64_t fileSize = -1;     // bytes
    std::int64_t durationUs = -1;   // container duration; -1 when the file does not say
    std::int64_t startUs = -1;      // container start time; -1 also when unknown
    bool startKnown = false;        // startUs holds a value (it may be negative)
    std::int64_t bitRate = -1;      // bit/s of the whole file; 0 when the file does not say
};

// Facts of the default video stream (attached cover pictures do not count as
// video). Every number is -1 when the file has no video stream.
struct VideoStreamInfo {
    int streamIndex = -1;
    QString codecName;              // short name, e.g. "h264"
    int width = -1;                 // picture size as shown, e.g. 1920 x 1080
    int height = -1;                //   for 1080p H.264 (not the 1088 coded lines)
    std::int64_t bitRate = -1;      // bit/s; 0 when the file does not say
    int frameRateNum = -1;          // the stream's real base frame rate
    int frameRateDen = -1;          //   (30000 / 1001 for 29.97 fps; 0 / 1 when unknown)
    int sampleAspectNum = -1;       // the stream's sample aspect, else the codec's;
    int sampleAspectDen = -1;       //   0 / 1 when neither says
    QString pixelFormat;            // e.g. "yuv420p"; empty when unknown
};

// Facts of the default audio stream. Every number is -1 when the file has
// no audio stream.
struct AudioStreamInfo {
    int streamIndex = -1;
    QString codecName;              // short name, e.g. "aac"
    int channels = -1;
    int sampleRate = -1;            // Hz
    std::int64_t bitRate = -1;      // bit/s; 0 when the file does not say
};

class FFDecoder {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeLimit{10000};

    FFDecoder();
    ~FFDecoder();
    FFDecoder(const FFDecoder&) = delete;
    FFDecoder& operator=(const FFDecoder&) = delete;

    // How long one reading call may run before it gives up. Takes effect
    // from the next call.
    void SetTimeLimit(std::chrono::milliseconds limit) noexcept;

    // Decode several frames at once from the next Open on, for a reader of
    // long stretches in order (the first picture after an open or a
    // key-frame seek then waits for a frame per extra thread). Without it
    // the decoder starts on slices and moves to frame threads at the first
    // exact seek that decodes a long way to its target.
    void PreferFrameThreads(bool prefer) noexcept;

    // Opens the regular file at path (a plain file system path, never a URL;
    // no input format is forced), reads its stream facts, builds the summary
    // and prepares the video decoder. A file already open is closed first.
    // Throws MediaError when the file cannot be opened or read (missing, not
    // a regular file, unknown or damaged container, time limit). A file
    // without video, or whose video codec cannot be decoded, still opens: the
    // first DecodeNextVideoFrame reports that.
    void Open(const QString& path);

    // Releases the file and everything decoded from it. Safe to call at any
    // time, also when nothing is open.
    void Close() noexcept;

    bool IsOpen() const noexcept;

    // The summary of the open file, lines joined by "\r\n":
    //   File Size: 1.23 MB
    //   Format: mov,mp4,m4a,3gp,3g2,mj2 (QuickTime / MOV)
    //   Duration: 00:00:10.005, start: 0.000000, bitrate: 1234 kb/s
    //   Stream #0:0: Video: h264 (High), yuv420p, 1280x720 [SAR 1:1 DAR 16:9], 1000 kb/s, 25 fps, 25 tbr
    //   Stream #0:1: Audio: aac (LC), 44100 Hz, stereo, fltp, 128 kb/s
    //   File Name: /videos/a.mp4
    // A stream line's codec name is always followed by a blank or a comma
    // within the first 51 characters of "Video: " / "Audio: ". The file name
    // comes last, so a path cannot hide the lines above from a text search.
    // Empty when nothing is open.
    const QString& SummaryText() const noexcept;

    // Facts of the open file; default (all -1) values when nothing is open.
    const ContainerInfo& Container() const noexcept;
    const VideoStreamInfo& Video() const noexcept;
    const AudioStreamInfo& Audio() const noexcept;

    enum class SeekMode {
        // The next DecodeNextVideoFrame returns the frame on show at the
        // time (the first frame when the time lies before it), decoding the
        // frames from the key frame before it up to it.
        Exact,
        // The next DecodeNextVideoFrame returns the key frame at or before
        // the time (the first frame when there is none) without decoding any
        // frame between: as fast as a seek gets. FramePosition tells where it
        // landed. Files without an index may land on an earlier key frame.
        KeyFrame,
    };

    // Positions the decoder at the given time; decoding goes on from there
    // frame by frame. Drops the decoded picture: FramePosition becomes -1.
    // Throws MediaError when the file cannot seek or nothing is open.
    void Seek(std::int64_t microseconds, SeekMode mode = SeekMode::Exact);

    // Decodes the next frame of the default video stream. Returns true with
    // a new picture; false at the end of the stream (EndOfStream() is then
    // true and FramePosition() -1). Damaged packets are skipped as a player
    // skips them. Throws MediaError when nothing is open, the file has no
    // video stream or no decoder for it, on a read error other than the end
    // of the file, and at the time limit.
    bool DecodeNextVideoFrame();

    // Time of the decoded picture (never negative), or -1 when there is none
    // (nothing decoded since Open or Seek, or the last decode failed).
    std::int64_t FramePosition() const noexcept;

    // True once decoding has run past the last frame; cleared by Seek.
    bool EndOfStream() const noexcept;

    // A copy of the decoded picture in QImage::Format_RGB32 (bytes B, G, R,
    // 0xFF per pixel), at the picture size as shown; a null QImage when there
    // is no picture or it cannot be converted. The copy owns its pixels.
    QImage CopyFrameImage();

    // Keeps a small copy of the decoded picture in `frames`, as on show
    // from FramePosition for the frame's duration. Nothing when there is no
    // picture.
    void KeepFrameIn(RecentFrames& frames) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace corvane
