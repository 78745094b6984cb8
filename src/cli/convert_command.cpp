// corvane-cli convert: the conversion run of the output window, for one
// list of files given on the command line.
#include "app/clock.h"
#include "app/probe.h"
#include "cli/commands.h"
#include "cli/interrupts.h"
#include "cli/terminal_output.h"
#include "cli/profile_job_args.h"
#include "effects/effects.h"
#include "effects/old_film.h"
#include "layers/compose.h"
#include "layers/design_file.h"
#include "media/ff_decoder.h"
#include "media/ff_encoder.h"
#include "media/log_sink.h"
#include "output/batch_run.h"
#include "output/design_hook.h"
#include "output/option_builder.h"
#include "output/profile_file.h"
#include "output/recipients.h"
#include "output/silent_wave.h"
#include "platform/folders.h"
#include "platform/ini_settings.h"
#include "platform/terminal_text.h"
#include "platform/thread_priority.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <cstdio>
#include <optional>
#include <vector>

namespace corvane::cli {

namespace {

constexpr char kUsage[] =
    "Usage: corvane-cli convert --profile PROFILE.json [--design DESIGN.json] [--jobs N|auto]\n"
    "                           [--recipients LIST] FILE...\n"
    "       corvane-cli convert --manifest MANIFEST.jsonl [--task I]\n";
// What --help adds to the usage.
constexpr char kHelp[] =
    "\n"
    "--recipients LIST  one copy of every file per recipient of LIST (a text file,\n"
    "                   one a line, or a .csv file, its first column), named\n"
    "                   SOURCE_(RECIPIENT) plus the format's extension.\n"
    "\n"
    "Fields in the design's text layers, replaced in every frame:\n"
    "  {file}       the source's name without its extension\n"
    "  {ext}        the source's extension, without the dot\n"
    "  {date}       the run's start date, yyyy-MM-dd\n"
    "  {time}       the run's start time, HH:mm\n"
    "  {timecode}   the output frame's time, hh:mm:ss:ff (hh:mm:ss;ff drop-frame)\n"
    "  {frame}      the output frame's number, from 0\n"
    "  {index}      the file's number among those converted, from 1\n"
    "  {recipient}  the recipient of the copy (nothing without --recipients)\n"
    "  {{ and }} write a brace; other names in braces stay as written.\n";
constexpr char kName[] = "corvane-cli convert";

void Complain(const QString& text) { cli::Complain(kName, text); }

// Takes "--jobs N|auto" (or "--jobs=...") out of args: 0 for auto, 1 when
// not given, -1 when the value is not one of those.
int TakeJobsOption(QStringList* args) {
    int jobs = 1;
    for (qsizetype i = 0; i < args->size(); ++i) {
        const QString& a = args->at(i);
        if (a == QLatin1String("--")) break;
        QString value;
        if (a == QLatin1String("--jobs")) {
            if (i + 1 >= args->size()) return -1;
            value = args->at(i + 1);
            args->remove(i, 2);
        } else if (a.startsWith(QLatin1String("--jobs="))) {
            value = a.mid(7);
            args->remove(i, 1);
        } else {
            continue;
        }
        --i;
        bool ok = false;
        const int n = value.toInt(&ok);
        if (value == QLatin1String("auto"))
            jobs = 0;
        else if (ok && n >= 1 && n <= kMostSimultaneousConversions)
            jobs = n;
        else
            return -1;
    }
    return jobs;
}

// What happened to one file given on the command line.
struct FileOutcome {
    QString source;
    QString output;  // empty for a skipped file
    QString recipient;  // whose copy, in a run with recipients
    enum { Skipped, Pending, Converted, Failed } state = Pending;
    QString reason;
    // A converted file whose source ended early: what the run said.
    QString incomplete;
};

// The progress display: on a terminal two lines redrawn in place (the clip
// line and the percentages with the times); otherwise plain lines, one per
// ten percent of a file.
class ProgressView {
public:
    ProgressView(const BatchRun& run, int taskCount)
        : run_(run), terminal_(isatty(STDOUT_FILENO) != 0), parallel_(run.Slots() > 1), taskCount_(taskCount) {}

