/*
 * Turns the job list into encoder tasks and follows them until the list ends. BuildTasks claims
 * each output name on disk, writes a silent track for sources without sound, and adds one task per
 * job and recipient. It fills parallel per-task vectors (sources, lengths, progress, file
 * records). Start hands the tasks to the encoder. The encoder's progress and terminate signals
 * update the display, the running list and the records. Stop, or the final terminate report with
 * task index below 0, removes claims, silent tracks and tasks, writes the run log, and for an
 * unaborted run requests the After Done action.
 */
#include "output/batch_run.h"

#include "app/job_list.h"
#include "media/codec_lookup.h"
#include "media/log_sink.h"
#include "output/option_text.h"
#include "output/recipients.h"
#include "output/silent_wave.h"
#include "platform/output_file.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <optional>

namespace corvane {

// Input and output are taken by value, so the silent-track edits stay local to this task and never
// reach the caller's copies.
TaskBuildResult AddConversionTask(FFEncoder& encoder, TInputOptions input, TOutputOptions output,
                                  const QString& silentTrack, const std::function<QString()>& logText) {
    const int task = encoder.AddTask(input.FileName, input);
    if (task < 0) {
        const QString error = encoder.LastErrorMessage();
        encoder.ClearTasks();
        return {false, {RunMessageStyle::Plain, QStringLiteral("File open error: ") + error}};
    }
    if (!silentTrack.isEmpty()) {
        // The track is opened with the source's input options.
        input.FileName = silentTrack;
        if (encoder.AddInput(task, silentTrack, input) < 0) {
            const QString error = encoder.LastErrorMessage();
            encoder.ClearTasks();
            return {false, {RunMessageStyle::Plain, QStringLiteral("Cannot do convert, Error: ") + error}};
        }
        // The source has no sound to copy: the track's is encoded instead.
        output.Options.remove(QStringLiteral("-c:a copy"));
        // Both arguments are 0, so this appends " -map 0:0 -map 1:0": the picture comes from the
        // first input and the sound from the track.
        output.Options += QStringLiteral(" -map 0:%1 -map 1:%2").arg(0).arg(0);
        // The track is made longer than the video; the output ends with the picture.
        output.EndWithVideo = true;
    }
    if (encoder.SetOutput(task, output.FileName, output) < 0) {
        QString text = logText ? logText() : QString();
        // The log reaches the sink through the event loop; the reason must
        // be shown even when it has not arrived.
        const QString error = encoder.LastErrorMessage();
        // The encoder's error is appended on its own line only when the log text does not already
        // contain it, so the reason is never shown twice.
        if (!error.isEmpty() && !text.contains(error)) text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + error;
        encoder.ClearTasks();
        return {false, {RunMessageStyle::Plain, text}};
    }
    return {};
}

namespace {

// A file is "still empty" when it is a regular file of no bytes: a claim
// that no task has written to.
bool StillEmpty(const QString& path) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link at an output's name is never seen as still
    // empty and is never removed.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
}

// The builder's name for the job, claimed on disk. Names held by another
// run's claim or by a link are added to env.ClaimedNames until a free one
// is created. A bounded number of tries: every refused name is a distinct
// existing entry, so only a folder filling up as fast as we look gets here.
std::optional<TOutputOptions> ClaimedOutput(OutputProfile& profile, SourceFacts& facts, BuildEnvironment& env,
                                            RunMessage* why) {
    for (int attempt = 0; attempt < 10000; ++attempt) {
        // The builder adjusts the facts it is given; every try starts from
        // the job's own.
        SourceFacts tried = facts;
        TOutputOptions output = BuildOutputOptions(profile, tried, env);
        // The name joins the claimed set whether or not the claim succeeds. The builder can then
        // skip a refused name on the next try, and later tasks of the run skip a name that was
        // taken.
        env.ClaimedNames.insert(output.FileName);
        const OutputClaim claim = ClaimOutputFile(output.FileName);
        if (claim.Status == ClaimStatus::Claimed) {
            // The caller's facts take the builder's adjustments only from the try whose name was
            // actually claimed.
            facts = tried;
            return output;
        }
        if (claim.Status == ClaimStatus::Failed) {
            *why = {RunMessageStyle::Plain, QStringLiteral("Cannot write '%1': %2").arg(output.FileName, claim.Error)};
            return std::nullopt;
        }
    }
    *why = {RunMessageStyle::Plain, QStringLiteral("Cannot find a free output name for '%1'").arg(facts.SourceFile)};
    return std::nullopt;
}

// The video encoder an output's options ask for, or the one FFmpeg picks
// for its container; "copy" when the video is copied.
QString VideoEncoderOf(const TOutputOptions& output) {
    const QStringList words = output.Options.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The last word has no value after it, so the scan stops one short. The first -c:v or -vcodec
    // wins: "-c:v libx264 -crf 23" gives "libx264".
    for (qsizetype i = 0; i + 1 < words.size(); ++i)
        if (words[i] == QLatin1String("-c:v") || words[i] == QLatin1String("-vcodec")) return words[i + 1];
    return GuessEncoderName(output.FileName, EncoderKind::Video);
}

}  // namespace

