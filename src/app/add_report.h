#pragma once
// What an add of files tells the user afterwards: the files that could not
// be used and the files already in the list, each as one message.

#include <QString>

namespace corvane {

class AddReport {
public:
    // Counts the path; the first nine are listed, the tenth adds "......"
    // instead, later ones are only counted.
    void AddUnrecognised(const QString& path) { unrecognised_.Add(path); }
    void AddDuplicate(const QString& path) { duplicates_.Add(path); }
    // A file whose name is not valid UTF-8: the window's text cannot carry
    // its bytes, so it cannot be opened under that name.
    void AddUnusableName(const QString& path) { unusableNames_.Add(path); }

    // A file of a folder that is not a video by its name and did not probe
    // as one either (a text, a picture): counted, never listed.
    void AddSkipped() { ++skipped_; }
    int SkippedCount() const { return skipped_; }

    int UnrecognisedCount() const { return unrecognised_.count; }
    int DuplicateCount() const { return duplicates_.count; }
    int UnusableNameCount() const { return unusableNames_.count; }

    // The message for the files that could not be used, or an empty text
    // when there were none. The paths stand below the sentence, one a line.
    QString UnrecognisedMessage() const;
    // The message for the files already in the list, or an empty text.
    QString DuplicateMessage() const;
    // The message for the files whose names cannot be used (each shown with
    // a replacement mark where its bytes were not UTF-8), or an empty text.
    QString UnusableNameMessage() const;

    // "1 file that is not a video was skipped." / "N files that are not
    // videos were skipped.", or an empty text.
    QString SkippedMessage() const;

    // Caption of the message boxes that show both.
    static QString Title() { return QStringLiteral("Tips"); }

private:
    struct Tally {
        int count = 0;
        QString list = QStringLiteral("\n\n");
        void Add(const QString& path);
    };
    Tally unrecognised_;
    Tally duplicates_;
    Tally unusableNames_;
    int skipped_ = 0;
};

}  // namespace corvane
