#pragma once
// Plays a short wave file in the background, as the end of a conversion
// does: the call returns at once, the sound goes out through SDL2 on the
// default output. A later play replaces a sound still playing. A file that
// cannot be read or a machine without sound output only make Play return
// false; nothing else happens.
//
// Threads: main thread. SDL2 feeds the device from its own audio thread.

#include <QString>

#include <cstdint>

namespace corvane {

class SoundPlayer {
public:
    SoundPlayer();
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Starts playing `wavePath` (RIFF WAVE). False, with LastError() saying
    // why, when the file or the sound output cannot be used.
    bool Play(const QString& wavePath);
    // Cuts a sound short.
    void Stop();
    // Whether sound is still queued for the device.
    bool Playing() const;
    QString LastError() const { return lastError_; }

private:
    bool audioReady_ = false;
    std::uint32_t device_ = 0;
    QString lastError_;
};

}  // namespace corvane
