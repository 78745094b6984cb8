/*
 * Decides how each path of an add is filed: unusable name, duplicate of an existing job, rejected
 * probe, or new job appended to Jobs, with the outcomes counted in an AddReport. One filter table
 * feeds both the dialog's filter strings and the extension test of folder adds. A folder is listed
 * by raw bytes so that names which are not UTF-8 reach FileNameUsable and get reported.
 */
#include "app/job_adding.h"

#include "app/probe.h"
#include "media/ff_decoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

#include <dirent.h>
#include <sys/stat.h>

namespace corvane {

namespace {

void Call(const std::function<void()>& hook) {
    // Empty hooks are skipped rather than called, since calling an empty std::function throws.
    if (hook) hook();
}

// Any letter of the pattern in either case: "*.avi" -> "*.[aA][vV][iI]".
QString CaselessGlob(const QString& pattern) {
    if (pattern == QLatin1String("*.*")) return QStringLiteral("*");
    QString glob;
    for (const QChar c : pattern) {
        const QChar lower = c.toLower();
        const QChar upper = c.toUpper();
        // Only characters with two distinct cases are bracketed. "*.m2ts" becomes
        // "*.[mM]2[tT][sS]"; digits, '.', '-' and '*' stay as they are.
        if (lower != upper)
            glob += QLatin1Char('[') + lower + upper + QLatin1Char(']');
        else
            glob += c;
    }
    return glob;
}

// Probes one path and files the outcome.
void ProbeInto(Jobs& jobs, FFDecoder& decoder, const QString& path, AddReport& report, const AddHooks& hooks) {
    std::optional<TList_item> job = ProbeFile(decoder, path);
    // A rejected probe is only reported and runs no hook. An accepted job goes to the end of the
    // list before jobAdded runs.
    if (!job) {
        report.AddUnrecognised(path);
        return;
    }
    jobs.JobList.push_back(std::move(*job));
    Call(hooks.jobAdded);
}

}  // namespace

const std::vector<VideoFileFilter>& VideoFileFilters() {
    static const std::vector<VideoFileFilter> filters = {
        {QStringLiteral("AVI *.avi;*.avm;*.avs"), QStringLiteral("*.avi;*.avm;*.avs")},
        {QStringLiteral("MPEG *.mpg;*.mpeg;*.m1v;*.mp2;*.DAT"), QStringLiteral("*.mpg;*.mpeg;*.m1v;*.mp2;*.DAT")},
        {QStringLiteral("Windows Media *.wmv;*.wm;*.asf"), QStringLiteral("*.wmv;*.wm;*.asf")},
        {QStringLiteral("DVD *.vob"), QStringLiteral("*.vob")},
        {QStringLiteral("MicroSoft TV *.dvr-ms"), QStringLiteral("*.dvr-ms")},
        {QStringLiteral("RealMedia *.rm;*.rmvb"), QStringLiteral("*.rm;*.rmvb")},
        {QStringLiteral("Flash Video *.flv;*.swf"), QStringLiteral("*.flv;*.swf")},
        {QStringLiteral("QuickTime *.mov"), QStringLiteral("*.mov")},
        {QStringLiteral("Other Video Files *.mp4;*.3gp;*.mkv;*.ogm;*.ts;*.tp;*.ifo;*.nsv;*.m2ts;*.mts"),
         QStringLiteral("*.mp4;*.3gp;*.mkv;*.ogm;*.ts;*.tp;*.ifo;*.nsv;*.m2ts;*.mts")},
        {QStringLiteral("All Supported Video Files  *.AVI;*.AVM;*.ASF;*.WMV;*.AVS;*.FLV;*.SWF;*.MKV;*.MOV;*.3GP;"
                        "*.MP4;*.MPG;*.MPEG;*.DAT;*.OGM;*.VOB;*.RM;*.RMVB;*.TS;*.TP;*.IFO;*.NSV;*.M2TS;*.MTS"),
         QStringLiteral("*.AVI;*.AVM;*.ASF;*.WMV;*.AVS;*.FLV;*.SWF;*.MKV;*.MOV;*.3GP;*.MP4;*.MPG;*.MPEG;*.DAT;"
                        "*.OGM;*.VOB;*.RM;*.RMVB;*.TS;*.TP;*.IFO;*.NSV;*.M2TS;*.MTS")},
        {QStringLiteral("All Files *.*"), QStringLiteral("*.*")},
    };
    return filters;
}

QString VideoFileFilterString() {
    QStringList parts;
    // Each entry adds its description and then its patterns, so pieces alternate: "AVI
    // *.avi;*.avm;*.avs|*.avi;*.avm;*.avs|MPEG ...".
    for (const VideoFileFilter& f : VideoFileFilters()) parts << f.description << f.patterns;
    return parts.join(QLatin1Char('|'));
}

QStringList VideoFileDialogFilters() {
    QStringList filters;
    for (const VideoFileFilter& f : VideoFileFilters()) {
        QStringList globs;
        // Patterns split on ';' with empty pieces dropped, and the globs are joined by spaces
        // inside the parentheses.
        for (const QString& p : f.patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) globs << CaselessGlob(p);
        filters << f.description + QStringLiteral(" (") + globs.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}

QString AcceptedExtensionText() { return VideoFileFilterString().toLower(); }

bool ExtensionAccepted(const QString& fileName) {
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return false;
    // Built on the first call and kept. The test is a substring search of the whole text,
    // descriptions included.
    static const QString accepted = AcceptedExtensionText();
    // mid(dot) keeps the dot: "clip.MKV" gives ".mkv", which is found.
    return accepted.contains(fileName.mid(dot).toLower());
}

QStringList FolderFiles(const QString& folder) {
    QString base = folder;
    // Adds the separator only when missing, so the byte paths below join without doubling it.
    if (!base.endsWith(QDir::separator())) base += QDir::separator();
    // Listed by bytes: Qt's own listing checks each entry's kind under its
    // decoded name, which silently drops names that are not UTF-8; here they
    // stay in the list so that the add can say why they cannot be used.
    const QByteArray baseBytes = QFile::encodeName(base);
    QStringList files;
    DIR* dir = ::opendir(baseBytes.constData());
    // A folder that cannot be opened gives an empty list, so the add reports nothing.
    if (!dir) return files;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        // This skips ".", ".." and hidden names alike.
        if (name.startsWith('.')) continue;
        struct stat st;
        // A link to a folder counts as a folder; a broken link is listed.
        if (::stat((baseBytes + name).constData(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        // decodeName puts replacement marks where the bytes are not UTF-8, which FileNameUsable
        // then detects.
        files << base + QFile::decodeName(name);
    }
    ::closedir(dir);
    return files;
}

bool FileNameUsable(const QString& path) {
    // A path without a replacement mark counts as usable without touching the disk.
    if (!path.contains(QChar::ReplacementCharacter)) return true;
    // A name may hold the mark itself, written as valid UTF-8.
    struct stat st;
    // lstat finds the file only if the mark really is part of its name. Because lstat does not
    // follow links, a broken link still counts.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

void AddFiles(Jobs& jobs, FFDecoder& decoder, const QStringList& paths, AddReport& report, const AddHooks& hooks) {
    for (const QString& path : paths) {
        // The hook runs before the checks, so any job-list change made by a handler is seen by
        // HasJobFor.
        Call(hooks.letMessagesRun);
        if (!FileNameUsable(path))
            report.AddUnusableName(path);
        else if (HasJobFor(jobs, path))
            report.AddDuplicate(path);
        else
            ProbeInto(jobs, decoder, path, report, hooks);
    }
}

void AddFolder(Jobs& jobs, FFDecoder& decoder, const QString& folder, AddReport& report, const AddHooks& hooks) {
    // The folder is listed once at the start; files that appear later are not added.
    for (const QString& path : FolderFiles(folder)) {
        // Each file has its own try, so an exception stops only that file.
        try {
            if (!FileNameUsable(path)) {
                report.AddUnusableName(path);
            } else if (HasJobFor(jobs, path)) {
                report.AddDuplicate(path);
            } else if (!ExtensionAccepted(QFileInfo(path).fileName())) {
                // The command-line tool takes any file that probes as a
                // video (.webm, a name without extension); a folder's other
                // files are only counted.
                Call(hooks.letMessagesRun);
                // This is the same probe as ProbeInto, but a rejection is only counted as skipped
                // and the path is not listed.
                std::optional<TList_item> job = ProbeFile(decoder, path);
                if (!job) {
                    report.AddSkipped();
                } else {
                    jobs.JobList.push_back(std::move(*job));
                    Call(hooks.jobAdded);
                }
            } else {
                Call(hooks.letMessagesRun);
                ProbeInto(jobs, decoder, path, report, hooks);
            }
        } catch (const std::exception&) {
            // After a failure the decoder is closed and the hook sounds. Nothing is reported for
            // the file, and the loop goes on to the next one.
            decoder.Close();
            Call(hooks.beep);
        }
    }
}

}  // namespace corvane
