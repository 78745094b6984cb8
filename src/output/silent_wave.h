#pragma once
// The silent track generator: writes the audio track that a video without
// sound gets in its converted file. The file is a WAV of 16-bit signed
// samples at 44100 Hz in stereo, every sample 1 (one step above digital
// silence), exactly as long as asked. It has no window; one instance lives
// for the whole program.
//
// Threads: create and call on the main thread. Generation runs on the
// encoder's threads; the busy flag is cleared from the main thread's event
// loop, so a caller waits for it by processing events.

#include "media/ff_encoder.h"
#include "media/wave_input.h"

#include <QObject>
#include <QString>

#include <cstdint>

namespace corvane {

class SilentWaveGenerator : public QObject {
    Q_OBJECT
public:
    explicit SilentWaveGenerator(QObject* parent = nullptr);

    // Starts writing `fileName`, `seconds` long: a number with "." as the
    // decimal separator, such as "12" or "7.04". True when the generation
    // started; false when the track could not be set up (then
    // LastErrorMessage() says why and Busy() stays false).
    bool MakeSilentWave(const QString& fileName, const QString& seconds);

    // True from a successful start until the encoder reports the end of the
    // task.
    bool Busy() const { return busy_; }

    // Why the last MakeSilentWave failed, or why the last generation ended
    // with an error.
    QString LastErrorMessage() const { return lastError_; }

    // The wave input's data request: fills the whole buffer with sample
    // frames of value 1 in every channel and returns its size. The track
    // has no end of its own; the output's length ends it.
    static int WIAReadWaveData(std::int64_t readCounter, std::uint8_t* buffer, int size, int channels);

signals:
    // The generation ended; `ok` is false when it failed.
    void generated(bool ok);

private:
    void FFEncoder1Terminate(const TTerminateInfo& info);

    FFEncoder FFEncoder1;
    WaveInputAdapter WIA;
    bool busy_ = false;
    QString lastError_;
};

}  // namespace corvane
