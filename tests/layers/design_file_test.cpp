/*
 * Tests the JSON design loader and saver. Each test feeds JSON text or a file to ParseDesign,
 * LoadDesignFile or SaveDesignFile and then inspects the layers, keys and effects of the resulting
 * Design. ParseDesign takes the JSON, a base folder that relative file names are resolved against,
 * the Design to fill, optional error and warning outputs, and load options. The error table
 * requires every refusal to begin with the JSON path of the bad value and to leave the target
 * Design as it was. The round trip saves, reloads and compares the two designs through
 * DesignToJson.
 */
#include "layers/design_file.h"

#include "layers/image_layer.h"
#include "layers/sign_layer.h"
#include "layers/text_layer.h"

#include "layer_test_util.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

namespace corvane {
namespace {

// Passes a local string to ParseDesign so callers may leave error null; base defaults to an empty
// folder.
bool Parse(const QByteArray& json, Design& design, QString* error = nullptr, QStringList* warnings = nullptr,
           const QString& base = QString()) {
    QString e;
    const bool ok = ParseDesign(json, base, design, &e, warnings);
    if (error) *error = e;
    return ok;
}

TEST(DesignFile, LeftOutFieldsTakeNewLayerValues) {
    Design design;
    QString error;
    ASSERT_TRUE(Parse(R"({"version": 1, "layers": [{"kind": "text"}, {"kind": "image"}, {"kind": "shape"}]})",
                      design, &error))
        << error.toStdString();
    // The kinds map to classes in order: text to TTextLayer, image to TImageLayer, shape to
    // TSignLayer.
    ASSERT_EQ(design.LayerList.size(), 3u);
    const auto* text = dynamic_cast<TTextLayer*>(design.LayerList[0].get());
    const auto* image = dynamic_cast<TImageLayer*>(design.LayerList[1].get());
    const auto* shape = dynamic_cast<TSignLayer*>(design.LayerList[2].get());
    ASSERT_TRUE(text && image && shape);
    EXPECT_EQ(text->Lines, QStringList{QStringLiteral("NEW TEXT WATERMARK")});
    EXPECT_EQ(text->State.FontName, QStringLiteral("Arial"));
    EXPECT_EQ(text->State.FontSize, 18);
    EXPECT_EQ(text->State.Color, 0x0000FF);
    EXPECT_EQ(text->State.ArcEnd, -179);
    EXPECT_TRUE(text->State.AlignLeft);
    EXPECT_EQ(image->State.ScaleW, 100);
    EXPECT_EQ(image->State.Opacity, 255);
    EXPECT_TRUE(image->Loop);
    EXPECT_EQ(shape->ShapeKind, kShapeLine);
    EXPECT_EQ(shape->State.LineWidth, 2);
    EXPECT_EQ(shape->State.ArrowSize, 8);
    EXPECT_EQ(shape->State.FillColor, 0x00FFFF);
    for (const auto& layer : design.LayerList) {
        EXPECT_TRUE(layer->Visible);
        EXPECT_EQ(layer->KeyCount(), 0);
    }
    // No effects key in the JSON leaves every effect unset.
    EXPECT_FALSE(design.EffectSettings.AnySet());
}

// A key starts from the layer's State and is sorted by time on loading.
TEST(DesignFile, KeysCopyTheStateAndAreSorted) {
    Design design;
    QString error;
    // The keys are deliberately out of time order and one key has only KeyTime; ShapeKind 2 is
    // expected to load as kShapeRectangle.
    ASSERT_TRUE(Parse(R"({"version": 1, "layers": [{"kind": "shape", "ShapeKind": 2,
        "State": {"Points": [[10, 20.5], [110, 60]], "Color": "#00ff80", "Opacity": 90},
        "Keys": [{"KeyTime": 4000000, "Opacity": 255}, {"KeyTime": 9007199254740993, "Angle": -720},
                 {"KeyTime": 0}]}]})",
                      design, &error))
        << error.toStdString();
    const auto* shape = dynamic_cast<TSignLayer*>(design.LayerList[0].get());
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->ShapeKind, kShapeRectangle);
    // 20.5 becomes 20 whole units plus half of kFixedOne.
    EXPECT_EQ(shape->State.Points, (std::vector<TFixedPoint>{{10 * kFixedOne, 20 * kFixedOne + kFixedOne / 2},
                                                            {110 * kFixedOne, 60 * kFixedOne}}));
    EXPECT_EQ(shape->State.Color, 0x80FF00);  // stored 0x00BBGGRR
    ASSERT_EQ(shape->Keys.size(), 3u);
    EXPECT_EQ(shape->Keys[0]->KeyTime, 0);
    // The key at time 0 named only KeyTime, so its opacity of 90 and its points come from State.
    EXPECT_EQ(shape->Keys[0]->Opacity, 90);
    EXPECT_EQ(shape->Keys[0]->Points, shape->State.Points);
    EXPECT_EQ(shape->Keys[1]->Opacity, 255);
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so this passes only if KeyTime is
    // read without going through a double.
    EXPECT_EQ(shape->Keys[2]->KeyTime, 9007199254740993);  // past 2^53: kept exactly
    EXPECT_EQ(shape->Keys[2]->Angle, -720);
}

