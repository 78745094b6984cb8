#pragma once
// What the update check and download accept from the server: which
// addresses may be fetched or opened, and where a file named by the server
// may land. Every download lands in a staging folder of the data folder,
// never in the program's folder; nothing downloaded is ever run.
//
// Threads: any; pure functions apart from StagedFileList's callers writing
// its text.

#include "options/update_text.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <vector>

namespace corvane {

// The configured update server, "host" or "host:port", HTTPS only.
struct UpdateServer {
    QString Host;   // lower case, as written (a name or an address)
    int Port = -1;  // -1: the HTTPS default
};

// Reads the `UpdateHost` setting. Empty when the text is not a plain host
// with an optional port (no scheme, user, path or blanks).
std::optional<UpdateServer> ParseUpdateServer(const QString& text);

// https://<server>/update/pro/up.txt
QUrl UpdateTextUrl(const UpdateServer& server);

// True when `url` is https on exactly the server's host and port, compared
// as written, never after resolving names. Used for every download address
// and every redirect.
bool IsServerUrl(const QUrl& url, const UpdateServer& server);

// True when `address` is an https address the browser may be asked to open.
bool IsOpenableLink(const QString& address);

// A name from the server that may become one folder or file name: not
// empty, not "." or "..", no "/" or "\", no control characters.
bool IsPlainName(const QString& name);

// The sub-folder of a folder line: the text after the prefix, one leading
// and one trailing "\" dropped, split at "\". Empty list for the staging
// folder itself; nullopt when any part is not a plain name.
std::optional<QStringList> FolderLineParts(const QString& folderLine);

struct PlannedDownload {
    QUrl Url;
    QString RelativePath;  // inside staging, "/"-separated, plain names only
};

// Checks every pair of the list against the server before anything is
// fetched: the address must be a server URL whose last path segment is a
// plain file name, the folder line must give plain names, and no two files
// may land on the same path. nullopt when any pair fails: a list is taken
// whole or not at all.
std::optional<std::vector<PlannedDownload>> PlanDownloads(const std::vector<UpdateFilePair>& files,
                                                          const UpdateServer& server);

// The staging folder: dataFolder + "Update/".
QString StagingFolder(const QString& dataFolder);

// The text of "Update.dat": the running program's file name, then the full
// path of every staged file in download order, each line ended by CR LF.
QByteArray StagedFileList(const QString& programFileName, const QStringList& stagedPaths);

}  // namespace corvane
