/*
 * Reads and writes a design as a JSON object with "version", "layers" and "effects". Parse errors
 * are thrown as FormatError from any depth, carrying a place such as "layers[2].State.KeyIndex",
 * and ParseDesign turns them into its error text. Each record goes through VisitFields with
 * FieldReader, which reads the fields present, notes every name visited and then rejects unknown
 * keys, or with FieldWriter. LoadDesignFile parses into a separate Design and swaps it in under
 * the mutex. SaveDesignFile serializes under the mutex and writes the file outside it.
 */
#include "layers/design_file.h"

#include "layers/colors.h"
#include "layers/image_layer.h"
#include "layers/numeric.h"
#include "layers/record_fields.h"
#include "layers/sign_layer.h"
#include "layers/text_layer.h"
#include "platform/json_document.h"
#include "platform/output_file.h"
#include "platform/regular_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QVariant>

#include <cmath>
#include <optional>

namespace corvane {

namespace {

// The only "version" accepted on reading, and the one DesignToJson writes.
constexpr int kFormatVersion = 1;

// Thrown inside the parser only; ParseDesign turns it into its error text.
struct FormatError {
    QString message;
};

// For example, place "layers[0].kind" and message "missing" give "layers[0].kind: missing". An
// empty place leaves the message alone.
[[noreturn]] void Fail(const QString& place, const QString& message) {
    throw FormatError{place.isEmpty() ? message : place + QStringLiteral(": ") + message};
}

// For example, "layers[1]" and "State" give "layers[1].State". At the top level the place is empty
// and the name stands alone.
QString Child(const QString& place, const QString& name) {
    return place.isEmpty() ? name : place + QLatin1Char('.') + name;
}

// For example, "layers" and 2 give "layers[2]".
QString Item(const QString& place, qsizetype index) { return place + QStringLiteral("[%1]").arg(index); }

// A value Qt already holds as a 64-bit integer is taken as is. Otherwise the double must be finite
// and whole and lie in [-2^63, 2^63). The upper bound is exclusive because 2^63 does not fit. For
// example, 3.0 gives 3, while 2.5 and "3" give nothing.
std::optional<int64_t> IntegerOf(const QJsonValue& v) {
    if (!v.isDouble()) return std::nullopt;
    const QVariant var = v.toVariant();
    if (var.typeId() == QMetaType::LongLong) return var.toLongLong();
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18)
        return std::nullopt;
    return static_cast<int64_t>(d);
}

// Both bounds are inclusive. For example, 300 with 0..255 fails with "300 is outside 0..255".
int64_t RequireInteger(const QJsonValue& v, const QString& place, int64_t min, int64_t max) {
    const std::optional<int64_t> n = IntegerOf(v);
    if (!n) Fail(place, QStringLiteral("expected an integer"));
    if (*n < min || *n > max) Fail(place, QStringLiteral("%1 is outside %2..%3").arg(*n).arg(min).arg(max));
    return *n;
}

double RequireNumber(const QJsonValue& v, const QString& place) {
    if (!v.isDouble()) Fail(place, QStringLiteral("expected a number"));
    return v.toDouble();
}

QJsonObject RequireObject(const QJsonValue& v, const QString& place) {
    if (!v.isObject()) Fail(place, QStringLiteral("expected an object"));
    return v.toObject();
}

QJsonArray RequireArray(const QJsonValue& v, const QString& place) {
    if (!v.isArray()) Fail(place, QStringLiteral("expected an array"));
    return v.toArray();
}

// Fails on the first key met that is not in `known`, naming that key's place.
void RejectUnknown(const QJsonObject& object, const QSet<QString>& known, const QString& place) {
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!known.contains(it.key())) Fail(Child(place, it.key()), QStringLiteral("unknown field"));
}

// Reads the fields present in a JSON object into a record; absent fields
// keep the record's values.
class FieldReader {
public:
    // `place_` prefixes every error place this reader reports.
    FieldReader(const QJsonObject& object, QString place) : object_(object), place_(std::move(place)) {}

