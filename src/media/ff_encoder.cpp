/*
 * Implements FFEncoder's task list and runs. AddTask and AddInput open each input at once to learn
 * its stream facts, and SetOutput checks and plans the output before storing it in the task's
 * TaskEntry under the mutex. StartTask turns the entries into TaskSpecs and starts a controller
 * thread whose slots hand tasks to RunOneTask. Task ends are queued in `pending`, each tagged with
 * the run's generation. OnEventTick, driven by a timer on the encoder's thread, drains that queue
 * and emits terminated and progress. Stop bumps the generation so that ends from a stopped run are
 * dropped.
 */
#include "media/ff_encoder.h"

#include "media/encode_plan.h"
#include "media/encode_task.h"
#include "media/log_sink.h"
#include "media/media_error.h"

#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QTimer>

extern "C" {
#include <libavutil/cpu.h>
}

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace corvane {

namespace {

// One task as the caller built it. `facts` runs parallel to `inputs`, holding one vector of stream
// facts per input at the same index. `hasOutput` is set only by a successful SetOutput, and
// StartTask refuses any task without it.
struct TaskEntry {
    std::vector<encode::TaskSpec::Input> inputs;
    std::vector<std::vector<encode::StreamFacts>> facts;
    bool hasOutput = false;
    TOutputOptions output;
    OutputSettings settings;
};

}  // namespace

// Shared by the main thread, the controller thread and the task threads. Fields not named in the
// mutex comment are touched only on the main thread, apart from the atomics and the gate.
struct FFEncoder::State {
    mutable std::mutex mutex;  // tasks, lastError, running, stopRequested, pending
    std::vector<TaskEntry> tasks;
    QString lastError;
    LogSink* log = nullptr;
    VideoInputHookFunction hook;
    VideoHookRegionFunction region;
    std::atomic<int> priority{kPriorityNormalLevel};
    encode::PauseGate gate;
    // One per task of the run, made by StartTask before the run's threads
    // start and kept until the next StartTask.
    std::vector<std::unique_ptr<encode::TaskProgress>> progress;
    // Atomic because IsWorking may be called from a hook on a task thread.
    std::atomic<bool> working{false};
    bool stopRequested = false;
    // The tasks converting now, by index.
    std::vector<std::pair<int, std::shared_ptr<encode::TaskRun>>> running;
    std::thread controller;
    // Each StartTask and each Stop increments it. A posted end carries the value from the start of
    // its run, so OnEventTick can tell ends of a stopped run from current ones.
    std::uint64_t generation = 0;  // main thread only
    // Task ends waiting for the encoder's thread, in order (under mutex).
    std::vector<std::pair<std::uint64_t, TTerminateInfo>> pending;
    // Polls for task ends and reports progress while a run is going.
    QTimer eventTimer;
    // Throttles progress signals to one per kProgressIntervalMs; StartTask restarts it.
    QElapsedTimer sinceProgress;

    static constexpr int kPriorityNormalLevel = 3;

    // Called from task threads as well as the main thread; without a sink, lines are dropped.
    void Log(const QString& line) const {
        if (log) log->Post(line);
    }
};

// The metatype registration lets TTerminateInfo travel through queued signal connections. The poll
// interval bounds how late terminated follows a task's end.
FFEncoder::FFEncoder(QObject* parent) : QObject(parent), state_(std::make_unique<State>()) {
    qRegisterMetaType<corvane::TTerminateInfo>();
    state_->eventTimer.setInterval(kEventPollMs);
    connect(&state_->eventTimer, &QTimer::timeout, this, &FFEncoder::OnEventTick);
}

// Stop(true) already joins the controller; the second check only covers a controller that is
// already joined.
FFEncoder::~FFEncoder() {
    Stop(true);
    if (state_->controller.joinable()) state_->controller.join();
}

void FFEncoder::SetLogSink(LogSink* sink) { state_->log = sink; }

// The reason is stored under the lock but logged after the lock is released.
void FFEncoder::Fail(const QString& reason) {
    {
        const std::lock_guard lock(state_->mutex);
        state_->lastError = reason;
    }
    state_->Log(reason);
}

QString FFEncoder::LastErrorMessage() const {
    const std::lock_guard lock(state_->mutex);
    return state_->lastError;
}

// The empty entry is pushed first so that AddInput's index check accepts the new task. If the
// input fails, the entry is erased again and the task list is left as it was.
int FFEncoder::AddTask(const QString& fileName, const TInputOptions& options) {
    {
        const std::lock_guard lock(state_->mutex);
        state_->tasks.push_back(TaskEntry{});
    }
    const int index = TaskCount() - 1;
    if (AddInput(index, fileName, options) < 0) {
        const std::lock_guard lock(state_->mutex);
        state_->tasks.erase(state_->tasks.begin() + index);
        return -1;
    }
    return index;
}

// The input and its facts are appended together under one lock, which keeps the two vectors
// aligned. The second input of a task returns 1.
int FFEncoder::AddInput(int task, const QString& fileName, const TInputOptions& options) {
    if (task < 0 || task >= TaskCount()) {
        Fail(QStringLiteral("There is no task %1").arg(task));
        return -1;
    }
    encode::TaskSpec::Input input;
    input.fileName = fileName;
    const QString error = ParseInputOptions(options.Options, &input.settings);
    if (!error.isEmpty()) {
        Fail(QStringLiteral("Input '%1': %2").arg(fileName, error));
        return -1;
    }
    std::vector<encode::StreamFacts> facts;
    try {
        // Opened now to learn its streams; the run opens it again.
        const std::unique_ptr<encode::InputFile> file = encode::OpenInput(fileName, input.settings, nullptr);
        facts = encode::FactsOf(*file);
    } catch (const MediaError& e) {
        Fail(e.message());
        return -1;
    }
    const std::lock_guard lock(state_->mutex);
    TaskEntry& entry = state_->tasks[task];
    entry.inputs.push_back(input);
    entry.facts.push_back(std::move(facts));
    return static_cast<int>(entry.inputs.size()) - 1;
}

// The checks run in order: task index, hook pixel depth, options, stream plan, hook against a
// copied video stream, output equal to an input, folder, write access. The task is changed only
// after every check passes. The entry is copied out so that PlanOutput runs without holding the
// mutex.
int FFEncoder::SetOutput(int task, const QString& fileName, const TOutputOptions& options) {
    if (task < 0 || task >= TaskCount()) {
        Fail(QStringLiteral("There is no task %1").arg(task));
        return -1;
    }
    if (options.VideoInputHook && options.VideoHookBitsPixel != 32) {
        Fail(QStringLiteral("The video hook takes 32-bit frames only, not %1-bit").arg(options.VideoHookBitsPixel));
        return -1;
    }
    OutputSettings settings;
    QString error = ParseOutputOptions(options.Options, &settings);
    if (!error.isEmpty()) {
        Fail(QStringLiteral("Output '%1': %2").arg(fileName, error));
        return -1;
    }
    TaskEntry entry;
    {
        const std::lock_guard lock(state_->mutex);
        entry = state_->tasks[task];
    }
    encode::OutputPlan plan;
    error = encode::PlanOutput(fileName, settings, entry.facts, &plan);
    if (!error.isEmpty()) {
        Fail(QStringLiteral("Output '%1': %2").arg(fileName, error));
        return -1;
    }
    // The hook draws into decoded frames, and a copied video stream is never decoded.
    if (options.VideoInputHook)
        for (const encode::PlannedStream& s : plan.streams)
            if (s.type == AVMEDIA_TYPE_VIDEO && s.copy) {
                Fail(QStringLiteral("Output '%1': the video hook needs the video encoded, but it is copied (-c:v copy)")
                         .arg(fileName));
                return -1;
            }

    const QFileInfo out(fileName);
    for (const encode::TaskSpec::Input& in : entry.inputs)
        if (QFileInfo(in.fileName).exists() && QFileInfo(in.fileName).canonicalFilePath() == out.canonicalFilePath()) {
            Fail(QStringLiteral("Output '%1' is also an input of the task").arg(fileName));
            return -1;
        }
    const QString folder = out.absolutePath();
    if (!QFileInfo(folder).isDir()) {
        Fail(QStringLiteral("Cannot write '%1': the folder '%2' does not exist").arg(fileName, QDir::toNativeSeparators(folder)));
        return -1;
    }
    // When the output already exists, write access is tested on that file; otherwise it is tested
    // on the folder where the file will be created.
    const QByteArray target = QFile::encodeName(out.exists() ? out.absoluteFilePath() : folder);
    if (access(target.constData(), W_OK) != 0) {
        Fail(QStringLiteral("Cannot write '%1': %2").arg(fileName, QString::fromLocal8Bit(std::strerror(errno))));
        return -1;
    }
    // The plan's notes are logged only once every check has passed.
    for (const QString& note : plan.notes) state_->Log(note);

    const std::lock_guard lock(state_->mutex);
    TaskEntry& stored = state_->tasks[task];
    stored.hasOutput = true;
    stored.output = options;
    stored.output.FileName = fileName;
    stored.settings = settings;
    return 0;
}

// A running list is stopped and its controller joined before the tasks are dropped.
void FFEncoder::ClearTasks() {
    if (IsWorking()) Stop(true);
    if (state_->controller.joinable()) state_->controller.join();
    const std::lock_guard lock(state_->mutex);
    state_->tasks.clear();
}

// Removing a task shifts the index of every later task down by one.
bool FFEncoder::RemoveTask(int task) {
    if (IsWorking()) return false;
    const std::lock_guard lock(state_->mutex);
    if (task < 0 || task >= static_cast<int>(state_->tasks.size())) return false;
    state_->tasks.erase(state_->tasks.begin() + task);
    return true;
}

int FFEncoder::TaskCount() const {
    const std::lock_guard lock(state_->mutex);
    return static_cast<int>(state_->tasks.size());
}

TOutputOptions FFEncoder::OutputOptions(int task) const {
    const std::lock_guard lock(state_->mutex);
    if (task < 0 || task >= static_cast<int>(state_->tasks.size())) return {};
    return state_->tasks[task].output;
}

// With 3 tasks on 8 cores, each task gets 2 threads. With 16 tasks on 8 cores, each gets max(1, 0)
// = 1. With a single task the result is 0, which means no limit.
int TaskThreadShare(int parallel, int cores) {
    if (parallel <= 1) return 0;
    return std::max(1, cores / parallel);
}

namespace {

// Runs task k of a started run to its end and posts how it ended; false
// when the run was stopped.
bool RunOneTask(FFEncoder::State* s, const encode::TaskSpec& spec, int k, const encode::TaskHooks& hooks, int priority,
                const std::function<void(TTerminateInfo)>& post);

}  // namespace

// The join reaps a controller left over from a run that ended through its final terminate event or
// through Stop without wait.
bool FFEncoder::StartTask(int parallel) {
    if (IsWorking()) return false;
    if (state_->controller.joinable()) state_->controller.join();
    const int share = TaskThreadShare(parallel, av_cpu_count());
    std::vector<encode::TaskSpec> specs;
    {
        const std::lock_guard lock(state_->mutex);
        for (std::size_t i = 0; i < state_->tasks.size(); ++i) {
            const TaskEntry& t = state_->tasks[i];
            // The first task without an output ends the loop, so the size check below fails and
            // lastError names that task.
            if (!t.hasOutput) {
                state_->lastError = QStringLiteral("Task %1 has no output").arg(i);
                break;
            }
            encode::TaskSpec spec;
            spec.inputs = t.inputs;
            spec.outputFile = t.output.FileName;
            spec.output = t.settings;
            spec.videoHook = t.output.VideoInputHook;
            if (share > 0) {
                // Tasks side by side split the cores instead of each
                // starting a thread per core.
                spec.cores = share;
                // With -threads 8 and a share of 2, the output gets 2 threads; with no -threads,
                // it gets the share.
                spec.output.threads = std::min(spec.output.threads.value_or(share), share);
            }
            specs.push_back(std::move(spec));
        }
        if (specs.size() != state_->tasks.size() || specs.empty()) {
            // An empty list keeps the earlier message only when a missing output caused it;
            // otherwise it reports that there is no task.
            if (specs.empty() && state_->tasks.empty()) state_->lastError = QStringLiteral("There is no task to start");
            return false;
        }
        state_->stopRequested = false;
        state_->running.clear();
    }
    State* s = state_.get();
    s->progress.clear();
    // The progress slots are rebuilt before any thread starts, one per task and indexed by task
    // number. RunOneTask and OnEventTick both read them by that index.
    for (std::size_t i = 0; i < specs.size(); ++i) s->progress.push_back(std::make_unique<encode::TaskProgress>());
    s->gate.SetPaused(false);
    s->working.store(true);
    const std::uint64_t generation = ++s->generation;
    s->sinceProgress.start();
    s->eventTimer.start();
    encode::TaskHooks hooks{s->hook, s->region};
    const int priority = s->priority.load();
    // Four slots for two tasks become two; zero or a negative count becomes one slot.
    const int slotCount = std::clamp(parallel, 1, static_cast<int>(specs.size()));

    // Task ends wait in `pending` for the event timer on this object's
    // thread; a stopped run's ends carry an old generation and are dropped.
    auto post = [s, generation](TTerminateInfo info) {
        const std::lock_guard lock(s->mutex);
        s->pending.emplace_back(generation, std::move(info));
    };

    // The controller thread itself is one slot and starts slotCount - 1 more. fetch_add hands each
    // task index to exactly one slot. Once every slot has ended, a run that was not stopped posts
    // the final end with TaskIndex -1.
    s->controller = std::thread([s, specs = std::move(specs), hooks, priority, post, slotCount] {
        // Each slot takes the next task in list order as it frees up.
        std::atomic<int> next{0};
        std::atomic<bool> stopped{false};
        const auto runSlot = [&] {
            for (int k = next.fetch_add(1); k < static_cast<int>(specs.size()); k = next.fetch_add(1)) {
                if (!RunOneTask(s, specs[k], k, hooks, priority, post)) {
                    stopped.store(true);
                    return;
                }
            }
        };
        std::vector<std::thread> others;
        for (int i = 1; i < slotCount; ++i) others.emplace_back(runSlot);
        runSlot();
        for (std::thread& t : others) t.join();
        // A stopped run posts no final end.
        if (stopped.load()) return;
        TTerminateInfo last;
        last.TaskIndex = -1;
        last.Finished = true;
        post(last);
    });
    return true;
}

namespace {

// The task registers in `running` under the same lock that Stop uses to copy the list. Either Stop
// sees the run and stops it, or this function sees stopRequested and never starts the run.
bool RunOneTask(FFEncoder::State* s, const encode::TaskSpec& spec, int k, const encode::TaskHooks& hooks, int priority,
                const std::function<void(TTerminateInfo)>& post) {
    auto run = std::make_shared<encode::TaskRun>(spec, hooks, s->gate, priority, *s->progress[k],
                                                 [s](const QString& line) { s->Log(line); });
    {
        const std::lock_guard lock(s->mutex);
        if (s->stopRequested) return false;
        s->running.emplace_back(k, run);
    }
    const encode::TaskOutcome outcome = run->Run();
    {
        const std::lock_guard lock(s->mutex);
        std::erase_if(s->running, [k](const auto& entry) { return entry.first == k; });
        // A stopped task posts no end, so the slot returns false and the other slots leave the
        // loop after their current task.
        if (s->stopRequested || outcome.stopped) return false;
    }
    TTerminateInfo info;
    info.TaskIndex = k;
    info.Finished = outcome.finished;
    info.Error = outcome.error;
    info.Message = outcome.message;
    info.SourceEndedUs = outcome.endedEarlyUs;
    info.SourceExpectedUs = outcome.expectedUs;
    if (outcome.error)
        s->Log(QStringLiteral("Task %1 failed: %2").arg(k).arg(outcome.message));
    else if (!outcome.message.isEmpty())
        s->Log(outcome.message);
    // endedEarlyUs 8500000 with expectedUs 10000000 logs "at 8.500 s of the 10.000 s".
    if (outcome.endedEarlyUs >= 0)
        s->Log(QStringLiteral("Task %1: the source ended early, at %2 s of the %3 s it states")
                   .arg(k)
                   .arg(static_cast<double>(outcome.endedEarlyUs) / 1e6, 0, 'f', 3)
                   .arg(static_cast<double>(outcome.expectedUs) / 1e6, 0, 'f', 3));
    post(info);
    return true;
}

}  // namespace

void FFEncoder::Pause() { state_->gate.SetPaused(true); }

void FFEncoder::Resume() { state_->gate.SetPaused(false); }

bool FFEncoder::IsPaused() const { return state_->gate.Paused(); }

// The running list is copied and the pending ends are cleared under the lock, then each run is
// stopped outside it. Bumping the generation drops ends that are posted later. The gate is opened
// so the run cannot stay halted at a pause. Without wait, the controller is left for StartTask,
// ClearTasks or the destructor to join.
void FFEncoder::Stop(bool wait) {
    State* s = state_.get();
    std::vector<std::pair<int, std::shared_ptr<encode::TaskRun>>> running;
    {
        const std::lock_guard lock(s->mutex);
        s->stopRequested = true;
        running = s->running;
        s->pending.clear();
    }
    for (const auto& entry : running) entry.second->Stop();
    running.clear();
    ++s->generation;
    s->working.store(false);
    s->eventTimer.stop();
    s->gate.SetPaused(false);
    if (wait && s->controller.joinable()) s->controller.join();
}

bool FFEncoder::IsWorking() const { return state_->working.load(); }

// Out-of-range levels are clamped: 7 becomes 5 and -1 becomes 0.
void FFEncoder::SetThreadPriority(int level) { state_->priority.store(std::clamp(level, 0, 5)); }

int FFEncoder::ThreadPriority() const { return state_->priority.load(); }

void FFEncoder::SetVideoInputHook(VideoInputHookFunction hook, VideoHookRegionFunction region) {
    state_->hook = std::move(hook);
    state_->region = std::move(region);
}

// The pending ends are taken in one swap, so task threads block only briefly. The final end
// (TaskIndex -1) clears `working` and stops the timer before it is emitted.
void FFEncoder::OnEventTick() {
    State* s = state_.get();
    std::vector<std::pair<std::uint64_t, TTerminateInfo>> ends;
    {
        const std::lock_guard lock(s->mutex);
        ends.swap(s->pending);
    }
    const std::uint64_t generation = s->generation;
    for (const auto& [from, info] : ends) {
        // A handler may stop the run or start another one.
        if (from != generation || s->generation != generation) continue;
        if (info.TaskIndex < 0) {
            s->working.store(false);
            s->eventTimer.stop();
        }
        emit terminated(info);
    }
    if (!s->working.load() || s->generation != generation) return;
    // The timer restarts even while paused, so the first report after Resume comes a full interval
    // later.
    if (s->sinceProgress.elapsed() < kProgressIntervalMs) return;
    s->sinceProgress.restart();
    if (s->gate.Paused()) return;
    std::vector<int> tasks;
    {
        const std::lock_guard lock(s->mutex);
        for (const auto& entry : s->running) tasks.push_back(entry.first);
    }
    // Progress is emitted in task-index order, whatever order the tasks registered in.
    std::sort(tasks.begin(), tasks.end());
    for (const int task : tasks) {
        // A handler may stop the run.
        if (s->generation != generation) return;
        // The counters are atomics and are read without the mutex. The generation check above
        // guarantees the progress vector has not been rebuilt by a new StartTask.
        const encode::TaskProgress& p = *s->progress[task];
        emit progress(task, p.positionUs.load(), p.durationUs.load());
    }
}

}  // namespace corvane
