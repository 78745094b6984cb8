// corvane-cli formats: every output format (or the ones named) with its file
// extension, the encoders a conversion at the format's defaults uses, and
// the lists a profile may choose from.
#include "cli/commands.h"
#include "media/codec_lookup.h"
#include "media/option_parser.h"
#include "output/option_builder.h"
#include "output/output_profile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace corvane::cli {

namespace {

constexpr char kUsage[] = "Usage: corvane-cli formats [--json] [FORMAT...]\n";

// The text goes out through fwrite with the encoded array's own length, so every byte is written,
// NULs included. It shares the stdout stream with the printf calls in RunFormats, so the output
// keeps its order.
void Print(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
}

// One format as it is printed, filled in by FactsOf. `profile` keeps the choice lists that the
// format change left, and JsonOf and TextOf read them from there.
struct FormatFacts {
    QString name;
    QString extension;
    QString videoEncoder;
    QString audioEncoder;
    OutputProfile profile;  // after the format change
};

// The encoders come from the option builder itself, for a source that
// nothing can be copied from, so the list never drifts from a real run.
FormatFacts FactsOf(int format) {
    FormatFacts f;
    // Each format starts from a fresh initial profile, so no format's choices carry over into the
    // next one in the loop.
    f.profile = InitialOutputProfile(QStringLiteral("/nonexistent/"));
    // This is set before the format change runs, so ComboBox_formatChange sees whether this
    // machine reports any hardware encoders.
    f.profile.HardwareEncoding = !MachineHardwareEncoders().isEmpty();
    // The index has to be stored before the change handler is called, because the handler works on
    // the profile's current format selection.
    f.profile.ComboBox_format.ItemIndex = format;
    ComboBox_formatChange(f.profile);
    // `at` needs a valid index. RunFormats only passes indices from 0 to size-1 or ones that
    // indexOf found.
    f.name = FormatNames().at(format);

    // The builder gets a copy, so `f.profile` keeps the lists exactly as the format change left
    // them, whatever BuildOutputOptions does with its argument.
    OutputProfile built = f.profile;
    SourceFacts source;
    source.SourceFile = QStringLiteral("/nonexistent/source.raw");
    source.SourceExt = QStringLiteral(".raw");
    // Raw video and unsigned 8-bit PCM, both with nonzero bitrates and two channels, give the
    // builder one video stream and one audio stream to plan.
    source.SourceVideoCodec = QStringLiteral("rawvideo");
    source.SourceAudioCodec = QStringLiteral("pcm_u8");
    source.SourceVideoBitrate = QStringLiteral("1000");
    source.SourceAudioBitrate = QStringLiteral("128");
    source.SourceFrameRate = QStringLiteral("25");
    source.SourceWidth = 640;
    source.SourceHeight = 480;
    source.SourceChannels = 2;
    BuildEnvironment env;
    // The options are built as for a design that needs the frame hook.
    env.HookNeeded = true;
    const TOutputOptions options = BuildOutputOptions(built, source, env);
    // The extension runs from the last dot of the built file name, dot included: "clip.mp4" gives
    // ".mp4".
    f.extension = options.FileName.mid(options.FileName.lastIndexOf(QLatin1Char('.')));
    OutputSettings settings;
    // The built options string is parsed back into settings to find which codecs it names
    // explicitly.
    ParseOutputOptions(options.Options, &settings);
    const QString key = FormatKey(f.profile);
    // An empty codec means the options name none. The encoder is then guessed from the extension
    // for that stream kind.
    const auto orDefault = [&](const QString& chosen, EncoderKind kind) {
        return chosen.isEmpty() ? GuessEncoderName(f.extension, kind) : chosen;
    };
    f.videoEncoder = orDefault(settings.videoCodec, EncoderKind::Video);
    f.audioEncoder = orDefault(settings.audioCodec, EncoderKind::Audio);
    // The 3GP container's own sound has no encoder here; the run picks one.
    if (f.audioEncoder.isEmpty() && key == QLatin1String(".3gp")) f.audioEncoder = QStringLiteral("aac");
    return f;
}

// Every key is always present. When quality does not apply, "quality" is an empty array and
// "defaultQuality" an empty string. "videoBitrate" is a bool, not a list.
QJsonObject JsonOf(const FormatFacts& f) {
    const OutputProfile& p = f.profile;
    const auto list = [](const ChoiceList& l) { return QJsonArray::fromStringList(l.Items); };
    QJsonObject o;
    o.insert(QStringLiteral("name"), f.name);
    o.insert(QStringLiteral("item"), p.ComboBox_format.Text());
    o.insert(QStringLiteral("extension"), f.extension);
    o.insert(QStringLiteral("videoCodec"), f.videoEncoder);
    o.insert(QStringLiteral("audioCodec"), f.audioEncoder);
    o.insert(QStringLiteral("videoEncoder"), list(p.Video_Encoder));
    o.insert(QStringLiteral("audioEncoder"), list(p.Audio_Encoder));
    o.insert(QStringLiteral("frameSize"), list(p.cboFrameSize));
    o.insert(QStringLiteral("frameRate"), list(p.grpFrameRate));
    o.insert(QStringLiteral("norm"), list(p.Norm));
    o.insert(QStringLiteral("quality"), QualityApplies(p) ? list(p.Quality) : QJsonArray());
    o.insert(QStringLiteral("defaultQuality"), QualityApplies(p) ? p.Quality.Text() : QString());
    o.insert(QStringLiteral("videoBitrate"), VideoBitrateApplies(p));
    return o;
}

QString TextOf(const FormatFacts& f) {
    const OutputProfile& p = f.profile;
    const auto line = [](const char* label, const QString& value) {
        // A negative field width left-aligns, so each label is padded on the right to 14 columns
        // and the values line up.
        return QStringLiteral("  %1 %2\n").arg(QLatin1String(label), -14).arg(value);
    };
    const auto items = [](const ChoiceList& l) {
        // A list equal to the standard frame sizes or rates is shown as a short phrase instead of
        // being spelled out. Any other list is joined with commas.
        return l.Items == StandardFrameSizes()   ? QStringLiteral("standard sizes")
               : l.Items == StandardFrameRates() ? QStringLiteral("standard rates")
                                                 : l.Items.join(QStringLiteral(", "));
    };
    QString text = QStringLiteral("%1 (%2): video %3, audio %4\n").arg(f.name, f.extension, f.videoEncoder, f.audioEncoder);
    text += line("videoEncoder", items(p.Video_Encoder));
    text += line("audioEncoder", items(p.Audio_Encoder));
    text += line("frameSize", items(p.cboFrameSize));
    text += line("frameRate", items(p.grpFrameRate));
    text += line("norm", items(p.Norm));
    // The quality line appears only when quality applies, with the profile's current choice in
    // parentheses.
    if (QualityApplies(p)) text += line("quality", items(p.Quality) + QStringLiteral(" (") + p.Quality.Text() + QLatin1Char(')'));
    // Only the unusual case is shown: a line appears when the video bitrate is not used.
    if (!VideoBitrateApplies(p)) text += line("videoBitrate", QStringLiteral("not used"));
    return text;
}

}  // namespace