    void TaskProgress(int task) {
        if (parallel_) {
            ParallelProgress(task);
            return;
        }
        if (task != task_) BeginTask(task, run_.Display().Label20);
        Show();
    }
    void ClockTicked() {
        if (terminal_ && live_) Draw();
    }
    // A task ended; clipLine names it when no progress was shown for it.
    // After a finished file the total counts it whole.
    void TaskEnded(int task, int taskCount, const QString& clipLine, bool finished, const QString& verdict) {
        if (parallel_) {
            // Several files interleave: each end names its file again.
            Release();
            Write(clipLine + QStringLiteral("\n  ") + verdict + QLatin1Char('\n'));
            if (terminal_ && !run_.RunningFiles().empty()) Draw();
            return;
        }
        if (task != task_) BeginTask(task, clipLine);
        if (finished) totalOverride_ = std::max(run_.Display().Main_Gauge, TotalPercent(task, taskCount, 100));
        if (terminal_) {
            Draw();
            Write(QStringLiteral("\n"));
            live_ = false;
        } else {
            Write(StatusLine() + QLatin1Char('\n'));
        }
        Write(QStringLiteral("  ") + verdict + QLatin1Char('\n'));
        totalOverride_.reset();
    }
    // Leaves the live lines where they are before other output.
    void Release() {
        if (!live_) return;
        if (parallel_) {
            // The running files' lines are redrawn after what comes next.
            const QString up = drawnLines_ > 1 ? QStringLiteral("\033[%1A").arg(drawnLines_ - 1) : QString();
            WriteRaw(QStringLiteral("\r") + up + QStringLiteral("\033[J"));
        } else {
            Write(QStringLiteral("\n"));
        }
        live_ = false;
    }

private:
    void BeginTask(int task, const QString& clipLine) {
        Release();
        task_ = task;
        clipLine_ = clipLine;
        lastStep_ = -1;
        if (!terminal_) Write(clipLine_ + QLatin1Char('\n'));
    }
    void ParallelProgress(int task) {
        if (terminal_) {
            Draw();
            return;
        }
        // Plain lines: the clip line when a file starts, then a status line
        // at most once per ten percent of each file.
        const auto file = std::find_if(run_.RunningFiles().begin(), run_.RunningFiles().end(),
                                       [task](const RunningFile& f) { return f.Task == task; });
        if (file == run_.RunningFiles().end()) return;
        auto [seen, fresh] = steps_.try_emplace(task, -1);
        if (fresh) Write(ClipLine(task, taskCount_, file->OutputFile) + QLatin1Char('\n'));
        const int step = file->Percent / 10;
        if (step == seen->second) return;
        seen->second = step;
        Write(StatusLine(task + 1, file->Percent) + QLatin1Char('\n'));
    }
    void Show() {
        if (terminal_) {
            Draw();
            return;
        }
        const int step = run_.Display().Gauge / 10;
        if (step == lastStep_) return;
        lastStep_ = step;
        Write(StatusLine() + QLatin1Char('\n'));
    }
    QString StatusLine(int fileNumber = 0, int filePercent = 0) const {
        const RunDisplay& d = run_.Display();
        const QString total = totalOverride_ ? QString::number(*totalOverride_) + QStringLiteral(" %") : d.Main_GaugeText;
        const QString current = fileNumber > 0 ? QString::number(filePercent) + QStringLiteral(" %") : d.GaugeText;
        const QString which = fileNumber > 0 ? QStringLiteral(" [%1/%2]").arg(fileNumber).arg(taskCount_) : QString();
        return QStringLiteral("  Current%1 %2  Total %3  Elapsed %4  Remaining %5")
            .arg(which)
            .arg(current, 5)
            .arg(total, 5)
            .arg(d.Clock.Label16, d.Clock.Label19);
    }
    static int Columns() {
        winsize size{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 10) return size.ws_col;
        return 80;
    }
    // Every line cut to the terminal's width so that none wraps: a wrapped
    // line could not be redrawn in place. One at a time: the clip line and
    // the status line; several at once: a line per running file and the
    // total.
    void Draw() {
        const int width = Columns() - 1;
        QStringList lines;
        if (parallel_) {
            for (const RunningFile& f : run_.RunningFiles())
                lines << QStringLiteral("%1 %").arg(f.Percent, 3) + QLatin1Char(' ') + ClipLine(f.Task, taskCount_, f.OutputFile);
            const RunDisplay& d = run_.Display();
            lines << QStringLiteral("  Total %1  Elapsed %2  Remaining %3").arg(d.Main_GaugeText, 5).arg(d.Clock.Label16, d.Clock.Label19);
        } else {
            lines << clipLine_ << StatusLine();
        }
        QString text;
        if (live_ && drawnLines_ > 1) text += QStringLiteral("\r\033[%1A").arg(drawnLines_ - 1);
        text += QStringLiteral("\r");
        for (qsizetype i = 0; i < lines.size(); ++i)
            text += (i ? QStringLiteral("\n\033[K") : QStringLiteral("\033[K")) + TerminalSafe(lines[i]).left(width);
        // Lines of files that ended since the last drawing are cleared.
        text += QStringLiteral("\033[J");
        WriteRaw(text);
        drawnLines_ = static_cast<int>(lines.size());
        live_ = true;
    }

