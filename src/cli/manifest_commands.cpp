// corvane-cli plan, convert --manifest and report: a batch split into tasks
// that separate processes (array jobs of a cluster's scheduler) convert one
// each, with every decision taken once, by plan, on one machine.
//
// A manifest is JSON Lines: line I (from 0) is task I. Each task writes
// OUTPUT.result.json beside its output, which report gathers.
#include "app/job_list.h"
#include "app/probe.h"
#include "cli/commands.h"
#include "cli/interrupts.h"
#include "cli/terminal_output.h"
#include "cli/profile_job_args.h"
#include "effects/effects.h"
#include "effects/old_film.h"
#include "layers/design_file.h"
#include "media/ff_decoder.h"
#include "media/ff_encoder.h"
#include "media/log_sink.h"
#include "output/batch_run.h"
#include "output/design_hook.h"
#include "output/option_builder.h"
#include "output/recipients.h"
#include "output/silent_wave.h"
#include "platform/folders.h"
#include "platform/output_file.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <vector>

namespace corvane::cli {

namespace {

constexpr char kPlanUsage[] =
    "Usage: corvane-cli plan --profile PROFILE.json [--design DESIGN.json] [--threads N] [--recipients LIST]\n"
    "                        --out MANIFEST.jsonl (FILE...|--list LIST)\n";
constexpr char kReportUsage[] = "Usage: corvane-cli report MANIFEST.jsonl\n";

// Replaces `path` in one step: readers (report, while tasks still run) see
// the old file or the new one, never half of one.
bool SaveWhole(const QString& path, const QByteArray& bytes, QString* error) {
    // `error` is only set on failure. On success the caller's string is left untouched.
    QString reason;
    if (ReplaceFile(path, bytes, &reason)) return true;
    *error = QStringLiteral("Cannot write '%1': %2").arg(path, reason);
    return false;
}

QString HostName() {
    // The buffer is zero-filled and one byte shorter than it is passed, so the name stays
    // NUL-terminated even if gethostname truncates it. On failure the host is an empty string.
    char name[256] = {};
    return gethostname(name, sizeof name - 1) == 0 ? QString::fromLocal8Bit(name) : QString();
}

qint64 SizeOf(const QString& path) {
    const QFileInfo info(path);
    // Anything that is not a regular file, whether missing or a directory, gives -1. The result
    // file records -1 for an output that was removed.
    return info.isFile() ? info.size() : -1;
}

// One task of a manifest.
struct PlannedTask {
    QString source;
    QString output;
    // The output options as the builder made them at plan time. The task reuses them as they are
    // instead of building them again.
    QString options;
    QString inputOptions;
    bool hook = false;
    QString design;  // empty: none
    // Set when the source has no audio channel. The task then makes a silent wave lasting
    // `durationUs` and feeds it in as the sound.
    bool silentTrack = false;
    // Microseconds of source. -1 when it is unknown.
    qint64 durationUs = -1;
    // What the text fields show. Planned once for the whole run, so that
    // every task stamps the same {date} and {time} and its file's {index},
    // wherever and whenever it runs. A manifest without them (an older
    // one) takes the task's place and start instead.
    QString recipient;  // empty: a run without recipients
    int index = 0;      // the file's number in the plan, from 1; 0: unknown
    QDateTime runStart;
};

QJsonObject ToJson(const PlannedTask& t) {
    QJsonObject o{{QStringLiteral("source"), t.source},
                  {QStringLiteral("output"), t.output},
                  {QStringLiteral("options"), t.options},
                  {QStringLiteral("inputOptions"), t.inputOptions},
                  {QStringLiteral("hook"), t.hook},
                  {QStringLiteral("design"), t.design},
                  {QStringLiteral("silentTrack"), t.silentTrack},
                  {QStringLiteral("durationUs"), t.durationUs},
                  {QStringLiteral("index"), t.index},
                  // With the planner's offset from UTC: {date} and {time}
                  // show the planner's clock on every node.
                  {QStringLiteral("runStart"), t.runStart.toString(Qt::ISODate)}};
    // The key is written only for a run with recipients. FromJson reads an absent key as an empty
    // string, which means the same thing.
    if (!t.recipient.isEmpty()) o.insert(QStringLiteral("recipient"), t.recipient);
    return o;
}

std::optional<PlannedTask> FromJson(const QByteArray& line) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    // A malformed line or a non-object is no task. The caller reports its line number.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    PlannedTask t;
    t.source = o.value(QStringLiteral("source")).toString();
    t.output = o.value(QStringLiteral("output")).toString();
    t.options = o.value(QStringLiteral("options")).toString();
    t.inputOptions = o.value(QStringLiteral("inputOptions")).toString();
    t.hook = o.value(QStringLiteral("hook")).toBool();
    t.design = o.value(QStringLiteral("design")).toString();
    t.silentTrack = o.value(QStringLiteral("silentTrack")).toBool();
    // Absent keys fall back to defaults. durationUs becomes -1 and index becomes 0. An absent or
    // unreadable runStart gives an invalid QDateTime, which RunManifestTask replaces with its own
    // start time.
    t.durationUs = o.value(QStringLiteral("durationUs")).toInteger(-1);
    t.recipient = o.value(QStringLiteral("recipient")).toString();
    t.index = o.value(QStringLiteral("index")).toInt(0);
    t.runStart = QDateTime::fromString(o.value(QStringLiteral("runStart")).toString(), Qt::ISODate);
    // Source and output are the only fields a task cannot do without.
    if (t.source.isEmpty() || t.output.isEmpty()) return std::nullopt;
    return t;
}

// The manifest's lines; false with the reason when it cannot be read.
bool ReadManifest(const QString& path, std::vector<QByteArray>* lines, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read '%1': %2").arg(path, file.errorString());
        return false;
    }
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty()) lines->push_back(line);
    return true;
}