int AutoSimultaneousConversions(int cores, bool threadedEncoder) {
    // With 8 cores, a threaded encoder uses 4 cores per file, so 8/4 = 2 files run at once. A
    // single-threaded one uses 1, so 8 is clamped to 4. With 0 or 1 cores the result is 1.
    const int use = threadedEncoder ? std::max(1, cores / 2) : 1;
    return std::clamp(cores / use, 1, 4);
}

QString RunningFilesLine(const std::vector<RunningFile>& files, int taskCount) {
    QStringList numbers, names;
    for (const RunningFile& f : files) {
        // Task numbers are shown one-based. Tasks 0 and 2 of 6 give "Current Clips [1, 3/6]: ".
        numbers << QString::number(f.Task + 1);
        names << QFileInfo(f.OutputFile).fileName() + QLatin1Char(' ') + QString::number(f.Percent) + QStringLiteral(" %");
    }
    return QStringLiteral("Current Clips [%1/%2]: ").arg(numbers.join(QStringLiteral(", "))).arg(taskCount) +
           names.join(QStringLiteral(", "));
}

QString SilentTrackPath(const QString& folder, int jobIndex) {
    return folder + QStringLiteral("temp") + QString::number(jobIndex) + QStringLiteral(".wav");
}

QString SilentTrackSeconds(std::int64_t sourceDurationUs) {
    // Two seconds (2,000,000 µs) are added before converting to seconds. A 10,040,000 µs source
    // gives 12.04.
    return FloatToDotStr(static_cast<double>(sourceDurationUs + 2000000) / 1000000.0);
}

BatchRun::BatchRun(FFEncoder& encoder, SilentWaveGenerator& silentTracks, QObject* parent)
    : QObject(parent), encoder_(encoder), silentTracks_(silentTracks) {
    // The clock ticks once a second, and only while the timer runs: between Start and Pause, or
    // after Resume.
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &BatchRun::Timer1Timer);
    connect(&encoder_, &FFEncoder::progress, this, &BatchRun::FFEncoderProgress);
    connect(&encoder_, &FFEncoder::terminated, this, &BatchRun::FFEncoderTerminate);
}

BatchRun::~BatchRun() {
    // While a run goes on, an empty claim may belong to a task that has not started yet, so claims
    // are kept then.
    if (state_ != State::Running && state_ != State::Paused) ReleaseUnusedOutputs();
}

void BatchRun::ReleaseUnusedOutputs() {
    for (const QString& path : claimedOutputs_)
        if (StillEmpty(path)) QFile::remove(path);
    // The list is cleared even for files that were written, so from here on those files are no
    // longer tracked as claims.
    claimedOutputs_.clear();
}

void BatchRun::SetLogSink(LogSink* sink) {
    // Only this object's connections to the old sink are dropped, so a replaced sink's lines stop
    // reaching memo1_.
    if (logSink_) disconnect(logSink_, nullptr, this, nullptr);
    logSink_ = sink;
    if (sink) connect(sink, &LogSink::lineLogged, this, [this](const QString& line) { memo1_ << line; });
}

void BatchRun::SetAfterDone(int index, AfterDoneContext context, SystemActions* system) {
    afterDoneIndex_ = index;
    afterDoneContext_ = std::move(context);
    system_ = system;
}

void BatchRun::SetSimultaneous(int setting) {
    // 0 means Auto and is resolved in BuildTasks. Values above 8 become 8, and negative values
    // become 0.
    simultaneous_ = std::clamp(setting, 0, kMostSimultaneousConversions);
}

