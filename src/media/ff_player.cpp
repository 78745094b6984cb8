/*
 * Implements FFPlayer by holding one player::Session at a time and turning its events into signals
 * queued to the main thread. Open builds the session's hooks, which read the volume, mute, aspect
 * ratio and video hook from Impl on every call, so later setter calls act on the running file.
 * Stop either joins the session or parks it in the retired list, which ReapRetired empties once
 * each one has Finished. A generation counter, bumped by Open and Stop, drops state events from an
 * older playback. A timer polls the position, and statistics come from the live session or from
 * the copy taken at Stop.
 */
#include "media/ff_player.h"

#include "media/media_error.h"
#include "media/player_session.h"
#include "media/player_sound.h"

#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace corvane {

namespace {

// The display of the main window.
const QSize kDefaultScreen(400, 300);
// 200 ms gives the five position polls a second.
constexpr int kPositionIntervalMs = 200;

}  // namespace

struct FFPlayer::Impl {
    // Never negative, because SetAudioVolume clamps it; the session combines it with mute through
    // EffectiveVolume each time it reads it.
    std::atomic<int> volume{128};
    std::atomic<bool> mute{false};
    // 0 means the file's own ratio; SetAspectRatio stores only values in (0, 1000).
    std::atomic<float> aspectRatio{0.0F};
    QSize screenSize = kDefaultScreen;
    int hookBits = 32;

    std::mutex hookMutex;
    PlayerHookFunction hook;  // under hookMutex
    // Shared with each session's hooks, so the mutex lives as long as any session that holds it,
    // retired ones included.
    std::shared_ptr<std::mutex> hookCallMutex = std::make_shared<std::mutex>();

    std::unique_ptr<player::Session> session;
    // Playbacks stopped without waiting, winding down on their own threads.
    std::vector<std::unique_ptr<player::Session>> retired;
    PlayerFrameSink* sink = nullptr;
    QString fileName;
    // Grows with every Open and Stop: events of an older playback that are
    // still on their way are dropped.
    int generation = 0;
    // The figures may be read on any thread: the playback they come from is
    // reached under this lock.
    mutable std::mutex statisticsMutex;
    // Points at the live session while playing; null after Stop, when lastStatistics answers
    // instead.
    player::Session* statisticsSession = nullptr;
    PlayerStatistics lastStatistics;
    QTimer positionTimer;
    // Reset to -1 by Open, so the first poll emits unless the session itself reports -1.
    std::int64_t lastPosition = -1;

    // Example: requested 0 x 0 with screenSize 640 x 360 gives 640 x 360; if both are empty, 400 x
    // 300.
    QSize EffectiveScreen(QSize requested) const {
        if (!requested.isEmpty()) return requested;
        if (!screenSize.isEmpty()) return screenSize;
        return kDefaultScreen;
    }

    // With wait, joins and drops every retired session; without, only those already Finished,
    // leaving the rest for a later call.
    void ReapRetired(bool wait) {
        for (auto it = retired.begin(); it != retired.end();) {
            if (wait || (*it)->Finished()) {
                (*it)->Join();
                it = retired.erase(it);
            } else {
                ++it;
            }
        }
    }
};

FFPlayer::FFPlayer(QObject* parent) : QObject(parent), impl_(std::make_unique<Impl>()) {
    qRegisterMetaType<corvane::PlayState>("corvane::PlayState");
    impl_->positionTimer.setInterval(kPositionIntervalMs);
    connect(&impl_->positionTimer, &QTimer::timeout, this, [this] {
        if (!impl_->session) return;
        const std::int64_t position = impl_->session->PositionUs();
        if (position == impl_->lastPosition) return;
        impl_->lastPosition = position;
        emit Position(position);
    });
}

FFPlayer::~FFPlayer() {
    Stop(true);
    // Stop(true) joins only the current session; this joins the ones stopped earlier without
    // waiting.
    impl_->ReapRetired(true);
}

bool FFPlayer::Open(const QString& fileName, PlayerFrameSink* sink, QSize screenSize) {
    // Taken before Stop, so the wait for the old playback counts toward FirstFrameDelayUs through
    // MarkOpened.
    const std::int64_t openedAt = player::NowUs();
    Stop(true);
    Impl& d = *impl_;
    const int generation = ++d.generation;

    player::SessionHooks hooks;
    // The queued lambda compares the captured generation on the main thread, so a state posted by
    // this session after a later Open or Stop is dropped.
    hooks.postState = [this, generation](PlayState state) {
        QMetaObject::invokeMethod(
            this,
            [this, generation, state] {
                if (impl_->generation == generation) emit State(state);
            },
            Qt::QueuedConnection);
    };
    hooks.hookCallMutex = d.hookCallMutex;
    Impl* impl = &d;
    hooks.currentHook = [impl] {
        const std::lock_guard lock(impl->hookMutex);
        return impl->hook;
    };
    hooks.volume = [impl] { return player::EffectiveVolume(impl->volume.load(), impl->mute.load()); };
    hooks.aspectRatio = [impl] { return impl->aspectRatio.load(); };

    auto session = std::make_unique<player::Session>(std::move(hooks), sink, d.EffectiveScreen(screenSize));
    // On MediaError the new session is destroyed here and nothing is emitted; the old one is
    // already stopped.
    try {
        session->Open(fileName);
    } catch (const MediaError&) {
        return false;
    }
    session->MarkOpened(openedAt);
    session->Start();
    d.session = std::move(session);
    d.sink = sink;
    d.fileName = fileName;
    d.lastPosition = -1;
    {
        const std::lock_guard lock(d.statisticsMutex);
        d.statisticsSession = d.session.get();
        d.lastStatistics = {};
    }
    const std::int64_t duration = d.session->DurationUs();
    // Queued, so FileOpen and then psPlay arrive after Open returns; neither checks the
    // generation.
    QMetaObject::invokeMethod(
        this,
        [this, duration] {
            emit FileOpen(duration);
            emit State(PlayState::psPlay);
        },
        Qt::QueuedConnection);
    d.positionTimer.start();
    return true;
}