// "/out/a.mp4" gives "/out/a.mp4.result.json", in the same folder as the output.
QString ResultPath(const QString& output) { return output + QStringLiteral(".result.json"); }

}  // namespace

int RunPlan(const QStringList& arguments) {
    constexpr char kName[] = "corvane-cli plan";
    QStringList args = arguments;
    // These options are taken out of `args` first, so only the profile, design and file arguments
    // reach ParseProfileJobArgs.
    const std::optional<QString> out = TakeOption(&args, QStringLiteral("--out"));
    const std::optional<QString> list = TakeOption(&args, QStringLiteral("--list"));
    const std::optional<QString> threads = TakeOption(&args, QStringLiteral("--threads"));
    const std::optional<QString> recipientsPath = TakeOption(&args, QStringLiteral("--recipients"));
    const auto usageError = [&](const QString& problem) {
        std::fprintf(stderr, "%s: %s\n%s", kName, qPrintable(problem), kPlanUsage);
        return 2;
    };
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        std::printf("%s", kPlanUsage);
        return 0;
    }
    if (!out || out->isEmpty()) return usageError(QStringLiteral("--out MANIFEST.jsonl is required"));
    if (recipientsPath && recipientsPath->isEmpty()) return usageError(QStringLiteral("--recipients needs a file"));
    BuildEnvironment env;
    if (threads) {
        bool ok = false;
        // This only sets the processor count that BuildOutputOptions is given for each task.
        // Probing below uses the machine's count. "0" and "x" are both refused.
        env.ProcessorCount = threads->toInt(&ok);
        if (!ok || env.ProcessorCount < 1) return usageError(QStringLiteral("--threads takes a number of 1 or more"));
    }
    if (list) {
        // One file per line; blank lines are ignored.
        QFile file(*list);
        if (!file.open(QIODevice::ReadOnly)) {
            Complain(kName, QStringLiteral("Cannot read '%1': %2").arg(*list, file.errorString()));
            return 1;
        }
        // The list's names are placed after a single "--", which is added only if it is absent. A
        // trailing '\r' from CRLF files is cut off each name.
        if (!args.contains(QLatin1String("--"))) args << QStringLiteral("--");
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.trimmed().isEmpty()) args << QString::fromUtf8(line.endsWith('\r') ? line.chopped(1) : line);
    }
    ProfileJobArgs parsed;
    // A status of 0 or more means parsing has already ended the command (help or a usage error)
    // with that exit code. A negative status means go on.
    if (const int status = ParseProfileJobArgs(args, kName, kPlanUsage, &parsed); status >= 0) return status;
    OutputProfile profile;
    Design design;
    if (!LoadProfileAndDesign(parsed, kName, &profile, &design)) return 1;
    // Every task's builds, and the `hook` each task records, depend on whether this design needs
    // the frame hook.
    env.HookNeeded = design.NeedsFrameHook();
    QStringList recipients;
    if (recipientsPath && !ReadRecipientsOption(*recipientsPath, kName, &recipients)) return 1;

    QByteArray manifest;
    int skipped = 0, planned = 0, files = 0;
    // Read once, so every task of the plan stamps the same {date} and {time}.
    const QDateTime runStart = QDateTime::currentDateTime();
    QStringList paths;
    // Absolute paths are resolved here, so a task started in another working directory still names
    // the same sources.
    for (const QString& file : std::as_const(parsed.files)) paths << QFileInfo(file).absoluteFilePath();
    // A cluster's manifest may list thousands of files: probed on every core the process may use.
    std::vector<std::optional<TList_item>> probed =
        ProbeFiles(paths, ProbeThumbnail::Skip, MachineProcessorCount());
    for (qsizetype i = 0; i < parsed.files.size(); ++i) {
        const QString& file = parsed.files[i];
        // `probed` is parallel to `parsed.files`. An empty entry means the file was not
        // recognised.
        const std::optional<TList_item>& job = probed[static_cast<std::size_t>(i)];
        if (!job) {
            ++skipped;
            Complain(kName, file + QStringLiteral(": unrecognised, skipped"));
            continue;
        }
        // Only recognised files are counted, so {index} numbers files from 1 with no gaps. For
        // files a, b (unrecognised) and c, a gets 1 and c gets 2.
        ++files;
        // One task per recipient's copy, side by side, as a run in one
        // process builds them.
        for (int copy = 0; copy < CopiesPerJob(recipients); ++copy) {
            SourceFacts facts = SourceFactsOf(*job);
            PlannedTask task;
            // Decided before the builder raises the channel count to 2.
            task.silentTrack = facts.SourceChannels < 1;
            task.durationUs = facts.SourceDuration;
            task.source = facts.SourceFile;
            task.recipient = RecipientOfTask(copy, recipients);
            task.index = files;
            task.runStart = runStart;
            // Each recipient's copy gets its own name tag, so the builder is asked for a different
            // output name per copy.
            env.NameTag = recipients.isEmpty() ? QString() : RecipientFileName(task.recipient);
            const TOutputOptions output = BuildOutputOptions(profile, facts, env);
            // Every planned name is recorded in `env`, so later builds in this plan are given the
            // names already handed out.
            env.ClaimedNames.insert(output.FileName);
            task.output = output.FileName;
            task.options = output.Options;
            task.hook = output.VideoInputHook;
            task.inputOptions = BuildInputOptions(facts).Options;
            task.design = parsed.designPath.isEmpty() ? QString() : QFileInfo(parsed.designPath).absoluteFilePath();
            manifest += QJsonDocument(ToJson(task)).toJson(QJsonDocument::Compact) + '\n';
            ++planned;
        }
    }
    // When nothing could be planned, no manifest is written.
    if (planned == 0) {
        Complain(kName, QStringLiteral("no file to convert"));
        return 1;
    }
    QString error;
    if (!SaveWhole(*out, manifest, &error)) {
        Complain(kName, error);
        return 1;
    }
    // The index range is printed as the array to submit. Three tasks print "0-2".
    Write(QStringLiteral("Planned %1 task%2 in %3 (indices 0-%4).\n")
              .arg(planned)
              .arg(planned == 1 ? "" : "s")
              .arg(*out)
              .arg(planned - 1));
    // The manifest is written even if some files were skipped, but the exit status is 1 so a
    // script notices.
    return skipped == 0 ? 0 : 1;
}

