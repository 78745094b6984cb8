/*
 * Parses the update text: the version on line one, then a message, then either a "<link>" address
 * or, after "<download>", pairs of address and folder lines ending at "<end>". Each early return
 * sets Kind for the shape found; a text that matches none of them comes back with the offer's
 * default Kind, and any partial file list is cleared first.
 */
#include "options/update_text.h"

#include <QLocale>
#include <QStringDecoder>
#include <QStringList>

#include <cmath>

namespace corvane {

namespace {

const QString kDownloadMarker = QStringLiteral("<download>");
const QString kLinkMarker = QStringLiteral("<link>");
const QString kEndLine = QStringLiteral("<end>");

QString DecodeText(const QByteArray& body) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(body);
    // The decoder is stateless, and invalid UTF-8 anywhere makes the whole body Latin-1, never a
    // mix of both.
    if (!utf8.hasError()) return text;
    return QString::fromLatin1(body);
}

// Lines without their "\n"; a "\r" ending a line is not part of it.
QStringList SplitLines(const QString& text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    return lines;
}

}  // namespace

double ReadVersionNumber(const QString& text) {
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    // Read in the C locale: "1.5" works, while "1,5", "abc" or an infinite value reads as 1.0.
    return ok && std::isfinite(value) ? value : 1.0;
}

UpdateOffer ParseUpdateText(const QByteArray& body, double localVersion) {
    UpdateOffer offer;
    // An oversized body is returned unparsed, with the default Kind.
    if (body.size() > kMaxUpdateTextBytes) return offer;

    const QStringList lines = SplitLines(DecodeText(body));
    offer.RemoteVersion = ReadVersionNumber(lines.value(0));
    // Equal versions count as NotNewer, as does any comparison that fails.
    if (!(offer.RemoteVersion > localVersion)) {
        offer.Kind = UpdateOfferKind::NotNewer;
        return offer;
    }

    // The remaining lines are joined again, so the markers are found anywhere in the rest of the
    // text.
    const QString rest = lines.mid(1).join(QLatin1Char('\n'));
    const qsizetype marker = rest.indexOf(kDownloadMarker);
    if (marker < 0) {
        offer.Kind = UpdateOfferKind::NothingOffered;
        return offer;
    }

    const QString message = rest.left(marker);
    const qsizetype link = message.indexOf(kLinkMarker);
    // "<link>" is only looked for before "<download>", so a link offer still needs the download
    // marker.
    if (link >= 0) {
        offer.Kind = UpdateOfferKind::Link;
        offer.Message = message.left(link).trimmed();
        offer.Link = message.mid(link + kLinkMarker.size()).trimmed();
        return offer;
    }
    offer.Message = message.trimmed();

    // The marker ends its line; the list starts on the next one.
    const QString afterMarker = rest.mid(marker + kDownloadMarker.size());
    // If the marker is not followed by a line break, only the message is kept and the default Kind
    // stays.
    if (!afterMarker.startsWith(QLatin1Char('\n'))) return offer;
    const QStringList list = afterMarker.mid(1).split(QLatin1Char('\n'));

    for (qsizetype i = 0; i < list.size(); i += 2) {
        const QString address = list[i].trimmed();
        if (address == kEndLine) {
            if (offer.Files.empty()) return offer;  // an empty list offers nothing sound
            offer.Kind = UpdateOfferKind::Files;
            return offer;
        }
        if (i + 1 >= list.size()) break;  // an address without its folder line
        offer.Files.push_back({address, list[i + 1]});
    }
    // No "<end>": never hand on part of a list.
    offer.Files.clear();
    return offer;
}

}  // namespace corvane
