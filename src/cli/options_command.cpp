// corvane-cli options: the encoder options a conversion run would give each
// file, without converting anything.
#include "app/probe.h"
#include "cli/commands.h"
#include "layers/design_file.h"
#include "media/ff_decoder.h"
#include "output/option_builder.h"
#include "output/profile_file.h"
#include "platform/folders.h"
#include "platform/ini_settings.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>
#include <optional>

namespace corvane::cli {

namespace {

constexpr char kUsage[] = "Usage: corvane-cli options --profile PROFILE.json [--design DESIGN.json] FILE...\n";

int Usage(const QString& problem) {
    std::fprintf(stderr, "corvane-cli options: %s\n%s", qPrintable(problem), kUsage);
    return 2;
}

void PrintLine(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

// A JSON string or literal, as it appears inside an object.
QString JsonValueText(const QJsonValue& value) {
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// The fields in the order a reader expects them, which QJsonObject (sorted
// by key) would not keep.
QString ObjectText(std::initializer_list<std::pair<const char*, QJsonValue>> fields) {
    QStringList parts;
    for (const auto& [key, value] : fields)
        parts << JsonValueText(QLatin1String(key)) + QLatin1Char(':') + JsonValueText(value);
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

// Edit1's start value in the window: the OutputDIR setting of the user's
// data folder, read without creating anything.
QString WindowOutputFolder() {
    const QString data = WithTrailingSeparator(DocumentsFolder() + QStringLiteral("Teskel/Corvane"));
    return InitialOutputFolder(IniSettings(data + QStringLiteral("Setup.ini")), data, ProgramFolder());
}

}  // namespace

int RunOptions(const QStringList& args) {
    QString profilePath, designPath;
    QStringList files;
    bool options = true;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (options && a == QLatin1String("--")) {
            options = false;
        } else if (options && (a == QLatin1String("--help") || a == QLatin1String("-h"))) {
            std::printf("%s", kUsage);
            return 0;
        } else if (options && (a == QLatin1String("--profile") || a == QLatin1String("--design"))) {
            if (i + 1 >= args.size()) return Usage(a + QStringLiteral(" needs a file"));
            (a == QLatin1String("--profile") ? profilePath : designPath) = args[++i];
        } else if (options && a.startsWith(QLatin1String("--profile="))) {
            profilePath = a.mid(10);
        } else if (options && a.startsWith(QLatin1String("--design="))) {
            designPath = a.mid(9);
        } else if (options && a.startsWith(QLatin1String("--"))) {
            return Usage(QStringLiteral("unknown option ") + a);
        } else {
            files << a;
        }
    }
    if (profilePath.isEmpty()) return Usage(QStringLiteral("--profile is required"));
    if (files.isEmpty()) return Usage(QStringLiteral("no video file given"));

    OutputProfile profile;
    QString error;
    if (!LoadProfileFile(profilePath, WindowOutputFolder(), &profile, &error)) {
        std::fprintf(stderr, "corvane-cli options: %s\n", qPrintable(error));
        return 1;
    }
    Design design;
    if (!designPath.isEmpty()) {
        QStringList warnings;
        if (!LoadDesignFile(designPath, design, &error, &warnings)) {
            std::fprintf(stderr, "corvane-cli options: %s\n", qPrintable(error));
            return 1;
        }
        for (const QString& w : warnings) std::fprintf(stderr, "corvane-cli options: warning: %s\n", qPrintable(w));
    }
    if (profile.OutputTo == Destination::NewFolder && !QFileInfo(profile.Edit1).isDir())
        std::fprintf(stderr, "corvane-cli options: warning: the output folder %s does not exist; a run would stop\n",
                     qPrintable(profile.Edit1));

    BuildEnvironment env;
    env.HookNeeded = design.NeedsFrameHook();

    FFDecoder decoder;
    bool all = true;
    for (const QString& file : files) {
        const std::optional<TList_item> job = ProbeFile(decoder, QFileInfo(file).absoluteFilePath());
        if (!job) {
            all = false;
            PrintLine(ObjectText({{"FileName", file}, {"unrecognised", true}}));
            continue;
        }
        SourceFacts facts = SourceFactsOf(*job);
        const TOutputOptions output = BuildOutputOptions(profile, facts, env);
        env.ClaimedNames.insert(output.FileName);
        PrintLine(ObjectText({{"FileName", file},
                              {"Options", output.Options},
                              {"Output", output.FileName},
                              {"Hook", output.VideoInputHook}}));
    }
    return all ? 0 : 1;
}

}  // namespace corvane::cli