    void Real(const char* name, double& field) {
        if (const auto v = Take(name)) field = RequireNumber(*v, Child(place_, QLatin1String(name)));
    }
    // The range is checked on the 64-bit value before the cast, so the narrowing cast cannot wrap.
    void Int32(const char* name, int32_t& field, int32_t min, int32_t max) {
        if (const auto v = Take(name))
            field = static_cast<int32_t>(RequireInteger(*v, Child(place_, QLatin1String(name)), min, max));
    }
    void Int64(const char* name, int64_t& field) {
        if (const auto v = Take(name))
            field = RequireInteger(*v, Child(place_, QLatin1String(name)), INT64_MIN, INT64_MAX);
    }
    // Limited to 0..255, so the cast to uint8_t is exact.
    void Byte(const char* name, uint8_t& field) {
        if (const auto v = Take(name))
            field = static_cast<uint8_t>(RequireInteger(*v, Child(place_, QLatin1String(name)), 0, 255));
    }
    void Bool(const char* name, bool& field) {
        if (const auto v = Take(name)) {
            if (!v->isBool()) Fail(Child(place_, QLatin1String(name)), QStringLiteral("expected true or false"));
            field = v->toBool();
        }
    }
    // A value that is not a string and a malformed string give the same error.
    void Color(const char* name, TColor& field) {
        if (const auto v = Take(name)) {
            const std::optional<TColor> c = v->isString() ? ColorFromHex(v->toString()) : std::nullopt;
            if (!c) Fail(Child(place_, QLatin1String(name)), QStringLiteral("expected a colour \"#RRGGBB\""));
            field = *c;
        }
    }
    void String(const char* name, QString& field) {
        if (const auto v = Take(name)) {
            if (!v->isString()) Fail(Child(place_, QLatin1String(name)), QStringLiteral("expected a string"));
            field = v->toString();
            // The length limit is checked after conversion, in QString characters.
            if (field.size() > kMaxDesignTextLength)
                Fail(Child(place_, QLatin1String(name)),
                     QStringLiteral("longer than %1 characters").arg(kMaxDesignTextLength));
        }
    }
    void Rect(const char* name, TRect& field) {
        if (const auto v = Take(name)) {
            const QString place = Child(place_, QLatin1String(name));
            const QJsonArray a = RequireArray(*v, place);
            // Exactly four integers, in the order left, top, right, bottom.
            if (a.size() != 4) Fail(place, QStringLiteral("expected [left, top, right, bottom]"));
            int32_t* parts[4] = {&field.Left, &field.Top, &field.Right, &field.Bottom};
            for (qsizetype i = 0; i < 4; ++i)
                *parts[i] = static_cast<int32_t>(RequireInteger(a[i], Item(place, i), INT32_MIN, INT32_MAX));
        }
    }
    void Points(const char* name, std::vector<TFixedPoint>& field) {
        if (const auto v = Take(name)) {
            const QString place = Child(place_, QLatin1String(name));
            const QJsonArray a = RequireArray(*v, place);
            // The point limit is checked before any point is read.
            if (a.size() > kMaxShapePoints) Fail(place, QStringLiteral("more than %1 points").arg(kMaxShapePoints));
            std::vector<TFixedPoint> points;
            for (qsizetype i = 0; i < a.size(); ++i) {
                const QString pointPlace = Item(place, i);
                const QJsonArray xy = RequireArray(a[i], pointPlace);
                if (xy.size() != 2) Fail(pointPlace, QStringLiteral("expected [x, y]"));
                points.push_back({Coordinate(xy[0], Item(pointPlace, 0)), Coordinate(xy[1], Item(pointPlace, 1))});
            }
            // The field changes only after every point has been read and checked.
            field = std::move(points);
        }
    }

    const QSet<QString>& seen() const { return seen_; }

private:
    // The name is recorded even when it is absent, so RejectUnknown can afterwards treat every
    // field the record visits as known.
    std::optional<QJsonValue> Take(const char* name) {
        const QString key = QLatin1String(name);
        seen_.insert(key);
        const auto it = object_.constFind(key);
        if (it == object_.constEnd()) return std::nullopt;
        return *it;
    }

