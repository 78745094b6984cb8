// corvane-cli options: the encoder options a conversion run would give each
// file, without converting anything.
#include "app/probe.h"
#include "cli/commands.h"
#include "cli/profile_job_args.h"
#include "layers/design_file.h"
#include "media/ff_decoder.h"
#include "output/option_builder.h"
#include "output/profile_file.h"
#include "platform/folders.h"
#include "platform/ini_settings.h"
#include "platform/terminal_text.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>
#include <optional>

namespace corvane::cli {

namespace {

// Printed on --help and after every usage error that ParseProfileJobArgs reports.
constexpr char kUsage[] = "Usage: corvane-cli options --profile PROFILE.json [--design DESIGN.json] FILE...\n";

constexpr char kName[] = "corvane-cli options";

// Each line is flushed at once, so a reader on a pipe gets every file's result as soon as it is
// built.
void PrintLine(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

// A JSON string or literal, as it appears inside an object.
QString JsonValueText(const QJsonValue& value) {
    // Wrapping the value in a one-element array lets QJsonDocument escape a bare string or
    // literal. For example, a"b comes out as ["a\"b"], and mid(1, size - 2) strips the two
    // brackets.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// The fields in the order a reader expects them, which QJsonObject (sorted
// by key) would not keep.
QString ObjectText(std::initializer_list<std::pair<const char*, QJsonValue>> fields) {
    // Both key and value are JSON-escaped and joined in the given order. {{"FileName", "a.mp4"},
    // {"unrecognised", true}} gives {"FileName":"a.mp4","unrecognised":true}.
    QStringList parts;
    for (const auto& [key, value] : fields)
        parts << JsonValueText(QLatin1String(key)) + QLatin1Char(':') + JsonValueText(value);
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

}  // namespace

int RunOptions(const QStringList& args) {
    ProfileJobArgs parsed;
    // A status of 0 or more ends the command: 0 after --help, 2 on a usage error. -1 means the
    // arguments are complete and the command goes on.
    if (const int status = ParseProfileJobArgs(args, kName, kUsage, &parsed); status >= 0) return status;
    const QStringList& files = parsed.files;
    OutputProfile profile;
    Design design;
    if (!LoadProfileAndDesign(parsed, kName, &profile, &design)) return 1;
    // This is only a warning, so the options are still listed for every file.
    if (profile.OutputTo == Destination::NewFolder && !QFileInfo(profile.Edit1).isDir())
        std::fprintf(stderr, "corvane-cli options: warning: the output folder %s does not exist; a run would stop\n",
                     qPrintable(TerminalSafe(profile.Edit1)));

    // One environment serves all files. HookNeeded is set once from the design, and ClaimedNames
    // grows as the files are built.
    BuildEnvironment env;
    env.HookNeeded = design.NeedsFrameHook();

    FFDecoder decoder;
    bool all = true;
    for (const QString& file : files) {
        const std::optional<TList_item> job = ProbeFile(decoder, QFileInfo(file).absoluteFilePath(), ProbeThumbnail::Skip);
        // An unreadable or unknown file still gets a line, and the remaining files are handled.
        // The exit status becomes 1.
        if (!job) {
            all = false;
            PrintLine(ObjectText({{"FileName", file}, {"unrecognised", true}}));
            continue;
        }
        SourceFacts facts = SourceFactsOf(*job);
        const TOutputOptions output = BuildOutputOptions(profile, facts, env);
        // The name is recorded in the shared environment before the next file is built. Later
        // calls to BuildOutputOptions therefore receive every earlier file's output name, so the
        // order of the files can matter.
        env.ClaimedNames.insert(output.FileName);
        PrintLine(ObjectText({{"FileName", file},
                              {"Options", output.Options},
                              {"Output", output.FileName},
                              {"Hook", output.VideoInputHook}}));
    }
    // Returns 0 only when every file was recognised.
    return all ? 0 : 1;
}

}  // namespace corvane::cli