// Designs past the bounds of what may be drawn in reasonable time.
std::string Repeated(const std::string& item, int count, const char* separator) {
    // Joins count copies with the separator only between them: Repeated("x", 3, ", ") gives "x, x,
    // x".
    std::string out;
    for (int i = 0; i < count; ++i) out += (i ? separator : "") + item;
    return out;
}
// Each of these inputs is one past its limit: 10001 characters against 10000, 1001 lines against
// 1000, 10001 points against 10000, and 4097 characters against 4096.
const std::string kLongLine = R"({"version": 1, "layers": [{"kind": "text", "Lines": ["ok", ")" +
                              std::string(10001, 'W') + R"("]}]})";
const std::string kManyLines =
    R"({"version": 1, "layers": [{"kind": "text", "Lines": [)" + Repeated("\"a\"", 1001, ", ") + "]}]}";
const std::string kManyPoints = R"({"version": 1, "layers": [{"kind": "shape", "State": {"Points": [)" +
                                Repeated("[1, 2]", 10001, ", ") + "]}}]}";
const std::string kLongFontName = R"({"version": 1, "layers": [{"kind": "text", "Keys": [{"FontName": ")" +
                                  std::string(4097, 'A') + R"("}]}]})";
const std::string kLongFileName =
    R"({"version": 1, "layers": [{"kind": "image", "FileName": ")" + std::string(4097, 'p') + R"("}]})";

struct ErrorCase {
    const char* json;
    // The text that the error message must start with, checked with startsWith, so the rest of the
    // message may vary.
    const char* place;  // the error text starts with this
};

class DesignFileErrors : public ::testing::TestWithParam<ErrorCase> {};

// The design already holds one layer and Noise 9; a failed parse must leave both as they were, so
// parsing fills the Design only when the whole input is accepted.
TEST_P(DesignFileErrors, NameThePlaceAndLeaveTheDesignAlone) {
    const ErrorCase c = GetParam();
    Design design;
    design.EffectSettings.Noise = 9;
    design.InsertLayer(std::make_unique<TSignLayer>(kShapeLine));
    QString error;
    EXPECT_FALSE(Parse(c.json, design, &error));
    EXPECT_TRUE(error.startsWith(QLatin1String(c.place))) << error.toStdString();
    EXPECT_EQ(design.LayerList.size(), 1u);
    EXPECT_EQ(design.EffectSettings.Noise, 9);
}

// Paths count from 0, so the second layer is layers[1]; range errors give the value and an
// inclusive range, as in 256 is outside 0..255.
INSTANTIATE_TEST_SUITE_P(
    Table, DesignFileErrors,
    ::testing::Values(
        ErrorCase{"{\"version\": 1,\n  \"layers\": [}", "line 2, column 15"},
        ErrorCase{"[1, 2]", "the design must be a JSON object"},
        ErrorCase{R"({"layers": []})", "version: missing"},
        ErrorCase{R"({"version": 2})", "version: 2 is outside 1..1"},
        ErrorCase{R"({"version": 1, "layer": []})", "layer: unknown field"},
        ErrorCase{R"({"version": 1, "layers": {}})", "layers: expected an array"},
        ErrorCase{R"({"version": 1, "layers": [{"Visible": true}]})", "layers[0].kind: missing"},
        ErrorCase{R"({"version": 1, "layers": [{"kind": "video"}]})", "layers[0].kind: expected"},
        ErrorCase{R"({"version": 1, "layers": [{"kind": "text", "FileName": "a.png"}]})",
                  "layers[0].FileName: unknown field"},
        ErrorCase{R"({"version": 1, "layers": [{"kind": "image"}, {"kind": "image", "State": {"Opacity": 256}}]})",
                  "layers[1].State.Opacity: 256 is outside 0..255"},
        ErrorCase{R"({"version": 1, "layers": [{"kind": "image", "State": {"BlendMode": 9}}]})",
                  "layers[0].State.BlendMode: 9 is outside 0..8"},
        ErrorCase{R"({"version": 1, "layers": [{"kind": "image", "Keys": [{}, {"Opacty": 3}]}]})",
                  "layers[0].Keys[1].Opacty: unknown field"},
        ErrorCase{R"({"version": 1, "layers": [{"kind": "text", "State": {"Color": "red"}}]})",
                  "layers[0].State.Color: expected a colour"},
        ErrorCase{R"({"version": 1, "layers": [{"kind": "text", "State": {"FontSize": 12.5}}]})",
                  "layers[0].State.FontSize: expected an integer"},
        ErrorCase{R"({"version": 1, "layers": [{"kind": "text", "State": {"Bold": 1}}]})",
                  "layers[0].State.Bold: expected true or false"},
        ErrorCase{R"({"version": 1, "layers": [{"kind": "text", "Lines": ["a", 3]}]})", "layers[0].Lines[1]: expected"},
        ErrorCase{R"({"version": 1, "layers": [{"kind": "shape", "ShapeKind": 4}]})",
                  "layers[0].ShapeKind: 4 is outside 0..3"},
        ErrorCase{R"({"version": 1, "layers": [{"kind": "shape", "State": {"Points": [[1, 2], [3]]}}]})",
                  "layers[0].State.Points[1]: expected [x, y]"},
        ErrorCase{R"({"version": 1, "layers": [{"kind": "shape", "State": {"Points": [[1, 40000]]}}]})",
                  "layers[0].State.Points[0][1]: outside"},
        ErrorCase{R"({"version": 1, "layers": [{"kind": "shape", "State": {"KeyIndex": 0}}]})",
                  "layers[0].State.KeyIndex: 0 is not the index of a key"},
        ErrorCase{R"({"version": 1, "effects": {"Brightness": -256}})", "effects.Brightness: -256 is outside"},
        ErrorCase{R"({"version": 1, "effects": {"Sepia": 1}})", "effects.Sepia: unknown field"},
        ErrorCase{kLongLine.c_str(), "layers[0].Lines[1]: longer than 10000 characters"},
        ErrorCase{kManyLines.c_str(), "layers[0].Lines: more than 1000 lines"},
        ErrorCase{kManyPoints.c_str(), "layers[0].State.Points: more than 10000 points"},
        ErrorCase{kLongFontName.c_str(), "layers[0].Keys[0].FontName: longer than 4096 characters"},
        ErrorCase{kLongFileName.c_str(), "layers[0].FileName: longer than 4096 characters"}));

// Round trip: the picture is loaded through a path relative to folder, saved, reloaded, and both
// designs must give the same DesignToJson output.
TEST(DesignFile, SaveAndLoadGiveTheSameFile) {
    const QString folder = test::ScratchPath("round-trip");
    QDir().mkpath(folder + QStringLiteral("/pictures"));
    QImage png(6, 4, QImage::Format_ARGB32);
    png.fill(qRgba(200, 100, 50, 180));
    ASSERT_TRUE(png.save(folder + QStringLiteral("/pictures/logo.png")));

    const QByteArray source = R"({"version": 1,
      "layers": [
        {"kind": "text", "Visible": false, "Lines": ["Line one", "© 2024 \u2122"],
         "State": {"PosX": 12.25, "Opacity": 200, "Color": "#102030", "FontName": "Liberation Serif",
                   "Bounds": [1, 2, 3, 4], "Angle": 3600, "KeyIndex": 1},
         "Keys": [{"KeyTime": 0, "Opacity": 0}, {"KeyTime": 2500000}]},
        {"kind": "image", "FileName": "pictures/logo.png", "Loop": false,
         "State": {"BlendMode": 7, "Tile": true, "TileGap": 12, "WidthFraction": 0.125}},
        {"kind": "shape", "ShapeKind": 1,
         "State": {"Points": [[1.5, 2.25], [300, 40], [-12, 7]], "Arrow": true, "AppliedAngle": 30}}
      ],
      "effects": {"Mirror": 1, "Saturation": -40, "OldFilm": 3}})";
    Design design;
    QString error;
    QStringList warnings;
    ASSERT_TRUE(ParseDesign(source, folder, design, &error, &warnings)) << error.toStdString();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    const auto* image = dynamic_cast<TImageLayer*>(design.LayerList[1].get());
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->PictureFromFile());
    // On loading, the relative FileName is joined to the base folder.
    EXPECT_EQ(image->FileName, folder + QStringLiteral("/pictures/logo.png"));
    EXPECT_FALSE(image->Loop);

    const QString path = folder + QStringLiteral("/design.json");
    ASSERT_TRUE(SaveDesignFile(path, design, &error)) << error.toStdString();
    Design again;
    ASSERT_TRUE(LoadDesignFile(path, again, &error)) << error.toStdString();
    EXPECT_EQ(DesignToJson(again, folder), DesignToJson(design, folder));
    const QJsonObject saved = QJsonDocument::fromJson(DesignToJson(again, folder)).object();
    // On saving, FileName is written relative to the folder again, not as the joined path.
    EXPECT_EQ(saved[QLatin1String("layers")][1][QLatin1String("FileName")].toString(),
              QStringLiteral("pictures/logo.png"));
    EXPECT_EQ(again.EffectSettings.Saturation, -40);
    const auto* text = dynamic_cast<TTextLayer*>(again.LayerList[0].get());
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->Visible);
    EXPECT_EQ(text->Lines[1], QStringLiteral("© 2024 ™"));
    EXPECT_EQ(text->State.Bounds, (TRect{1, 2, 3, 4}));
    // The second key named only KeyTime, so it keeps State's "#102030", stored with the bytes
    // reversed as 0x302010.
    EXPECT_EQ(text->Keys[1]->Color, 0x302010);
}

