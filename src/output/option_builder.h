#pragma once
// The encoder options of one job: the output profile (output_profile.h) and
// the job's probed facts turned into an ffmpeg-style option string, the
// output file name and the frame-hook request, as FFEncoder::SetOutput takes
// them (option_parser.h reads the string).
//
// Threads: main thread in the program (the name choice looks at the disk);
// the functions keep no state of their own.

#include "media/codec_lookup.h"
#include "media/ff_encoder.h"
#include "output/output_profile.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>

namespace corvane {

struct TList_item;

// What the builder reads of one job. BuildOutputOptions changes two of them
// for the rest of the job: SourceChannels (raised to 2) and
// SourceAudioBitrate (clamped to 64..256 under "Smart Fit").
struct SourceFacts {
    QString SourceFile;          // full path
    QString SourceExt;           // ".avi": lower case, with the dot; empty when none
    QString SourceVideoCodec;    // FFmpeg short name, lower case: "h264"
    QString SourceAudioCodec;    // lower case; empty without audio
    QString SourceVideoBitrate;  // kb/s, decimal text
    QString SourceAudioBitrate;  // kb/s; a text that is no integer ("127.999") counts as unknown
    QString SourceFrameRate;     // frames per second, decimal text with "."
    std::int32_t SourceWidth = 0;
    std::int32_t SourceHeight = 0;
    std::int32_t SourceChannels = -1;  // below 1: no audio
    float SourceAspect = -1;           // display aspect; 0 or less when unknown
    std::int64_t SourceDuration = -1;  // microseconds
};

// The facts of a probed job. The extension is the one of the file's own
// name (the display name may be cut short and lose it).
SourceFacts SourceFactsOf(const TList_item& job);

// FFmpeg's answers that the builder needs. InstalledEncoders() asks the
// FFmpeg in use; tests answer from tables.
struct EncoderQuestions {
    // Short name of the container (kind Container) or of its default video
    // or audio encoder for fileName ("aaa.mp3", ".avi"); empty when none.
    std::function<QString(const QString& fileName, EncoderKind kind)> GuessEncoderName;
    // Whether an encoder of this exact name exists.
    std::function<bool(const QString& name)> EncoderExists;
};
EncoderQuestions InstalledEncoders();

// "libfaac" when that encoder exists, else FFmpeg's own "aac".
QString PickAacEncoder(const EncoderQuestions& encoders);

// The machine's processor count (QThread::idealThreadCount()).
int MachineProcessorCount();

// Everything else a build depends on.
struct BuildEnvironment {
    EncoderQuestions Encoders = InstalledEncoders();
    int ProcessorCount = MachineProcessorCount();
    bool HookNeeded = false;   // the design has a visible layer or an effect (Design::NeedsFrameHook)
    // Output names given to earlier jobs of the same batch, whose files do
    // not exist yet: they count as taken, so two sources of the same name
    // never write one file.
    QSet<QString> ClaimedNames;
    // What the output name carries in brackets after the source's name:
    // "new" when empty, RecipientFileName(recipient) for a recipient's copy.
    QString NameTag;
};

// The output options of one job: the option string (each option preceded by
// one blank), the output file name, VideoInputHook = env.HookNeeded and 32
// bits per pixel for the hook. Writing to a new folder, a separator is added
// to profile.Edit1 when it has none at its end. Codec names that FFmpeg
// cannot use are written as they stand; SetOutput refuses them.
TOutputOptions BuildOutputOptions(OutputProfile& profile, SourceFacts& facts, const BuildEnvironment& env);

// The input options of one job: the source file, no options.
TInputOptions BuildInputOptions(const SourceFacts& facts);

// base + "_(new)" + extension, or when a file of that name exists (or the
// name is claimed) base + "_(new_1)" + extension, "_(new_2)", ... the first
// free one. `tag` takes the place of "new" (a recipient's name).
QString NewOutputName(const QString& base, const QString& extension, const QSet<QString>& claimed = {},
                      const QString& tag = QStringLiteral("new"));

}  // namespace corvane