void BatchRun::Prime(int jobCount) {
    jobCount_ = jobCount;
    runAborted_ = false;
    userStopped_ = false;
    taskFailed_ = false;
    display_ = RunDisplay{};
    // Only the display and the flags are reset. Built tasks, claims and file records stay until
    // the next BuildTasks.
    display_.Label20 = InitialClipLine(jobCount);
    running_.clear();
    StopClock();
    state_ = State::Configuring;
    emit displayChanged();
}

TaskBuildResult BatchRun::BuildTasks(const std::vector<TList_item>& jobs, OutputProfile& profile,
                                     BuildEnvironment env, const QString& silentTrackFolder) {
    // The window lets events run while building; a second press waits.
    if (state_ == State::Building || encoder_.IsWorking()) return {false, {}};
    memo1_.clear();
    if (profile.OutputTo == Destination::NewFolder && !QFileInfo(profile.Edit1).isDir())
        return {false, {RunMessageStyle::Tips, QLatin1String(kNoOutputFolderMessage)}};

    // Tasks of an earlier, stopped run must not run again with these.
    encoder_.ClearTasks();
    ReleaseUnusedOutputs();
    taskSources_.clear();
    state_ = State::Building;
    buildCancelled_ = false;
    // A building ended by Stop leaves the run Stopped, which Start refuses, whereas a failed
    // building returns to Configuring so the user can build again.
    const auto abandoned = [this]() -> TaskBuildResult {
        encoder_.ClearTasks();
        ReleaseUnusedOutputs();
        RemoveSilentTracks();
        state_ = State::Stopped;
        return {false, {}};
    };
    const auto failed = [this](const TaskBuildResult& result) {
        encoder_.ClearTasks();
        ReleaseUnusedOutputs();
        RemoveSilentTracks();
        state_ = State::Configuring;
        return result;
    };
    const auto logText = [this] {
        // Queued calls posted to the sink are delivered first, so log lines already written by the
        // encoder are in memo1_ before it is read.
        if (logSink_) QCoreApplication::sendPostedEvents(logSink_, QEvent::MetaCall);
        return Memo1Text();
    };
    display_.Gauge = 0;
    display_.GaugeText = QStringLiteral("0 %");
    const int jobCount = static_cast<int>(jobs.size());
    const int copies = CopiesPerJob(recipients_);
    const int n = jobCount * copies;  // tasks
    // 3 jobs with 2 recipients make 6 tasks. A setting of 8 then gives 6 slots, because there are
    // never more slots than tasks.
    slots_ = std::min(simultaneous_, n);
    // Auto builds a trial output from copies of the profile and the first job's facts. The real
    // profile is only changed by the builds below.
    if (simultaneous_ == 0 && n > 0) {
        // The first job's options tell which encoder the batch uses.
        SourceFacts first = SourceFactsOf(jobs.front());
        OutputProfile trial = profile;
        const bool threaded = EncoderRunsOwnThreads(VideoEncoderOf(BuildOutputOptions(trial, first, env)));
        slots_ = std::min(AutoSimultaneousConversions(env.ProcessorCount, threaded), n);
    }
    // At least 1 slot, even for an empty job list.
    slots_ = std::max(slots_, 1);
    // Env is this call's own copy, so the per-task share of the cores never reaches the caller's
    // environment.
    if (slots_ > 1) env.ProcessorCount = TaskThreadShare(slots_, env.ProcessorCount);
    taskLengths_.clear();
    taskDone_.clear();
    files_.clear();
    for (int i = 0; i < jobCount; ++i) {
        const SourceFacts jobFacts = SourceFactsOf(jobs[static_cast<std::size_t>(i)]);
        SourceFacts facts = jobFacts;
        QString silentTrack;
        // Decided before the builder raises the channel count to 2.
        if (facts.SourceChannels < 1) {
            silentTrack = SilentTrackPath(silentTrackFolder, i);
            // A track left by an earlier run has another length; when this
            // one cannot be written, adding the missing file fails plainly.
            // (Removing a link removes the link; the track is then written
            // without following one.)
            QFile::remove(silentTrack);
            // The track is recorded before it is written, so every cleanup path removes even a
            // partly written track.
            silentTracksMade_ << silentTrack;
            bool ok = true;
            // The wait connects after the request. If the generator is no longer busy by then, the
            // wait is skipped and ok stays true.
            if (silentTracks_.MakeSilentWave(silentTrack, SilentTrackSeconds(facts.SourceDuration))) {
                QEventLoop wait;
                connect(&silentTracks_, &SilentWaveGenerator::generated, &wait,
                        [&wait, &ok](bool generated) {
                            ok = generated;
                            wait.quit();
                        });
                // Published so that Stop can quit this nested loop during building.
                silentTrackWait_ = &wait;
                if (silentTracks_.Busy() && !buildCancelled_) wait.exec();
                silentTrackWait_ = nullptr;
            } else {
                ok = false;
            }
            if (!ok) QFile::remove(silentTrack);
            if (buildCancelled_) return abandoned();
        }
        // Each recipient's copy of the job: the same source and silent
        // track, its own name.
        for (int copy = 0; copy < copies; ++copy) {
            // Tasks are laid out job by job: with 2 copies, job 1's second copy is task 3.
            const int task = i * copies + copy;
            const QString recipient = RecipientOfTask(task, recipients_);
            env.NameTag = recipients_.isEmpty() ? QString() : RecipientFileName(recipient);
            // Each copy starts again from the job's own facts, not from those the builder adjusted
            // for the previous copy.
            facts = jobFacts;
            RunMessage why;
            const std::optional<TOutputOptions> output = ClaimedOutput(profile, facts, env, &why);
            if (!output) return failed({false, why});
            // The claim is recorded before the task is added. If adding fails, failed() finds the
            // still-empty file and removes it.
            claimedOutputs_ << output->FileName;
            taskSources_ << facts.SourceFile;
            taskLengths_.push_back(facts.SourceDuration);
            taskDone_.push_back(0);
            const TInputOptions input = BuildInputOptions(facts);
            TaskBuildResult added = AddConversionTask(encoder_, input, *output, silentTrack, logText);
            if (!added.Ok) return failed(added);
            FileRecord record;
            record.Source = facts.SourceFile;
            record.Recipient = recipient;
            record.Output = output->FileName;
            // The options are read back from the encoder, so the record holds them as set,
            // including the silent track's changes.
            record.Options = encoder_.OutputOptions(task).Options;
            files_.push_back(std::move(record));
            display_.Gauge = BuildingGaugeValue(task, n);
            display_.GaugeText = QString::number(display_.Gauge) + QStringLiteral(" %");
            emit buildingProgress(display_.Gauge);
            // Events run between tasks so the window stays live and Stop can arrive. The cancel
            // flag is checked right after.
            QCoreApplication::processEvents();
            if (buildCancelled_) return abandoned();
        }
    }
    display_.Gauge = 0;
    display_.GaugeText = QStringLiteral("0 %");
    emit buildingProgress(0);
    lastOutputFile_.clear();
    state_ = State::Configuring;
    return {};
}

