// Designs whose values the loader accepts but that sit at the ends of their
// ranges: drawing them must stay defined arithmetic (the sanitizer build
// aborts on signed overflow) and keep the frame whole. Each case is drawn
// at several times, and its covered region asked for as the conversion does.
#include "layers/compose.h"
#include "layers/design_file.h"
#include "layers/record_fields.h"

#include "layer_test_util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <limits>
#include <random>
#include <string_view>

namespace corvane {
namespace {

// One named case; layer is a JSON layer object spliced into a version 1 design.
struct ExtremeCase {
    const char* what;
    const char* layer;  // one layer of a design file
};

// Key times at the int64 ends, positions near ±1e300, int32 radii, spacings and scales at both
// ends, and a band length of 1e308.
const ExtremeCase kCases[] = {
    {"an animated picture keyed at the earliest time",
     R"({"kind": "image", "FileName": "anim.gif", "Keys": [{"KeyTime": -9223372036854775808}]})"},
    {"an animated picture keyed at the latest time",
     R"({"kind": "image", "FileName": "anim.gif", "Keys": [{"KeyTime": 9223372036854775807}]})"},
    {"a scrolling text keyed at the earliest time",
     R"({"kind": "text", "State": {"Scroll": true}, "Keys": [{"KeyTime": -9223372036854775808}]})"},
    {"a picture far outside the frame, turned",
     R"({"kind": "image", "FileName": "anim.gif", "State": {"PosX": 1e300, "PosY": -1e300, "Angle": 30}})"},
    {"a text far outside the frame, turned",
     R"({"kind": "text", "State": {"PosX": 1e300, "PosY": 1e300, "Angle": 45}})"},
    {"an arc of the largest radius, tiled",
     R"({"kind": "text", "State": {"Arc": true, "Tile": true, "ArcRadiusX": 2147483647, "ArcRadiusY": -2147483648}})"},
    {"an arc of the largest radius far outside",
     R"({"kind": "text", "State": {"Arc": true, "PosX": -1e300, "ArcRadiusX": 2147483647, "ArcRadiusY": 2147483647}})"},
    {"a scrolling band of the largest length",
     R"({"kind": "text", "Lines": ["a", "b"], "State": {"Scroll": true, "BandLength": 1e308}})"},
    {"a vertical scrolling band of the largest length",
     R"({"kind": "text", "State": {"Scroll": true, "ScrollDirection": 1, "BandLength": 1e308, "Shadow": true, "ShadowOffset": -2147483648}})"},
    {"lines spaced as far as they go",
     R"({"kind": "text", "Lines": ["a", "b", "c"], "State": {"LineSpacing": 2147483647}})"},
    {"lines spaced as far back as they go, tiled",
     R"({"kind": "text", "Lines": ["a", "b", "c"], "State": {"LineSpacing": -2147483648, "Tile": true, "TileGap": 2147483647}})"},
    {"a text scaled to the extremes",
     R"({"kind": "text", "State": {"AutoSize": false, "ScaleW": 2147483647, "ScaleH": -2147483648, "CharSpacing": 2147483647}})"},
};

TEST(ExtremeValues, AreDrawnWithoutOverflow) {
    const QString folder = test::ScratchPath(QStringLiteral("extreme"));
    QDir().mkpath(folder);
    {
        QFile gif(folder + QStringLiteral("/anim.gif"));
        ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
        // An 8x8 GIF with three frames, written next to the design so that "anim.gif" resolves
        // against folder.
        gif.write(test::MakeGif(8, 8, {0xFF0000, 0x00FF00, 0x0000FF}, {10, 10, 10}));
    }
    // Both int64 ends are included so time arithmetic against keys at either end is exercised.
    const int64_t times[] = {std::numeric_limits<int64_t>::min(), -1, 0, 1500000, std::numeric_limits<int64_t>::max()};
    for (const ExtremeCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const QByteArray json = QByteArray(R"({"version": 1, "layers": [)") + c.layer + "]}";
        Design design;
        QString error;
        ASSERT_TRUE(ParseDesign(json, folder, design, &error)) << error.toStdString();
        for (const int64_t time : times) {
            SCOPED_TRACE(time);
            QImage frame = test::FlatFrame(64, 48, 0x204060);
            (void)CoveredRegion(design, frame.size(), time, false);
            ComposeFrame(design, frame, time);
            // The frame must keep its size after drawing.
            EXPECT_EQ(frame.size(), QSize(64, 48));
        }
    }
}

// Writes every field of a record with a value picked from the ends of its
// range (or a few ordinary ones), for random designs the loader accepts.
class RandomFields {
public:
    // Keeps a reference to the caller's generator, so successive records continue one random
    // sequence.
    explicit RandomFields(std::mt19937_64& random) : random_(random) {}

