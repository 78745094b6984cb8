// Snapshots: names, folders, names already taken, and the written bytes.
#include "app/snapshot.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace corvane {
namespace {

const QDateTime kWhen(QDate(2024, 3, 5), QTime(14, 7, 9));

TEST(SnapshotName, JobNameDateAndTime) {
    const QChar slash = QLatin1Char('/');
    const struct {
        QString displayName;
        SnapFormat format;
        QString name;
    } cases[] = {
        {QStringLiteral("/home/someone/../beach.mp4"), SnapFormat::Jpeg, QStringLiteral("beach(2024-03-05 14.07.09).JPG")},
        {QStringLiteral("/home/someone/../beach.mp4"), SnapFormat::Bmp, QStringLiteral("beach(2024-03-05 14.07.09).BMP")},
        // Only the last extension goes.
        {QStringLiteral("/v/holiday.2019.mkv"), SnapFormat::Jpeg, QStringLiteral("holiday.2019(2024-03-05 14.07.09).JPG")},
        // A display name cut to end in "..": only its last dot part goes.
        {QStringLiteral("/../an extremely long file name that does not.."), SnapFormat::Bmp,
         QStringLiteral("an extremely long file name that does not.(2024-03-05 14.07.09).BMP")},
        // No folder, no extension.
        {QStringLiteral("clip"), SnapFormat::Jpeg, QStringLiteral("clip(2024-03-05 14.07.09).JPG")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SnapshotFileName(c.displayName, kWhen, c.format, slash), c.name) << c.displayName.toStdString();
    // Every field is zero-padded; "MM" after the hour is minutes.
    EXPECT_EQ(SnapshotTimeStamp(QDateTime(QDate(987, 1, 2), QTime(3, 4, 5))), QStringLiteral("(0987-01-02 03.04.05)"));
}

TEST(SnapshotName, TakenNamesGetANumberBeforeTheExtension) {
    QTemporaryDir dir;
    const QString wanted = dir.filePath(QStringLiteral("beach(2024-03-05 14.07.09).JPG"));
    // Two snapshots in one second, then a name held by a dangling link.
    EXPECT_EQ(ClaimNumberedFile(wanted), wanted);
    EXPECT_EQ(ClaimNumberedFile(wanted), dir.filePath(QStringLiteral("beach(2024-03-05 14.07.09)_1.JPG")));
    ASSERT_EQ(::symlink("/nonexistent/target", qPrintable(dir.filePath(QStringLiteral("beach(2024-03-05 14.07.09)_2.JPG")))), 0);
    EXPECT_EQ(ClaimNumberedFile(wanted), dir.filePath(QStringLiteral("beach(2024-03-05 14.07.09)_3.JPG")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/nonexistent/target")));
    // A name without an extension gets the number at its end.
    const QString bare = dir.filePath(QStringLiteral("bare"));
    EXPECT_EQ(ClaimNumberedFile(bare), bare);
    EXPECT_EQ(ClaimNumberedFile(bare), bare + QStringLiteral("_1"));

    QString error;
    EXPECT_TRUE(ClaimNumberedFile(dir.filePath(QStringLiteral("missing/x.JPG")), &error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("missing/x.JPG"))) << error.toStdString();
}

TEST(SnapshotFolder, MissingFoldersFallBack) {
    QTemporaryDir dir;
    const QString data = dir.path() + QStringLiteral("/data/");
    ASSERT_TRUE(QDir().mkpath(data));
    const QString chosen = dir.path() + QStringLiteral("/chosen");
    ASSERT_TRUE(QDir().mkpath(chosen));
    // A stored folder that exists is used.
    EXPECT_EQ(UsableOutputFolder(chosen, data, QStringLiteral("OutputPicture")), chosen + QLatin1Char('/'));
    // A stored folder that is gone, or none: the data folder's sub-folder,
    // made again.
    for (const QString& stored : {dir.path() + QStringLiteral("/gone"), QString()}) {
        QDir(data + QStringLiteral("OutputPicture")).removeRecursively();
        EXPECT_EQ(UsableOutputFolder(stored, data, QStringLiteral("OutputPicture")), data + QStringLiteral("OutputPicture/"));
        EXPECT_TRUE(QFileInfo(data + QStringLiteral("OutputPicture")).isDir());
    }
    // When the sub-folder cannot be made (a file holds its name), the data
    // folder itself.
    QDir(data + QStringLiteral("OutputPicture")).removeRecursively();
    QFile blocker(data + QStringLiteral("OutputPicture"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(UsableOutputFolder(QString(), data, QStringLiteral("OutputPicture")), data);
}

QImage Frame() {
    // A frame with a distinct colour in each quarter, as the hook leaves it.
    QImage frame(64, 48, QImage::Format_RGB32);
    frame.fill(QColor(200, 30, 40));
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) frame.setPixel(x, y, qRgb(10, 220, 90));
    return frame;
}

TEST(SnapshotWrite, JpegAndBmpBytes) {
    QTemporaryDir dir;
    const QImage frame = Frame();
    const struct {
        SnapFormat format;
        const char* magic;
        const char* suffix;
    } cases[] = {{SnapFormat::Jpeg, "\xFF\xD8\xFF", ".JPG"}, {SnapFormat::Bmp, "BM", ".BMP"}};
    for (const auto& c : cases) {
        const SnapshotOutcome out = SaveSnapshot(frame, dir.path(), QStringLiteral("/v/../beach.mp4"), kWhen, c.format);
        ASSERT_TRUE(out.Saved) << out.Error.toStdString();
        EXPECT_TRUE(out.Path.endsWith(QLatin1String(c.suffix)));
        QFile file(out.Path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.startsWith(c.magic));
        const QImage back = QImage::fromData(bytes);
        ASSERT_EQ(back.size(), frame.size());
        if (c.format == SnapFormat::Bmp) {
            // 24 bits per pixel, every pixel exact.
            EXPECT_EQ(static_cast<unsigned char>(bytes[28]), 24);
            EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), frame);
        } else {
            // Quality 100: within a few levels of the frame at the quarters' centres.
            for (const QPoint p : {QPoint(16, 12), QPoint(48, 36)}) {
                const QColor want(frame.pixel(p)), got(back.pixel(p));
                EXPECT_NEAR(got.red(), want.red(), 4);
                EXPECT_NEAR(got.green(), want.green(), 4);
                EXPECT_NEAR(got.blue(), want.blue(), 4);
            }
        }
    }
}

TEST(SnapshotWrite, NothingToSaveAndFailures) {
    QTemporaryDir dir;
    // No frame: nothing saved, nothing to report.
    const SnapshotOutcome none = SaveSnapshot(QImage(), dir.path(), QStringLiteral("a.mp4"), kWhen, SnapFormat::Jpeg);
    EXPECT_FALSE(none.Saved);
    EXPECT_TRUE(none.Error.isEmpty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    // A folder that cannot be written: not saved, with the reason.
    const SnapshotOutcome failed =
        SaveSnapshot(Frame(), dir.path() + QStringLiteral("/no/such/folder"), QStringLiteral("a.mp4"), kWhen, SnapFormat::Bmp);
    EXPECT_FALSE(failed.Saved);
    EXPECT_FALSE(failed.Error.isEmpty());
}

}  // namespace
}  // namespace corvane
