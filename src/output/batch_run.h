#pragma once
// BatchRun: one conversion run of the whole job list, without a window. It
// turns each job into one encoder task (with a silent track as second input
// for a video without sound), starts the encoder, follows its progress and
// task ends, keeps the clock, and performs the After Done action after the
// last file. The output window and the command-line tool show what it
// reports; messages for the user come out as signals, never as boxes.
//
// Threads: create and call on the main thread; the encoder's signals reach
// it there. BuildTasks processes events while it works (between jobs, and
// while a silent track is written), as the program stays responsive during
// building; a second BuildTasks during building is refused.

#include "media/ff_encoder.h"
#include "output/after_done.h"
#include "output/option_builder.h"
#include "output/run_log.h"
#include "output/run_progress.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QEventLoop>
#include <QTimer>

#include <functional>
#include <vector>

namespace corvane {

class LogSink;
class SilentWaveGenerator;
class SystemActions;
struct TList_item;

// How a message is shown: in the window's boxes titled "Tips", in the
// toolkit's plain box, or titled with the program's name and a warning icon.
enum class RunMessageStyle { Tips, Plain, Warning };

struct RunMessage {
    RunMessageStyle Style = RunMessageStyle::Plain;
    QString Text;
};

// The outcome of adding one job's task, or of building all of them.
struct TaskBuildResult {
    bool Ok = true;
    RunMessage Message;  // why not, when !Ok
};

inline constexpr char kNoOutputFolderMessage[] =
    "Can not find the output folder, please reselect an output folder.";
inline constexpr char kRunFinishedMessage[] = "Watermarking process has finished!";

// Adds one task: the source (AddTask), the silent track as second input
// when silentTrack is not empty (then every "-c:a copy" leaves the output
// options and " -map 0:0 -map 1:0" is appended: video from the source,
// sound from the track; the output ends with the source's video, not the
// longer track), and the output (SetOutput). On failure the
// encoder's task list is cleared and the message says why: "File open
// error: " + the encoder's error, "Cannot do convert, Error: " + the
// encoder's error, or for a rejected output the log's text (logText(),
// which should hold the reason).
TaskBuildResult AddConversionTask(FFEncoder& encoder, TInputOptions input, TOutputOptions output,
                                  const QString& silentTrack, const std::function<QString()>& logText);

// The silent track of job i: folder + "temp" + i + ".wav".
QString SilentTrackPath(const QString& folder, int jobIndex);
// Its length: the source's plus two seconds, in seconds with "." ("12",
// "3.04").
QString SilentTrackSeconds(std::int64_t sourceDurationUs);

// The "Simultaneous conversions" setting's Auto: how many files convert
// side by side on `cores` cores. An encoder that runs on one thread uses one
// core; one that runs threads of its own (libx264) keeps about half the
// cores busy, its lookahead and entropy coding being serial, so two of them
// fill the machine better than one. At least 1, at most 4.
int AutoSimultaneousConversions(int cores, bool threadedEncoder);
inline constexpr int kMostSimultaneousConversions = 8;

// A file converting now, for the lines that list them.
struct RunningFile {
    int Task = 0;
    QString OutputFile;
    int Percent = 0;
};

// The clip line while several files convert: "Current Clips [1, 3/6]: "
// and each file's name (without its folder) with its percentage, in task
// order ("a_(new).mp4 42 %, c_(new).mp4 7 %").
QString RunningFilesLine(const std::vector<RunningFile>& files, int taskCount);

// What the window's progress controls show.
struct RunDisplay {
    int Gauge = 0;  // "Current Progress:", 0..100
    QString GaugeText = QStringLiteral("0 %");
    int Main_Gauge = 0;  // "Total Progress:", 0..100
    QString Main_GaugeText = QStringLiteral("0 %");
    QString Label20;     // the clip line
    RunClock Clock;      // Label16 elapsed, Label19 remaining
    int TrayImage = 0;   // 0..10
    QString TrayHint;
};

class BatchRun : public QObject {
    Q_OBJECT
public:
    enum class State { Configuring, Building, Running, Paused, Finished, Stopped };

