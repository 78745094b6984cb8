#pragma once
// FFEncoder: converts media files in-process over the FFmpeg libraries. It
// holds a list of tasks (one or more inputs, one output, each with an
// ffmpeg-style option string, see option_parser.h) and runs them in order
// on threads of its own, one at a time or several side by side. Each task is a pipeline: reading, video
// decoding, the frame hook, filtering and encoding, audio, and writing run
// on separate threads joined by bounded queues.
//
// Threads: create the encoder on the main thread and call its functions
// there (Pause, Resume and IsWorking may also be called from a hook). The
// progress and terminated signals are emitted on the encoder's thread from
// its event loop (a timer there collects what the task threads report), so
// that thread must process events while a run goes on. The video hook runs
// on a task thread.
//
// Results: functions that return an index return a negative number on
// failure; LastErrorMessage() then tells why, and the same line goes to the
// log sink when one is set.

#include <QImage>
#include <QMetaType>
#include <QObject>
#include <QRegion>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace corvane {

class LogSink;

// The options of one input.
struct TInputOptions {
    QString FileName;  // informational; the file name is the call's argument
    QString Options;   // e.g. "-f waveinput -ar 44100 -ac 2 -sample_fmt s16"
};

// The options of the output.
struct TOutputOptions {
    QString FileName;
    QString Options;              // e.g. " -b:v 500k -b:a 128k -ac 2 -r 25"
    bool VideoInputHook = false;  // call the video hook for every decoded frame
    std::int32_t VideoHookBitsPixel = 32;  // the hook's frames; only 32 is offered
};

// The end of one task, or with TaskIndex -1 the end of the whole list.
struct TTerminateInfo {
    int TaskIndex = -1;
    bool Finished = false;  // the output was written completely
    bool Error = false;     // the task failed; Message says why
    QString Message;        // the error, or for a finished task remarks
                            // such as undecodable packets (may be empty)
    // A finished task whose source ended clearly before the length its file
    // states (a cut or damaged file): where its packets ended and the length
    // that was expected, in microseconds; both -1 otherwise. The output is
    // valid but shorter than the source was meant to be.
    std::int64_t SourceEndedUs = -1;
    std::int64_t SourceExpectedUs = -1;
};

// The video-input hook: draws into a decoded frame, in place. `frame` is a
// Format_RGB32 image at the frame's size (bytes B, G, R, 0xFF); ptsUs is
// the frame's presentation time in microseconds from the start of the
// input. Called on a task thread for every frame of the task's encoded
// video stream, in presentation order, one call at a time for each task;
// tasks running side by side call it at the same time, so it must be safe
// for that. The frame is encoded as the hook leaves it. The hook must keep
// the frame's size.
using VideoInputHookFunction = std::function<void(QImage& frame, std::int64_t ptsUs)>;

// Optional companion of the hook: the part of a frame of `size` that the
// hook will read or change at ptsUs. Only that part is converted to 32-bit
// pixels and back; the other pixels of the image handed to the hook hold
// unspecified values, and the frame keeps its own there. Answer the whole
// frame (or set no region function) when the hook needs every pixel, as
// effects do. Called on the same thread just before the hook.
using VideoHookRegionFunction = std::function<QRegion(const QSize& size, std::int64_t ptsUs)>;

// The threads each of `parallel` tasks running side by side on `cores`
// cores may use: an equal share, at least one; 0 (no limit) for one task.
int TaskThreadShare(int parallel, int cores);

class FFEncoder : public QObject {
    Q_OBJECT
public:
    // How often `progress` is emitted while a task runs.
    static constexpr int kProgressIntervalMs = 500;
    // How soon after a task's end `terminated` follows, at most.
    static constexpr int kEventPollMs = 20;

    explicit FFEncoder(QObject* parent = nullptr);
    // Stops a run and waits for its threads.
    ~FFEncoder() override;

    // Where log lines go (reasons of failures, fallback encoders, remarks).
    // The sink must outlive the encoder or be unset first.
    void SetLogSink(LogSink* sink);

    // Adds a task whose first input is `fileName` (a media file, or with
    // "-f waveinput" an adapter's identifier). The input is opened and its
    // streams read now. Returns the task's index, negative on failure.
    int AddTask(const QString& fileName, const TInputOptions& options);
    // Adds another input to a task. Returns the input's index in the task
    // (1 for the second), negative on failure.
    int AddInput(int task, const QString& fileName, const TInputOptions& options);
    // Sets the output of a task: parses the options, chooses the container
    // and the streams, finds the encoders and checks that the file can be
    // written. Returns 0 on success, negative with the reason in the log.
    int SetOutput(int task, const QString& fileName, const TOutputOptions& options);
    // Drops every task; a running list is stopped first.
    void ClearTasks();
    // Drops one task. False when the index is invalid or a run is going.
    bool RemoveTask(int task);

    int TaskCount() const;
    // The output options of a task as given to SetOutput (empty when none).
    TOutputOptions OutputOptions(int task) const;
    QString LastErrorMessage() const;

    // Runs the tasks in the order added, `parallel` of them at once: each
    // slot takes the next task as it frees up. Tasks side by side share the
    // cores (TaskThreadShare): their decoders and encoders get that many
    // threads, an output's -threads is lowered to it. A failing task ends
    // only itself. False when a run is going, there is no task, or a task
    // has no output.
    bool StartTask(int parallel = 1);

    // Halts every thread of the run between two units of work, and
    // continues it. Progress is not reported while paused.
    void Pause();
    void Resume();
    bool IsPaused() const;

    // Ends the run. With wait, returns once every thread has ended. The
    // stopped run emits no more signals.
    void Stop(bool wait = true);

    // True from StartTask until the terminate event of the whole list (or
    // a stop).
    bool IsWorking() const;

    // Priority of the task threads: 0 Idle, 1 Lowest, 2 Lower, 3 Normal,
    // 4 Higher, 5 Highest, as Linux nice values 19, 10, 5, 0, -5, -10.
    // Levels above normal apply only where the system permits them, else
    // the threads run at normal priority. Applies from the next task on.
    void SetThreadPriority(int level);
    int ThreadPriority() const;

    // The hook called for tasks whose output asks for it (VideoInputHook).
    // Set it while no run is going.
    void SetVideoInputHook(VideoInputHookFunction hook, VideoHookRegionFunction region = {});

    struct State;  // internal

signals:
    // About every kProgressIntervalMs for each task converting: its index,
    // the time written so far and the task's expected length (both in
    // microseconds; the length is -1 when unknown).
    void progress(int taskIndex, qint64 positionUs, qint64 durationUs);
    // Once per task, then once more with TaskIndex -1 after the last.
    void terminated(const corvane::TTerminateInfo& info);

private:
    std::unique_ptr<State> state_;
    void Fail(const QString& reason);
    void OnEventTick();
};

}  // namespace corvane

Q_DECLARE_METATYPE(corvane::TTerminateInfo)