TEST(DesignFile, UnreadablePictureIsAWarningAndTheFallbackIsUsed) {
    Design design;
    QStringList warnings;
    QString error;
    DesignLoadOptions options;
    options.FallbackPicture = QImage(3, 3, QImage::Format_RGB32);
    options.FallbackPicture.fill(Qt::red);
    // missing.png does not exist in the scratch folder, so reading it fails and the fallback
    // picture is used in its place.
    ASSERT_TRUE(ParseDesign(R"({"version": 1, "layers": [{"kind": "image", "FileName": "missing.png"}]})",
                            test::ScratchPath(QString()), design, &error, &warnings, options));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(QLatin1String("layers[0].FileName: cannot read"))) << warnings[0].toStdString();
    const auto* image = dynamic_cast<TImageLayer*>(design.LayerList[0].get());
    ASSERT_TRUE(image);
    // The 3x3 size shows that the fallback picture was used.
    EXPECT_EQ(image->Picture.size(), QSize(3, 3));
}

TEST(DesignFile, MissingFileNamesThePath) {
    Design design;
    QString error;
    const QString path = test::ScratchPath(QStringLiteral("nowhere.json"));
    EXPECT_FALSE(LoadDesignFile(path, design, &error));
    // The message starts with the path, so the user can see which file could not be read.
    EXPECT_TRUE(error.startsWith(path)) << error.toStdString();
}

}  // namespace
}  // namespace corvane
