#pragma once
// FFPlayer: plays one media file for the preview. A reading thread
// demultiplexes; a video thread decodes into a short queue of frames; a
// picture thread hands each frame, a frame or two ahead of its time, to the
// video hook and scales it for the display; a showing thread waits for each
// picture's time and gives it to the display; a sound thread decodes and
// resamples, and SDL2 pulls the samples through an audio callback. The audio clock (the time of
// the samples handed to the device minus what the device still holds) is
// the master; a file without sound follows the wall clock. When no audio
// device opens (no sound card or server), the samples are paced out by the
// wall clock instead: Open never fails for want of sound. A video frame
// later than one frame interval is dropped before the hook and counted
// (one frame is shown at least every quarter second all the same, so that a
// slow hook still gives a moving picture).
//
// States: Open plays (psPlay); Pause / Resume give psPause / psResume. At
// the end of the file the last frame stays on the display, the player rests
// paused (Paused() is true) and reports psEnd; Resume (the main window's
// Play on the same file) then starts again from the beginning, unless a Seek
// came after the end: then it plays on from there. Pause at the end reports
// psPause again, so that a window can show its Play button. A file whose
// data breaks off plays what decodes and ends the same way (psEnd). Stop
// reports psStop; the file is closed.
//
// Threads: create the player and call every function on the main thread,
// except where a function says otherwise. The signals are emitted on the
// main thread (queued from the player's threads). The hook runs on the
// player's picture thread, the frame sink on its showing thread. Never wait
// for the player (Stop with wait, Open, destruction) while holding a lock
// that the hook takes.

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
// Present is called on the player's showing thread with a picture of the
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
// from the start of the file. Called on the player's picture thread, one
// call at a time, with increasing times between seeks, a frame or two before
// the frame is shown (a frame hooked just before a seek or a stop may never
// be shown). It must keep the frame's size.
using PlayerHookFunction = std::function<void(QImage& frame, std::int64_t ptsUs)>;

// Figures for the benchmark and the tests; read on any thread.
struct PlayerStatistics {
    std::int64_t FramesShown = 0;
    std::int64_t FramesDropped = 0;
    // Picture time minus audio clock when each frame was shown, in µs.
    std::int64_t LastAvOffsetUs = 0;
    // Main-thread clock of the first picture after the last Open, or -1.
    std::int64_t FirstFrameDelayUs = -1;
    // Time of the last frame's hook call and of its scaling for the display
    // together, in µs (0 before the first frame).
    std::int64_t LastHookAndScaleUs = 0;
    // Exact seeks that went on decoding from the key-frame seek before them
    // (a knob released where it was dragged) instead of seeking again.
    std::int64_t ExactSeeksContinued = 0;
};

class FFPlayer : public QObject {
    Q_OBJECT
public:
    enum class SeekMode { Exact, KeyFrame };

    explicit FFPlayer(QObject* parent = nullptr);
    ~FFPlayer() override;  // stops and waits

    // Opens fileName and starts playing into sink at screenSize (the
    // ScreenWidth/ScreenHeight; 0 x 0 means the sink's own size as set by
    // SetScreenSize, and when that is 0 x 0 too, 400 x 300). A file already
    // playing is stopped first, waiting for it. False, quickly, when the file
    // cannot be played (missing, no regular file, no stream that decodes);
    // nothing plays then and no event comes. The sink must outlive the
    // playback. FileOpen and psPlay follow on the main thread.
    bool Open(const QString& fileName, PlayerFrameSink* sink, QSize screenSize);
    // Ends playback; with wait, returns after the threads have ended (the
    // hook may still be running until then). Either way the sink is not
    // called again once Stop returns, and its Clear is called. Without wait
    // a hook call in progress runs to its end on its own; no new one starts.
    void Stop(bool wait);
    void Pause();
    void Resume();
    // True also when no file is open.
    bool Paused() const;
    // KeyFrame shows the key frame at or before the target quickly (for a
    // knob being dragged); Exact decodes up to the frame on show at the
    // target (the last frame when the target lies past it). Times outside
    // the file are clamped to it. While paused the one frame is shown (and
    // goes through the hook) and the player stays paused; while playing it
    // plays on from there. A newer seek replaces one not yet begun.
    void Seek(std::int64_t us, SeekMode mode = SeekMode::Exact);

    QString FileName() const;       // empty when no file is open
    int CurrentVideoStream() const;  // -1 when none
    int CurrentAudioStream() const;  // -1 when none
    // The frame shown last, at its full size, after the hook; null when none
    // (also after Stop). Any thread may keep the copy.
    QImage CurrentFrame() const;

    void SetVideoHook(PlayerHookFunction hook);
    // Bits per pixel of the frames handed to the hook; only 32 is offered.
    void SetVideoHookBitsPixel(int bits);

    // Published properties; they act on a playing file at once.
    float AspectRatio() const;
    void SetAspectRatio(float ratio);  // 0: the file's own display ratio
    int AudioVolume() const;           // default 128
    // 0..128; above 128 plays at the full level (kept as given: never
    // amplified, so never clipped); below 0 is 0.
    void SetAudioVolume(int volume);
    bool Mute() const;
    void SetMute(bool mute);
    QSize ScreenSize() const;
    // The size pictures are fitted to from now on (the display was
    // resized); a picture on show while paused is fitted again at once.
    void SetScreenSize(QSize size);

    PlayerStatistics Statistics() const;

signals:
    // The file's duration, or -1 when the file does not say.
    void FileOpen(std::int64_t durationUs);
    // While a file is open, five times a second when it has changed: the
    // time of the frame shown last (of the sound heard, without video).
    void Position(std::int64_t positionUs);
    void State(corvane::PlayState state);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace corvane

Q_DECLARE_METATYPE(corvane::PlayState)
