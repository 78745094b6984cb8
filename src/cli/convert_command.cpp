// corvane-cli convert: the conversion run of the output window, for one
// list of files given on the command line.
#include "app/clock.h"
#include "app/probe.h"
#include "cli/commands.h"
#include "cli/profile_job_args.h"
#include "effects/effects.h"
#include "effects/old_film.h"
#include "layers/compose.h"
#include "layers/design_file.h"
#include "media/ff_decoder.h"
#include "media/ff_encoder.h"
#include "media/log_sink.h"
#include "output/batch_run.h"
#include "output/option_builder.h"
#include "output/profile_file.h"
#include "output/silent_wave.h"
#include "platform/folders.h"
#include "platform/ini_settings.h"
#include "platform/terminal_text.h"
#include "platform/thread_priority.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <optional>
#include <vector>

namespace corvane::cli {

namespace {

constexpr char kUsage[] = "Usage: corvane-cli convert --profile PROFILE.json [--design DESIGN.json] FILE...\n";
constexpr char kName[] = "corvane-cli convert";

// Names in the text (sources, outputs, the reasons that quote them) may
// hold control characters: they are shown escaped, never sent raw.
void Complain(const QString& text) {
    std::fprintf(stderr, "%s: %s\n", kName, TerminalSafe(QByteArrayView(text.toUtf8()), LineBreaks::Keep).constData());
}

void WriteRaw(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void Write(const QString& text) { WriteRaw(TerminalSafe(text, LineBreaks::Keep)); }

std::atomic<bool> g_interrupted{false};
extern "C" void OnInterrupt(int) { g_interrupted.store(true); }

// What happened to one file given on the command line.
struct FileOutcome {
    QString source;
    QString output;  // empty for a skipped file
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
    explicit ProgressView(const BatchRun& run) : run_(run), terminal_(isatty(STDOUT_FILENO) != 0) {}

    void TaskProgress(int task) {
        if (task != task_) BeginTask(task, run_.Display().Label20);
        Show();
    }
    void ClockTicked() {
        if (terminal_ && live_) Draw();
    }
    // A task ended; clipLine names it when no progress was shown for it.
    // After a finished file the total counts it whole.
    void TaskEnded(int task, int taskCount, const QString& clipLine, bool finished, const QString& verdict) {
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
        if (live_) Write(QStringLiteral("\n"));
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
    QString StatusLine() const {
        const RunDisplay& d = run_.Display();
        const QString total = totalOverride_ ? QString::number(*totalOverride_) + QStringLiteral(" %") : d.Main_GaugeText;
        return QStringLiteral("  Current %1  Total %2  Elapsed %3  Remaining %4")
            .arg(d.GaugeText, 5)
            .arg(total, 5)
            .arg(d.Clock.Label16, d.Clock.Label19);
    }
    static int Columns() {
        winsize size{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 10) return size.ws_col;
        return 80;
    }
    // Both lines cut to the terminal's width so that they never wrap: a
    // wrapped line could not be redrawn in place.
    void Draw() {
        const int width = Columns() - 1;
        QString text;
        if (live_) text += QStringLiteral("\r\033[1A");
        text += QStringLiteral("\r\033[K") + TerminalSafe(clipLine_).left(width) + QStringLiteral("\n\033[K") +
                TerminalSafe(StatusLine()).left(width);
        WriteRaw(text);
        live_ = true;
    }

    const BatchRun& run_;
    const bool terminal_;
    int task_ = -1;
    QString clipLine_;
    bool live_ = false;
    int lastStep_ = -1;
    std::optional<int> totalOverride_;
};

}  // namespace

int RunConvert(const QStringList& args) {
    ProfileJobArgs parsed;
    if (const int status = ParseProfileJobArgs(args, kName, kUsage, &parsed); status >= 0) return status;
    const QStringList& files = parsed.files;
    OutputProfile profile;
    Design design;
    if (!LoadProfileAndDesign(parsed, kName, &profile, &design)) return 1;
    if (design.EffectSettings.OldFilm != 0 && !SharedEffects().OldFilmClipOpen() && !SharedEffects().OpenOldFilmClip())
        Complain(QStringLiteral("note: cannot open the old-film clip %1; Old Film goes without it")
                     .arg(DefaultOldFilmClipPath()));

    // Probe first, as adding files to the job list does.
    std::vector<FileOutcome> outcomes;
    std::vector<TList_item> jobs;
    std::vector<std::size_t> outcomeOfJob;
    {
        FFDecoder decoder;
        for (const QString& file : files) {
            FileOutcome outcome;
            outcome.source = file;
            std::optional<TList_item> job = ProbeFile(decoder, QFileInfo(file).absoluteFilePath());
            if (!job) {
                outcome.state = FileOutcome::Skipped;
                outcome.reason = QStringLiteral("not a video file that can be read");
                Complain(file + QStringLiteral(": unrecognised, skipped"));
            } else {
                outcomeOfJob.push_back(outcomes.size());
                jobs.push_back(std::move(*job));
            }
            outcomes.push_back(outcome);
        }
    }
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
    env.HookNeeded = design.NeedsFrameHook();
    if (env.HookNeeded) {
        // Layers, then the effects with the program's shared scratch lines
        // and old-film clip, as the window's run draws them.
        // Without effects only the parts the layers cover need to become
        // 32-bit pixels and back.
        const bool withEffects = design.EffectSettings.AnySet();
        const EffectsFunction effects = withEffects ? ConversionEffects() : EffectsFunction{};
        encoder.SetVideoInputHook(
            [&design, effects](QImage& frame, std::int64_t ptsUs) { ComposeFrame(design, frame, ptsUs, effects); },
            [&design, withEffects](const QSize& size, std::int64_t ptsUs) {
                return CoveredRegion(design, size, ptsUs, withEffects);
            });
    }
    SilentWaveGenerator silentTracks;
    BatchRun run(encoder, silentTracks);
    run.SetLogSink(&log);

    // Silent tracks live only as long as the command.
    QTemporaryDir trackFolder;
    if (!trackFolder.isValid()) {
        Complain(QStringLiteral("cannot make a temporary folder: ") + trackFolder.errorString());
        return 1;
    }
    const int n = static_cast<int>(jobs.size());
    run.Prime(n);
    const TaskBuildResult built = run.BuildTasks(jobs, profile, env, WithTrailingSeparator(trackFolder.path()));
    if (!built.Ok) {
        Complain(built.Message.Text);
        return 1;
    }
    for (int k = 0; k < n; ++k) outcomes[outcomeOfJob[static_cast<std::size_t>(k)]].output = encoder.OutputOptions(k).FileName;

    Write(QStringLiteral("Converting %1 file%2 to %3\n")
              .arg(n)
              .arg(n == 1 ? "" : "s")
              .arg(profile.OutputTo == Destination::NewFolder ? profile.Edit1 : QStringLiteral("the sources' folders")));

    ProgressView view(run);
    QEventLoop loop;
    QObject::connect(&encoder, &FFEncoder::progress, &loop, [&view](int task, qint64, qint64) { view.TaskProgress(task); });
    QObject::connect(&run, &BatchRun::displayChanged, &loop, [&view] { view.ClockTicked(); });
    const auto clipLineOf = [&encoder, n](int k) { return ClipLine(k, n, encoder.OutputOptions(k).FileName); };
    QObject::connect(&run, &BatchRun::fileIncomplete, &loop, [&](int k, const QString&, const QString& warning) {
        outcomes[outcomeOfJob[static_cast<std::size_t>(k)]].incomplete = warning;
    });
    QObject::connect(&run, &BatchRun::fileFinished, &loop, [&](int k, const QString&) {
        FileOutcome& outcome = outcomes[outcomeOfJob[static_cast<std::size_t>(k)]];
        outcome.state = FileOutcome::Converted;
        view.TaskEnded(k, n, clipLineOf(k), true,
                       outcome.incomplete.isEmpty() ? QStringLiteral("finished")
                                                    : QStringLiteral("finished, incomplete: ") + outcome.incomplete);
    });
    QObject::connect(&run, &BatchRun::fileFailed, &loop, [&](int k, const QString& message, const QString&) {
        FileOutcome& outcome = outcomes[outcomeOfJob[static_cast<std::size_t>(k)]];
        outcome.state = FileOutcome::Failed;
        outcome.reason = message;
        view.TaskEnded(k, n, clipLineOf(k), false, QStringLiteral("FAILED: ") + message);
    });
    QObject::connect(&run, &BatchRun::runFinished, &loop, [&loop] { loop.quit(); });

    // Ctrl+C stops the run between two units of work instead of killing
    // the process in the middle of writing.
    g_interrupted.store(false);
    const auto previousInt = std::signal(SIGINT, OnInterrupt);
    const auto previousTerm = std::signal(SIGTERM, OnInterrupt);
    bool interrupted = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        if (!g_interrupted.load()) return;
        interrupted = true;
        run.Stop();
        loop.quit();
    });
    watch.start(100);

    QElapsedTimer clock;
    clock.start();
    if (!run.Start()) {
        Complain(QStringLiteral("the conversion could not start: ") + encoder.LastErrorMessage());
        return 1;
    }
    loop.exec();
    watch.stop();
    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);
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
            Write(QStringLiteral("  failed     %1: %2\n").arg(o.source, o.reason));
            break;
        case FileOutcome::Pending:
            Write(QStringLiteral("  stopped    %1%2\n")
                      .arg(o.source, QFileInfo::exists(o.output)
                                         ? QStringLiteral(" (incomplete: ") + o.output + QLatin1Char(')')
                                         : QString()));
            break;
        }
    }
    if (interrupted) return 130;
    // An output shorter than its source is not a success a script may
    // take for granted.
    return converted == static_cast<int>(outcomes.size()) && incomplete == 0 ? 0 : 1;
}

}  // namespace corvane::cli
