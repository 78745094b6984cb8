// Designs on disk from the window's side: a saved design draws the same
// frame once opened again; a file that does not fully load changes nothing.
#include "app/design_io.h"
#include "layers/compose.h"
#include "layers/design_file.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace corvane {
namespace {

void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Draws the design over a fixed solid background at 1.5 s, a time between the image layer's two
// keys, so the keyed opacity takes part in the pixels compared.
QImage Drawn(Design& design) {
    QImage frame(320, 180, QImage::Format_RGB32);
    frame.fill(QColor(40, 60, 90));
    ComposeFrame(design, frame, 1'500'000);
    return frame;
}

class DesignIoTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString logo;
    // The picture is saved beside the design files, where the image layer's relative FileName
    // "logo.png" is expected to load from.
    void SetUp() override {
        QImage picture(24, 16, QImage::Format_ARGB32);
        picture.fill(QColor(255, 200, 0, 255));
        logo = dir.filePath(QStringLiteral("logo.png"));
        ASSERT_TRUE(picture.save(logo));
    }
    // A text layer, an image layer with opacity keys at 0 and 2 s, and one effect setting.
    QByteArray Source() const {
        return QByteArrayLiteral(R"({"version": 1, "layers": [
  {"kind": "text", "Lines": ["Preview copy"], "State": {"PosX": 5, "PosY": 60, "FontSize": 28,
   "Color": "#FFFFFF", "Shadow": true}},
  {"kind": "image", "FileName": "logo.png", "State": {"PosX": 80, "PosY": 5},
   "Keys": [{"KeyTime": 0, "Opacity": 0}, {"KeyTime": 2000000, "Opacity": 255}]}],
  "effects": {"Mirror": 1}})");
    }
};

TEST_F(DesignIoTest, SavedAndOpenedAgainDrawsTheSameFrame) {
    const QString source = dir.filePath(QStringLiteral("source.json"));
    Write(source, Source());
    Design original;
    QString error;
    ASSERT_TRUE(OpenDesignInto(source, original, &error)) << error.toStdString();
    ASSERT_EQ(original.LayerList.size(), 2U);

    const QString saved = dir.filePath(QStringLiteral("saved.json"));
    ASSERT_TRUE(SaveDesignFile(saved, original, &error)) << error.toStdString();
    Design reopened;
    // CurrentLayer is set beforehand so that the test shows opening resets it to -1.
    reopened.CurrentLayer = 1;
    ASSERT_TRUE(OpenDesignInto(saved, reopened, &error)) << error.toStdString();
    EXPECT_EQ(reopened.CurrentLayer, -1);
    // Effects are compared directly; layers are compared by the pixels they draw.
    EXPECT_EQ(reopened.EffectSettings, original.EffectSettings);

    const QImage a = Drawn(original), b = Drawn(reopened);
    EXPECT_EQ(a, b);
    QImage plain(320, 180, QImage::Format_RGB32);
    plain.fill(QColor(40, 60, 90));
    // Without this, both designs drawing nothing would also pass the comparison.
    EXPECT_NE(a, plain);  // the design did draw something
}

TEST_F(DesignIoTest, AFileThatDoesNotFullyLoadChangesNothing) {
    const QString good = dir.filePath(QStringLiteral("good.json"));
    Write(good, Source());
    Design live;
    QString error;
    ASSERT_TRUE(OpenDesignInto(good, live, &error));
    // The design's JSON before any failed open; after each failure, it must be the same.
    const QByteArray before = DesignToJson(live, dir.path());

    // The failures: a syntax error reported with its line and column, an Opacity of 300 named in
    // the message, an image layer whose picture is missing, and a file that does not exist.
    const struct {
        const char* name;
        QByteArray content;  // empty: the file does not exist
        const char* reason;  // part of the message
    } cases[] = {
        {"syntax.json", QByteArrayLiteral("{\"version\": 1,\n  \"layers\": [\n    {\"kind\": \"text\",]\n}"), "line 3, column"},
        {"value.json", QByteArrayLiteral(R"({"version": 1, "layers": [{"kind": "text", "State": {"Opacity": 300}}]})"),
         "Opacity"},
        {"picture.json", QByteArrayLiteral(R"({"version": 1, "layers": [{"kind": "image", "FileName": "nowhere.png"}]})"),
         "nowhere.png"},
        {"absent.json", QByteArray(), "absent.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.name));
        // An empty content skips the write, so absent.json never exists on disk.
        if (!c.content.isEmpty()) Write(path, c.content);
        // Cleared so that each reason is looked for only in this case's message.
        error.clear();
        EXPECT_FALSE(OpenDesignInto(path, live, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
        EXPECT_EQ(DesignToJson(live, dir.path()), before);
    }
}

}  // namespace
}  // namespace corvane
