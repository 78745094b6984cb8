/*
 * Plays one wave file at a time through an SDL device opened in the file's own format, with the
 * whole file queued at once, so no callback is involved. Play closes any earlier device, starts
 * the audio subsystem on first use and keeps it until destruction. Every SDL init, open, close and
 * quit here runs under the process-wide audio lock.
 */
#include "platform/sound_player.h"

#include "platform/sdl_audio_lock.h"

#include <SDL.h>

namespace corvane {

SoundPlayer::SoundPlayer() = default;

SoundPlayer::~SoundPlayer() {
    // Stop takes the lock itself and std::mutex is not recursive, so it must run before the lock
    // below is taken.
    Stop();
    if (audioReady_) {
        const std::lock_guard lock(SdlAudioMutex());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool SoundPlayer::Play(const QString& wavePath) {
    // Called before locking for the same reason as in the destructor.
    Stop();
    // The audio subsystem counts its users: the preview's player may have
    // it open too.
    const std::lock_guard lock(SdlAudioMutex());
    if (!audioReady_) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            lastError_ = QString::fromUtf8(SDL_GetError());
            return false;
        }
        // Set once, so the destructor's single quit matches this single init.
        audioReady_ = true;
    }
    SDL_AudioSpec spec{};
    Uint8* samples = nullptr;
    Uint32 length = 0;
    const QByteArray path = wavePath.toLocal8Bit();
    if (!SDL_LoadWAV(path.constData(), &spec, &samples, &length)) {
        lastError_ = QString::fromUtf8(SDL_GetError());
        return false;
    }
    // Asking for the file's own format: SDL converts for the device.
    spec.callback = nullptr;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &spec, nullptr, 0);
    if (device_ == 0) {
        lastError_ = QString::fromUtf8(SDL_GetError());
        SDL_FreeWAV(samples);
        return false;
    }
    const int queued = SDL_QueueAudio(device_, samples, length);
    // SDL_QueueAudio copies the samples into its own queue, so the file's buffer is freed at once.
    SDL_FreeWAV(samples);
    if (queued != 0) {
        lastError_ = QString::fromUtf8(SDL_GetError());
        SDL_CloseAudioDevice(device_);
        device_ = 0;
        return false;
    }
    // Devices open paused; unpausing starts the sound.
    SDL_PauseAudioDevice(device_, 0);
    lastError_.clear();
    return true;
}

void SoundPlayer::Stop() {
    if (device_ == 0) return;
    const std::lock_guard lock(SdlAudioMutex());
    SDL_CloseAudioDevice(device_);
    device_ = 0;
}

// The device stays open after its queue drains; only Stop or the next Play closes it.
bool SoundPlayer::Playing() const { return device_ != 0 && SDL_GetQueuedAudioSize(device_) > 0; }

}  // namespace corvane