bool BatchRun::Start() {
    // Only a freshly built run starts. A refusal by the encoder leaves it Configuring, so Start
    // can be called again.
    if (state_ != State::Configuring || encoder_.IsWorking()) return false;
    lastOutputFile_.clear();
    running_.clear();
    if (!encoder_.StartTask(slots_)) return false;
    state_ = State::Running;
    runStarted_ = QDateTime::currentDateTime();
    runLogFile_.clear();
    StartClock();
    emit fileStateChanged(-1);
    return true;
}

void BatchRun::Pause() {
    if (state_ != State::Running) return;
    encoder_.Pause();
    StopClock();
    state_ = State::Paused;
}

void BatchRun::Resume() {
    if (state_ != State::Paused) return;
    encoder_.Resume();
    StartClock();
    state_ = State::Running;
}

void BatchRun::Stop() {
    // This is decided before the state changes below. Only a run that was started gets outcome
    // records and a run log.
    const bool started = state_ == State::Running || state_ == State::Paused;
    runAborted_ = true;
    userStopped_ = true;
    // During building, only the flags are set and the wait is ended. BuildTasks' abandoned path
    // does the cleanup and sets Stopped.
    if (state_ == State::Building) {
        buildCancelled_ = true;
        // The building stops waiting for its silent track; it cleans up.
        if (silentTrackWait_) silentTrackWait_->quit();
    }
    StopClock();
    encoder_.Stop(true);
    encoder_.ClearTasks();
    running_.clear();
    if (state_ != State::Building) {
        // Every claim left is a file that did not finish: none is kept.
        for (const QString& path : std::as_const(claimedOutputs_)) {
            struct stat st {};
            // Unlike ReleaseUnusedOutputs, a regular file is removed here whatever its size.
            // Finished outputs already left the claim list when they ended. Links are left alone.
            if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode)) QFile::remove(path);
        }
        claimedOutputs_.clear();
        state_ = State::Stopped;
        RemoveSilentTracks();
    }
    if (started) {
        const QDateTime now = QDateTime::currentDateTime();
        for (FileRecord& f : files_) {
            if (f.Outcome != FileOutcome::Waiting && f.Outcome != FileOutcome::Converting) continue;
            f.Outcome = FileOutcome::Stopped;
            // Ended is set only for files that had started, so a file that never started keeps no
            // times.
            if (f.Started.isValid()) f.Ended = now;
        }
        WriteRunLog();
        emit fileStateChanged(-1);
    }
}

