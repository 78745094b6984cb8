#include "output/batch_run.h"

#include "app/job_list.h"
#include "media/log_sink.h"
#include "output/option_text.h"
#include "output/silent_wave.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace corvane {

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
        output.Options += QStringLiteral(" -map 0:%1 -map 1:%2").arg(0).arg(0);
    }
    if (encoder.SetOutput(task, output.FileName, output) < 0) {
        QString text = logText ? logText() : QString();
        // The log reaches the sink through the event loop; the reason must
        // be shown even when it has not arrived.
        const QString error = encoder.LastErrorMessage();
        if (!error.isEmpty() && !text.contains(error)) text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + error;
        encoder.ClearTasks();
        return {false, {RunMessageStyle::Plain, text}};
    }
    return {};
}

QString SilentTrackPath(const QString& folder, int jobIndex) {
    return folder + QStringLiteral("temp") + QString::number(jobIndex) + QStringLiteral(".wav");
}

QString SilentTrackSeconds(std::int64_t sourceDurationUs) {
    return FloatToDotStr(static_cast<double>(sourceDurationUs + 2000000) / 1000000.0);
}

BatchRun::BatchRun(FFEncoder& encoder, SilentWaveGenerator& silentTracks, QObject* parent)
    : QObject(parent), encoder_(encoder), silentTracks_(silentTracks) {
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &BatchRun::Timer1Timer);
    connect(&encoder_, &FFEncoder::progress, this, &BatchRun::FFEncoderProgress);
    connect(&encoder_, &FFEncoder::terminated, this, &BatchRun::FFEncoderTerminate);
}

BatchRun::~BatchRun() = default;

void BatchRun::SetLogSink(LogSink* sink) {
    if (logSink_) disconnect(logSink_, nullptr, this, nullptr);
    logSink_ = sink;
    if (sink) connect(sink, &LogSink::lineLogged, this, [this](const QString& line) { memo1_ << line; });
}

void BatchRun::SetAfterDone(int index, AfterDoneContext context, SystemActions* system) {
    afterDoneIndex_ = index;
    afterDoneContext_ = std::move(context);
    system_ = system;
}

void BatchRun::Prime(int jobCount) {
    jobCount_ = jobCount;
    runAborted_ = false;
    userStopped_ = false;
    taskFailed_ = false;
    display_ = RunDisplay{};
    display_.Label20 = InitialClipLine(jobCount);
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
    state_ = State::Building;
    buildCancelled_ = false;
    const auto abandoned = [this]() -> TaskBuildResult {
        encoder_.ClearTasks();
        RemoveSilentTracks();
        state_ = State::Stopped;
        return {false, {}};
    };
    const auto logText = [this] {
        if (logSink_) QCoreApplication::sendPostedEvents(logSink_, QEvent::MetaCall);
        return Memo1Text();
    };
    display_.Gauge = 0;
    display_.GaugeText = QStringLiteral("0 %");
    const int n = static_cast<int>(jobs.size());
    for (int i = 0; i < n; ++i) {
        SourceFacts facts = SourceFactsOf(jobs[static_cast<std::size_t>(i)]);
        QString silentTrack;
        // Decided before the builder raises the channel count to 2.
        if (facts.SourceChannels < 1) {
            silentTrack = SilentTrackPath(silentTrackFolder, i);
            // A track left by an earlier run has another length; when this
            // one cannot be written, adding the missing file fails plainly.
            QFile::remove(silentTrack);
            silentTracksMade_ << silentTrack;
            bool ok = true;
            if (silentTracks_.MakeSilentWave(silentTrack, SilentTrackSeconds(facts.SourceDuration))) {
                QEventLoop wait;
                connect(&silentTracks_, &SilentWaveGenerator::generated, &wait,
                        [&wait, &ok](bool generated) {
                            ok = generated;
                            wait.quit();
                        });
                silentTrackWait_ = &wait;
                if (silentTracks_.Busy() && !buildCancelled_) wait.exec();
                silentTrackWait_ = nullptr;
            } else {
                ok = false;
            }
            if (!ok) QFile::remove(silentTrack);
            if (buildCancelled_) return abandoned();
        }
        const TOutputOptions output = BuildOutputOptions(profile, facts, env);
        env.ClaimedNames.insert(output.FileName);
        const TInputOptions input = BuildInputOptions(facts);
        TaskBuildResult added = AddConversionTask(encoder_, input, output, silentTrack, logText);
        if (!added.Ok) {
            RemoveSilentTracks();
            state_ = State::Configuring;
            return added;
        }
        display_.Gauge = BuildingGaugeValue(i, n);
        display_.GaugeText = QString::number(display_.Gauge) + QStringLiteral(" %");
        emit buildingProgress(display_.Gauge);
        QCoreApplication::processEvents();
        if (buildCancelled_) return abandoned();
    }
    display_.Gauge = 0;
    display_.GaugeText = QStringLiteral("0 %");
    emit buildingProgress(0);
    lastOutputFile_.clear();
    state_ = State::Configuring;
    return {};
}

