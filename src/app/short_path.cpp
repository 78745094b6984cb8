#include "app/short_path.h"

namespace corvane {

namespace {

constexpr int kMaxLength = 45;

// One pass of the shortening: drop a ".." folder left by an earlier round,
// then put ".." in place of the folders between the last real folder
// separator and the nearest one before it. Stops when the path fits or no
// such pair of separators is left.
QString ShortenPass(QString s, QChar sep) {
    const QString up = QString(sep) + QStringLiteral("..");
    // Every round either removes characters or turns a folder into "..",
    // which no later round picks again, so the loop ends; the bound is a
    // second line of defence.
    for (int guard = s.size() * 2 + 4; s.size() > kMaxLength && guard > 0; --guard) {
        const int dots = s.indexOf(up);
        if (dots > 2) s.remove(dots, up.size());
        // Last separator not preceded by '.', then the nearest one to its
        // left not followed by '.'.
        int last = -1;
        for (int i = s.size() - 1; i >= 0; --i) {
            if (s.at(i) == sep && (i == 0 || s.at(i - 1) != QLatin1Char('.'))) {
                last = i;
                break;
            }
        }
        int first = -1;
        for (int i = last - 1; i >= 0; --i) {
            if (s.at(i) == sep && (i + 1 >= s.size() || s.at(i + 1) != QLatin1Char('.'))) {
                first = i;
                break;
            }
        }
        if (last < 0 || first < 0) break;
        s.replace(first + 1, last - first - 1, QStringLiteral(".."));
    }
    return s;
}

}  // namespace

QString ShortenPath(const QString& path, QChar separator) {
    QString s = ShortenPass(ShortenPass(path, separator), separator);
    if (s.size() > kMaxLength) {
        int keep = kMaxLength;
        // Never split a character outside the Basic Multilingual Plane.
        if (s.at(keep - 1).isHighSurrogate()) --keep;
        s = s.left(keep) + QStringLiteral("..");
    }
    return s;
}

}  // namespace corvane
