/*
 * Turns a media file into a job record: ProbeFile opens it through FFDecoder, decodes one frame,
 * then fills a TList_item from the stream info and from fields cut out of the decoder's summary
 * text. The summary readers find a label with indexOf, then take either a fixed count of
 * characters or the text up to a stop character within a reach, so they depend only on the
 * summary's layout. ProbeFiles runs ProbeFile over a list on several threads, each thread with its
 * own decoder, and stores each result at its path's index.
 */
#include "app/probe.h"

#include "app/short_path.h"
#include "media/ff_decoder.h"
#include "media/rational.h"

#include <QPainter>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <mutex>
#include <thread>

namespace corvane {

namespace {

const QString kDurationLabel = QStringLiteral("Duration:");
const QString kRejectedDuration = QStringLiteral("00:00:00.040");

// Index of the first of stops at or after from and at most reach characters
// away from it; -1 when there is none.
int FindStop(const QString& text, int from, const QString& stops, int reach) {
    // Clamping to text.size() keeps at() in range. reach counts from `from`, so with reach 51 the
    // characters from..from+51 are checked, 52 in all.
    const int end = std::min<int>(text.size(), from + reach + 1);
    for (int i = from; i < end; ++i)
        if (stops.contains(text.at(i))) return i;
    return -1;
}

QString TextAfterDurationLabel(const QString& summary, int length) {
    const int at = summary.indexOf(kDurationLabel);
    if (at < 0) return {};
    // at + 10 passes the nine characters of kDurationLabel and the one after it. mid clips at the
    // end of the text, so a summary that ends early gives a shorter result.
    return summary.mid(at + 10, length);
}

}  // namespace

// Open failing with any std::exception reads as false, a wider catch than ProbeFile's MediaError.
bool OpenAtStart(FFDecoder& decoder, const QString& path) {
    try {
        decoder.Open(path);
    } catch (const std::exception&) {
        return false;
    }
    try {
        decoder.Seek(0);
    } catch (const std::exception&) {
        // A stream that cannot seek is at its start after opening.
    }
    return true;
}

QString SummaryValue(const QString& summary, const QString& label, const QString& stops, int reach) {
    const int at = summary.indexOf(label);
    if (at < 0) return {};
    // FindStop starts at the label itself, so reach is measured from the label's first character,
    // not from where the value begins.
    const int stop = FindStop(summary, at, stops, reach);
    const int begin = at + static_cast<int>(label.size());
    // This test covers both stop == -1 (no stop within reach) and a stop character lying inside
    // the label.
    if (stop < begin) return {};
    return summary.mid(begin, stop - begin);
}

QString SummaryDurationWithMs(const QString& summary) { return TextAfterDurationLabel(summary, 12); }

QString DurationTextFromSummary(const QString& summary) {
    QString text = TextAfterDurationLabel(summary, 8);
    // An unknown duration reads "N/A" followed by the next field of the line.
    const int comma = text.indexOf(QLatin1Char(','));
    // E.g. "N/A, sta" becomes "N/A"; a real "HH:MM:SS" has no comma and is kept whole.
    if (comma >= 0) text.truncate(comma);
    return text;
}

QString FileSizeTextFromSummary(const QString& summary) {
    return SummaryValue(summary, QStringLiteral("File Size: "), QStringLiteral("\r")).toUpper();
}

QString CodecFromSummary(const QString& summary, const QString& label) {
    QString codec = SummaryValue(summary, label, QStringLiteral(","));
    const int blank = codec.indexOf(QLatin1Char(' '));
    // Keeps the first word of the codec field: "h264 (High)" gives "h264".
    if (blank >= 0) codec.truncate(blank);
    return codec;
}

QString VideoBitrateText(const QString& summary, std::int64_t videoBitRate) {
    QString text;
    const QString label = QStringLiteral("bitrate: ");
    const int at = summary.indexOf(label);
    if (at >= 0) {
        // The number ends with " kb/s" right before the line break.
        const int cr = FindStop(summary, at, QStringLiteral("\r"), 51);
        const int begin = at + static_cast<int>(label.size());
        // Stopping 4 short of the carriage return drops "kb/s", and trimmed() below removes the
        // space before it. With no "\r" within reach, cr is -1, the test fails and text stays
        // empty.
        if (cr - 4 > begin) text = summary.mid(begin, cr - 4 - begin);
    }
    // A stream rate in range replaces the summary value: 2500000 bit/s gives "2500" by integer
    // division.
    if (videoBitRate > 1000 && videoBitRate < 5000000) text = QString::number(videoBitRate / 1000);
    text = text.trimmed();
    bool ok = false;
    const int kbps = text.toInt(&ok);
    // A value outside 200..5000 kbit/s, or one that is not an integer, falls back to "1000". For
    // example, a 128000 bit/s stream gives "128" above and then "1000" here.
    if (!ok || kbps < 200 || kbps > 5000) return QStringLiteral("1000");
    return text;
}

QString AudioBitrateText(std::int64_t audioBitRate) {
    QString text = QString::number(static_cast<double>(audioBitRate) / 1000.0, 'g', 15);
    // Every non-digit after the first character becomes '.'. Starting at 1 keeps a leading '-', so
    // -1 bit/s, printed as "-0.001", is caught by the next test. 127999 gives "127.999".
    for (int i = 1; i < text.size(); ++i)
        if (!text.at(i).isDigit()) text[i] = QLatin1Char('.');
    if (text.contains(QLatin1Char('-'))) return QStringLiteral("128");
    return text;
}

QString FrameRateText(int num, int den) {
    if (num <= 0 || den <= 0) return {};
    // Thousandths rounded half up, exactly on the fraction.
    const std::int64_t thousandths = (2000 * static_cast<std::int64_t>(num) + den) / (2 * static_cast<std::int64_t>(den));
    // A rate below 0.0005 rounds to zero thousandths.
    if (thousandths == 0) return {};
    QString whole = thousandths >= 1000 ? QString::number(thousandths / 1000) : QString();
    QString fraction = QStringLiteral("%1").arg(thousandths % 1000, 3, 10, QLatin1Char('0'));
    while (fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);
    return fraction.isEmpty() ? whole : whole + QLatin1Char('.') + fraction;
}

float AspectRatioOf(int sarNum, int sarDen, int width, int height) {
    if (sarNum == 0 || sarDen <= 0 || width <= 0 || height <= 0) return -1.0f;
    // The products are taken in 64 bits, so width times the sample aspect numerator cannot
    // overflow int.
    const Fraction f = ReduceFraction(static_cast<std::int64_t>(sarNum) * width,
                                      static_cast<std::int64_t>(sarDen) * height, 1 << 20);
    if (f.den == 0) return -1.0f;
    return static_cast<float>(static_cast<double>(f.num) / static_cast<double>(f.den));
}

QImage MakeThumbnail(const QImage& frame) {
    if (frame.isNull()) return {};
    constexpr int kWidth = 100;
    constexpr int kHeight = 80;
    QImage thumb(kWidth, kHeight, QImage::Format_RGB32);
    thumb.fill(Qt::black);
    QImage fitted = frame;
    // Only a frame larger than 100 x 80 in either direction is scaled; a smaller one is drawn at
    // its own size.
    if (frame.width() > kWidth || frame.height() > kHeight)
        fitted = frame.scaled(kWidth, kHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&thumb);
    // Centring uses integer division: a 1920 x 1080 frame scales to about 100 x 56 and lands at y
    // (80 - 56) / 2 = 12; a 64 x 48 frame lands at (18, 16).
    painter.drawImage((kWidth - fitted.width()) / 2, (kHeight - fitted.height()) / 2, fitted);
    return thumb;
}

std::optional<TList_item> ProbeFile(FFDecoder& decoder, const QString& path, ProbeThumbnail thumbnail) {
    // The destructor closes the decoder on every way out of this function. That includes the early
    // nullopt returns and exceptions other than MediaError passing through.
    struct CloseAtEnd {
        FFDecoder& d;
        ~CloseAtEnd() { d.Close(); }
    } closer{decoder};

    // Only MediaError becomes nullopt here; other exceptions leave the function and reach
    // ProbeFiles or the caller.
    try {
        decoder.Open(path);
        if (!decoder.DecodeNextVideoFrame()) return std::nullopt;
    } catch (const MediaError&) {
        return std::nullopt;
    }
    const QString summary = decoder.SummaryText();
    // One frame lasting 35 ms reads 00:00:00.040 after the summary's 5 ms.
    if (SummaryDurationWithMs(summary) == kRejectedDuration) return std::nullopt;

    const VideoStreamInfo& video = decoder.Video();
    const AudioStreamInfo& audio = decoder.Audio();
    TList_item job;
    job.AudioChannels = audio.channels;
    job.AspectRatio = AspectRatioOf(video.sampleAspectNum, video.sampleAspectDen, video.width, video.height);
    job.FileName = path;
    job.Selected = false;
    job.DisplayName = ShortenPath(path);
    job.DurationText = DurationTextFromSummary(summary);
    job.FileSizeText = FileSizeTextFromSummary(summary);
    job.VideoCodec = CodecFromSummary(summary, QStringLiteral("Video: "));
    job.AudioCodec = CodecFromSummary(summary, QStringLiteral("Audio: "));
    job.Width = video.width;
    job.Height = video.height;
    job.Duration = decoder.Container().durationUs;
    job.VideoBitrateText = VideoBitrateText(summary, video.bitRate);
    job.AudioBitrateText = AudioBitrateText(audio.bitRate);
    job.FrameRateText = FrameRateText(video.frameRateNum, video.frameRateDen);
    if (thumbnail == ProbeThumbnail::Skip) return job;

    // The thumbnail shows the key frame at 10 % of the duration: a second
    // frame decoded, not the whole run of frames up to that point. A file
    // that cannot seek or decode there still becomes a job, without a picture.
    try {
        // A job.Duration of 60000000 gives a target of 6000000, and a negative duration seeks to
        // 0. A failed seek is ignored, and the decode below runs from wherever the decoder stands.
        const std::int64_t at =
            job.Duration < 0 ? 0 : static_cast<std::int64_t>(std::nearbyint(static_cast<double>(job.Duration) * 0.1));
        decoder.Seek(at, FFDecoder::SeekMode::KeyFrame);
    } catch (const MediaError&) {
    }
    try {
        if (decoder.DecodeNextVideoFrame()) job.Thumbnail = MakeThumbnail(decoder.CopyFrameImage());
    } catch (const MediaError&) {
    }
    return job;
}

std::vector<std::optional<TList_item>> ProbeFiles(const QStringList& paths, ProbeThumbnail thumbnail, int workers) {
    // Sized up front so that each worker writes only the indices it took, with no lock.
    std::vector<std::optional<TList_item>> records(static_cast<std::size_t>(paths.size()));
    std::atomic<qsizetype> next{0};
    std::mutex failureMutex;
    std::exception_ptr failure;
    auto work = [&] {
        FFDecoder decoder;
        // next++ hands each index out once across threads. A worker stops as soon as the value it
        // takes is past the end.
        for (qsizetype i = next++; i < paths.size(); i = next++) {
            try {
                records[static_cast<std::size_t>(i)] = ProbeFile(decoder, paths[i], thumbnail);
            } catch (...) {
                // Only the first exception is kept. Setting next to paths.size() stops every
                // worker from taking a new path, while probes already running finish.
                const std::lock_guard lock(failureMutex);
                if (!failure) failure = std::current_exception();
                next = paths.size();
            }
        }
    };
    // The calling thread is one worker, so helpers is the worker count minus one, capped by the
    // number of paths. workers 4 with 2 paths gives 1 helper; workers 0 or an empty list gives
    // none, and the loop runs here alone.
    const qsizetype helpers = std::clamp<qsizetype>(workers, 1, std::max<qsizetype>(paths.size(), 1)) - 1;
    std::vector<std::thread> threads;
    for (qsizetype k = 0; k < helpers; ++k) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
    // Rethrown only after every helper has joined, so no thread still writes records.
    if (failure) std::rethrow_exception(failure);
    return records;
}

}  // namespace corvane
