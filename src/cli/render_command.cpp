// corvane-cli render: one picture watermarked with a design at one time,
// composed exactly as the conversion's frame hook composes a video frame.
#include "cli/commands.h"
#include "effects/effects.h"
#include "effects/old_film.h"
#include "layers/compose.h"
#include "layers/design_file.h"
#include "layers/numeric.h"
#include "layers/picture_file.h"
#include "output/design_hook.h"
#include "platform/output_file.h"
#include "platform/regular_file.h"
#include "platform/terminal_text.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QImageReader>

#include <cmath>
#include <cstdio>

namespace corvane::cli {

namespace {

constexpr char kUsage[] =
    "Usage: corvane-cli render --design DESIGN.json --time SECONDS [--no-effects]\n"
    "                          [--recipient NAME] [--rate FPS] IN OUT.png\n";

int Usage(const char* problem) {
    std::fprintf(stderr, "corvane-cli render: %s\n%s", problem, kUsage);
    return 2;
}

// The effects as the conversion applies them, with the program's shared
// scratch lines and old-film clip.
EffectsFunction RenderEffects(const EffectValues& settings) {
    if (settings.OldFilm != 0 && !SharedEffects().OldFilmClipOpen() && !SharedEffects().OpenOldFilmClip())
        std::fprintf(stderr, "corvane-cli render: note: cannot open the old-film clip %s; Old Film goes without it\n",
                     qPrintable(DefaultOldFilmClipPath()));
    return ConversionEffects();
}

}  // namespace

int RunRender(const QStringList& args) {
    QString designPath, timeText, recipient, rateText = QStringLiteral("25");
    bool haveTime = false, noEffects = false;
    QStringList files;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::printf("%s", kUsage);
            return 0;
        }
        if (a == QLatin1String("--no-effects")) {
            noEffects = true;
        } else if (a == QLatin1String("--design") || a == QLatin1String("--time")) {
            // The value may start with '-' (negative times).
            if (i + 1 >= args.size()) return Usage(qPrintable(a + QStringLiteral(" needs a value")));
            (a == QLatin1String("--design") ? designPath : timeText) = args[++i];
            haveTime = haveTime || a == QLatin1String("--time");
        } else if (a == QLatin1String("--recipient") || a == QLatin1String("--rate")) {
            if (i + 1 >= args.size()) return Usage(qPrintable(a + QStringLiteral(" needs a value")));
            (a == QLatin1String("--recipient") ? recipient : rateText) = args[++i];
        } else if (a.startsWith(QLatin1String("--recipient="))) {
            recipient = a.mid(12);
        } else if (a.startsWith(QLatin1String("--rate="))) {
            rateText = a.mid(7);
        } else if (a.startsWith(QLatin1String("--design="))) {
            designPath = a.mid(9);
        } else if (a.startsWith(QLatin1String("--time="))) {
            timeText = a.mid(7);
            haveTime = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            return Usage(qPrintable(QStringLiteral("unknown option ") + a));
        } else {
            files << a;
        }
    }
    if (designPath.isEmpty()) return Usage("--design is required");
    if (!haveTime) return Usage("--time is required");
    if (files.size() != 2) return Usage("expected an input picture and an output file");
    bool ok = false;
    const double seconds = timeText.toDouble(&ok);  // locale-independent
    if (!ok || !std::isfinite(seconds) || std::fabs(seconds) > 9.0e12)
        return Usage(qPrintable(QStringLiteral("--time: not a number of seconds: ") + timeText));
    const int64_t time = RoundEven(static_cast<Real>(seconds) * 1000000);
    const double rate = rateText.toDouble(&ok);
    if (!ok || !std::isfinite(rate) || rate <= 0 || rate > 1000)
        return Usage(qPrintable(QStringLiteral("--rate: not a number of frames per second: ") + rateText));

    Design design;
    QString error;
    QStringList warnings;
    if (!LoadDesignFile(designPath, design, &error, &warnings)) {
        std::fprintf(stderr, "corvane-cli render: %s\n", qPrintable(TerminalSafe(error, LineBreaks::Keep)));
        return 1;
    }
    for (const QString& w : warnings) std::fprintf(stderr, "corvane-cli render: warning: %s\n", qPrintable(TerminalSafe(w)));
    // Text fields as the conversion fills them for the picture as a video:
    // its name, job 1, now, the frame at --time and the recipient's copy.
    design.Fields = JobFieldValues(files[0], 1, QDateTime::currentDateTime(), rate, recipient);

    // Opened as a regular file first: a FIFO would block the reader for
    // ever and a device would be read without end.
    QString openError;
    const int fd = OpenRegularFile(files[0], kMaxPictureFileBytes, &openError);
    if (fd < 0) {
        std::fprintf(stderr, "corvane-cli render: %s: %s\n", qPrintable(TerminalSafe(files[0])), qPrintable(openError));
        return 1;
    }
    QFile pictureFile;
    pictureFile.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    QImageReader reader(&pictureFile);
    reader.setAutoTransform(true);
    QImage frame = reader.read();
    if (frame.isNull()) {
        std::fprintf(stderr, "corvane-cli render: %s: %s\n", qPrintable(TerminalSafe(files[0])), qPrintable(reader.errorString()));
        return 1;
    }
    frame = frame.convertToFormat(QImage::Format_RGB32);
    ComposeFrame(design, frame, time, noEffects ? EffectsFunction{} : RenderEffects(design.EffectSettings));
    // Encoded in memory first: QImage::save does not see a write that
    // fails when its buffer is flushed, and would report a full disk or
    // /dev/full as success.
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!frame.save(&buffer, "PNG")) {
            std::fprintf(stderr, "corvane-cli render: %s: cannot encode the picture\n", qPrintable(TerminalSafe(files[1])));
            return 1;
        }
    }
    QString writeError;
    if (!ReplaceFile(files[1], png, &writeError)) {
        std::fprintf(stderr, "corvane-cli render: %s: cannot write the picture: %s\n", qPrintable(TerminalSafe(files[1])),
                     qPrintable(writeError));
        return 1;
    }
    return 0;
}

}  // namespace corvane::cli