    // The encoder runs the tasks; the generator writes silent tracks. Both
    // must outlive the run. The run connects to the encoder's signals.
    BatchRun(FFEncoder& encoder, SilentWaveGenerator& silentTracks, QObject* parent = nullptr);
    ~BatchRun() override;

    // Lines of this sink are the log text shown when an output is refused
    // (the encoder should write to the same sink). May be null.
    void SetLogSink(LogSink* sink);
    // The action after the last file and what it needs; `system` may be
    // null (no action then). Read when the run ends.
    void SetAfterDone(int index, AfterDoneContext context, SystemActions* system);

    // The window's reset when it is shown for a run over jobCount jobs:
    // RunAborted cleared, clip line "Current Clip [1/n]: ", clock and gauges
    // at 0.
    void Prime(int jobCount);

    // How many files convert at once: 0 for Auto (AutoSimultaneousConversions
    // for the first job's encoder), else 1..kMostSimultaneousConversions.
    // Read by BuildTasks; 1 unless set.
    void SetSimultaneous(int setting);
    // The recipients of the run: every job is converted once per recipient
    // (RecipientOfTask tells whose copy task k is), each copy named with
    // the recipient instead of "new". Empty (the default): one task per job.
    // Read by BuildTasks.
    void SetRecipients(const QStringList& recipients) { recipients_ = recipients; }
    const QStringList& Recipients() const { return recipients_; }

    // What the last BuildTasks chose: never more than the tasks built.
    int Slots() const { return slots_; }

    // Builds one task per job (per job and recipient), in order. With Destination::NewFolder the
    // folder must exist. Silent tracks go to silentTrackFolder (which ends
    // with a separator); the run deletes them again when it ends, is
    // stopped, or its building fails. Each built output name joins
    // env.ClaimedNames, and is claimed on disk by creating the file
    // exclusively: a name that another run or process took in the meantime,
    // or that a symbolic link occupies, is passed over for the next free one
    // ("Cannot write '<file>': <reason>" when a name cannot be tried at all).
    // On failure nothing is left in the encoder, the files claimed so far are
    // removed, and the message says why; a building ended by Stop() fails
    // with no message and leaves the run Stopped, so that it cannot be
    // started.
    // The gauge shows i * (100 div n) after job i (buildingProgress), and 0
    // at the end. With several files at once (Slots() > 1) each task's
    // options are built for its share of the cores.
    TaskBuildResult BuildTasks(const std::vector<TList_item>& jobs, OutputProfile& profile, BuildEnvironment env,
                               const QString& silentTrackFolder);

    // Starts the built tasks: LastOutputFile emptied, encoder started with
    // Slots() tasks at a time, clock on. False when the encoder refused, or when the
    // run is not freshly built (stopped while building, say).
    bool Start();
    // Pause / resume the encoder and the clock.
    void Pause();
    void Resume();
    // Cancel: RunAborted and UserStopped set, the encoder stopped (waiting
    // for its threads), tasks dropped, silent tracks removed, and every
    // output of this run that is not finished removed: those never written
    // and those stopped half-way, which (an MP4 without its index, say)
    // could not be played. Also ends a building in progress, without
    // waiting for a silent track.
    void Stop();
    // Removes the outputs claimed by BuildTasks that are still empty (their
    // task never ran). Done by Stop, at the end of a run and on destruction;
    // call it when built tasks are dropped without a run.
    void ReleaseUnusedOutputs();

    State state() const { return state_; }
    // The run ends without its After Done action: the user stopped it or a
    // task failed. The two facts apart: only a stop by the user means
    // nothing is converting any more.
    bool RunAborted() const { return runAborted_; }
    bool UserStopped() const { return userStopped_; }
    bool TaskFailed() const { return taskFailed_; }
    const QString& LastOutputFile() const { return lastOutputFile_; }
    const RunDisplay& Display() const { return display_; }
    // The files converting now, in task order (with one at a time, the
    // current one once it reported progress).
    const std::vector<RunningFile>& RunningFiles() const { return running_; }
    // Whether the clock timer runs (a started run that is not paused).
    bool ClockRunning() const { return Timer1.isActive(); }
    // The log lines since building started.
    QString Memo1Text() const { return memo1_.join(QLatin1Char('\n')); }

