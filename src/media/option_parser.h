#pragma once
// The option strings of encoder tasks: ffmpeg-style text such as
//   " -b:v 500k -b:a 128k -ac 2 -r 25 -c:a aac -astrict experimental"
// read with the meanings the ffmpeg tool gives them. Only the options that
// the program writes are accepted; any other text is refused with a reason
// that names it. The result is plain data; the encoder applies it.
//
// Threads: the functions are pure and may be called from any thread.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace corvane {

struct Ratio {
    int num = 0;
    int den = 1;
    friend bool operator==(const Ratio&, const Ratio&) = default;
};

// One "-map" argument: input file index, then optionally a stream type
// ('v', 'a', 's') and/or a stream index (within that type when a type is
// given). "-map 1:0" is {1, 0, 0}; "-map 0:a" is {0, 'a', -1}.
struct StreamMapping {
    int input = 0;
    char type = 0;   // 0: any type
    int index = -1;  // -1: every stream that matches
    friend bool operator==(const StreamMapping&, const StreamMapping&) = default;
};

// Options of one input ("-f waveinput -ar 44100 -ac 2 -sample_fmt s16").
struct InputSettings {
    QString format;        // -f: demuxer short name or "waveinput"; empty: probe
    int sampleRate = 0;    // -ar (wave input)
    int channels = 0;      // -ac (wave input)
    QString sampleFormat;  // -sample_fmt (wave input), e.g. "s16"
    int threads = -1;      // -threads for the decoders; -1: automatic
};

// Options of one output. Empty/absent values leave the choice to the
// container's defaults and to the source, as the tool does.
struct OutputSettings {
    // The last value given wins. A -target preset sets many of the values
    // below, replacing those given before it; options after it override it.
    QString videoCodec;  // -c:v: encoder or codec name, or "copy"
    QString audioCodec;  // -c:a
    std::optional<Ratio> frameRate;      // -r, e.g. 23.976 -> 2997/125
    int channels = 0;                    // -ac
    int sampleRate = 0;                  // -ar
    std::optional<Ratio> aspect;         // -aspect, display aspect ratio
    std::optional<std::uint32_t> videoTag;  // -tag:v as a little-endian fourcc
    std::optional<double> qscale;        // -qscale: fixed quantiser of the video
    int width = 0;                       // picture size of a -target preset
    int height = 0;
    QString pixelFormat;                 // pixel format of a -target preset
    QString muxer;                       // container of a -target preset

    // Codec and container options.
    std::optional<std::int64_t> videoBitRate;  // -b:v in bit/s ("500k" = 500000); 0: no target (VP9's constant quality)
    std::optional<std::int64_t> audioBitRate;  // -b:a ("12.2k" = 12200)
    std::optional<int> threads;                // -threads for the encoders
    std::optional<int> videoStrict;            // -vstrict
    std::optional<int> audioStrict;            // -astrict
    std::optional<int> gopSize;                // from -target
    std::optional<std::int64_t> maxRate;       // from -target
    std::optional<std::int64_t> minRate;       // from -target
    std::optional<std::int64_t> bufferSize;    // from -target
    std::optional<int> packetSize;             // from -target (container)
    std::optional<int> muxRate;                // from -target (container)
    std::optional<std::int64_t> preloadUs;     // from -target (container)

    // Options of the video encoder itself, in the order given: -crf,
    // -preset, -profile:v, -deadline, -cpu-used as name and value ("crf",
    // "23"). The encoder reads them as it opens; one it has no such option
    // for ignores it with a note in the log, as the tool does.
    std::vector<std::pair<QString, QString>> videoEncoderOptions;

    bool noAudio = false;              // -an
    bool noSubtitles = false;          // -sn
    std::optional<int> volume;         // -vol, 256 = unchanged
    QString videoFilters;              // -vf, e.g. "pad=1024:576:152:0:black,scale=1280:720"
    std::optional<std::int64_t> durationUs;  // -t
    std::vector<StreamMapping> maps;   // -map, in order
};

// Splits an option string into words at blanks; a pair of double quotes
// groups blanks into one word and is removed. Returns false, with a reason
// in *error, on an unclosed quote.
bool SplitOptionString(const QString& text, QStringList* words, QString* error);

// Reads an input's option string into *settings (which starts from its
// defaults). Returns an empty text on success, else the reason, e.g.
// "Unrecognized option '-vf' for an input".
QString ParseInputOptions(const QString& text, InputSettings* settings);

// Reads an output's option string into *settings. Returns an empty text on
// success, else the reason, e.g. "Invalid value '12x' for option '-b:v'".
QString ParseOutputOptions(const QString& text, OutputSettings* settings);

}  // namespace corvane
