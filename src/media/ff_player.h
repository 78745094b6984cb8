#pragma once
// FFPlayer: plays one media file for the preview. A reading thread
// demultiplexes, a video thread decodes, hands each frame to the video hook
// and scales it for the display, and SDL2 pulls the sound through an audio
// callback. The audio clock is the master; a file without sound follows the
// system clock. A video frame later than one frame interval is dropped
// before the hook and counted.
//
// Threads: create the player and call every function on the main thread,
// except where a function says otherwise. The signals are emitted on the
// main thread (queued from the player's threads). The hook and the frame
// sink run on the player's video thread. Never wait for the player (Stop
// with wait, Open, destruction) while holding a lock that the hook takes.

#include <QImage>
#include <QMetaType>
#include <QObject>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace corvane {

enum class PlayState { psPlay, psPause, psResume, psStep, psStop, psEnd };

// Where the player shows its pictures: the display widget implements this.
// Present is called on the player's video thread with a picture of the
// screen size (the frame fitted with its aspect ratio kept, black around);
// the sink keeps the newest one and paints it on its own thread.
class PlayerFrameSink {
public:
    virtual ~PlayerFrameSink() = default;
    virtual void Present(const QImage& picture) = 0;
    // Called on the main thread when playback stops: forget the picture.
    virtual void Clear() {}
};

// The hook: draws into the full-size frame in place. `frame` is a
// Format_RGB32 image at the frame's size; ptsUs its time in microseconds
// from the start of the file. Called on the video thread, one call at a
// time, with increasing times between seeks. It must keep the frame's size.
using PlayerHookFunction = std::function<void(QImage& frame, std::int64_t ptsUs)>;

// Figures for the benchmark and the tests; read on any thread.
struct PlayerStatistics {
    std::int64_t FramesShown = 0;
    std::int64_t FramesDropped = 0;
    // Picture time minus audio clock when each frame was shown, in µs.
    std::int64_t LastAvOffsetUs = 0;
    // Main-thread clock of the first picture after the last Open, or -1.
    std::int64_t FirstFrameDelayUs = -1;
};

class FFPlayer : public QObject {
    Q_OBJECT
public:
    enum class SeekMode { Exact, KeyFrame };

    explicit FFPlayer(QObject* parent = nullptr);
    ~FFPlayer() override;  // stops and waits

    // Opens fileName and starts playing into sink at screenSize (the
    // ScreenWidth/ScreenHeight; 0 x 0 means the sink's own size as set by
    // SetScreenSize). False when the file cannot be played; nothing plays
    // then. The sink must outlive the playback.
    bool Open(const QString& fileName, PlayerFrameSink* sink, QSize screenSize);
    // Ends playback; with wait, returns after the threads have ended.
    void Stop(bool wait);
    void Pause();
    void Resume();
    // True also when no file is open.
    bool Paused() const;
    // KeyFrame shows the key frame at or before the target quickly (for a
    // knob being dragged); Exact decodes up to the target frame.
    void Seek(std::int64_t us, SeekMode mode = SeekMode::Exact);

    QString FileName() const;       // empty when no file is open
    int CurrentVideoStream() const;  // -1 when none
    int CurrentAudioStream() const;  // -1 when none
    // The frame shown last, at its full size, after the hook; null when none.
    QImage CurrentFrame() const;

    void SetVideoHook(PlayerHookFunction hook);
    // Bits per pixel of the frames handed to the hook; only 32 is offered.
    void SetVideoHookBitsPixel(int bits);

    // Published properties.
    float AspectRatio() const;
    void SetAspectRatio(float ratio);  // 0: the file's own display ratio
    int AudioVolume() const;           // default 128
    void SetAudioVolume(int volume);   // 0..128; above 128 plays at full level
    bool Mute() const;
    void SetMute(bool mute);
    QSize ScreenSize() const;
    void SetScreenSize(QSize size);

    PlayerStatistics Statistics() const;

signals:
    void FileOpen(std::int64_t durationUs);
    void Position(std::int64_t positionUs);
    void State(corvane::PlayState state);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace corvane

Q_DECLARE_METATYPE(corvane::PlayState)
