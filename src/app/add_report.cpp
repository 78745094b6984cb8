/*
 * Builds the texts shown after an add from what AddReport's Add* calls collected. Each Tally's
 * list starts with two newlines, so the paths stand apart below the sentence. Each message is
 * empty for a zero count and otherwise picks singular or plural wording, with the count in
 * parentheses for the plural.
 */
#include "app/add_report.h"

namespace corvane {

namespace {
constexpr int kListedPaths = 9;
}

void AddReport::Tally::Add(const QString& path) {
    ++count;
    // Because nothing is added after the tenth call, a large add keeps a short text while the
    // count stays exact.
    if (count <= kListedPaths)
        list += path + QLatin1Char('\n');
    else if (count == kListedPaths + 1)
        list += QStringLiteral("......");
}

QString AddReport::UnrecognisedMessage() const {
    const Tally& t = unrecognised_;
    if (t.count <= 0) return {};
    // The singular text ends in "1" and the list follows it directly; the list's leading blank
    // lines separate them.
    if (t.count == 1) return QStringLiteral("Corvane does not recognizing file: 1") + t.list;
    return QStringLiteral("Corvane does not recognizing files (%1):").arg(t.count) + t.list;
}

QString AddReport::SkippedMessage() const {
    if (skipped_ <= 0) return {};
    if (skipped_ == 1) return QStringLiteral("1 file that is not a video was skipped.");
    return QStringLiteral("%1 files that are not videos were skipped.").arg(skipped_);
}

QString AddReport::DuplicateMessage() const {
    const Tally& t = duplicates_;
    if (t.count <= 0) return {};
    if (t.count == 1) return QStringLiteral("Below file has been added to list, please don't repeat the adding.") + t.list;
    return QStringLiteral("Below files have been added to list, please don't repeat the adding. (%1):").arg(t.count) +
           t.list;
}

QString AddReport::UnusableNameMessage() const {
    const Tally& t = unusableNames_;
    if (t.count <= 0) return {};
    if (t.count == 1)
        return QStringLiteral("This file name is not valid UTF-8 and cannot be used; rename the file (or its folder) to "
                              "a UTF-8 name and add it again:") +
               t.list;
    return QStringLiteral("These file names are not valid UTF-8 and cannot be used; rename the files (or their folders) "
                          "to UTF-8 names and add them again (%1):")
               .arg(t.count) +
           t.list;
}

}  // namespace corvane