    static int32_t Coordinate(const QJsonValue& v, const QString& place) {
        const double pixels = RequireNumber(v, place);
        // 16.16 fixed point holds -32768..32767.99998 pixels.
        if (!(pixels >= -32768.0 && pixels < 32768.0)) Fail(place, QStringLiteral("outside -32768..32767"));
        // Pixels become fixed point by multiplying by kFixedOne and rounding half to even, in long
        // double.
        return RoundEven32(static_cast<long double>(pixels) * kFixedOne);
    }

    QJsonObject object_;
    QString place_;
    QSet<QString> seen_;
};

template <class Record>
Record ReadRecord(const QJsonValue& value, const QString& place, Record record) {
    const QJsonObject object = RequireObject(value, place);
    FieldReader reader(object, place);
    VisitFields(reader, record);
    RejectUnknown(object, reader.seen(), place);
    return record;
}

// The State, then the keys, each key starting from the State it copies.
template <class Layer>
void ReadStateAndKeys(const QJsonObject& object, const QString& place, Layer& layer) {
    // The State is read over the defaults the caller already put in layer.State. Each key then
    // starts from a copy of that State, so a key only needs the fields in which it differs.
    if (object.contains(QLatin1String("State")))
        layer.State = ReadRecord(object[QLatin1String("State")], Child(place, QStringLiteral("State")), layer.State);
    if (object.contains(QLatin1String("Keys"))) {
        const QString keysPlace = Child(place, QStringLiteral("Keys"));
        const QJsonArray keys = RequireArray(object[QLatin1String("Keys")], keysPlace);
        for (qsizetype i = 0; i < keys.size(); ++i) {
            using Record = std::remove_reference_t<decltype(layer.State)>;
            layer.Keys.push_back(std::make_unique<Record>(ReadRecord(keys[i], Item(keysPlace, i), layer.State)));
        }
        // The keys are sorted once, after all of them are added.
        layer.SortKeys();
    }
    // KeyIndex must be below the key count. For example, with two keys a KeyIndex of 2 fails, and
    // with no keys a KeyIndex of 0 fails.
    if (layer.State.KeyIndex >= static_cast<int32_t>(layer.Keys.size()))
        Fail(Child(Child(place, QStringLiteral("State")), QStringLiteral("KeyIndex")),
             QStringLiteral("%1 is not the index of a key").arg(layer.State.KeyIndex));
}

bool ReadBool(const QJsonObject& object, const char* name, const QString& place, bool fallback) {
    const QJsonValue v = object[QLatin1String(name)];
    // An absent value gives `fallback`. A present value that is not a bool fails.
    if (v.isUndefined()) return fallback;
    if (!v.isBool()) Fail(Child(place, QLatin1String(name)), QStringLiteral("expected true or false"));
    return v.toBool();
}