FileRecord* BatchRun::File(int task) {
    return task >= 0 && task < static_cast<int>(files_.size()) ? &files_[static_cast<std::size_t>(task)] : nullptr;
}

void BatchRun::WriteRunLog() {
    // No log is written when no folder is set or no task was built.
    if (logFolder_.isEmpty() || files_.empty()) return;
    const QString path = RunLogPath(logFolder_, QDate::currentDate());
    QString error;
    // The run's result stands whether or not its record could be kept.
    if (AppendRunLog(path, RunLogText(files_, runStarted_), &error)) runLogFile_ = path;
    else memo1_ << QStringLiteral("The run's log could not be written to ") + path + QStringLiteral(": ") + error;
}

void BatchRun::RemoveSilentTracks() {
    // About 10 MB per minute of video each: never left behind.
    for (const QString& track : std::as_const(silentTracksMade_)) QFile::remove(track);
    silentTracksMade_.clear();
}

void BatchRun::StartClock() { Timer1.start(); }
void BatchRun::StopClock() { Timer1.stop(); }

void BatchRun::NoteRunning(int task, int percent) {
    // A task already listed only has its percentage updated.
    const auto it = std::find_if(running_.begin(), running_.end(), [task](const RunningFile& f) { return f.Task == task; });
    if (it != running_.end()) {
        it->Percent = percent;
        return;
    }
    RunningFile file{task, encoder_.OutputOptions(task).FileName, percent};
    // New entries are inserted by task number so the list stays sorted. Tasks 0 and 3 plus 2 give
    // 0, 2, 3.
    running_.insert(std::upper_bound(running_.begin(), running_.end(), task,
                                     [](int k, const RunningFile& f) { return k < f.Task; }),
                    std::move(file));
}

void BatchRun::UpdateTotal(int total) {
    display_.Main_Gauge = total;
    display_.Main_GaugeText = QString::number(total) + QStringLiteral(" %");
    // The tray picture has eleven steps: a total of 57 % gives picture 5, and 100 % gives 10.
    display_.TrayImage = total / 10;
    const QChar newline(u'\n');
    display_.TrayHint = display_.Label20 + newline + QStringLiteral("Elapsed time:") + display_.Clock.Label16 + newline +
                        QStringLiteral("Remaining time:") + display_.Clock.Label19 + newline + QString::number(total) +
                        QStringLiteral(" % Processed");
}

void BatchRun::FFEncoderProgress(int taskIndex, qint64 positionUs, qint64 durationUs) {
    const std::optional<int> p = ClipPercent(positionUs, durationUs);
    // A negative percentage changes nothing; an unknown length shows 0.
    if (!p && durationUs > 0) return;
    const int clip = p.value_or(0);
    const int n = encoder_.TaskCount();
    display_.Label20 = ClipLine(taskIndex, n, encoder_.OutputOptions(taskIndex).FileName);
    display_.Gauge = clip;
    display_.GaugeText = QString::number(clip) + QStringLiteral(" %");
    NoteRunning(taskIndex, clip);
    if (FileRecord* f = File(taskIndex); f && (f->Outcome == FileOutcome::Waiting || f->Outcome == FileOutcome::Converting)) {
        // The first progress report of a waiting file marks its start.
        if (f->Outcome == FileOutcome::Waiting) f->Started = QDateTime::currentDateTime();
        f->Outcome = FileOutcome::Converting;
        f->Percent = clip;
        emit fileStateChanged(taskIndex);
    }
    // Several slots use the duration-weighted total. With one slot, the total comes from the
    // task's position in the list and its clip percentage.
    if (slots_ > 1 && taskIndex >= 0 && taskIndex < static_cast<int>(taskDone_.size())) {
        // The source's length from probing stands when the task has none.
        if (durationUs > 0) taskLengths_[taskIndex] = durationUs;
        // With an unknown length, the task counts nothing converted so far.
        taskDone_[taskIndex] = durationUs > 0 ? positionUs : 0;
        UpdateTotal(DurationTotalPercent(taskDone_, taskLengths_));
    } else {
        UpdateTotal(TotalPercent(taskIndex, n, clip));
    }
    emit displayChanged();
}

