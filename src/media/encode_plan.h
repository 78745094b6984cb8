#pragma once
// What an output will hold: its container, which input streams go into it
// in which order, and for each whether it is copied or encoded and by which
// encoder. Decided the way the ffmpeg tool decides it, from the output
// options and the inputs' streams. Internal to src/media.

#include "media/av_ptr.h"
#include "media/encode_input.h"
#include "media/option_parser.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace corvane::encode {

// The facts of one input stream that the choice needs.
struct StreamFacts {
    AVMediaType type = AVMEDIA_TYPE_UNKNOWN;
    AVCodecID codec = AV_CODEC_ID_NONE;
    int width = 0;
    int height = 0;
    int channels = 0;
    bool defaultDisposition = false;
    bool attachedPicture = false;
    bool hasPackets = true;
};

std::vector<StreamFacts> FactsOf(const InputFile& input);

struct PlannedStream {
    int input = 0;
    int stream = 0;
    AVMediaType type = AVMEDIA_TYPE_UNKNOWN;
    bool copy = false;
    const AVCodec* encoder = nullptr;  // null when copied
};

struct OutputPlan {
    const AVOutputFormat* format = nullptr;
    std::vector<PlannedStream> streams;
    QStringList notes;  // choices worth a log line (e.g. a fallback encoder)
};

// Fills *plan for an output file named fileName. Returns an empty text on
// success, else the reason.
QString PlanOutput(const QString& fileName, const OutputSettings& settings,
                   const std::vector<std::vector<StreamFacts>>& inputs, OutputPlan* plan);

// Whether the muxer keeps every frame's own time (no duplicating or
// dropping to a constant cadence when no rate is asked for).
bool VariableFrameRateMuxer(const AVOutputFormat* format);

}  // namespace corvane::encode
