/*
 * Reads a profile file's JSON into an OutputProfile and writes one back, both driven by the
 * kListKeys table of JSON keys and list members. Parsing starts from InitialOutputProfile, applies
 * the format and lets ComboBox_formatChange rebuild the lists. Only then does it select each
 * list's item by its text, so a list key is matched against the items of the format the file
 * names. Booleans, the destination and the folder come last. LoadProfileFile adds a size-bounded
 * read of a regular file and resolves a relative folder against that file's folder.
 */
#include "output/profile_file.h"

#include "media/codec_lookup.h"
#include "platform/json_document.h"
#include "platform/regular_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

namespace corvane {

namespace {

// Wraps text in double quotes for error messages; quotes inside the text are not escaped.
QString Quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

QString QuotedList(const QStringList& items) {
    QStringList quoted;
    for (const QString& item : items) quoted << Quoted(item);
    return quoted.join(QStringLiteral(", "));
}

// A list's item text; numbers are taken as their shortest decimal text, so
// 512 and 29.97 name the items "512" and "29.97".
bool ItemText(const QJsonValue& value, QString* text) {
    if (value.isString()) {
        *text = value.toString();
        return true;
    }
    // Booleans, null, arrays, objects and non-finite numbers give false, which the callers report
    // together with the allowed values.
    if (value.isDouble() && std::isfinite(value.toDouble())) {
        *text = QString::number(value.toDouble(), 'g', 15);
        return true;
    }
    return false;
}

// Pairs a JSON key with a pointer to the ChoiceList member it sets, so parsing and writing read
// the same names from one table.
struct ListKey {
    const char* key;
    ChoiceList OutputProfile::*list;
};

// Lists are selected in this order when parsing and written in this order when saving.
constexpr ListKey kListKeys[] = {
    {"videoEncoder", &OutputProfile::Video_Encoder},
    {"frameSize", &OutputProfile::cboFrameSize},
    {"videoBitrate", &OutputProfile::VideoBitrate},
    {"frameRate", &OutputProfile::grpFrameRate},
    {"aspectRatio", &OutputProfile::grpAspectRatio},
    {"norm", &OutputProfile::Norm},
    {"audioChannels", &OutputProfile::grpAudioChannels},
    {"audioBitrate", &OutputProfile::AudioBitrate},
    {"audioEncoder", &OutputProfile::Audio_Encoder},
    {"sampleRate", &OutputProfile::Audio_SampleRate},
    {"volume", &OutputProfile::AudioVolume},
    {"quality", &OutputProfile::Quality},
    {"speed", &OutputProfile::Speed},
};

// The keys a profile may hold; the same list is shown in the unknown-key error.
QStringList KnownKeys() {
    QStringList keys{QStringLiteral("format")};
    for (const ListKey& k : kListKeys) keys << QLatin1String(k.key);
    keys << QStringLiteral("vbr") << QStringLiteral("subtitles") << QStringLiteral("destination")
         << QStringLiteral("folder");
    return keys;
}

// Returns false so that a failing step can end with return Fail(...); error may be null.
bool Fail(QString* error, const QString& reason) {
    if (error) *error = reason;
    return false;
}

}  // namespace

bool ParseProfile(const QByteArray& json, const QString& baseFolder, const QString& defaultFolder,
                  OutputProfile* profile, QString* error) {
    QString syntax;
    const QJsonDocument doc = ParseJsonDocument(json, &syntax);
    if (doc.isNull()) return Fail(error, syntax);
    if (!doc.isObject()) return Fail(error, QStringLiteral("the profile must be a JSON object"));
    const QJsonObject root = doc.object();

    const QStringList known = KnownKeys();
    // Any key outside the known set rejects the whole file, so a misspelt key is reported instead
    // of a default being kept.
    for (auto it = root.begin(); it != root.end(); ++it)
        if (!known.contains(it.key()))
            return Fail(error, QStringLiteral("unknown key %1; the keys are %2").arg(Quoted(it.key()), QuotedList(known)));

    // Everything is built in the local p and copied to *profile only after every check, so a
    // failure leaves the caller's profile as it was.
    OutputProfile p = InitialOutputProfile(defaultFolder);
    // Hardware encoding is taken from the machine, not from the file.
    p.HardwareEncoding = !MachineHardwareEncoders().isEmpty();
    const QJsonValue format = root.value(QLatin1String("format"));
    if (!format.isUndefined()) {
        const QStringList names = FormatNames();
        QString name;
        if (!ItemText(format, &name)) return Fail(error, QStringLiteral("format: must be one of %1").arg(QuotedList(names)));
        // The match is exact and case-sensitive, so "mp4" does not find "MP4".
        const int index = static_cast<int>(names.indexOf(name));
        if (index < 0)
            return Fail(error, QStringLiteral("format: %1 is not one of %2").arg(Quoted(name), QuotedList(names)));
        p.ComboBox_format.ItemIndex = index;
    }
    // Runs whether or not the file names a format, so the lists below hold the items of the chosen
    // or initial format before any is selected.
    ComboBox_formatChange(p);

    for (const ListKey& k : kListKeys) {
        const QJsonValue value = root.value(QLatin1String(k.key));
        if (value.isUndefined()) continue;
        // A reference into p through the member pointer, so Select changes the profile's own list.
        ChoiceList& list = p.*k.list;
        QString text;
        if (!ItemText(value, &text))
            return Fail(error, QStringLiteral("%1: must be one of %2").arg(QLatin1String(k.key), QuotedList(list.Items)));
        if (!list.Select(text))
            return Fail(error, QStringLiteral("%1: %2 is not one of %3")
                                   .arg(QLatin1String(k.key), Quoted(text), QuotedList(list.Items)));
    }

    // Checked after every list is set, because the video encoder may be named in the same file; a
    // quality at index 0 passes with any encoder.
    if (root.contains(QLatin1String("quality")) && p.Quality.ItemIndex > 0 && !QualityApplies(p))
        return Fail(error, QStringLiteral("quality: %1 needs an H.264, HEVC, VP9 or AV1 encoder; use \"Bit rate\" "
                                          "with this format and video encoder")
                               .arg(Quoted(p.Quality.Text())));

    const auto readBool = [&](const char* key, bool* target) {
        const QJsonValue value = root.value(QLatin1String(key));
        if (value.isUndefined()) return true;
        // A string such as "true" or a number is rejected, not converted.
        if (!value.isBool()) return Fail(error, QStringLiteral("%1: must be true or false").arg(QLatin1String(key)));
        *target = value.toBool();
        return true;
    };
    if (!readBool("vbr", &p.VBR_CHECK) || !readBool("subtitles", &p.text_check)) return false;

    const QJsonValue destination = root.value(QLatin1String("destination"));
    if (!destination.isUndefined()) {
        if (destination == QJsonValue(QStringLiteral("new"))) p.OutputTo = Destination::NewFolder;
        else if (destination == QJsonValue(QStringLiteral("original"))) p.OutputTo = Destination::OriginalFolders;
        else return Fail(error, QStringLiteral("destination: must be \"new\" or \"original\""));
    }
    const QJsonValue folder = root.value(QLatin1String("folder"));
    if (!folder.isUndefined()) {
        if (!folder.isString() || folder.toString().isEmpty())
            return Fail(error, QStringLiteral("folder: must be the path of a folder"));
        // An absolute folder is kept as it is; a relative one joins baseFolder, so base /p with
        // "out/../mp4" gives /p/mp4 after cleanPath.
        const QString path = QDir(baseFolder).absoluteFilePath(folder.toString());
        p.Edit1 = QDir::toNativeSeparators(QDir::cleanPath(path));
    }

    *profile = p;
    return true;
}

QByteArray ProfileToJson(const OutputProfile& profile) {
    QJsonObject root;
    const int format = profile.ComboBox_format.ItemIndex;
    // A format index outside the names is left out, and ParseProfile then keeps the initial
    // format.
    if (format >= 0 && format < FormatNames().size()) root.insert(QStringLiteral("format"), FormatNames().at(format));
    for (const ListKey& k : kListKeys) {
        const QString text = (profile.*k.list).Text();
        if (!text.isEmpty()) root.insert(QLatin1String(k.key), text);
    }
    // A quality left chosen from an encoder that had one means nothing for
    // the one chosen since, and a file must not name it there.
    if (!QualityApplies(profile)) root.remove(QStringLiteral("quality"));
    // The two boxes and the destination are always written; any destination other than NewFolder
    // is written as "original".
    root.insert(QStringLiteral("vbr"), profile.VBR_CHECK);
    root.insert(QStringLiteral("subtitles"), profile.text_check);
    root.insert(QStringLiteral("destination"), profile.OutputTo == Destination::NewFolder ? QStringLiteral("new")
                                                                                          : QStringLiteral("original"));
    // An empty folder is left out, so reading the file back takes defaultFolder.
    if (!profile.Edit1.isEmpty()) root.insert(QStringLiteral("folder"), profile.Edit1);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool LoadProfileFile(const QString& path, const QString& defaultFolder, OutputProfile* profile, QString* error) {
    QByteArray json;
    QString reason;
    if (!ReadRegularFile(path, kMaxProfileFileBytes, &json, &reason))
        return Fail(error, path + QStringLiteral(": ") + reason);
    // The file's absolute folder becomes baseFolder, so a relative folder is resolved next to the
    // file rather than against the working directory.
    if (!ParseProfile(json, QFileInfo(path).absolutePath(), defaultFolder, profile, &reason))
        return Fail(error, path + QStringLiteral(": ") + reason);
    return true;
}

}  // namespace corvane