void BatchRun::FFEncoderTerminate(const TTerminateInfo& info) {
    const int k = info.TaskIndex;
    // The name is read before tasks are cleared below. A task index below 0 is the report that the
    // whole list has ended.
    const QString outputFile = k >= 0 ? encoder_.OutputOptions(k).FileName : QString();
    if (info.Error) {
        runAborted_ = true;
        taskFailed_ = true;
    }
    if (k >= 0) {
        std::erase_if(running_, [k](const RunningFile& f) { return f.Task == k; });
        if (slots_ > 1 && k < static_cast<int>(taskDone_.size())) {
            // A failed file converts no further: the total counts it as done.
            taskDone_[k] = std::numeric_limits<std::int64_t>::max();
            UpdateTotal(DurationTotalPercent(taskDone_, taskLengths_));
        }
    }
    if (k < 0) {
        display_.Gauge = 100;
        display_.GaugeText = QStringLiteral("100 %");
        display_.Main_Gauge = 100;
        display_.Main_GaugeText = QStringLiteral("100 %");
        StopClock();
        display_.Clock.Finish();
        display_.TrayImage = 10;
        display_.TrayHint = QStringLiteral("100 % Processed");
        state_ = State::Finished;
    } else if (info.Finished) {
        // A finished output is the user's now, whatever its size.
        claimedOutputs_.removeAll(outputFile);
        display_.Gauge = 100;
        display_.GaugeText = QStringLiteral("100 %");
        lastOutputFile_ = outputFile;
    }
    emit displayChanged();
    QString incomplete;
    // The check is made only for a finished task whose report gives where its source ended.
    if (k >= 0 && info.Finished && info.SourceEndedUs >= 0)
        incomplete = IncompleteSourceWarning(k < taskSources_.size() ? taskSources_[k] : QString(), info.SourceEndedUs,
                                             info.SourceExpectedUs);
    if (FileRecord* f = File(k); f && (info.Finished || info.Error)) {
        f->Ended = QDateTime::currentDateTime();
        // A task that ended without any progress report gets its start time set equal to its end.
        if (!f->Started.isValid()) f->Started = f->Ended;
        // Failure takes precedence, then an early-ending source, then Done.
        f->Outcome = info.Error ? FileOutcome::Failed : incomplete.isEmpty() ? FileOutcome::Done : FileOutcome::Incomplete;
        f->Reason = info.Error ? info.Message : incomplete;
        emit fileStateChanged(k);
    }
    // The order matters: fileIncomplete comes before fileFinished of the same task, and fileFailed
    // comes last.
    if (!incomplete.isEmpty()) emit fileIncomplete(k, outputFile, incomplete);
    if (k >= 0 && info.Finished) emit fileFinished(k, outputFile);
    if (k >= 0 && info.Error) emit fileFailed(k, info.Message, FailedFileWarning(outputFile));
    if (k < 0) {
        encoder_.ClearTasks();
        ReleaseUnusedOutputs();
        RemoveSilentTracks();
        WriteRunLog();
        AfterDoneResult afterDone;
        // The After Done action is requested only when nothing aborted the run and a SystemActions
        // was given.
        if (!runAborted_ && system_) {
            AfterDoneContext context = afterDoneContext_;
            context.LastOutputFile = lastOutputFile_;
            // The guard drops the answer if this object is destroyed before the desktop or the
            // system replies.
            QPointer<BatchRun> self(this);
            PerformAfterDoneAsync(afterDoneIndex_, context, *system_, [self](const AfterDoneResult& result) {
                if (self) emit self->afterDoneAnswered(result);
            });
        }
        // For Exit and No Actions the answer is delivered synchronously, so afterDoneAnswered
        // comes before this signal.
        emit runFinished(runAborted_, AfterDoneResult{});
    }
}

void BatchRun::Timer1Timer() {
    // Each tick passes the current total to the clock, which keeps elapsed and remaining time.
    display_.Clock.Tick(100, display_.Main_Gauge);
    emit displayChanged();
}

}  // namespace corvane
