#include "editors/gallery_logic.h"
#include "layers/picture_file.h"
#include "platform/folders.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace corvane {
namespace {

// The pictures the build draws into the programs' data folder: every stock category
// has readable pictures with transparency, and the animated ones move.
TEST(StockPictures, EveryCategoryHasReadablePictures) {
    const QString root = ProgramDataFolder(qEnvironmentVariable("CORVANE_BIN_DIR")) + QStringLiteral("Example/");
    if (!QFileInfo::exists(root + QStringLiteral(".stamp"))) GTEST_SKIP() << "the stock pictures are not built";
    for (int i = 0; i < kGalleryCategoryCount; ++i) {
        if (i == kUserCategory) continue;
        const QString folder = root + QLatin1String(GalleryCategoryAt(i).folder);
        const QStringList files = GalleryFilesIn(folder);
        EXPECT_GE(files.size(), 4) << folder.toStdString();
        for (const QString& f : files) {
            EXPECT_TRUE(AcceptedPictureType(f)) << f.toStdString();
            PictureFile reader;
            const auto frame = reader.Read(f, 0);
            ASSERT_TRUE(frame) << f.toStdString();
            // Transparent around the art: the corner is see-through.
            EXPECT_EQ(frame->Mask.pixelColor(0, 0).value(), 0) << f.toStdString();
            const bool animated = i == 9;
            EXPECT_EQ(reader.frameCount() >= 2, animated) << f.toStdString();
        }
    }
}

}  // namespace
}  // namespace corvane