int RunManifestTask(const QStringList& arguments, const char* usage) {
    constexpr char kName[] = "corvane-cli convert";
    QStringList args = arguments;
    const std::optional<QString> manifestPath = TakeOption(&args, QStringLiteral("--manifest"));
    std::optional<QString> index = TakeOption(&args, QStringLiteral("--task"));
    const auto usageError = [&](const QString& problem) {
        std::fprintf(stderr, "%s: %s\n%s", kName, qPrintable(problem), usage);
        return 2;
    };
    // A manifest task takes everything from its manifest line, so any other argument is refused.
    if (!args.isEmpty()) return usageError(QStringLiteral("--manifest takes no other option or file: ") + args.join(u' '));
    if (!manifestPath || manifestPath->isEmpty()) return usageError(QStringLiteral("--manifest needs a file"));
    // The array index of the scheduler's job stands in for --task.
    for (const char* variable : {"SLURM_ARRAY_TASK_ID", "JOB_COMPLETION_INDEX"})
        if (!index && qEnvironmentVariableIsSet(variable)) index = qEnvironmentVariable(variable);
    if (!index) return usageError(QStringLiteral("--task I is required (or SLURM_ARRAY_TASK_ID, JOB_COMPLETION_INDEX)"));
    bool ok = false;
    const int task = index->toInt(&ok);
    // toInt fails on an empty or non-numeric value. Negative values are refused too.
    if (!ok || task < 0) return usageError(QStringLiteral("the task index '%1' is not a number of 0 or more").arg(*index));

    std::vector<QByteArray> lines;
    QString error;
    if (!ReadManifest(*manifestPath, &lines, &error)) {
        Complain(kName, error);
        return 1;
    }
    if (task >= static_cast<int>(lines.size())) {
        Complain(kName, QStringLiteral("%1 has %2 tasks; there is no task %3").arg(*manifestPath).arg(lines.size()).arg(task));
        return 1;
    }
    const std::optional<PlannedTask> planned = FromJson(lines[static_cast<std::size_t>(task)]);
    if (!planned) {
        // The line number counts non-blank lines from 1, matching the task index plus one.
        Complain(kName, QStringLiteral("%1: line %2 is not a task").arg(*manifestPath).arg(task + 1));
        return 1;
    }

    // The result beside the output; written last, in one step.
    const QDateTime started = QDateTime::currentDateTimeUtc();
    QElapsedTimer clock;
    clock.start();
    // Every outcome after the task line is read ends here, except a refused claim. The result JSON
    // is saved whole beside the output, then one line is printed. Sizes are read at that moment,
    // so an output that was removed shows -1.
    const auto finish = [&](const QString& status, const QString& reason) {
        QJsonObject result{{QStringLiteral("task"), task},
                                 {QStringLiteral("status"), status},
                                 {QStringLiteral("reason"), reason},
                                 {QStringLiteral("source"), planned->source},
                                 {QStringLiteral("output"), planned->output},
                                 {QStringLiteral("options"), planned->options},
                                 {QStringLiteral("host"), HostName()},
                                 {QStringLiteral("started"), started.toString(Qt::ISODateWithMs)},
                                 {QStringLiteral("ended"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
                                 {QStringLiteral("seconds"), static_cast<double>(clock.elapsed()) / 1000.0},
                                 {QStringLiteral("sourceBytes"), SizeOf(planned->source)},
                                 {QStringLiteral("outputBytes"), SizeOf(planned->output)}};
        if (!planned->recipient.isEmpty()) result.insert(QStringLiteral("recipient"), planned->recipient);
        QString writeError;
        if (!SaveWhole(ResultPath(planned->output), QJsonDocument(result).toJson(QJsonDocument::Indented), &writeError))
            Complain(kName, writeError);
        if (status == QLatin1String("done"))
            Write(QStringLiteral("converted  %1 -> %2\n").arg(planned->source, planned->output));
        else
            Write(QStringLiteral("%1  %2: %3\n").arg(status, planned->source, reason));
    };

    Design design;
    if (!planned->design.isEmpty()) {
        QStringList warnings;
        if (!LoadDesignFile(planned->design, design, &error, &warnings)) {
            Complain(kName, error);
            // This happens before the output is claimed, so there is nothing to remove. Only the
            // result is written.
            finish(QStringLiteral("failed"), error);
            return 1;
        }
        for (const QString& w : warnings) Complain(kName, QStringLiteral("warning: ") + w);
    }
    // The old-film clip is opened only when the design uses Old Film and it is not open yet.
    // Failing to open it is a note, not a failure.
    if (design.EffectSettings.OldFilm != 0 && !SharedEffects().OldFilmClipOpen() && !SharedEffects().OpenOldFilmClip())
        Complain(kName, QStringLiteral("note: cannot open the old-film clip %1; Old Film goes without it")
                            .arg(DefaultOldFilmClipPath()));
    // From here on a signal stops the task and takes its output away.
    const InterruptGuard interrupts;
    // The planned name, taken exclusively: a file already there (the
    // output of an earlier attempt, say) is never written over.
    const OutputClaim claim = ClaimOutputFile(planned->output);
    // On a refused claim the task returns without writing a result, so a result file left by an
    // earlier attempt stays as it was.
    if (claim.Status != ClaimStatus::Claimed) {
        Complain(kName, claim.Status == ClaimStatus::Taken
                            ? QStringLiteral("'%1' exists already; remove it to convert task %2 again")
                                  .arg(planned->output)
                                  .arg(task)
                            : QStringLiteral("Cannot write '%1': %2").arg(planned->output, claim.Error));
        return 1;
    }
    // lstat does not follow links, and only a regular file is removed. A symlink or anything else
    // that appears at the output path is left alone. This is called on every failure after the
    // claim.
    const auto dropOutput = [&] {
        struct stat st {};
        if (::lstat(QFile::encodeName(planned->output).constData(), &st) == 0 && S_ISREG(st.st_mode))
            QFile::remove(planned->output);
    };

    LogSink log;
    // FFmpeg's messages go to this sink, and logLines collects them as the text for a failed
    // task's message.
    log.InstallAsFFmpegLogger();
    FFEncoder encoder;
    encoder.SetLogSink(&log);
    // The thread priority comes from the user's Setup/ThreadMode setting, with 3 when it is
    // absent.
    encoder.SetThreadPriority(UserSettings().ReadInteger(QStringLiteral("Setup"), QStringLiteral("ThreadMode"), 3));
    if (planned->hook) {
        // One task per process: its text fields take the task's own values,
        // as planned (an older manifest has none: the number is then the
        // task's place in the manifest, from 1, and the date and time are
        // when this task starts).
        design.Fields = JobFieldValues(planned->source, planned->index > 0 ? planned->index : task + 1,
                                       planned->runStart.isValid() ? planned->runStart : QDateTime::currentDateTime(),
                                       OutputFrameRate(planned->options, QString()), planned->recipient);
        // The design hook is only installed when plan decided the frame hook is needed for this
        // output.
        SetDesignHook(encoder, design);
    }
    QStringList logLines;
    // Lines emitted from other threads arrive as posted MetaCall events. The callback given to
    // AddConversionTask flushes them with sendPostedEvents before joining the lines.
    QObject::connect(&log, &LogSink::lineLogged, &log, [&logLines](const QString& line) { logLines << line; });

    // The temporary folder, and the silent track in it, are deleted when this object goes out of
    // scope at any return.
    QTemporaryDir trackFolder;
    QString silentTrack;
    SilentWaveGenerator silentTracks;
    if (planned->silentTrack) {
        bool made = false;
        silentTrack = SilentTrackPath(WithTrailingSeparator(trackFolder.path()), task);
        // Generation runs in the background. The loop runs only while the generator is still busy,
        // and `made` is set from its generated signal.
        if (trackFolder.isValid() && silentTracks.MakeSilentWave(silentTrack, SilentTrackSeconds(planned->durationUs))) {
            QEventLoop wait;
            QObject::connect(&silentTracks, &SilentWaveGenerator::generated, &wait, [&](bool generated) {
                made = generated;
                wait.quit();
            });
            if (silentTracks.Busy()) wait.exec();
        }
        if (!made) {
            dropOutput();
            finish(QStringLiteral("failed"), QStringLiteral("the silent track could not be made: ") +
                                                 silentTracks.LastErrorMessage());
            return 1;
        }
    }
    // The output is taken from the plan as written, not built again, so the plan's choices hold on
    // every node.
    TOutputOptions output;
    output.FileName = planned->output;
    output.Options = planned->options;
    output.VideoInputHook = planned->hook;
    const TaskBuildResult added = AddConversionTask(encoder, TInputOptions{planned->source, planned->inputOptions}, output,
                                                    silentTrack, [&] {
                                                        QCoreApplication::sendPostedEvents(&log, QEvent::MetaCall);
                                                        return logLines.join(QLatin1Char('\n'));
                                                    });
    if (!added.Ok) {
        dropOutput();
        finish(QStringLiteral("failed"), added.Message.Text);
        return 1;
    }

    TTerminateInfo ended;
    // A signal that arrived after the guard was made but before this point stops the task before
    // it starts.
    bool stopped = InterruptGuard::Interrupted();
    QEventLoop loop;
    QObject::connect(&encoder, &FFEncoder::terminated, &loop, [&](const TTerminateInfo& info) {
        // A signal with a task index records that task's outcome. A negative index means the
        // encoder has finished altogether and ends the loop.
        if (info.TaskIndex >= 0) ended = info;
        else loop.quit();
    });
    QTimer watch;
    // The signal handler only sets a flag. This timer polls it every 100 ms and does the stopping
    // on the event loop's thread.
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        if (!InterruptGuard::Interrupted()) return;
        stopped = true;
        encoder.Stop(true);
        loop.quit();
    });
    watch.start(100);
    Write(QStringLiteral("Converting task %1: %2 -> %3\n").arg(task).arg(planned->source, planned->output));
    // Only one task was added, so the encoder starts with that one.
    if (!stopped && !encoder.StartTask(1)) {
        dropOutput();
        finish(QStringLiteral("failed"), QStringLiteral("the conversion could not start: ") + encoder.LastErrorMessage());
        return 1;
    }
    if (!stopped) loop.exec();
    watch.stop();
    if (stopped) {
        // Half a file is no use (an MP4 has no index yet): it goes.
        dropOutput();
        finish(QStringLiteral("failed"), QStringLiteral("stopped by a signal before the end"));
        // 130 is the shell's code for an end by Ctrl+C. It is returned for SIGTERM too.
        return 130;
    }
    if (!ended.Finished) {
        dropOutput();
        finish(QStringLiteral("failed"), ended.Message.isEmpty() ? QStringLiteral("the conversion failed") : ended.Message);
        return 1;
    }
    // A non-negative SourceEndedUs means the source ended before its expected length. The output
    // is kept, but it is reported as incomplete with exit status 1.
    if (ended.SourceEndedUs >= 0) {
        finish(QStringLiteral("incomplete"),
               IncompleteSourceWarning(planned->source, ended.SourceEndedUs, ended.SourceExpectedUs));
        return 1;
    }
    finish(QStringLiteral("done"), QString());
    return 0;
}

