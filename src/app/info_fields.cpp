/*
 * Fills the information window's texts. File name, duration, size and codec names are cut from the
 * decoder's summary text; resolution, frame rate and audio numbers come from the stream facts. The
 * locale gives the decimal separator, and an audio field stays empty when its number prints with a
 * minus.
 */
#include "app/info_fields.h"

#include "app/probe.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace corvane {

namespace {

// "#.##"-style text: up to `decimals` decimals, no trailing zeros, no digit
// before the separator when the whole part is 0.
QString OptionalDecimals(double value, int decimals, QChar separator) {
    // Fixed notation is trimmed afterwards. For example, 25 with 2 decimals goes "25.00" to "25",
    // and 0.5 goes "0.50" to "0.5" to ".5".
    QString text = QString::number(value, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    if (text.startsWith(QLatin1String("0."))) text.remove(0, 1);
    else if (text.startsWith(QLatin1String("-0."))) text.remove(1, 1);
    if (text == QLatin1String("0")) text.clear();  // "#" shows no digit for zero
    // The separator is swapped last, after every check that looks for '.'.
    text.replace(QLatin1Char('.'), separator);
    return text;
}

// The file name part of the "File Name: " line: the rest of that line,
// whatever characters the path holds, then the part after the last
// separator.
QString FileNameField(const QString& summary) {
    const QString label = QStringLiteral("File Name: ");
    const int at = summary.indexOf(label);
    if (at < 0) return {};
    const int begin = at + static_cast<int>(label.size());
    int end = summary.indexOf(QLatin1Char('\r'), begin);
    const int lf = summary.indexOf(QLatin1Char('\n'), begin);
    // The value ends at whichever of CR or LF comes first. With neither, it runs to the end of the
    // summary.
    if (end < 0 || (lf >= 0 && lf < end)) end = lf;
    const QString path = end < 0 ? summary.mid(begin) : summary.mid(begin, end - begin);
    // Without a separator lastIndexOf gives -1, so the + 1 keeps the whole path.
    return path.mid(path.lastIndexOf(QDir::separator()) + 1);
}

QString CutAtBlank(QString text) {
    // Keeps only the text before the first space: "h264 (High)" gives "h264".
    const int blank = text.indexOf(QLatin1Char(' '));
    if (blank >= 0) text.truncate(blank);
    return text;
}

}  // namespace

InfoFields MakeInfoFields(const QString& summary, const VideoStreamInfo& video, const AudioStreamInfo& audio,
                          const QDateTime& created, const QLocale& locale) {
    const QString stops = QStringLiteral(",\r");
    // Only the first character of the locale's decimal point is used; an empty one falls back to
    // '.'.
    const QChar separator = locale.decimalPoint().isEmpty() ? QLatin1Char('.') : locale.decimalPoint().front();
    InfoFields f;
    f.Edit1 = FileNameField(summary);
    f.Edit2 = SummaryValue(summary, QStringLiteral("Duration: "), stops);
    f.Edit3 = SummaryValue(summary, QStringLiteral("bitrate: "), stops);
    // The stream's own rate replaces the summary's between 1000 and 5000000 bit/s, in whole kbps:
    // 2500000 gives "2500 kbps".
    if (video.bitRate > 1000 && video.bitRate < 5000000) f.Edit3 = QString::number(video.bitRate / 1000) + QStringLiteral(" kbps");
    f.edit5 = SummaryValue(summary, QStringLiteral("File Size: "), stops);
    if (created.isValid()) f.edit6 = created.toString(QStringLiteral("yyyy-MM-dd,HH:mm:ss"));
    if (summary.contains(QLatin1String("Video: ")))
        f.edit7 = CutAtBlank(SummaryValue(summary, QStringLiteral("Video: "), QStringLiteral(",")));
    f.edit8 = QStringLiteral("%1 X %2 pixels").arg(video.width).arg(video.height);
    // A zero denominator gives 0 fps, which OptionalDecimals turns into no digits, leaving only "
    // fps".
    const double fps = video.frameRateDen != 0 ? static_cast<double>(video.frameRateNum) / video.frameRateDen : 0.0;
    f.edit9 = OptionalDecimals(fps, 2, separator) + QStringLiteral(" fps");
    if (summary.contains(QLatin1String("Audio: ")))
        f.edit10 = CutAtBlank(SummaryValue(summary, QStringLiteral("Audio: "), QStringLiteral(",")));
    // Without an audio stream every number is -1, whose texts hold a "-".
    QString kbps = QString::number(static_cast<double>(audio.bitRate) / 1000.0, 'g', 15);
    kbps.replace(QLatin1Char('.'), separator);
    if (!kbps.contains(QLatin1Char('-'))) f.edit11 = kbps + QStringLiteral(" kbps");
    const QString rate = QString::number(audio.sampleRate);
    if (!rate.contains(QLatin1Char('-'))) f.edit12 = rate + QStringLiteral(" Hz");
    const QString channels = QString::number(audio.channels);
    if (!channels.contains(QLatin1Char('-'))) f.edit13 = channels;
    return f;
}

QDateTime FileCreationTime(const QString& path) {
    const QFileInfo info(path);
    QDateTime t = info.birthTime();
    if (!t.isValid()) t = info.metadataChangeTime();
    return t.toLocalTime();
}

}  // namespace corvane
