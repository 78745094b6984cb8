#include "media/ff_player.h"

namespace corvane {

struct FFPlayer::Impl {
    float aspectRatio = 0.0F;
    int volume = 128;
    bool mute = false;
    QSize screenSize{400, 300};
    PlayerHookFunction hook;
};

FFPlayer::FFPlayer(QObject* parent) : QObject(parent), impl_(std::make_unique<Impl>()) {
    qRegisterMetaType<corvane::PlayState>("corvane::PlayState");
}

FFPlayer::~FFPlayer() { Stop(true); }

bool FFPlayer::Open(const QString&, PlayerFrameSink*, QSize) { return false; }
void FFPlayer::Stop(bool) {}
void FFPlayer::Pause() {}
void FFPlayer::Resume() {}
bool FFPlayer::Paused() const { return true; }
void FFPlayer::Seek(std::int64_t, SeekMode) {}
QString FFPlayer::FileName() const { return {}; }
int FFPlayer::CurrentVideoStream() const { return -1; }
int FFPlayer::CurrentAudioStream() const { return -1; }
QImage FFPlayer::CurrentFrame() const { return {}; }
void FFPlayer::SetVideoHook(PlayerHookFunction hook) { impl_->hook = std::move(hook); }
void FFPlayer::SetVideoHookBitsPixel(int) {}
float FFPlayer::AspectRatio() const { return impl_->aspectRatio; }
void FFPlayer::SetAspectRatio(float ratio) { impl_->aspectRatio = ratio; }
int FFPlayer::AudioVolume() const { return impl_->volume; }
void FFPlayer::SetAudioVolume(int volume) { impl_->volume = volume; }
bool FFPlayer::Mute() const { return impl_->mute; }
void FFPlayer::SetMute(bool mute) { impl_->mute = mute; }
QSize FFPlayer::ScreenSize() const { return impl_->screenSize; }
void FFPlayer::SetScreenSize(QSize size) { impl_->screenSize = size; }
PlayerStatistics FFPlayer::Statistics() const { return {}; }

}  // namespace corvane
