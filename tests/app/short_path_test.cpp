// ShortenPath: display names of long paths.
#include "app/short_path.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

struct PathCase {
    QString path;
    QChar separator;
    QString shortened;
};

TEST(ShortenPath, InnerFoldersGiveWayToDots) {
    const QChar slash = QLatin1Char('/');
    const QChar backslash = QLatin1Char('\\');
    const PathCase cases[] = {
        // Drive-letter paths keep their drive.
        {QStringLiteral("C:\\Users\\someone\\Videos\\Holiday Trip 2019\\Day 1\\beach-with-friends.mp4"), backslash,
         QStringLiteral("C:\\Users\\someone\\..\\beach-with-friends.mp4")},
        {QStringLiteral("C:\\Videos\\an extremely long file name that does not fit at all.avi"), backslash,
         QStringLiteral("C:\\..\\an extremely long file name that does n..")},
        // The same on this system's separator.
        {QStringLiteral("/home/someone/Videos/Holiday Trip 2019/Day 1/beach-with-friends.mp4"), slash,
         QStringLiteral("/home/someone/../beach-with-friends.mp4")},
        {QStringLiteral("/media/usb/an extremely long file name that does not fit at all.avi"), slash,
         QStringLiteral("/../an extremely long file name that does not..")},
        // Short enough already: unchanged, however many folders.
        {QStringLiteral("/a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/q/r/s/u.mp4"), slash,
         QStringLiteral("/a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/q/r/s/u.mp4")},
        {QStringLiteral("/home/user/Videos/a-file-of-exactly-45chr.mp4"), slash,
         QStringLiteral("/home/user/Videos/a-file-of-exactly-45chr.mp4")},
        // One character over: the folder next to the name goes.
        {QStringLiteral("/home/user/Videos/a-file-of-exactly-46char.mp4"), slash,
         QStringLiteral("/home/user/../a-file-of-exactly-46char.mp4")},
        // No separator at all: only the cut helps.
        {QStringLiteral("a-very-long-file-name-without-any-folder-at-all.mp4"), slash,
         QStringLiteral("a-very-long-file-name-without-any-folder-at-a..")},
        // Letters outside ASCII count as one character each.
        {QStringLiteral("/home/zoë/Vidéos/Été à la plage/Jour 1/baignade-entre-amis.mp4"), slash,
         QStringLiteral("/home/zoë/Vidéos/../baignade-entre-amis.mp4")},
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(ShortenPath(c.path, c.separator), c.shortened) << c.path.toStdString();
        EXPECT_LE(ShortenPath(c.path, c.separator).size(), 47);
    }
    EXPECT_EQ(QStringLiteral("/home/user/Videos/a-file-of-exactly-45chr.mp4").size(), 45);
}

TEST(ShortenPath, DefaultsToTheNativeSeparator) {
    EXPECT_EQ(ShortenPath(QStringLiteral("/home/someone/Videos/Holiday Trip 2019/Day 1/beach-with-friends.mp4")),
              QStringLiteral("/home/someone/../beach-with-friends.mp4"));
}

TEST(ShortenPath, CutNeverSplitsACharacter) {
    // 44 letters, then a character that takes two UTF-16 units.
    const QString path = QString(44, QLatin1Char('x')) + QStringLiteral("😀😀😀.mp4");
    const QString shortened = ShortenPath(path);
    EXPECT_EQ(shortened, QString(44, QLatin1Char('x')) + QStringLiteral(".."));
}

}  // namespace
}  // namespace corvane