bool BatchRun::Start() {
    if (state_ != State::Configuring || encoder_.IsWorking()) return false;
    lastOutputFile_.clear();
    if (!encoder_.StartTask(1)) return false;
    state_ = State::Running;
    StartClock();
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
    runAborted_ = true;
    userStopped_ = true;
    if (state_ == State::Building) {
        buildCancelled_ = true;
        // The building stops waiting for its silent track; it cleans up.
        if (silentTrackWait_) silentTrackWait_->quit();
    }
    StopClock();
    encoder_.Stop(true);
    encoder_.ClearTasks();
    if (state_ != State::Building) {
        state_ = State::Stopped;
        RemoveSilentTracks();
    }
}

void BatchRun::RemoveSilentTracks() {
    // About 10 MB per minute of video each: never left behind.
    for (const QString& track : std::as_const(silentTracksMade_)) QFile::remove(track);
    silentTracksMade_.clear();
}

void BatchRun::StartClock() { Timer1.start(); }
void BatchRun::StopClock() { Timer1.stop(); }

void BatchRun::FFEncoderProgress(int taskIndex, qint64 positionUs, qint64 durationUs) {
    const std::optional<int> p = ClipPercent(positionUs, durationUs);
    // A negative percentage changes nothing; an unknown length shows 0.
    if (!p && durationUs > 0) return;
    const int clip = p.value_or(0);
    const int n = encoder_.TaskCount();
    display_.Label20 = ClipLine(taskIndex, n, encoder_.OutputOptions(taskIndex).FileName);
    display_.Gauge = clip;
    display_.GaugeText = QString::number(clip) + QStringLiteral(" %");
    const int total = TotalPercent(taskIndex, n, clip);
    display_.Main_Gauge = total;
    display_.Main_GaugeText = QString::number(total) + QStringLiteral(" %");
    display_.TrayImage = total / 10;
    const QChar newline(u'\n');
    display_.TrayHint = display_.Label20 + newline + QStringLiteral("Elapsed time:") + display_.Clock.Label16 + newline +
                        QStringLiteral("Remaining time:") + display_.Clock.Label19 + newline + QString::number(total) +
                        QStringLiteral(" % Processed");
    emit displayChanged();
}

void BatchRun::FFEncoderTerminate(const TTerminateInfo& info) {
    const int k = info.TaskIndex;
    const QString outputFile = k >= 0 ? encoder_.OutputOptions(k).FileName : QString();
    if (info.Error) {
        runAborted_ = true;
        taskFailed_ = true;
    }
    if (k < 0) {
        display_.Gauge = 100;
        display_.GaugeText = QStringLiteral("100 %");
        display_.Main_Gauge = 100;
        display_.Main_GaugeText = QStringLiteral("100 %");
        StopClock();
        display_.TrayImage = 10;
        display_.TrayHint = QStringLiteral("100 % Processed");
        state_ = State::Finished;
    } else if (info.Finished) {
        display_.Gauge = 100;
        display_.GaugeText = QStringLiteral("100 %");
        lastOutputFile_ = outputFile;
    }
    emit displayChanged();
    if (k >= 0 && info.Finished) emit fileFinished(k, outputFile);
    if (k >= 0 && info.Error) emit fileFailed(k, info.Message, FailedFileWarning(outputFile));
    if (k < 0) {
        encoder_.ClearTasks();
        RemoveSilentTracks();
        if (!runAborted_ && system_) {
            AfterDoneContext context = afterDoneContext_;
            context.LastOutputFile = lastOutputFile_;
            QPointer<BatchRun> self(this);
            PerformAfterDoneAsync(afterDoneIndex_, context, *system_, [self](const AfterDoneResult& result) {
                if (self) emit self->afterDoneAnswered(result);
            });
        }
        emit runFinished(runAborted_, AfterDoneResult{});
    }
}

void BatchRun::Timer1Timer() {
    display_.Clock.Tick(100, display_.Main_Gauge);
    emit displayChanged();
}

}  // namespace corvane
