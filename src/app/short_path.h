#pragma once
// Display names of job files: long paths lose their inner folders.

#include <QChar>
#include <QDir>
#include <QString>

namespace corvane {

// The path cut to at most 45 characters for display, keeping its root and
// leading folders and the file name and putting ".." for inner folders, e.g.
// "/home/someone/Videos/Holiday Trip 2019/Day 1/beach-with-friends.mp4"
// becomes "/home/someone/../beach-with-friends.mp4". When that is not enough
// the result is the first 45 characters followed by "..". Paths of at most
// 45 characters come back unchanged. separator is the folder separator the
// path uses.
QString ShortenPath(const QString& path, QChar separator = QDir::separator());

}  // namespace corvane