    const BatchRun& run_;
    const bool terminal_;
    const bool parallel_;
    const int taskCount_;
    int task_ = -1;
    QString clipLine_;
    bool live_ = false;
    int drawnLines_ = 0;
    int lastStep_ = -1;
    std::optional<int> totalOverride_;
    std::map<int, int> steps_;  // the last ten-percent step shown per task
};

}  // namespace

int RunConvert(const QStringList& arguments) {
    const InterruptGuard interrupts;
    QStringList args = arguments;
    if (args.contains(QLatin1String("--manifest")) ||
        std::any_of(args.begin(), args.end(), [](const QString& a) { return a.startsWith(QLatin1String("--manifest=")); }))
        return RunManifestTask(args, kUsage);
    for (const QString& a : std::as_const(args)) {
        if (a == QLatin1String("--")) break;
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::printf("%s%s", kUsage, kHelp);
            return 0;
        }
    }
    const int jobsSetting = TakeJobsOption(&args);
    if (jobsSetting < 0) {
        std::fprintf(stderr, "%s: --jobs takes a number from 1 to %d or auto\n%s", kName, kMostSimultaneousConversions,
                     kUsage);
        return 2;
    }
    const std::optional<QString> recipientsPath = TakeOption(&args, QStringLiteral("--recipients"));
    if (recipientsPath && recipientsPath->isEmpty()) {
        std::fprintf(stderr, "%s: --recipients needs a file\n%s", kName, kUsage);
        return 2;
    }
    ProfileJobArgs parsed;
    if (const int status = ParseProfileJobArgs(args, kName, kUsage, &parsed); status >= 0) return status;
    const QStringList& files = parsed.files;
    OutputProfile profile;
    Design design;
    if (!LoadProfileAndDesign(parsed, kName, &profile, &design)) return 1;
    QStringList recipients;
    if (recipientsPath && !ReadRecipientsOption(*recipientsPath, kName, &recipients)) return 1;
    const int copies = CopiesPerJob(recipients);
    if (design.EffectSettings.OldFilm != 0 && !SharedEffects().OldFilmClipOpen() && !SharedEffects().OpenOldFilmClip())
        Complain(QStringLiteral("note: cannot open the old-film clip %1; Old Film goes without it")
                     .arg(DefaultOldFilmClipPath()));

