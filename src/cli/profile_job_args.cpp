/*
 * Handles the arguments and files that profile-based commands share. ParseProfileJobArgs first
 * fills a ProfileJobArgs; then LoadProfileAndDesign reads the profile, whose default output folder
 * comes from the user's Setup.ini, and reads the design when one is named. Complaints go to stderr
 * prefixed with the command name and made terminal-safe with line breaks kept. TakeOption and
 * ReadRecipientsOption are helpers that other commands call on their own argument lists.
 */
#include "cli/profile_job_args.h"

#include "layers/design_file.h"
#include "output/profile_file.h"
#include "output/recipients.h"
#include "platform/folders.h"
#include "platform/terminal_text.h"

#include <algorithm>
#include <cstdio>

namespace corvane::cli {

namespace {

// The trailing separator lets file names be appended directly, as UserSettings does with
// Setup.ini.
QString UserDataFolder() { return WithTrailingSeparator(DocumentsFolder() + QStringLiteral("Teskel/Corvane")); }

void Complain(const char* name, const QString& text) {
    // Line breaks are kept so that multi-line error texts keep their layout.
    std::fprintf(stderr, "%s: %s\n", name, TerminalSafe(QByteArrayView(text.toUtf8()), LineBreaks::Keep).constData());
}

}  // namespace

std::optional<QString> TakeOption(QStringList* args, const QString& name) {
    std::optional<QString> value;
    // Every occurrence before a "--" is removed, and the last one wins. Stepping i back rechecks
    // the slot that now holds the following argument. For example, ["--to", "x", "f"] with "--to"
    // yields "x" and leaves ["f"].
    for (qsizetype i = 0; i < args->size(); ++i) {
        const QString& a = args->at(i);
        if (a == QLatin1String("--")) break;
        if (a == name) {
            // The next argument is taken as the value whatever it is, even "--". A trailing option
            // takes an empty value and removes only itself, since min(2, remaining) is 1.
            value = i + 1 < args->size() ? args->at(i + 1) : QString();
            args->remove(i, std::min<qsizetype>(2, args->size() - i));
            --i;
        } else if (a.startsWith(name + QLatin1Char('='))) {
            value = a.mid(name.size() + 1);
            args->remove(i);
            --i;
        }
    }
    return value;
}

bool ReadRecipientsOption(const QString& path, const char* name, QStringList* recipients) {
    QString error;
    const std::optional<QStringList> list = ReadRecipientFile(path, &error);
    // On failure, recipients is left as it was.
    if (!list) {
        Complain(name, error);
        return false;
    }
    // A readable file that names nobody is also refused.
    if (list->isEmpty()) {
        Complain(name, QStringLiteral("'%1' names no recipient").arg(path));
        return false;
    }
    *recipients = *list;
    return true;
}

IniSettings UserSettings() { return IniSettings(UserDataFolder() + QStringLiteral("Setup.ini")); }

int ParseProfileJobArgs(const QStringList& args, const char* name, const char* usage, ProfileJobArgs* out) {
    auto fail = [&](const QString& problem) {
        std::fprintf(stderr, "%s: %s\n%s", name, qPrintable(TerminalSafe(problem)), usage);
        return 2;
    };
    bool options = true;
    // File names are appended to out->files, so any files already in out are kept. A repeated
    // --profile or --design overrides the earlier one.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (options && a == QLatin1String("--")) {
            options = false;
        } else if (options && (a == QLatin1String("--help") || a == QLatin1String("-h"))) {
            std::printf("%s", usage);
            return 0;
        } else if (options && (a == QLatin1String("--profile") || a == QLatin1String("--design"))) {
            // The following argument is taken as the path even if it starts with "--".
            if (i + 1 >= args.size()) return fail(a + QStringLiteral(" needs a file"));
            (a == QLatin1String("--profile") ? out->profilePath : out->designPath) = args[++i];
        } else if (options && a.startsWith(QLatin1String("--profile="))) {
            // The offset 10 is the length of "--profile=". An empty value here later fails the
            // required check.
            out->profilePath = a.mid(10);
        } else if (options && a.startsWith(QLatin1String("--design="))) {
            // The offset 9 is the length of "--design=".
            out->designPath = a.mid(9);
        } else if (options && a.startsWith(QLatin1String("--"))) {
            return fail(QStringLiteral("unknown option ") + a);
        } else {
            out->files << a;
        }
    }
    // A missing profile is reported before missing files.
    if (out->profilePath.isEmpty()) return fail(QStringLiteral("--profile is required"));
    if (out->files.isEmpty()) return fail(QStringLiteral("no video file given"));
    return -1;
}

bool LoadProfileAndDesign(const ProfileJobArgs& args, const char* name, OutputProfile* profile, Design* design) {
    QString error;
    // The default folder is computed before loading, so the profile can fall back to it.
    const QString folder = InitialOutputFolder(UserSettings(), UserDataFolder(), ProgramFolder());
    if (!LoadProfileFile(args.profilePath, folder, profile, &error)) {
        Complain(name, error);
        return false;
    }
    // Without a design path, design is left untouched.
    if (args.designPath.isEmpty()) return true;
    QStringList warnings;
    if (!LoadDesignFile(args.designPath, *design, &error, &warnings)) {
        Complain(name, error);
        return false;
    }
    // Warnings are printed but do not make loading fail.
    for (const QString& w : warnings) Complain(name, QStringLiteral("warning: ") + w);
    return true;
}

}  // namespace corvane::cli
