#pragma once
// The inputs of an encoder task: a media file read through libavformat, or a
// wave-input adapter producing raw PCM. Both give streams with their codec
// parameters and packets with timestamps. Internal to src/media.

#include "media/av_ptr.h"
#include "media/option_parser.h"
#include "media/wave_input.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvane::encode {

struct InputStream {
    const AVCodecParameters* params = nullptr;  // owned by the input
    AVRational timeBase{1, 1000000};
    AVRational frameRate{0, 1};   // best guess for video, 0/1 when unknown
    bool defaultDisposition = false;
    bool attachedPicture = false;
    bool hasPackets = true;       // the probe saw packets of this stream
    // Where the stream ends on the input's clock (its start plus its stated
    // length, microseconds); -1 when the container does not say.
    std::int64_t endUs = -1;
    int rotation = 0;  // clockwise degrees the pictures are turned when shown
};

class InputFile {
public:
    virtual ~InputFile() = default;
    const std::vector<InputStream>& Streams() const { return streams_; }
    // Container duration in microseconds; -1 when unknown (wave input).
    std::int64_t DurationUs() const { return durationUs_; }
    // True when the duration comes from the file's index or timestamps, not
    // guessed from its size and bit rate: then packets that end well before
    // it mean the file was cut.
    bool DurationStated() const { return durationStated_; }
    // What is subtracted from every timestamp so that the input starts at 0
    // (microseconds; the container's start time).
    std::int64_t StartUs() const { return startUs_; }
    const QString& Name() const { return name_; }

    // Reads the next packet into *packet. 0 with a packet, AVERROR_EOF at the
    // end, another negative libav code on a read error.
    virtual int Read(AVPacket* packet) = 0;

protected:
    std::vector<InputStream> streams_;
    std::int64_t durationUs_ = -1;
    bool durationStated_ = false;
    std::int64_t startUs_ = 0;
    QString name_;
};

// Opens an input as an encoder task names it: a file (probed, or of the
// demuxer named by -f) or, for "-f waveinput", the adapter whose identifier
// is `name`. `abort` interrupts blocking reads. Throws MediaError with the
// reason (code AVERROR(EINVAL) for a name that identifies no adapter:
// "Invalid WaveInputAdapter").
std::unique_ptr<InputFile> OpenInput(const QString& name, const InputSettings& settings,
                                     const std::atomic<bool>* abort);

}  // namespace corvane::encode