std::unique_ptr<TLayer> ReadLayer(const QJsonValue& value, const QString& place, const QString& baseFolder,
                                  const DesignLoadOptions& options, QStringList* warnings) {
    const QJsonObject object = RequireObject(value, place);
    const QJsonValue kindValue = object[QLatin1String("kind")];
    // Only a missing kind fails here. A kind that is not a string reads as empty text and fails in
    // the final branch below.
    if (kindValue.isUndefined()) Fail(Child(place, QStringLiteral("kind")), QStringLiteral("missing"));
    const QString kind = kindValue.toString();
    // The shared keys are listed here, and each kind adds its own keys before RejectUnknown runs.
    QSet<QString> known = {QStringLiteral("kind"), QStringLiteral("Visible"), QStringLiteral("State"),
                           QStringLiteral("Keys")};
    std::unique_ptr<TLayer> result;
    if (kind == QLatin1String("text")) {
        known << QStringLiteral("Lines");
        RejectUnknown(object, known, place);
        // The default line is used only when "Lines" is absent. An empty array gives a layer with
        // no lines.
        QStringList lines = {QStringLiteral("NEW TEXT WATERMARK")};
        if (object.contains(QLatin1String("Lines"))) {
            const QString linesPlace = Child(place, QStringLiteral("Lines"));
            const QJsonArray a = RequireArray(object[QLatin1String("Lines")], linesPlace);
            if (a.size() > kMaxTextLines) Fail(linesPlace, QStringLiteral("more than %1 lines").arg(kMaxTextLines));
            lines.clear();
            for (qsizetype i = 0; i < a.size(); ++i) {
                if (!a[i].isString()) Fail(Item(linesPlace, i), QStringLiteral("expected a string"));
                lines << a[i].toString();
                if (lines.back().size() > kMaxTextLineLength)
                    Fail(Item(linesPlace, i), QStringLiteral("longer than %1 characters").arg(kMaxTextLineLength));
            }
        }
        auto layer = std::make_unique<TTextLayer>(lines);
        // Each kind's default State is set before ReadStateAndKeys, so fields absent from the JSON
        // take those defaults.
        layer->State = NewTextState();
        ReadStateAndKeys(object, place, *layer);
        result = std::move(layer);
    } else if (kind == QLatin1String("image")) {
        known << QStringLiteral("FileName") << QStringLiteral("Loop");
        RejectUnknown(object, known, place);
        QString fileName;
        const QJsonValue name = object[QLatin1String("FileName")];
        if (!name.isUndefined()) {
            if (!name.isString()) Fail(Child(place, QStringLiteral("FileName")), QStringLiteral("expected a string"));
            fileName = name.toString();
            if (fileName.size() > kMaxDesignTextLength)
                Fail(Child(place, QStringLiteral("FileName")),
                     QStringLiteral("longer than %1 characters").arg(kMaxDesignTextLength));
            // A relative name is resolved against baseFolder and cleaned. An empty name stays
            // empty.
            if (!fileName.isEmpty() && QDir::isRelativePath(fileName))
                fileName = QDir::cleanPath(QDir(baseFolder).filePath(fileName));
        }
        auto layer = std::make_unique<TImageLayer>(options.FallbackPicture, options.FallbackMask, fileName);
        // A picture that cannot be read is a warning, not a failure: the layer is kept, and the
        // note is added only when `warnings` is given.
        if (!layer->PictureFromFile() && warnings)
            warnings->append(Child(place, QStringLiteral("FileName")) +
                             QStringLiteral(": cannot read the picture \"%1\"").arg(fileName));
        layer->Loop = ReadBool(object, "Loop", place, true);
        layer->State = NewImageState();
        ReadStateAndKeys(object, place, *layer);
        result = std::move(layer);
    } else if (kind == QLatin1String("shape")) {
        known << QStringLiteral("ShapeKind");
        RejectUnknown(object, known, place);
        // The shape kind defaults to kShapeLine when absent and must be in 0..3 when present.
        int32_t shapeKind = kShapeLine;
        if (object.contains(QLatin1String("ShapeKind")))
            shapeKind = static_cast<int32_t>(
                RequireInteger(object[QLatin1String("ShapeKind")], Child(place, QStringLiteral("ShapeKind")), 0, 3));
        auto layer = std::make_unique<TSignLayer>(shapeKind);
        layer->State = NewSignState();
        ReadStateAndKeys(object, place, *layer);
        result = std::move(layer);
    } else {
        // Fail throws, so `result` is always set when Visible is read below.
        Fail(Child(place, QStringLiteral("kind")), QStringLiteral("expected \"text\", \"image\" or \"shape\""));
    }
    // Visible is read last and defaults to true.
    result->Visible = ReadBool(object, "Visible", place, true);
    return result;
}