// Arguments are read in order. "--help" anywhere before a bad argument prints usage and exits 0.
// An unknown option or name exits 2. Names must match a FormatNames entry exactly. A format named
// twice is printed twice.
int RunFormats(const QStringList& args) {
    bool json = false;
    QList<int> chosen;  // empty: every format
    for (const QString& a : args) {
        if (a == QLatin1String("--json")) {
            json = true;
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::printf("%s", kUsage);
            return 0;
        } else if (a.startsWith(QLatin1Char('-'))) {
            std::fprintf(stderr, "corvane-cli formats: unknown option %s\n%s", qPrintable(a), kUsage);
            return 2;
        } else if (const qsizetype index = FormatNames().indexOf(a); index >= 0) {
            chosen << static_cast<int>(index);
        } else {
            std::fprintf(stderr, "corvane-cli formats: \"%s\" is no format; the formats are \"%s\"\n%s", qPrintable(a),
                         qPrintable(FormatNames().join(QStringLiteral("\", \""))), kUsage);
            return 2;
        }
    }
    // With no names given, every format is printed, in FormatNames order.
    if (chosen.isEmpty())
        for (int format = 0; format < FormatNames().size(); ++format) chosen << format;
    for (const int format : chosen) {
        const FormatFacts f = FactsOf(format);
        // In JSON mode each format is one compact object followed by a newline, so the output is
        // one JSON document per line.
        Print(json ? QString::fromUtf8(QJsonDocument(JsonOf(f)).toJson(QJsonDocument::Compact)) + QLatin1Char('\n')
                   : TextOf(f));
    }
    std::fflush(stdout);
    return 0;
}

}  // namespace corvane::cli
