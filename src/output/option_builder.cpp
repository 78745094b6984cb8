#include "output/option_builder.h"

#include "app/job_list.h"
#include "output/option_text.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <optional>

namespace corvane {

namespace {

const QString kCopy = QStringLiteral("copy");
const QString kAuto = QStringLiteral("Auto");

// The file name part of a path, after its last separator.
QString NamePart(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

// The extension of a path's file name from its last "." on; empty when the
// name has no ".".
QString ExtensionOf(const QString& path) {
    const QString name = NamePart(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

QString WithoutExtension(const QString& path) {
    return path.left(path.size() - ExtensionOf(path).size());
}

std::optional<int> IntegerOf(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// A number of the probe's texts ("29.97", ".5"); "." whatever the locale.
std::optional<double> NumberOf(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// Nearest integer, ties to even.
long long RoundEven(double value) { return std::llrint(value); }

// Halved toward zero, then made even toward zero.
int HalfEven(long long difference) { return static_cast<int>(difference / 2 / 2 * 2); }

bool OneOf(const QString& value, std::initializer_list<const char*> items) {
    for (const char* item : items)
        if (value == QLatin1String(item)) return true;
    return false;
}

// The default encoder of the container decides whether the source stream
// can be copied: the source codec's name itself, or the encoder FFmpeg
// names for it when used as an extension. A name that is empty on either
// side never matches.
bool CopyMatches(const EncoderQuestions& encoders, const QString& sourceCodec, const QString& defaultEncoder,
                 EncoderKind kind) {
    if (defaultEncoder.isEmpty()) return false;
    const QString s = sourceCodec.section(QLatin1Char('('), 0, 0);
    if (!s.isEmpty() && s == defaultEncoder) return true;
    if (s.isEmpty()) return false;
    const QString guessed = encoders.GuessEncoderName(QStringLiteral("aaa.") + s, kind);
    return !guessed.isEmpty() && guessed == defaultEncoder;
}

// "ac3" or "aac" when the encoder that would write the audio is one of the
// two that take six channels; the name otherwise.
QString SurroundEncoder(const OutputProfile& profile, const QString& defA) {
    QString name = profile.Audio_Encoder.Text();
    if (name == kAuto) name = defA;
    name = name.toLower();
    if (name.contains(QLatin1String("ac3"))) name = QStringLiteral("ac3");
    if (name.contains(QLatin1String("aac"))) name = QStringLiteral("aac");
    return name;
}

bool IsSurroundEncoder(const QString& name) {
    return name == QLatin1String("ac3") || name == QLatin1String("aac");
}

// The source's video bit rate within the list's lowest and highest rates.
QString SameAsSourceRate(const SourceFacts& facts) {
    const long long b = std::clamp<long long>(std::llround(NumberOf(facts.SourceVideoBitrate).value_or(1000)), 64, 50000);
    return QStringLiteral("-b:v %1k").arg(b);
}

QString VideoBitrateOption(const OutputProfile& profile, const SourceFacts& facts, const QString& key) {
    if (profile.VBR_CHECK) return QStringLiteral("-qscale 6 ");
    if (profile.VideoBitrate.Text() == SameAsSourceItem()) return SameAsSourceRate(facts);
    if (profile.VideoBitrate.ItemIndex >= 1) return QStringLiteral("-b:v ") + profile.VideoBitrate.Text() + QLatin1Char('k');
    const long long b = IntegerOf(facts.SourceVideoBitrate).value_or(1000);
    const QString ve = profile.Video_Encoder.Text();
    const QString unchanged = QStringLiteral("-b:v ") + facts.SourceVideoBitrate + QLatin1Char('k');
    const auto kbps = [](long long value) { return QStringLiteral("-b:v %1k").arg(value); };
    const QString& codec = facts.SourceVideoCodec;
    if (codec.contains(QLatin1String("h264")) || codec.contains(QLatin1String("avc"))) {
        const bool keep = (OneOf(ve, {"Auto", "H264", "AVC1"}) && !OneOf(key, {".mpg", ".asf", ".wmv", ".avi"})) ||
                          (key == QLatin1String(".avi") && ve == QLatin1String("H264"));
        return keep ? unchanged : kbps(2 * b);
    }
    // Encoders that do better than the source's at a lower rate.
    const bool efficient = OneOf(ve, {"H264", "AVC1"}) || key == QLatin1String(".mkv") ||
                           (OneOf(key, {".mp4", ".m4v", ".mov"}) && ve == kAuto);
    if (OneOf(facts.SourceExt, {".rmvb", ".rm"})) return efficient ? kbps(2 * b) : kbps(4 * b);
    return efficient ? kbps(b / 2) : unchanged;
}

// The constant quality of "High", "Good" and "Small" (quality 1..3) for an
// encoder that has one; empty for any other.
QString ConstantQualityOption(const QString& encoder, int quality) {
    static const struct {
        const char* encoder;
        int crf[3];
        const char* tail;
    } kRows[] = {
        {"libx264", {18, 23, 28}, ""},
        {"libx265", {20, 26, 30}, ""},
        // VP9 holds to a bit rate unless it is told there is none.
        {"libvpx-vp9", {24, 32, 40}, " -b:v 0"},
        {"libsvtav1", {24, 32, 40}, ""},
    };
    if (quality < 1 || quality > 3) return {};
    for (const auto& row : kRows)
        if (encoder == QLatin1String(row.encoder))
            return QStringLiteral("-crf %1").arg(row.crf[quality - 1]) + QLatin1String(row.tail);
    return {};
}

// The encoder's own speed setting for "Fast", "Faster" and "Fastest"
// (speed 1..3); empty for "Default" and for encoders without one.
QString SpeedOption(const QString& encoder, int speed) {
    static const struct {
        const char* encoder;
        const char* options[3];
    } kRows[] = {
        {"libx264", {"-preset fast", "-preset veryfast", "-preset ultrafast"}},
        {"libx265", {"-preset fast", "-preset veryfast", "-preset ultrafast"}},
        {"libvpx-vp9", {"-cpu-used 4", "-deadline realtime -cpu-used 6", "-deadline realtime -cpu-used 8"}},
        // SVT-AV1's own default is preset 10.
        {"libsvtav1", {"-preset 11", "-preset 12", "-preset 13"}},
    };
    if (speed < 1 || speed > 3) return {};
    for (const auto& row : kRows)
        if (encoder == QLatin1String(row.encoder)) return QLatin1String(row.options[speed - 1]);
    return {};
}

// The video encoder of a newer format: the chosen item, or the format's own.
QString NewerVideoEncoder(const OutputProfile& profile, NewerFormat format) {
    const bool hardware = profile.Video_Encoder.Text() == HardwareEncoderItem();
    switch (format) {
    case NewerFormat::Mp4Hevc: return hardware ? QStringLiteral("hevc_vaapi") : QStringLiteral("libx265");
    case NewerFormat::WebM: return QStringLiteral("libvpx-vp9");
    case NewerFormat::MkvAv1: return QStringLiteral("libsvtav1");
    case NewerFormat::MovProRes: return QStringLiteral("prores_ks");
    case NewerFormat::None: break;
    }
    return {};
}

QString NewerAudioEncoder(NewerFormat format, const EncoderQuestions& encoders) {
    switch (format) {
    case NewerFormat::Mp4Hevc: return PickAacEncoder(encoders);
    case NewerFormat::WebM:
    case NewerFormat::MkvAv1: return QStringLiteral("libopus");
    case NewerFormat::MovProRes: return QStringLiteral("pcm_s16le");
    case NewerFormat::None: break;
    }
    return {};
}

// The video rate of a newer format in "Bit rate" mode. "Smart Fit" halves
// the source's rate, except for sources of the same generation of codecs.
QString NewerVideoBitrateOption(const OutputProfile& profile, const SourceFacts& facts, NewerFormat format) {
    if (format == NewerFormat::MovProRes) return {};  // the ProRes profile fixes the rate
    if (profile.VideoBitrate.Text() == SameAsSourceItem()) return SameAsSourceRate(facts);
    if (profile.VideoBitrate.ItemIndex >= 1) return QStringLiteral("-b:v ") + profile.VideoBitrate.Text() + QLatin1Char('k');
    const long long b = IntegerOf(facts.SourceVideoBitrate).value_or(1000);
    const QString& codec = facts.SourceVideoCodec;
    const bool modern = codec.contains(QLatin1String("h264")) || codec.contains(QLatin1String("avc")) ||
                        codec.contains(QLatin1String("hevc")) || codec.contains(QLatin1String("vp9")) ||
                        codec.contains(QLatin1String("av1"));
    return QStringLiteral("-b:v %1k").arg(modern ? b : std::max(64LL, b / 2));
}

// Clamps the text's value into lo..hi as an audio bit rate option.
QString ClampedAudioBitrate(const OutputProfile& profile, int lo, int hi) {
    const int a = IntegerOf(profile.AudioBitrate.Text()).value_or(0);
    if (a < lo) return QStringLiteral("-b:a %1k").arg(lo);
    if (a > hi) return QStringLiteral("-b:a %1k").arg(hi);
    return QStringLiteral("-b:a ") + profile.AudioBitrate.Text() + QLatin1Char('k');
}

QString AudioBitrateOption(const OutputProfile& profile, SourceFacts& facts, const QString& key) {
    const std::optional<int> a = IntegerOf(facts.SourceAudioBitrate);
    const bool smartFit = profile.AudioBitrate.ItemIndex == 0;
    // "Smart Fit" derives the rate from the source's and needs it known; an
    // explicit choice does not (most real files report a fraction).
    if (!a && smartFit) return {};
    if (key == QLatin1String(".mpg")) return smartFit ? QStringLiteral("-b:a 128k") : ClampedAudioBitrate(profile, 128, 192);
    if (key == QLatin1String(".mkv")) return smartFit ? QStringLiteral("-b:a 256k") : ClampedAudioBitrate(profile, 128, 256);
    if (OneOf(key, {".3gp", ".3g2", ".vcd", ".dvd"})) return {};
    if (!smartFit) return ClampedAudioBitrate(profile, 64, 256);
    if (*a > 256) facts.SourceAudioBitrate = QStringLiteral("256");
    else if (*a < 64) facts.SourceAudioBitrate = QStringLiteral("64");
    return QStringLiteral("-b:a ") + facts.SourceAudioBitrate + QLatin1Char('k');
}

// Black bars, in source pixels, that give the source the target's shape
// before it is scaled to W x H.
QString PadFilterFor(const SourceFacts& facts, int w, int h) {
    const int sw = facts.SourceWidth;
    const int sh = facts.SourceHeight;
    if (sw <= 0 || sh <= 0 || w <= 0 || h <= 0) return {};
    const double r = static_cast<double>(sw) / sh;
    const double t = static_cast<double>(w) / h;
    const auto pillarBox = [&] {
        const int p = HalfEven(RoundEven(t * sh) - sw);
        return MakePadFilter(sw, sh, 0, p, p, 0);
    };
    const auto letterBox = [&] {
        const int p = HalfEven(RoundEven(sw / t) - sh);
        return MakePadFilter(sw, sh, p, 0, 0, p);
    };
    if (sw > sh) return RoundEven(w / r) > h ? pillarBox() : letterBox();
    return RoundEven(h * r) > w ? letterBox() : pillarBox();
}

}  // namespace

SourceFacts SourceFactsOf(const TList_item& job) {
    SourceFacts f;
    f.SourceFile = job.FileName;
    f.SourceExt = ExtensionOf(job.FileName).toLower();
    f.SourceVideoCodec = job.VideoCodec.toLower();
    f.SourceAudioCodec = job.AudioCodec.toLower();
    f.SourceVideoBitrate = job.VideoBitrateText;
    f.SourceAudioBitrate = job.AudioBitrateText;
    f.SourceFrameRate = job.FrameRateText;
    f.SourceWidth = job.Width;
    f.SourceHeight = job.Height;
    f.SourceChannels = job.AudioChannels;
    f.SourceAspect = job.AspectRatio;
    f.SourceDuration = job.Duration;
    return f;
}

int MachineProcessorCount() { return QThread::idealThreadCount(); }

EncoderQuestions InstalledEncoders() {
    return EncoderQuestions{&GuessEncoderName, &EncoderExists};
}

QString PickAacEncoder(const EncoderQuestions& encoders) {
    return encoders.EncoderExists(QStringLiteral("libfaac")) ? QStringLiteral("libfaac") : QStringLiteral("aac");
}

QString NewOutputName(const QString& base, const QString& extension, const QSet<QString>& claimed,
                      const QString& tag) {
    const auto taken = [&](const QString& name) { return claimed.contains(name) || QFileInfo::exists(name); };
    QString name = base + QStringLiteral("_(") + tag + QStringLiteral(")") + extension;
    for (int n = 1; taken(name); ++n) name = base + QStringLiteral("_(%1_%2)").arg(tag, QString::number(n)) + extension;
    return name;
}

TInputOptions BuildInputOptions(const SourceFacts& facts) {
    return TInputOptions{facts.SourceFile, QString()};
}

TOutputOptions BuildOutputOptions(OutputProfile& profile, SourceFacts& facts, const BuildEnvironment& env) {
    const EncoderQuestions& encoders = env.Encoders;
    OptionText out;
    QString channels, sampleRate, sizeText, frameRate, videoCodec, audioCodec, aspect;
    int w = 0, h = 0;
    // Which sound settings came from the source (a copy, "Keep Original")
    // rather than from the user's choice or the container's needs: only
    // those are dropped when the source's audio bit rate is not known.
    bool channelsFromSource = false;
    bool audioCodecFromSource = false;

    // The newer formats follow none of the twelve's rules, which test key.
    const NewerFormat newer = NewerFormatOf(profile);
    const QString key = newer == NewerFormat::None ? FormatKey(profile) : QString();
    QString defV = newer != NewerFormat::None ? NewerVideoEncoder(profile, newer)
                                              : encoders.GuessEncoderName(key, EncoderKind::Video);
    QString defA = newer != NewerFormat::None ? NewerAudioEncoder(newer, encoders)
                                              : encoders.GuessEncoderName(key, EncoderKind::Audio);
    const bool constantQuality = QualityApplies(profile) && profile.Quality.ItemIndex > 0;

    if (facts.SourceChannels < 2) facts.SourceChannels = 2;

    // Channels: six only for the encoders that take them.
    const int channelChoice = profile.grpAudioChannels.ItemIndex;
    if (channelChoice == 0 || channelChoice == 3) {
        channelsFromSource = channelChoice == 0;
        if (channelChoice == 0 && facts.SourceChannels <= 2) {
            channels = QString::number(facts.SourceChannels);
        } else {
            const QString surround = SurroundEncoder(profile, defA);
            const bool six = IsSurroundEncoder(surround);
            channels = six ? QStringLiteral("6") : QStringLiteral("2");
            if (six) {
                audioCodec = surround;
                audioCodecFromSource = channelsFromSource;
            }
        }
    } else {
        channels = QString::number(channelChoice);
    }

    if (profile.Audio_Encoder.ItemIndex > 0) {
        audioCodec = profile.Audio_Encoder.Text().toLower();
        defA = audioCodec;
        audioCodecFromSource = false;
    } else if (key == QLatin1String(".mkv")) {
        audioCodec = defA = QStringLiteral("ac3");
        audioCodecFromSource = false;
    }

    // Audio copy, when nothing about the sound is to change.
    if (profile.AudioBitrate.ItemIndex == 0 && profile.grpAudioChannels.ItemIndex == 0 &&
        profile.Audio_SampleRate.ItemIndex == 0) {
        const QString s = facts.SourceAudioCodec.section(QLatin1Char('('), 0, 0);
        if (s == QLatin1String("ac3") && audioCodec.isEmpty() && key == QLatin1String(".mp4")) defA = QStringLiteral("ac3");
        if (CopyMatches(encoders, facts.SourceAudioCodec, defA, EncoderKind::Audio)) audioCodec = kCopy;
        if (newer == NewerFormat::None && facts.SourceExt == key && profile.Audio_Encoder.Text() == kAuto)
            audioCodec = kCopy;
        if (audioCodec == kCopy) audioCodecFromSource = true;
    }

    if (profile.Audio_SampleRate.ItemIndex > 0) sampleRate = profile.Audio_SampleRate.Text();

    if (audioCodec != kCopy) {
        if (profile.AudioVolume.Text() == QLatin1String("0")) out.AddOption(QStringLiteral("-an"));
        else if (profile.AudioVolume.ItemIndex > 0) out.AddOption(QStringLiteral("-vol ") + profile.AudioVolume.Text());
    }

    // A chosen size.
    const QString sizeItem = profile.cboFrameSize.Text();
    const bool sizeChosen = !sizeItem.isEmpty() && sizeItem != QLatin1String("Keep Original") && sizeItem != kAuto;
    if (sizeChosen) {
        sizeText = sizeItem;
        const qsizetype blank = sizeText.indexOf(QLatin1Char(' '));
        if (blank > 0) sizeText = sizeText.left(blank);
        const qsizetype x = sizeText.indexOf(QLatin1Char('x'));
        w = x < 0 ? 0 : IntegerOf(sizeText.left(x)).value_or(0);
        h = x < 0 ? 0 : IntegerOf(sizeText.mid(x + 1)).value_or(0);
    }

    // Frame rate: sources between 12 and 30 fps keep theirs.
    const bool keepRate = profile.grpFrameRate.ItemIndex < 1;
    if (!keepRate) {
        frameRate = profile.grpFrameRate.Text();
    } else {
        const double source = NumberOf(facts.SourceFrameRate).value_or(0);
        frameRate = source >= 12 && source < 30 ? facts.SourceFrameRate : FloatToDotStr(23.976);
    }
    if (key == QLatin1String(".mpg")) {
        const double rate = keepRate ? NumberOf(facts.SourceFrameRate).value_or(30)
                                     : NumberOf(frameRate).value_or(0);
        if (rate > 29.97) frameRate = QStringLiteral("29.97");
        else if (rate < 23.97) frameRate = QStringLiteral("23.97");
        else if (keepRate) frameRate = facts.SourceFrameRate;
    }
    if (key == QLatin1String(".vcd") || key == QLatin1String(".dvd")) frameRate.clear();

    if (profile.grpAspectRatio.ItemIndex > 0) aspect = profile.grpAspectRatio.Text();

    if (constantQuality)
        out.AddOption(ConstantQualityOption(newer != NewerFormat::None ? defV : QStringLiteral("libx264"),
                                            profile.Quality.ItemIndex));
    else if (newer != NewerFormat::None) {
        const QString rate = NewerVideoBitrateOption(profile, facts, newer);
        if (!rate.isEmpty()) out.AddOption(rate);
    } else
        out.AddOption(VideoBitrateOption(profile, facts, key));
    // PCM has no bit rate.
    const QString audioBitrate =
        defA.startsWith(QLatin1String("pcm")) ? QString() : AudioBitrateOption(profile, facts, key);
    if (!audioBitrate.isEmpty()) out.AddOption(audioBitrate);

    if (newer != NewerFormat::None) {
        videoCodec = defV;
    } else if (profile.Video_Encoder.ItemIndex > 0) {
        videoCodec = profile.Video_Encoder.Text() == HardwareEncoderItem() ? QStringLiteral("h264_vaapi")
                                                                           : profile.Video_Encoder.Text().toLower();
        defV = videoCodec;
    }

    // Video copy, when nothing about the picture is to change.
    if (!env.HookNeeded && profile.VideoBitrate.ItemIndex == 0 && profile.grpFrameRate.ItemIndex == 0 &&
        !constantQuality && ((w == 0 && h == 0) || (w == facts.SourceWidth && h == facts.SourceHeight))) {
        if (CopyMatches(encoders, facts.SourceVideoCodec, defV, EncoderKind::Video)) videoCodec = kCopy;
        if (newer == NewerFormat::None && facts.SourceExt == key && profile.Video_Encoder.Text() == kAuto)
            videoCodec = kCopy;
    }

    // What each container needs.
    if (newer != NewerFormat::None) {
        if (audioCodec.isEmpty()) audioCodec = defA;
    } else if (key == QLatin1String(".flv") || key == QLatin1String(".swf")) {
        if (!OneOf(sampleRate, {"11025", "22050", "44100"})) sampleRate = QStringLiteral("44100");
    } else if (key == QLatin1String(".mp4")) {
        if (audioCodec != kCopy) {
            audioCodec = PickAacEncoder(encoders);
            audioCodecFromSource = false;
        }
    } else if (key == QLatin1String(".mov")) {
        if (profile.Audio_Encoder.Text() == kAuto && audioCodec != kCopy) {
            audioCodec = PickAacEncoder(encoders);
            audioCodecFromSource = false;
        }
    } else if (key == QLatin1String(".wmv")) {
        if (videoCodec.isEmpty()) videoCodec = QStringLiteral("wmv2");
        if (audioCodec.isEmpty()) audioCodec = QStringLiteral("wmav2");
    } else if (key == QLatin1String(".mkv")) {
        videoCodec = QStringLiteral("libx264");
    } else if (key == QLatin1String(".3gp")) {
        channels = QStringLiteral("1");
        channelsFromSource = false;
        sampleRate = QStringLiteral("8000");
        out.AddOption(QStringLiteral("-b:a 12.2k"));
    } else if (key == QLatin1String(".vcd") || key == QLatin1String(".dvd")) {
        QString target = key.mid(1);
        if (profile.Norm.ItemIndex == 0) target = QStringLiteral("pal-") + target;
        else if (profile.Norm.ItemIndex == 1) target = QStringLiteral("ntsc-") + target;
        sizeText.clear();
        out.AddOption(QStringLiteral("-target ") + target);
        if (aspect.isEmpty()) {
            if (facts.SourceAspect > 0)
                out.AddOption(QStringLiteral("-aspect ") + FloatToDotStr(static_cast<double>(facts.SourceAspect)));
            else if (facts.SourceHeight > 0)
                out.AddOption(QStringLiteral("-aspect ") +
                              FloatToDotStr(static_cast<double>(facts.SourceWidth) / facts.SourceHeight));
        }
    }

    // Without a known audio bit rate (most real files report a fraction,
    // "126.055") nothing is taken over from the source's sound: no copy, no
    // kept channel count. What the user chose and what the container needs
    // stay, or an SWF from a 48 kHz source could not be written at all.
    // (A sample rate is only ever set by a choice or a container rule.)
    if (!IntegerOf(facts.SourceAudioBitrate)) {
        if (audioCodecFromSource) audioCodec.clear();
        if (channelsFromSource) channels.clear();
        // The containers' own defaults are not the newer formats' sound.
        if (newer != NewerFormat::None && audioCodec.isEmpty()) audioCodec = defA;
    }

    if (!channels.isEmpty()) out.AddOption(QStringLiteral("-ac ") + channels);
    if (!sampleRate.isEmpty()) out.AddOption(QStringLiteral("-ar ") + sampleRate);
    if (!frameRate.isEmpty()) out.AddOption(QStringLiteral("-r ") + frameRate);
    if (audioCodec == QLatin1String("mp3")) audioCodec = QStringLiteral("libmp3lame");
    else if (audioCodec == QLatin1String("opus")) audioCodec = QStringLiteral("libopus");
    else if (audioCodec == QLatin1String("vorbis")) audioCodec = QStringLiteral("libvorbis");
    else if (audioCodec == QLatin1String("pcm")) audioCodec = QStringLiteral("pcm_s16le");
    if (!audioCodec.isEmpty()) {
        out.AddOption(QStringLiteral("-c:a ") + audioCodec);
        if (audioCodec == QLatin1String("aac")) out.AddOption(QStringLiteral("-astrict experimental"));
    }

    if (videoCodec == QLatin1String("xvid")) videoCodec = QStringLiteral("libxvid");
    else if (videoCodec == QLatin1String("x264") || videoCodec == QLatin1String("h264")) videoCodec = QStringLiteral("libx264");
    else if (videoCodec == QLatin1String("divx")) {
        videoCodec.clear();
        out.AddOption(QStringLiteral("-c:v mpeg4 -tag:v DIVX -vstrict unofficial"));
    }
    if (!videoCodec.isEmpty()) out.AddOption(QStringLiteral("-c:v ") + videoCodec);
    if (videoCodec != kCopy) {
        // Apple's players take HEVC in MP4 only under this tag.
        if (videoCodec == QLatin1String("libx265") || videoCodec == QLatin1String("hevc_vaapi"))
            out.AddOption(QStringLiteral("-tag:v hvc1"));
        if (videoCodec == QLatin1String("prores_ks")) out.AddOption(QStringLiteral("-profile:v 3"));  // 422 HQ
        const QString speed = SpeedOption(videoCodec.isEmpty() ? defV : videoCodec, profile.Speed.ItemIndex);
        if (!speed.isEmpty()) out.AddOption(speed);
    }

    const QString extension = newer != NewerFormat::None ? FormatKey(profile)
                              : key == QLatin1String(".vcd") || key == QLatin1String(".dvd")
                                  ? QLatin1Char('_') + profile.Norm.Text().toLower() + QLatin1Char('_') + key.mid(1) +
                                        QStringLiteral(".mpg")
                                  : key;

    // Pad to the target's shape, then scale.
    if (sizeChosen) {
        if (h != 0) aspect = FloatToDotStr(static_cast<double>(w) / h);
        out.AddFilter(PadFilterFor(facts, w, h));
        if (w > 0 && h > 0) sizeText = QStringLiteral("%1x%2").arg(w).arg(h);
    }
    if (!aspect.isEmpty()) out.AddOption(QStringLiteral("-aspect ") + aspect);
    if (!sizeText.isEmpty()) out.AddFilter(QStringLiteral("scale=") + QString(sizeText).replace(QLatin1Char('x'), QLatin1Char(':')));

    QString base;
    if (profile.OutputTo == Destination::NewFolder) {
        if (!profile.Edit1.endsWith(QDir::separator())) profile.Edit1 += QDir::separator();
        base = profile.Edit1 + WithoutExtension(NamePart(facts.SourceFile));
    } else {
        base = WithoutExtension(facts.SourceFile);
    }

    TOutputOptions result;
    result.FileName = env.NameTag.isEmpty() ? NewOutputName(base, extension, env.ClaimedNames)
                                            : NewOutputName(base, extension, env.ClaimedNames, env.NameTag);

    // A copied stream cannot be filtered; it is only copied when its size
    // stays, where the chain would be a scale to that same size.
    if (!out.Filters.isEmpty() && videoCodec != kCopy)
        out.AddOption(QStringLiteral("-vf \"") + out.Filters + QLatin1Char('"'));
    if (videoCodec == QLatin1String("libx264") && env.ProcessorCount > 1)
        out.AddOption(QStringLiteral("-threads ") + QString::number(env.ProcessorCount));
    if (!profile.text_check) out.AddOption(QStringLiteral("-sn"));

    result.Options = out.Options;
    result.VideoHookBitsPixel = 32;
    result.VideoInputHook = env.HookNeeded;
    return result;
}

}  // namespace corvane