void FFPlayer::Stop(bool wait) {
    Impl& d = *impl_;
    d.ReapRetired(wait);
    if (!d.session) return;
    {
        const std::lock_guard lock(d.statisticsMutex);
        // Snapshot taken before stopping, so Statistics() still returns this playback's figures
        // afterwards.
        d.lastStatistics = d.session->Statistics();
        d.statisticsSession = nullptr;
    }
    d.session->Stop(wait);
    if (wait)
        d.session.reset();
    else
        d.retired.push_back(std::move(d.session));
    // Bumped after the session is stopped, so its late state events fail the generation check; the
    // psStop below is not checked.
    ++d.generation;
    d.fileName.clear();
    d.positionTimer.stop();
    // Clear comes after session->Stop, which is when the sink is no longer called.
    if (d.sink) d.sink->Clear();
    d.sink = nullptr;
    QMetaObject::invokeMethod(this, [this] { emit State(PlayState::psStop); }, Qt::QueuedConnection);
}

void FFPlayer::Pause() {
    Impl& d = *impl_;
    if (!d.session) return;
    // At the end the player already rests; the event still tells the
    // window that a press of Play comes next.
    const bool wasPaused = d.session->Paused();
    // An already paused session is left alone, except at the end, where psPause is emitted again.
    if (wasPaused && !d.session->AtEnd()) return;
    d.session->Pause();
    QMetaObject::invokeMethod(this, [this] { emit State(PlayState::psPause); }, Qt::QueuedConnection);
}

void FFPlayer::Resume() {
    Impl& d = *impl_;
    // psResume is emitted only when the session's Resume reports that it acted.
    if (!d.session || !d.session->Resume()) return;
    QMetaObject::invokeMethod(this, [this] { emit State(PlayState::psResume); }, Qt::QueuedConnection);
}

bool FFPlayer::Paused() const { return !impl_->session || impl_->session->Paused(); }

void FFPlayer::Seek(std::int64_t us, SeekMode mode) {
    if (impl_->session) impl_->session->Seek(player::SeekRequest{us, mode});
}

QString FFPlayer::FileName() const { return impl_->fileName; }

int FFPlayer::CurrentVideoStream() const { return impl_->session ? impl_->session->VideoStream() : -1; }

int FFPlayer::CurrentAudioStream() const { return impl_->session ? impl_->session->AudioStream() : -1; }

QImage FFPlayer::CurrentFrame() const { return impl_->session ? impl_->session->CurrentFrame() : QImage(); }

void FFPlayer::SetVideoHook(PlayerHookFunction hook) {
    const std::lock_guard lock(impl_->hookMutex);
    impl_->hook = std::move(hook);
}

void FFPlayer::SetVideoHookBitsPixel(int bits) {
    // Only 32-bit frames are made; other depths are ignored.
    if (bits == 32) impl_->hookBits = bits;
}

float FFPlayer::AspectRatio() const { return impl_->aspectRatio.load(); }

void FFPlayer::SetAspectRatio(float ratio) {
    // Example: 1.78 is kept; 0, -1 and 1000 all store 0.
    impl_->aspectRatio.store(ratio > 0 && ratio < 1000 ? ratio : 0.0F);
}

int FFPlayer::AudioVolume() const { return impl_->volume.load(); }

// Example: -5 stores 0; 200 is kept as given.
void FFPlayer::SetAudioVolume(int volume) { impl_->volume.store(std::max(volume, 0)); }

bool FFPlayer::Mute() const { return impl_->mute.load(); }

void FFPlayer::SetMute(bool mute) { impl_->mute.store(mute); }

QSize FFPlayer::ScreenSize() const { return impl_->screenSize; }

void FFPlayer::SetScreenSize(QSize size) {
    impl_->screenSize = size;
    // An empty size is remembered for the next Open but not passed to the running session.
    if (impl_->session && !size.isEmpty()) impl_->session->SetScreenSize(size);
}

PlayerStatistics FFPlayer::Statistics() const {
    const std::lock_guard lock(impl_->statisticsMutex);
    // The lock keeps Stop from clearing statisticsSession while another thread reads through it.
    return impl_->statisticsSession ? impl_->statisticsSession->Statistics() : impl_->lastStatistics;
}

}  // namespace corvane
