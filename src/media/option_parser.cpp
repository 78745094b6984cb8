/*
 * Turns an ffmpeg-style option string into InputSettings or OutputSettings. SplitOptionString
 * breaks the text into words, and Parse walks them. For each "-name" it finds the kOptions row of
 * the requested scope, takes the next word as the value when the row has one, and calls the row's
 * setter. Each setter either checks its value and writes its fields through ParseState, or returns
 * a bare reason, which Parse wraps with the option's name and returns at once. Options apply in
 * order, so a later option overwrites an earlier one.
 */
#include "media/option_parser.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavutil/eval.h>
#include <libavutil/parseutils.h>
#include <libavutil/samplefmt.h>
}

#include "media/av_ptr.h"

#include <cmath>
#include <limits>

namespace corvane {

namespace {

// What a parse writes to.
struct ParseState {
    // Only one of the two pointers is set per parse. Rows of Scope::Input write only through
    // input, and rows of Scope::Output only through output, so the null pointer is never reached.
    InputSettings* input = nullptr;
    OutputSettings* output = nullptr;
};

using Apply = QString (*)(ParseState& state, const QString& value);

// Selects which half of kOptions a parse may match; "ac", "ar" and "threads" appear in both halves
// with different setters.
enum class Scope { Input, Output };

// One accepted option: its name without the leading '-', whether the next word is its value, and
// the setter that checks and stores it; a row with hasValue false gets an empty value.
struct OptionRow {
    const char* name;
    bool hasValue;
    Scope scope;
    Apply apply;
};

// The bare reason; Parse appends " for option '-x'" to it, so setters never name the option
// themselves.
QString InvalidValue(const QString& value) { return QStringLiteral("Invalid value '%1'").arg(value); }

// A decimal number with an optional SI suffix (k = 1000, M, G; "Ki" = 1024
// etc.), as AVOptions read numbers. The whole text must be the number.
std::optional<double> ParseNumber(const QString& value) {
    const QByteArray text = value.toUtf8();
    if (text.isEmpty()) return std::nullopt;
    char* end = nullptr;
    // av_strtod reads SI suffixes: "500k" gives 500000 and "12.2k" gives 12200.
    const double number = av_strtod(text.constData(), &end);
    // Refuses text where nothing was read ("k"), text with anything left after the number ("12x"
    // stops at 'x'), and infinities or NaN.
    if (end == text.constData() || *end != '\0' || !std::isfinite(number)) return std::nullopt;
    return number;
}

// Bit rates in bit/s must be above 0 and at most INT_MAX; the cast cuts off fractions, so "1.9"
// becomes 1.
std::optional<std::int64_t> ParseBitRate(const QString& value) {
    const auto number = ParseNumber(value);
    if (!number || *number <= 0 || *number > static_cast<double>(std::numeric_limits<int>::max()))
        return std::nullopt;
    return static_cast<std::int64_t>(*number);
}

// Plain decimal integer in 1..max with no SI suffix, so "44.1k" is refused here.
std::optional<int> ParsePositiveInt(const QString& value, int max) {
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok || number <= 0 || number > max) return std::nullopt;
    return number;
}

// An empty word (from "") is refused; any other text is stored without checking it against the
// known demuxers.
QString SetFormat(ParseState& s, const QString& v) {
    if (v.isEmpty()) return InvalidValue(v);
    s.input->format = v;
    return {};
}

QString SetInputSampleRate(ParseState& s, const QString& v) {
    const auto rate = ParsePositiveInt(v, 768000);
    if (!rate) return InvalidValue(v);
    s.input->sampleRate = *rate;
    return {};
}

QString SetInputChannels(ParseState& s, const QString& v) {
    const auto channels = ParsePositiveInt(v, 64);
    if (!channels) return InvalidValue(v);
    s.input->channels = *channels;
    return {};
}

QString SetSampleFormat(ParseState& s, const QString& v) {
    // av_get_sample_fmt looks the name up in libavutil's table, so only its names ("s16", "fltp",
    // ...) pass; the name is stored, not the enum value.
    if (av_get_sample_fmt(v.toUtf8().constData()) == AV_SAMPLE_FMT_NONE) return InvalidValue(v);
    s.input->sampleFormat = v;
    return {};
}

// Shared by both scopes: "auto" and "0" both give 0; any other value must be an integer in
// 0..1024.
std::optional<int> ParseThreads(const QString& v) {
    if (v == QLatin1String("auto")) return 0;
    bool ok = false;
    const int n = v.toInt(&ok);
    if (!ok || n < 0 || n > 1024) return std::nullopt;
    return n;
}

QString SetInputThreads(ParseState& s, const QString& v) {
    const auto n = ParseThreads(v);
    if (!n) return InvalidValue(v);
    s.input->threads = *n;
    return {};
}

QString SetVideoBitRate(ParseState& s, const QString& v) {
    // "-b:v 0" asks for no bit rate at all.
    const auto rate = v == QLatin1String("0") ? std::optional<std::int64_t>(0) : ParseBitRate(v);
    if (!rate) return InvalidValue(v);
    s.output->videoBitRate = *rate;
    return {};
}

QString SetAudioBitRate(ParseState& s, const QString& v) {
    const auto rate = ParseBitRate(v);
    if (!rate) return InvalidValue(v);
    s.output->audioBitRate = *rate;
    return {};
}

QString SetQscale(ParseState& s, const QString& v) {
    // Any real number in 0..255 passes, SI suffixes included, and is kept as a double.
    const auto q = ParseNumber(v);
    if (!q || *q < 0 || *q > 255) return InvalidValue(v);
    s.output->qscale = *q;
    return {};
}

// Replaces an earlier value of the same encoder option: the last one wins.
void SetEncoderOption(ParseState& s, const char* name, const QString& v) {
    // A repeated name keeps the position of its first appearance and only its value changes: "-crf
    // 23 -preset slow -crf 20" leaves ("crf","20") then ("preset","slow").
    auto& options = s.output->videoEncoderOptions;
    const QString key = QLatin1String(name);
    for (auto& option : options)
        if (option.first == key) {
            option.second = v;
            return;
        }
    options.emplace_back(key, v);
}

// Constant quality: 0..63 covers x264, x265, VP9 and AV1 (x264 and x265
// take fractions).
QString SetCrf(ParseState& s, const QString& v) {
    const auto crf = ParseNumber(v);
    if (!crf || *crf < 0 || *crf > 63) return InvalidValue(v);
    // The text itself is stored, not the parsed number, so "23.5" reaches the encoder as written.
    SetEncoderOption(s, "crf", v);
    return {};
}

// x264/x265 preset names, or SVT-AV1's preset numbers.
QString SetPreset(ParseState& s, const QString& v) {
    static const char* const kNames[] = {"ultrafast", "superfast", "veryfast", "faster", "fast",
                                         "medium",    "slow",      "slower",   "veryslow", "placebo"};
    bool known = false;
    // Once known is true, the || skips the remaining comparisons.
    for (const char* name : kNames) known = known || v == QLatin1String(name);
    bool ok = false;
    const int number = v.toInt(&ok);
    // Accepts a name from the list or an integer in -1..13: "4" and "medium" pass, while "fastest"
    // and "14" do not.
    if (!known && !(ok && number >= -1 && number <= 13)) return InvalidValue(v);
    SetEncoderOption(s, "preset", v);
    return {};
}

// ProRes profiles by number (0 proxy .. 5 4444 XQ) or an encoder's profile
// name ("main", "high").
QString SetVideoProfile(ParseState& s, const QString& v) {
    bool ok = false;
    const int number = v.toInt(&ok);
    // Non-numeric text must be 1..16 ASCII letters, digits or underscores; isLetterOrNumber alone
    // would also let other scripts through, hence the check below 128.
    bool word = !v.isEmpty() && v.size() <= 16;
    for (const QChar c : v) word = word && (c.isLetterOrNumber() || c == QLatin1Char('_')) && c.unicode() < 128;
    // Any integer is judged by range alone: "3" passes, but "6" fails even though it would pass
    // the word check.
    if (ok ? (number < 0 || number > 5) : !word) return InvalidValue(v);
    SetEncoderOption(s, "profile", v);
    return {};
}

QString SetDeadline(ParseState& s, const QString& v) {
    // Exactly these three words, case-sensitive.
    if (v != QLatin1String("good") && v != QLatin1String("best") && v != QLatin1String("realtime")) return InvalidValue(v);
    SetEncoderOption(s, "deadline", v);
    return {};
}

QString SetCpuUsed(ParseState& s, const QString& v) {
    bool ok = false;
    const int number = v.toInt(&ok);
    // Decimal integer in -8..8 inclusive; the given text is stored.
    if (!ok || number < -8 || number > 8) return InvalidValue(v);
    SetEncoderOption(s, "cpu-used", v);
    return {};
}

QString SetChannels(ParseState& s, const QString& v) {
    const auto channels = ParsePositiveInt(v, 64);
    if (!channels) return InvalidValue(v);
    s.output->channels = *channels;
    return {};
}

QString SetSampleRate(ParseState& s, const QString& v) {
    const auto rate = ParsePositiveInt(v, 768000);
    if (!rate) return InvalidValue(v);
    s.output->sampleRate = *rate;
    return {};
}

QString SetFrameRate(ParseState& s, const QString& v) {
    AVRational rate{0, 1};
    // av_parse_video_rate takes "25", "30000/1001", a decimal or an abbreviation such as "ntsc"; a
    // zero or negative part is refused, so "0" fails.
    if (av_parse_video_rate(&rate, v.toUtf8().constData()) < 0 || rate.num <= 0 || rate.den <= 0)
        return InvalidValue(v);
    s.output->frameRate = Ratio{rate.num, rate.den};
    return {};
}

QString SetVideoCodec(ParseState& s, const QString& v) {
    if (v.isEmpty()) return InvalidValue(v);
    s.output->videoCodec = v;
    return {};
}

QString SetAudioCodec(ParseState& s, const QString& v) {
    if (v.isEmpty()) return InvalidValue(v);
    s.output->audioCodec = v;
    return {};
}

// A number (decimal, 0x hex) is the tag itself; any other text is read as
// the four characters of a fourcc, first character in the lowest byte.
QString SetVideoTag(ParseState& s, const QString& v) {
    // toLatin1 gives one byte per character, so the four-byte limit counts characters.
    const QByteArray text = v.toLatin1();
    if (text.isEmpty() || text.size() > 4) return InvalidValue(v);
    bool ok = false;
    // Base 0 lets toUInt read "0x" hex as well as decimal. Because the length check comes first, a
    // numeric tag is at most four characters ("0x7f"), and all-digit text such as "1234" is taken
    // as the number, not as a fourcc.
    const std::uint32_t number = v.toUInt(&ok, 0);
    if (ok) {
        s.output->videoTag = number;
        return {};
    }
    std::uint32_t tag = 0;
    // For "avc1", 'a' fills bits 0..7, 'v' bits 8..15, 'c' bits 16..23 and '1' bits 24..31;
    // shorter text leaves the high bytes zero.
    for (int i = 0; i < text.size(); ++i) tag |= static_cast<std::uint32_t>(static_cast<unsigned char>(text[i])) << (8 * i);
    s.output->videoTag = tag;
    return {};
}

// A name from the table or an integer in -2..2; "experimental" and "-2" give the same value.
std::optional<int> ParseStrict(const QString& v) {
    static const struct {
        const char* name;
        int value;
    } kNames[] = {{"very", 2}, {"strict", 1}, {"normal", 0}, {"unofficial", -1}, {"experimental", -2}};
    for (const auto& n : kNames)
        if (v == QLatin1String(n.name)) return n.value;
    bool ok = false;
    const int number = v.toInt(&ok);
    if (!ok || number < -2 || number > 2) return std::nullopt;
    return number;
}

QString SetVideoStrict(ParseState& s, const QString& v) {
    const auto strict = ParseStrict(v);
    if (!strict) return InvalidValue(v);
    s.output->videoStrict = *strict;
    return {};
}

QString SetAudioStrict(ParseState& s, const QString& v) {
    const auto strict = ParseStrict(v);
    if (!strict) return InvalidValue(v);
    s.output->audioStrict = *strict;
    return {};
}

// Flag option: its row has hasValue false, so Parse always passes an empty value here.
QString SetNoAudio(ParseState& s, const QString&) {
    s.output->noAudio = true;
    return {};
}

QString SetNoSubtitles(ParseState& s, const QString&) {
    s.output->noSubtitles = true;
    return {};
}

QString SetVolume(ParseState& s, const QString& v) {
    bool ok = false;
    const int volume = v.toInt(&ok);
    // Decimal integer in 0..65536 inclusive.
    if (!ok || volume < 0 || volume > 65536) return InvalidValue(v);
    s.output->volume = volume;
    return {};
}

QString SetAspect(ParseState& s, const QString& v) {
    AVRational ratio{0, 1};
    // av_parse_ratio takes "16:9", "16/9" or a decimal; a decimal is approximated by a fraction
    // whose numerator and denominator are at most 255.
    if (av_parse_ratio(&ratio, v.toUtf8().constData(), 255, 0, nullptr) < 0 || ratio.num <= 0 || ratio.den <= 0)
        return InvalidValue(v);
    s.output->aspect = Ratio{ratio.num, ratio.den};
    return {};
}

// The chain may only use the filters the program writes; the parse through
// libavfilter catches syntax errors and unknown filter options.
QString SetVideoFilters(ParseState& s, const QString& v) {
    // Blank text is refused before the filter check, which would otherwise report an empty filter
    // name.
    if (v.trimmed().isEmpty()) return InvalidValue(v);
    // First pass: the name of each comma-separated part, the text before '=', must be pad or
    // scale. "scale=1280:720" gives "scale", while "crop=100:100" is refused here by name.
    for (const QString& part : v.split(QLatin1Char(','))) {
        const QString name = part.section(QLatin1Char('='), 0, 0).trimmed();
        if (name != QLatin1String("pad") && name != QLatin1String("scale"))
            return QStringLiteral("Filter '%1' is not supported in '%2'").arg(name, v);
    }
    // Second pass: the chain is parsed into a throwaway graph only to validate it. The graph is
    // freed on return, and only the text is kept.
    av::FilterGraphPtr graph(avfilter_graph_alloc());
    if (!graph) return QStringLiteral("Out of memory");
    AVFilterInOut* inputs = nullptr;
    AVFilterInOut* outputs = nullptr;
    const int ret = avfilter_graph_parse2(graph.get(), v.toUtf8().constData(), &inputs, &outputs);
    // The holders take the unconnected ends the parse returned, so those ends are freed on every
    // return below.
    const av::FilterInOutPtr inputsHolder(inputs);
    const av::FilterInOutPtr outputsHolder(outputs);
    if (ret < 0) return QStringLiteral("Invalid filter chain '%1'").arg(v);
    s.output->videoFilters = v;
    return {};
}

QString SetOutputThreads(ParseState& s, const QString& v) {
    const auto n = ParseThreads(v);
    if (!n) return InvalidValue(v);
    s.output->threads = *n;
    return {};
}

QString SetDuration(ParseState& s, const QString& v) {
    std::int64_t us = 0;
    // av_parse_time in duration mode reads "90", "1:30" and "00:01:30" all as 90000000 us; zero
    // and negative durations are refused.
    if (av_parse_time(&us, v.toUtf8().constData(), 1) < 0 || us <= 0) return InvalidValue(v);
    s.output->durationUs = us;
    return {};
}

QString AddMap(ParseState& s, const QString& v) {
    // Up to three ':'-separated parts: input index, then an optional one-letter type, then an
    // optional index. "0:v:1" gives {0,'v',1}. "0:x" fails because "x" is neither a type nor a
    // number, and empty text fails at the first toInt.
    const QStringList parts = v.split(QLatin1Char(':'));
    StreamMapping map;
    bool ok = false;
    map.input = parts[0].toInt(&ok);
    if (!ok || map.input < 0 || parts.size() > 3) return InvalidValue(v);
    int next = 1;
    if (next < parts.size() && parts[next].size() == 1 && QStringLiteral("vas").contains(parts[next][0])) {
        map.type = parts[next][0].toLatin1();
        ++next;
    }
    if (next < parts.size()) {
        map.index = parts[next].toInt(&ok);
        if (!ok || map.index < 0) return InvalidValue(v);
        ++next;
    }
    // Left-over parts make the map invalid, e.g. a type after the index in "0:1:v".
    if (next != parts.size()) return InvalidValue(v);
    s.output->maps.push_back(map);
    return {};
}

// The disc presets. A preset replaces what was given before it, rates
// included: a disc's video is constant-rate, and a bit rate written before
// -target (as the program writes them) would otherwise leave mpeg1video with
// a rate outside the preset's fixed min/max and it refuses to start.
// Options after -target override the preset.
QString SetTarget(ParseState& s, const QString& v) {
    // Only pal- or ntsc- followed by exactly vcd or dvd is known. disc is the text after the first
    // '-', so "pal-vcd" gives "vcd" and "pal-svcd" is refused.
    const bool pal = v.startsWith(QLatin1String("pal-"));
    const bool ntsc = v.startsWith(QLatin1String("ntsc-"));
    const QString disc = v.mid(v.indexOf(QLatin1Char('-')) + 1);
    if ((!pal && !ntsc) || (disc != QLatin1String("vcd") && disc != QLatin1String("dvd")))
        return QStringLiteral("Unknown target '%1'").arg(v);
    OutputSettings& o = *s.output;
    // Both discs use the same frame rate and GOP: 25 fps with 15 frames per GOP for PAL, and
    // 30000/1001 with 18 for NTSC.
    o.frameRate = pal ? Ratio{25, 1} : Ratio{30000, 1001};
    o.gopSize = pal ? 15 : 18;
    // VCD uses one video rate for min, target and max; picture height is 288 for PAL and 240 for
    // NTSC.
    if (disc == QLatin1String("vcd")) {
        o.muxer = QStringLiteral("vcd");
        o.videoCodec = QStringLiteral("mpeg1video");
        o.audioCodec = QStringLiteral("mp2");
        o.width = 352;
        o.height = pal ? 288 : 240;
        o.sampleRate = 44100;
        o.channels = 2;
        o.videoBitRate = 1150000;
        o.maxRate = 1150000;
        o.minRate = 1150000;
        o.bufferSize = 327680;
        o.audioBitRate = 224000;
        o.packetSize = 2324;
        o.muxRate = 1411200;
        o.preloadUs = 440000;
    } else {
        o.muxer = QStringLiteral("dvd");
        o.videoCodec = QStringLiteral("mpeg2video");
        o.audioCodec = QStringLiteral("ac3");
        o.pixelFormat = QStringLiteral("yuv420p");
        o.width = 720;
        o.height = pal ? 576 : 480;
        o.sampleRate = 48000;
        o.videoBitRate = 6000000;
        o.maxRate = 9000000;
        o.minRate = 0;
        o.bufferSize = 1835008;
        o.audioBitRate = 448000;
        o.packetSize = 2048;
        o.muxRate = 10080000;
    }
    return {};
}

// Parse searches this table linearly, filtered by scope; within a scope each name appears once,
// with no leading '-'.
constexpr OptionRow kOptions[] = {
    {"f", true, Scope::Input, &SetFormat},
    {"ar", true, Scope::Input, &SetInputSampleRate},
    {"ac", true, Scope::Input, &SetInputChannels},
    {"sample_fmt", true, Scope::Input, &SetSampleFormat},
    {"threads", true, Scope::Input, &SetInputThreads},

    {"b:v", true, Scope::Output, &SetVideoBitRate},
    {"b:a", true, Scope::Output, &SetAudioBitRate},
    {"qscale", true, Scope::Output, &SetQscale},
    {"ac", true, Scope::Output, &SetChannels},
    {"ar", true, Scope::Output, &SetSampleRate},
    {"r", true, Scope::Output, &SetFrameRate},
    {"c:v", true, Scope::Output, &SetVideoCodec},
    {"c:a", true, Scope::Output, &SetAudioCodec},
    {"tag:v", true, Scope::Output, &SetVideoTag},
    {"crf", true, Scope::Output, &SetCrf},
    {"preset", true, Scope::Output, &SetPreset},
    {"profile:v", true, Scope::Output, &SetVideoProfile},
    {"deadline", true, Scope::Output, &SetDeadline},
    {"cpu-used", true, Scope::Output, &SetCpuUsed},
    {"vstrict", true, Scope::Output, &SetVideoStrict},
    {"astrict", true, Scope::Output, &SetAudioStrict},
    {"an", false, Scope::Output, &SetNoAudio},
    {"sn", false, Scope::Output, &SetNoSubtitles},
    {"vol", true, Scope::Output, &SetVolume},
    {"aspect", true, Scope::Output, &SetAspect},
    {"vf", true, Scope::Output, &SetVideoFilters},
    {"threads", true, Scope::Output, &SetOutputThreads},
    {"t", true, Scope::Output, &SetDuration},
    {"map", true, Scope::Output, &AddMap},
    {"target", true, Scope::Output, &SetTarget},
};

QString Parse(const QString& text, Scope scope, ParseState& state) {
    QStringList words;
    QString error;
    // An unclosed quote fails the whole string before any option is applied.
    if (!SplitOptionString(text, &words, &error)) return error;
    for (int i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        // Every word reaching this point must be an option, since values are consumed by their
        // option below; a stray value or a lone "-" stops the parse.
        if (!word.startsWith(QLatin1Char('-')) || word.size() < 2)
            return QStringLiteral("Unexpected argument '%1'").arg(word);
        const QString name = word.mid(1);
        const OptionRow* row = nullptr;
        for (const OptionRow& r : kOptions)
            if (r.scope == scope && name == QLatin1String(r.name)) row = &r;
        if (!row) {
            return scope == Scope::Input ? QStringLiteral("Unrecognized option '%1' for an input").arg(word)
                                         : QStringLiteral("Unrecognized option '%1' for an output").arg(word);
        }
        QString value;
        if (row->hasValue) {
            if (i + 1 >= words.size()) return QStringLiteral("Missing argument for option '%1'").arg(word);
            // The next word is taken as the value even when it starts with '-', so "-cpu-used -4"
            // gives cpu-used the value "-4".
            value = words[++i];
        }
        // Settings are written in place as options are read, so on a refusal the fields set by
        // earlier options stay set.
        const QString reason = row->apply(state, value);
        if (!reason.isEmpty()) return QStringLiteral("%1 for option '%2'").arg(reason, word);
    }
    return {};
}

}  // namespace

// quoted toggles on each '"', and inWord records that a word has begun, so a lone pair of quotes
// yields an empty word. Runs of blanks outside quotes end a word and yield nothing; 'a"b c"d'
// becomes the single word "ab cd".
bool SplitOptionString(const QString& text, QStringList* words, QString* error) {
    words->clear();
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && c.isSpace()) {
            if (inWord) words->append(word);
            word.clear();
            inWord = false;
        } else {
            word.append(c);
            inWord = true;
        }
    }
    if (quoted) {
        *error = QStringLiteral("Unclosed quote in options '%1'").arg(text.trimmed());
        return false;
    }
    // The last word has no blank after it and is added here; empty or all-blank text gives no
    // words, which Parse accepts as success.
    if (inWord) words->append(word);
    return true;
}

QString ParseInputOptions(const QString& text, InputSettings* settings) {
    ParseState state;
    // Only input is set; the Input scope keeps Parse on rows that write through it.
    state.input = settings;
    return Parse(text, Scope::Input, state);
}

QString ParseOutputOptions(const QString& text, OutputSettings* settings) {
    ParseState state;
    state.output = settings;
    return Parse(text, Scope::Output, state);
}

}  // namespace corvane