// Writes every field of a record into a JSON object.
class FieldWriter {
public:
    // Every visited field is written, whatever its value. The range arguments of Int32 are not
    // used when writing.
    void Real(const char* name, double& field) { object[QLatin1String(name)] = field; }
    void Int32(const char* name, int32_t& field, int32_t, int32_t) { object[QLatin1String(name)] = field; }
    void Int64(const char* name, int64_t& field) { object[QLatin1String(name)] = static_cast<qint64>(field); }
    void Byte(const char* name, uint8_t& field) { object[QLatin1String(name)] = field; }
    void Bool(const char* name, bool& field) { object[QLatin1String(name)] = field; }
    void Color(const char* name, TColor& field) { object[QLatin1String(name)] = ColorToHex(field); }
    void String(const char* name, QString& field) { object[QLatin1String(name)] = field; }
    void Rect(const char* name, TRect& field) {
        object[QLatin1String(name)] = QJsonArray{field.Left, field.Top, field.Right, field.Bottom};
    }
    void Points(const char* name, std::vector<TFixedPoint>& field) {
        QJsonArray points;
        for (const TFixedPoint& p : field)
            points.append(QJsonArray{static_cast<double>(p.X) / kFixedOne, static_cast<double>(p.Y) / kFixedOne});
        object[QLatin1String(name)] = points;
    }

    QJsonObject object;
};

template <class Record>
QJsonObject WriteRecord(Record record) {
    FieldWriter writer;
    VisitFields(writer, record);
    return writer.object;
}

template <class Layer>
void WriteStateAndKeys(const Layer& layer, QJsonObject& out) {
    // The State and every key are written as whole records, even where a key equals its State.
    out[QLatin1String("State")] = WriteRecord(layer.State);
    QJsonArray keys;
    for (const auto& key : layer.Keys) keys.append(WriteRecord(*key));
    out[QLatin1String("Keys")] = keys;
}

// A file inside baseFolder is stored relative to it. Any other file keeps its name as given. For
// example, base "/d/w" with "/d/w/img/a.png" gives "img/a.png", while "/d/p/a.png" gives
// "../p/a.png", which starts with ".." and so stays as given.
QString StoredPath(const QString& fileName, const QString& baseFolder) {
    if (fileName.isEmpty() || baseFolder.isEmpty()) return fileName;
    const QString relative = QDir(baseFolder).relativeFilePath(QFileInfo(fileName).absoluteFilePath());
    if (relative.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(relative)) return fileName;
    return relative;
}

}  // namespace

bool ParseDesign(const QByteArray& json, const QString& baseFolder, Design& design, QString* error,
                 QStringList* warnings, const DesignLoadOptions& options) {
    const QJsonDocument doc = ParseJsonDocument(json, error);
    if (doc.isNull()) return false;
    if (!doc.isObject()) {
        if (error) *error = QStringLiteral("the design must be a JSON object");
        return false;
    }
    try {
        const QJsonObject root = doc.object();
        // Unknown top-level keys are rejected. The empty place makes each message start with the
        // key's own name.
        RejectUnknown(root, {QStringLiteral("version"), QStringLiteral("layers"), QStringLiteral("effects")}, {});
        const QJsonValue version = root[QLatin1String("version")];
        if (version.isUndefined()) Fail(QStringLiteral("version"), QStringLiteral("missing"));
        // The version must equal kFormatVersion exactly. Any other integer fails as outside the
        // range kFormatVersion..kFormatVersion.
        RequireInteger(version, QStringLiteral("version"), kFormatVersion, kFormatVersion);

        // Layers and notes are collected locally, so a failure part way through leaves both the
        // design and `warnings` untouched.
        std::vector<std::unique_ptr<TLayer>> layers;
        QStringList notes;
        if (root.contains(QLatin1String("layers"))) {
            const QJsonArray array = RequireArray(root[QLatin1String("layers")], QStringLiteral("layers"));
            for (qsizetype i = 0; i < array.size(); ++i)
                layers.push_back(ReadLayer(array[i], Item(QStringLiteral("layers"), i), baseFolder, options, &notes));
        }
        // The effects start from all zeros, so any field absent from "effects" stays off.
        EffectValues effects;
        if (root.contains(QLatin1String("effects")))
            effects = ReadRecord(root[QLatin1String("effects")], QStringLiteral("effects"), effects);

        // This runs only once the whole document has parsed. ParseDesign takes no lock itself;
        // LoadDesignFile hands it a Design of its own. Clear also sets CurrentLayer to -1.
        design.Clear();
        design.LayerList = std::move(layers);
        design.EffectSettings = effects;
        // Notes are appended after any text already in `warnings`, not put in its place.
        if (warnings) warnings->append(notes);
        return true;
    } catch (const FormatError& e) {
        if (error) *error = e.message;
        return false;
    }
}