    // What became of each built task's file so far, in task order (task k
    // is job k, or job JobOfTask(k) in a run with recipients).
    const std::vector<FileRecord>& Files() const { return files_; }
    // Where a started run appends its record when it ends or is stopped:
    // RunLogPath(dataFolder, the day it ends). Empty (the default) keeps no
    // log.
    void SetRunLogFolder(const QString& dataFolder) { logFolder_ = dataFolder; }
    // The log file the last run was appended to; empty when none was.
    const QString& RunLogFile() const { return runLogFile_; }

    // The encoder's events and the clock's tick; connected by the
    // constructor, public so that tests can replay a run. A progress report
    // of a task whose length is unknown shows the clip at 0 %; one whose
    // percentage comes out negative changes nothing. With several files at
    // once the clip line and gauge follow the task that reported last, and
    // the total counts the time converted of every task over the length of
    // all (DurationTotalPercent), a failed task counting as done.
    void FFEncoderProgress(int taskIndex, qint64 positionUs, qint64 durationUs);
    void FFEncoderTerminate(const TTerminateInfo& info);
    void Timer1Timer();

signals:
    // The gauge while tasks are built.
    void buildingProgress(int gauge);
    // The progress display changed (a progress report or a clock tick).
    void displayChanged();
    // Task k's source ended before the length it states: the output is
    // valid but shorter (IncompleteSourceWarning says by how much). Comes
    // just before fileFinished of the same task.
    void fileIncomplete(int taskIndex, const QString& outputFile, const QString& warning);
    // Task k finished; its output is complete (the completion sound plays).
    void fileFinished(int taskIndex, const QString& outputFile);
    // Task k failed: the encoder's message first, then the warning naming
    // the file (FailedFileWarning).
    void fileFailed(int taskIndex, const QString& errorMessage, const QString& warning);
    // Task k's state changed (its record in Files()); -1 when every
    // record did (the tasks were built, or a stop left them).
    void fileStateChanged(int taskIndex);
    // The whole list has ended. The After Done action has been carried out
    // or requested by then; a request to the desktop or the system answers
    // later through afterDoneAnswered, so afterDone here is always Ok.
    void runFinished(bool aborted, const corvane::AfterDoneResult& afterDone);
    // The After Done action's request has been answered (not emitted when
    // the run was aborted or nothing was set up with SetAfterDone).
    void afterDoneAnswered(const corvane::AfterDoneResult& result);

private:
    void StartClock();
    void StopClock();
    void RemoveSilentTracks();
    void WriteRunLog();
    FileRecord* File(int task);

    FFEncoder& encoder_;
    SilentWaveGenerator& silentTracks_;
    QTimer Timer1;
    State state_ = State::Configuring;
    bool runAborted_ = false;
    bool userStopped_ = false;
    bool taskFailed_ = false;
    bool buildCancelled_ = false;
    QEventLoop* silentTrackWait_ = nullptr;  // while building waits for a track
    QStringList silentTracksMade_;
    QString lastOutputFile_;
    RunDisplay display_;
    int jobCount_ = 0;
    QStringList memo1_;
    LogSink* logSink_ = nullptr;
    int afterDoneIndex_ = kAfterDoneNoActions;
    AfterDoneContext afterDoneContext_;
    SystemActions* system_ = nullptr;
    QStringList claimedOutputs_;
    QStringList taskSources_;  // the source of each built task
    QStringList recipients_;
    int simultaneous_ = 1;
    int slots_ = 1;
    std::vector<std::int64_t> taskLengths_;  // microseconds, per built task
    std::vector<std::int64_t> taskDone_;     // converted so far, per task
    std::vector<RunningFile> running_;
    std::vector<FileRecord> files_;
    QDateTime runStarted_;
    QString logFolder_;
    QString runLogFile_;
    void NoteRunning(int task, int percent);
    void UpdateTotal(int total);
};

}  // namespace corvane