    // Probe first, as adding files to the job list does. A file gives one
    // outcome per output: one per recipient.
    std::vector<FileOutcome> outcomes;
    std::vector<TList_item> jobs;
    std::vector<std::size_t> outcomeOfTask;
    {
        QStringList paths;
        for (const QString& file : files) paths << QFileInfo(file).absoluteFilePath();
        std::vector<std::optional<TList_item>> probed =
            ProbeFiles(paths, ProbeThumbnail::Skip, MachineProcessorCount());
        for (qsizetype i = 0; i < files.size(); ++i) {
            const QString& file = files[i];
            FileOutcome outcome;
            outcome.source = file;
            std::optional<TList_item>& job = probed[static_cast<std::size_t>(i)];
            if (!job) {
                outcome.state = FileOutcome::Skipped;
                outcome.reason = QStringLiteral("not a video file that can be read");
                Complain(file + QStringLiteral(": unrecognised, skipped"));
                outcomes.push_back(outcome);
                continue;
            }
            jobs.push_back(std::move(*job));
            for (int copy = 0; copy < copies; ++copy) {
                outcome.recipient = RecipientOfTask(copy, recipients);
                outcomeOfTask.push_back(outcomes.size());
                outcomes.push_back(outcome);
            }
        }
    }
    if (InterruptGuard::Interrupted()) return 130;
    if (jobs.empty()) {
        Complain(QStringLiteral("no file to convert"));
        return 1;
    }

    LogSink log;
    log.InstallAsFFmpegLogger();
    FFEncoder encoder;
    encoder.SetLogSink(&log);
    encoder.SetThreadPriority(UserSettings().ReadInteger(QStringLiteral("Setup"), QStringLiteral("ThreadMode"), 3));
    BuildEnvironment env;
    // Layers, then the effects with the program's shared scratch lines and
    // old-film clip, as the window's run draws them.
    env.HookNeeded = SetDesignHook(encoder, design);
    SilentWaveGenerator silentTracks;
    BatchRun run(encoder, silentTracks);
    run.SetLogSink(&log);
    run.SetSimultaneous(jobsSetting);
    run.SetRecipients(recipients);