    // Every visit method ignores the field's current value; it picks a candidate and hands it to
    // Maybe, which writes it under the field's name about one call in three.
    void Real(const char* name, double&) {
        static constexpr double kValues[] = {0, 1, -1, 50, 100, 1e300, -1e300, 1e308, -1e308, 2147483648.0, 1e-300};
        Maybe(name, Pick(kValues));
    }
    void Int32(const char* name, int32_t&, int32_t min, int32_t max) {
        // Halves are computed in int64, so min / 2 of INT32_MIN gives -1073741824 without
        // overflow.
        const int64_t values[] = {min, max, 0, 1, -1, 3, 100, int64_t(min) / 2, int64_t(max) / 2};
        const int64_t v = Pick(values);
        // Pick has already drawn from the generator before this return.
        if (std::string_view(name) == "KeyIndex") return;  // must name an existing key
        // Candidates outside the field's range are dropped, so with max 8 the value 100 leaves the
        // field out.
        if (v >= min && v <= max) Maybe(name, static_cast<qint64>(v));
    }
    void Int64(const char* name, int64_t&) {
        static constexpr int64_t kValues[] = {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(),
                                              0, -1, 1000000, 3000000, -5000000};
        Maybe(name, static_cast<qint64>(Pick(kValues)));
    }
    void Byte(const char* name, uint8_t&) {
        static constexpr int kValues[] = {0, 1, 128, 255};
        Maybe(name, Pick(kValues));
    }
    void Bool(const char* name, bool&) { Maybe(name, static_cast<bool>(random_() & 1)); }
    void Color(const char* name, TColor&) { Maybe(name, QStringLiteral("#FF00FF")); }
    // String and Rect fields are never written, so they keep the values the loader gives left-out
    // fields.
    void String(const char*, QString&) {}
    void Rect(const char*, TRect&) {}
    // Writes 0 to 4 points, with coordinates including -32768 and 32767.5.
    void Points(const char* name, std::vector<TFixedPoint>&) {
        QJsonArray points;
        const int count = static_cast<int>(random_() % 5);
        static constexpr double kCoordinates[] = {-32768, 32767.5, 0, 1, 100};
        for (int i = 0; i < count; ++i) points.append(QJsonArray{Pick(kCoordinates), Pick(kCoordinates)});
        Maybe(name, points);
    }

    // Collects the written fields; read once VisitFields has visited every field.
    QJsonObject object;

private:
    template <class T, std::size_t N>
    T Pick(const T (&values)[N]) {
        // Uses random_() % N to pick an index, so each call draws once from the generator.
        return values[random_() % N];
    }
    void Maybe(const char* name, const QJsonValue& value) {
        // Writes the value only when random_() % 3 is 0, so most fields are left out.
        if (random_() % 3 == 0) object[QLatin1String(name)] = value;
    }
    std::mt19937_64& random_;
};

template <class Record>
QJsonObject RandomRecord(std::mt19937_64& random, Record record) {
    RandomFields fields(random);
    VisitFields(fields, record);
    return fields.object;
}

// Random designs from a fixed seed: every one the loader accepts is drawn
// at times at the ends of the range without undefined arithmetic.
TEST(ExtremeValues, RandomDesignsAreDrawnWithoutOverflow) {
    const QString folder = test::ScratchPath(QStringLiteral("fuzz"));
    QDir().mkpath(folder);
    {
        QFile gif(folder + QStringLiteral("/anim.gif"));
        ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
        gif.write(test::MakeGif(6, 4, {0xFF0000, 0x00FF00}, {5, 20}));
    }
    // The fixed seed makes the same 200 designs every run, so a failure can be reproduced from the
    // traced JSON.
    std::mt19937_64 random(20261213);
    const int64_t times[] = {std::numeric_limits<int64_t>::min(), 0, 2000000, std::numeric_limits<int64_t>::max()};
    int accepted = 0;
    for (int d = 0; d < 200; ++d) {
        QJsonArray layers;
        // Each design has 1 to 3 layers, and each layer 0 to 2 keys.
        const int count = 1 + static_cast<int>(random() % 3);
        for (int l = 0; l < count; ++l) {
            QJsonObject layer;
            QJsonArray keys;
            const int keyCount = static_cast<int>(random() % 3);
            switch (random() % 3) {
                case 0:
                    layer[QStringLiteral("kind")] = QStringLiteral("text");
                    layer[QStringLiteral("Lines")] = QJsonArray{QStringLiteral("Ag"), QStringLiteral("q")};
                    layer[QStringLiteral("State")] = RandomRecord(random, NewTextState());
                    for (int k = 0; k < keyCount; ++k) keys.append(RandomRecord(random, NewTextState()));
                    break;
                case 1:
                    layer[QStringLiteral("kind")] = QStringLiteral("image");
                    layer[QStringLiteral("FileName")] = QStringLiteral("anim.gif");
                    layer[QStringLiteral("State")] = RandomRecord(random, NewImageState());
                    for (int k = 0; k < keyCount; ++k) keys.append(RandomRecord(random, NewImageState()));
                    break;
                default:
                    layer[QStringLiteral("kind")] = QStringLiteral("shape");
                    // ShapeKind stays within 0..3, the range the loader accepts.
                    layer[QStringLiteral("ShapeKind")] = static_cast<int>(random() % 4);
                    layer[QStringLiteral("State")] = RandomRecord(random, NewSignState());
                    for (int k = 0; k < keyCount; ++k) keys.append(RandomRecord(random, NewSignState()));
                    break;
            }
            layer[QStringLiteral("Keys")] = keys;
            layers.append(layer);
        }
        const QJsonObject root{{QStringLiteral("version"), 1}, {QStringLiteral("layers"), layers},
                               {QStringLiteral("effects"), RandomRecord(random, EffectValues{})}};
        const QByteArray json = QJsonDocument(root).toJson(QJsonDocument::Compact);
        SCOPED_TRACE(json.toStdString());
        Design design;
        QString error;
        // Refused designs are skipped; the count below checks that enough were accepted.
        if (!ParseDesign(json, folder, design, &error)) continue;
        ++accepted;
        for (const int64_t time : times) {
            QImage frame = test::FlatFrame(40, 30, 0x336699);
            (void)CoveredRegion(design, frame.size(), time, false);
            ComposeFrame(design, frame, time);
            ASSERT_EQ(frame.size(), QSize(40, 30));
        }
    }
    // Most random designs are valid; a generator that produced only refused
    // ones would test nothing.
    EXPECT_GT(accepted, 100);
}

}  // namespace
}  // namespace corvane
