#pragma once
// Questions to the installed FFmpeg about containers and their encoders, for
// the output profile: which encoders a container uses by default, and
// whether an encoder of a given name exists. Nothing is opened or allocated.
//
// Threads: any thread; the answers depend only on the FFmpeg build.

#include <QString>

namespace corvane {

// What GuessEncoderName looks for.
enum class EncoderKind { Container = 0, Video = 1, Audio = 2 };

// The container FFmpeg picks for fileName (matched on its extension, so a
// bare ".avi" works) and, for Video or Audio, that container's default codec
// of the type and the encoder FFmpeg would use for it. Returns the short
// name of the container or encoder ("avi", "mpeg4", "libmp3lame"), or an
// empty text when any step finds nothing.
QString GuessEncoderName(const QString& fileName, EncoderKind kind);

// Whether FFmpeg has an encoder registered under exactly this name.
bool EncoderExists(const QString& name);

// Whether the encoder of this name runs threads of its own over whole frames
// (libx264, libx265: frame or library threads). Slice threads do not count:
// at the sizes converted here they split a picture into too few slices to
// keep cores busy. False for a name FFmpeg does not know.
bool EncoderRunsOwnThreads(const QString& name);

}  // namespace corvane