int RunReport(const QStringList& args) {
    constexpr char kName[] = "corvane-cli report";
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        std::printf("%s", kReportUsage);
        return 0;
    }
    // Exactly one argument is accepted, and it must not start with "--".
    if (args.size() != 1 || args.front().startsWith(QLatin1String("--"))) {
        std::fprintf(stderr, "%s: one manifest is needed\n%s", kName, kReportUsage);
        return 2;
    }
    std::vector<QByteArray> lines;
    QString error;
    if (!ReadManifest(args.front(), &lines, &error)) {
        Complain(kName, error);
        return 1;
    }
    int done = 0, incomplete = 0, failed = 0, missing = 0;
    QStringList again;  // indices to submit again
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::optional<PlannedTask> planned = FromJson(lines[i]);
        // A task with no readable result file yet stays "missing".
        QString status = QStringLiteral("missing");
        QString reason;
        QString source = planned ? planned->source : QString();
        if (planned && !planned->recipient.isEmpty()) source += QStringLiteral(" for ") + planned->recipient;
        if (!planned) {
            status = QStringLiteral("failed");
            reason = QStringLiteral("line %1 of the manifest is not a task").arg(i + 1);
        } else if (QFile result(ResultPath(planned->output)); result.open(QIODevice::ReadOnly)) {
            // Unreadable JSON gives an empty object. Its empty status then counts as failed below.
            const QJsonObject o = QJsonDocument::fromJson(result.readAll()).object();
            status = o.value(QStringLiteral("status")).toString();
            reason = o.value(QStringLiteral("reason")).toString();
            // A "done" result is only believed while the output still exists and is not empty.
            if (status == QLatin1String("done") && SizeOf(planned->output) <= 0) {
                status = QStringLiteral("failed");
                reason = QStringLiteral("the output '%1' is gone").arg(planned->output);
            } else if (status != QLatin1String("done") && status != QLatin1String("incomplete")) {
                status = QStringLiteral("failed");
            }
        }
        if (status == QLatin1String("done")) ++done;
        else if (status == QLatin1String("incomplete")) ++incomplete;
        else if (status == QLatin1String("failed")) ++failed;
        else ++missing;
        if (status != QLatin1String("done")) again << QString::number(i);
        // The index is right-aligned in 5 columns and the status left-aligned in 10, giving lines
        // such as "    3  failed      /in/a.mov for X: reason".
        Write(QStringLiteral("%1  %2  %3%4\n")
                  .arg(i, 5)
                  .arg(status, -10)
                  .arg(source, reason.isEmpty() ? QString() : QStringLiteral(": ") + reason));
    }
    Write(QStringLiteral("%1 done, %2 incomplete, %3 failed, %4 missing of %5 tasks.\n")
              .arg(done)
              .arg(incomplete)
              .arg(failed)
              .arg(missing)
              .arg(lines.size()));
    // The indices of tasks not done are joined with commas, such as "3,7", the form an array job's
    // index list takes.
    if (!again.isEmpty()) Write(QStringLiteral("Not done: %1\n").arg(again.join(QLatin1Char(','))));
    // The exit status is 0 only when every task is done. An empty manifest gives 1.
    return done == static_cast<int>(lines.size()) && !lines.empty() ? 0 : 1;
}

}  // namespace corvane::cli
