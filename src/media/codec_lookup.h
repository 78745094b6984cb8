#pragma once
// Questions to the installed FFmpeg about containers and their encoders, for
// the output profile: which encoders a container uses by default, and
// whether an encoder of a given name exists. Nothing is opened or allocated.
//
// Threads: any thread; the answers depend only on the FFmpeg build.

#include <QString>
#include <QStringList>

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

// Whether the encoder of this name refuses pictures with an odd width or
// height in the subsampled pixel formats the program gives it (libx264,
// libx265, SVT-AV1, the WMV encoders and the hardware ones do; MPEG-4,
// VP9 and ProRes do not).
bool NeedsEvenSize(const QString& encoderName);

// Hardware video encoding through VAAPI. The render nodes of devFolder
// ("renderD128"...) are opened in turn; an encoder counts when it opens on
// one of them for a small picture. Returns the names of those that open
// ("h264_vaapi", "hevc_vaapi"); empty without a device, a driver or an
// encoding entry point.
QStringList HardwareEncoders(const QString& devFolder = QStringLiteral("/dev/dri"));

// HardwareEncoders() of this machine, asked once per process.
const QStringList& MachineHardwareEncoders();

// The software encoder that stands in for a hardware one ("h264_vaapi" ->
// "libx264", "hevc_vaapi" -> "libx265"); empty for other names.
QString SoftwareEncoderFor(const QString& hardwareEncoder);

}  // namespace corvane
