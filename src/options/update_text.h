#pragma once
// The update text the maker's server publishes, read into what it offers.
// Everything in it is outside input: the reader never trusts a length, a
// line count or a name in it, and it has no network or file access, so it
// can be fed anything (tests, fuzzers).
//
// The text, line by line ("\n" ends a line; a "\r" before it is dropped):
//   line 1       the newest version, a decimal number with "." whatever
//                the locale (1.0 when it does not read as a number)
//   message      everything after line 1 up to the first "<download>",
//                possibly several lines; "<link>" inside it splits it into
//                the text shown and a web address
//   "<download>" the marker, alone at the end of its line
//   file list    without a link: pairs of lines, an address to download and
//                a folder line (8 characters of prefix, then the sub-folder)
//   "<end>"      a line holding exactly that ends the list
//
// Threads: any; pure functions.

#include <QByteArray>
#include <QString>

#include <vector>

namespace corvane {

// Larger update texts are refused unread.
inline constexpr qsizetype kMaxUpdateTextBytes = 64 * 1024;

// How many characters of a folder line come before the sub-folder.
inline constexpr int kFolderLinePrefixLength = 8;

// A version text read as a number: "." is the decimal separator whatever
// the locale, surrounding blanks are ignored, and anything that is not a
// finite number reads as 1.0.
double ReadVersionNumber(const QString& text);

struct UpdateFilePair {
    QString Address;     // as written, blanks around it removed
    QString FolderLine;  // as written, prefix included
};

enum class UpdateOfferKind {
    NotNewer,        // the remote version is not above ours
    NothingOffered,  // newer, but the text has no "<download>"
    Link,            // newer, a message and an address to open
    Files,           // newer, a message and files to download
    Malformed,       // too long, list without "<end>", unpaired or empty list
};

struct UpdateOffer {
    UpdateOfferKind Kind = UpdateOfferKind::Malformed;
    double RemoteVersion = 1.0;
    QString Message;  // plain text for the user
    QString Link;     // Kind == Link: the address, not yet checked
    std::vector<UpdateFilePair> Files;  // Kind == Files: in download order, not yet checked
};

// Reads `body` against the local version. A body over kMaxUpdateTextBytes
// is Malformed. The text is decoded as UTF-8 when it is valid UTF-8, else
// byte for byte as Latin-1.
UpdateOffer ParseUpdateText(const QByteArray& body, double localVersion);

}  // namespace corvane
