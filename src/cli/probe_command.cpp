// corvane-cli probe: what the job list would hold for each file.
#include "app/probe.h"
#include "cli/commands.h"
#include "media/ff_decoder.h"
#include "platform/terminal_text.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>

namespace corvane::cli {

namespace {

// Unlike the options command's PrintLine, this one does not flush. RunProbe flushes once per file
// instead.
void PrintLine(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
}

// The float as its shortest decimal ("1.7777778", not 1.7777777910232544).
double ShortestFloat(float value) {
    // The last of the 32 bytes is kept out of to_chars' range, leaving room for the terminator
    // written at result.ptr. Parsing the shortest text back gives the double closest to it, which
    // JSON then prints briefly.
    char text[32] = {};
    const auto result = std::to_chars(text, text + sizeof text - 1, value);
    *result.ptr = '\0';
    return std::stod(text);
}

// QJsonObject writes these keys sorted, not in this order. Duration is cast to qint64 so it uses
// QJsonValue's integer constructor.
QJsonObject JobJson(const TList_item& job) {
    return QJsonObject{
        {QStringLiteral("FileName"), job.FileName},
        {QStringLiteral("DisplayName"), job.DisplayName},
        {QStringLiteral("DurationText"), job.DurationText},
        {QStringLiteral("FileSizeText"), job.FileSizeText},
        {QStringLiteral("InputFormat"), job.InputFormat},
        {QStringLiteral("FrameRateText"), job.FrameRateText},
        {QStringLiteral("VideoBitrateText"), job.VideoBitrateText},
        {QStringLiteral("AudioBitrateText"), job.AudioBitrateText},
        {QStringLiteral("AudioChannels"), job.AudioChannels},
        {QStringLiteral("AspectRatio"), ShortestFloat(job.AspectRatio)},
        {QStringLiteral("AudioCodec"), job.AudioCodec},
        {QStringLiteral("VideoCodec"), job.VideoCodec},
        {QStringLiteral("Width"), job.Width},
        {QStringLiteral("Height"), job.Height},
        {QStringLiteral("Duration"), static_cast<qint64>(job.Duration)},
    };
}

// Builds one human-readable line. With precision 6 in 'g' form, an aspect of 16/9 prints as
// 1.77778.
QString JobText(const TList_item& job) {
    QString audio = QStringLiteral("no audio");
    // A negative channel count marks a file with no audio stream. Its codec and bitrate are then
    // left out.
    if (job.AudioChannels >= 0)
        audio = QStringLiteral("%1, %2 ch, %3 kb/s").arg(job.AudioCodec).arg(job.AudioChannels).arg(job.AudioBitrateText);
    return QStringLiteral("%1: %2 %3x%4, %5 fps, %6 kb/s, aspect %7; %8; %9; %10")
        .arg(job.FileName, job.VideoCodec)
        .arg(job.Width)
        .arg(job.Height)
        .arg(job.FrameRateText, job.VideoBitrateText)
        .arg(static_cast<double>(job.AspectRatio), 0, 'g', 6)
        .arg(audio, job.DurationText, job.FileSizeText);
}

void PrintUsage(FILE* out) {
    std::fprintf(out, "Usage: corvane-cli probe [--json] FILE...\n");
}

}  // namespace

// Options are recognised only until "--". After it, even "--json" or "-h" is taken as a file name.
int RunProbe(const QStringList& args) {
    bool json = false;
    bool options = true;
    QStringList files;
    for (const QString& arg : args) {
        if (options && arg == QLatin1String("--")) {
            options = false;
        } else if (options && arg == QLatin1String("--json")) {
            json = true;
        } else if (options && (arg == QLatin1String("--help") || arg == QLatin1String("-h"))) {
            PrintUsage(stdout);
            return 0;
        } else if (options && arg.startsWith(QLatin1String("--"))) {
            std::fprintf(stderr, "corvane-cli probe: unknown option '%s'\n", qPrintable(TerminalSafe(arg)));
            PrintUsage(stderr);
            return 2;
        } else {
            files << arg;
        }
    }
    // Giving no file is a usage error, exit status 2.
    if (files.isEmpty()) {
        PrintUsage(stderr);
        return 2;
    }
    FFDecoder decoder;
    bool all = true;
    for (const QString& file : files) {
        const std::optional<TList_item> job = ProbeFile(decoder, file);
        // One unrecognised file makes the exit status 1, but probing continues with the rest.
        all = all && job.has_value();
        if (json) {
            const QJsonObject object = job ? JobJson(*job)
                                           : QJsonObject{{QStringLiteral("FileName"), file},
                                                         {QStringLiteral("unrecognised"), true}};
            PrintLine(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
        } else {
            // Names may hold control characters; JSON escapes them itself.
            PrintLine(TerminalSafe(job ? JobText(*job) : file + QStringLiteral(": unrecognised")));
        }
        // Flushing after each file lets a consumer of the pipe act on each result as it arrives.
        std::fflush(stdout);
    }
    return all ? 0 : 1;
}

}  // namespace corvane::cli
