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

    int UnrecognisedCount() const { return unrecognised_.count; }
    int DuplicateCount() const { return duplicates_.count; }

    // The message for the files that could not be used, or an empty text
    // when there were none. The paths stand below the sentence, one a line.
    QString UnrecognisedMessage() const;
    // The message for the files already in the list, or an empty text.
    QString DuplicateMessage() const;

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
};

}  // namespace corvane