QByteArray DesignToJson(const Design& design, const QString& baseFolder) {
    QJsonArray layers;
    // Layers are written in list order, so reading the file back keeps index 0 on top. Layers of
    // any other type are skipped.
    for (const auto& layer : design.LayerList) {
        QJsonObject out;
        if (const auto* text = dynamic_cast<const TTextLayer*>(layer.get())) {
            out[QLatin1String("kind")] = QStringLiteral("text");
            out[QLatin1String("Lines")] = QJsonArray::fromStringList(text->Lines);
            WriteStateAndKeys(*text, out);
        } else if (const auto* image = dynamic_cast<const TImageLayer*>(layer.get())) {
            out[QLatin1String("kind")] = QStringLiteral("image");
            out[QLatin1String("FileName")] = StoredPath(image->FileName, baseFolder);
            out[QLatin1String("Loop")] = image->Loop;
            WriteStateAndKeys(*image, out);
        } else if (const auto* shape = dynamic_cast<const TSignLayer*>(layer.get())) {
            out[QLatin1String("kind")] = QStringLiteral("shape");
            out[QLatin1String("ShapeKind")] = shape->ShapeKind;
            WriteStateAndKeys(*shape, out);
        } else {
            continue;
        }
        out[QLatin1String("Visible")] = layer->Visible;
        layers.append(out);
    }
    QJsonObject root;
    root[QLatin1String("version")] = kFormatVersion;
    root[QLatin1String("layers")] = layers;
    // The effects are always written, all eleven values, even when they are all 0. Design.Fields
    // is not written.
    root[QLatin1String("effects")] = WriteRecord(design.EffectSettings);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

bool LoadDesignFile(const QString& path, Design& design, QString* error, QStringList* warnings,
                    const DesignLoadOptions& options) {
    QByteArray json;
    QString reason;
    // Files that are not regular files, or that are larger than kMaxDesignFileBytes, fail before
    // any parsing.
    if (!ReadRegularFile(path, kMaxDesignFileBytes, &json, &reason)) {
        if (error) *error = path + QStringLiteral(": ") + reason;
        return false;
    }
    // Pictures are read before the lock is taken, so that the frame hooks
    // wait only for the exchange.
    Design loaded;
    QString message;
    // The design file's own folder is the base, so relative picture names resolve beside it.
    if (!ParseDesign(json, QFileInfo(path).absolutePath(), loaded, &message, warnings, options)) {
        if (error) *error = path + QStringLiteral(": ") + message;
        return false;
    }
    // The lock covers only the swap. Parsing and reading pictures happen above, outside it.
    std::lock_guard<std::mutex> lock(design.Mutex);
    // Clear releases the old layers under the lock and sets CurrentLayer to -1. Fields keeps its
    // values.
    design.Clear();
    design.LayerList = std::move(loaded.LayerList);
    design.EffectSettings = loaded.EffectSettings;
    return true;
}

bool SaveDesignFile(const QString& path, const Design& design, QString* error) {
    QByteArray json;
    {
        // The lock covers only serialization. The file is written after it is released.
        std::lock_guard<std::mutex> lock(design.Mutex);
        json = DesignToJson(design, QFileInfo(path).absolutePath());
    }
    QString why;
    if (ReplaceFile(path, json, &why, LinkAtName::Follow)) return true;
    if (error) *error = path + QStringLiteral(": ") + why;
    return false;
}

}  // namespace corvane