    // Silent tracks live only as long as the command.
    QTemporaryDir trackFolder;
    if (!trackFolder.isValid()) {
        Complain(QStringLiteral("cannot make a temporary folder: ") + trackFolder.errorString());
        return 1;
    }
    const int n = static_cast<int>(jobs.size()) * copies;  // outputs
    run.Prime(n);
    // A signal while the tasks are built ends the building, which removes
    // the names claimed so far.
    bool interrupted = false;
    QEventLoop loop;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        if (!InterruptGuard::Interrupted() || interrupted) return;
        interrupted = true;
        run.Stop();
        loop.quit();
    });
    watch.start(100);
    const TaskBuildResult built = run.BuildTasks(jobs, profile, env, WithTrailingSeparator(trackFolder.path()));
    if (!built.Ok || InterruptGuard::Interrupted()) {
        if (built.Ok) run.Stop();
        if (interrupted || InterruptGuard::Interrupted()) {
            Write(QStringLiteral("Stopped before converting: no file was written.\n"));
            return 130;
        }
        Complain(built.Message.Text);
        return 1;
    }
    for (int k = 0; k < n; ++k) outcomes[outcomeOfTask[static_cast<std::size_t>(k)]].output = encoder.OutputOptions(k).FileName;
    // Text fields ({file}, {index}, {timecode}, {recipient}...) show each
    // output's own values.
    SetJobFieldHooks(encoder, design, jobs, QDateTime::currentDateTime(), env.HookNeeded, recipients);

    Write(QStringLiteral("Converting %1 file%2 to %3\n")
              .arg(n)
              .arg(n == 1 ? "" : "s")
              .arg(profile.OutputTo == Destination::NewFolder ? profile.Edit1 : QStringLiteral("the sources' folders")));

    ProgressView view(run, n);
    QObject::connect(&encoder, &FFEncoder::progress, &loop, [&view](int task, qint64, qint64) { view.TaskProgress(task); });
    QObject::connect(&run, &BatchRun::displayChanged, &loop, [&view] { view.ClockTicked(); });
    const auto clipLineOf = [&encoder, n](int k) { return ClipLine(k, n, encoder.OutputOptions(k).FileName); };
    QObject::connect(&run, &BatchRun::fileIncomplete, &loop, [&](int k, const QString&, const QString& warning) {
        outcomes[outcomeOfTask[static_cast<std::size_t>(k)]].incomplete = warning;
    });
    QObject::connect(&run, &BatchRun::fileFinished, &loop, [&](int k, const QString&) {
        FileOutcome& outcome = outcomes[outcomeOfTask[static_cast<std::size_t>(k)]];
        outcome.state = FileOutcome::Converted;
        view.TaskEnded(k, n, clipLineOf(k), true,
                       outcome.incomplete.isEmpty() ? QStringLiteral("finished")
                                                    : QStringLiteral("finished, incomplete: ") + outcome.incomplete);
    });
    QObject::connect(&run, &BatchRun::fileFailed, &loop, [&](int k, const QString& message, const QString&) {
        FileOutcome& outcome = outcomes[outcomeOfTask[static_cast<std::size_t>(k)]];
        outcome.state = FileOutcome::Failed;
        outcome.reason = message;
        view.TaskEnded(k, n, clipLineOf(k), false, QStringLiteral("FAILED: ") + message);
    });
    QObject::connect(&run, &BatchRun::runFinished, &loop, [&loop] { loop.quit(); });

    QElapsedTimer clock;
    clock.start();
    if (!run.Start()) {
        Complain(QStringLiteral("the conversion could not start: ") + encoder.LastErrorMessage());
        return 1;
    }
    loop.exec();
    watch.stop();
    view.Release();

    int converted = 0, incomplete = 0;
    for (const FileOutcome& o : outcomes) {
        converted += o.state == FileOutcome::Converted ? 1 : 0;
        incomplete += o.state == FileOutcome::Converted && !o.incomplete.isEmpty() ? 1 : 0;
    }
    Write(QStringLiteral("%1 after %2: %3 of %4 file%5 converted.\n")
              .arg(interrupted ? QStringLiteral("Stopped") : QStringLiteral("Done"),
                   FormatClock(clock.elapsed() * 1000))
              .arg(converted)
              .arg(outcomes.size())
              .arg(outcomes.size() == 1 ? "" : "s"));
    for (const FileOutcome& o : outcomes) {
        // Copies of one source tell apart by their recipient.
        const QString which = o.recipient.isEmpty() ? o.source : o.source + QStringLiteral(" for ") + o.recipient;
        switch (o.state) {
        case FileOutcome::Converted:
            if (o.incomplete.isEmpty())
                Write(QStringLiteral("  converted  %1 -> %2\n").arg(o.source, o.output));
            else
                Write(QStringLiteral("  converted, incomplete  %1 -> %2: %3\n").arg(o.source, o.output, o.incomplete));
            break;
        case FileOutcome::Skipped:
            Write(QStringLiteral("  skipped    %1: %2\n").arg(o.source, o.reason));
            break;
        case FileOutcome::Failed:
            Write(QStringLiteral("  failed     %1: %2\n").arg(which, o.reason));
            break;
        case FileOutcome::Pending:
            // A stopped file is removed: half an MP4 has no index to play by.
            Write(QStringLiteral("  stopped    %1\n").arg(which));
            break;
        }
    }
    if (interrupted) return 130;
    // An output shorter than its source is not a success a script may
    // take for granted.
    return converted == static_cast<int>(outcomes.size()) && incomplete == 0 ? 0 : 1;
}

}  // namespace corvane::cli
