#pragma once
// The decisions of the update check and of the end of a download, apart
// from the windows that show them: what a fetched update text amounts to,
// and how a complete download is handed to the updater.
//
// Threads: main thread.

#include "options/update_net.h"
#include "options/update_policy.h"
#include "platform/ini_settings.h"

#include <QDate>
#include <QString>

#include <functional>
#include <vector>

namespace corvane {

// What the user is told; the texts are the program's own.
inline constexpr char kMsgNoNetwork[] = "Can not updating, please check your network connection!";
inline constexpr char kMsgNoUpdates[] = "No updates available now!";
inline constexpr char kMsgServerUnavailable[] = "Server is unavailable, please try again later!";
inline constexpr char kMsgDownloadError[] = "Downloading error! Please try again later.";
inline constexpr char kMsgDownloadFinished[] = "Downloading finished, the software will restart to complete update.";
inline constexpr char kMsgSureToExit[] = "In updating process, are you sure to exit?";
inline constexpr char kMsgRestartFailed[] = "Restart failed, please close other programs and try again.";

// The updater: a separate program in the program's own folder that finds
// its work in "Update.dat".
inline constexpr char kUpdaterFileName[] = "Upgrade";
inline constexpr char kStagedListFileName[] = "Update.dat";

enum class CheckVerdictKind {
    NoNetwork,          // the text could not be fetched
    NoUpdate,           // not newer
    Silent,             // newer but nothing offered
    ServerUnavailable,  // the text or its list cannot be used
    OfferLink,          // ask, then open Link
    OfferFiles,         // ask, then download Plan
};

struct CheckVerdict {
    CheckVerdictKind Kind = CheckVerdictKind::NoNetwork;
    QString Message;  // plain text
    QString Link;
    std::vector<PlannedDownload> Plan;
};

// The check's outcome for a fetched text. A link must be https and a file
// list must pass PlanDownloads as a whole; otherwise the server is
// "unavailable" and nothing is opened or fetched.
CheckVerdict EvaluateUpdateText(TransferStatus status, const QByteArray& body, double localVersion,
                                const UpdateServer& server);

// Starts a program by absolute path with no arguments and no shell; true
// when it started.
using ProgramStarter = std::function<bool(const QString& program, const QString& workingFolder)>;
bool StartProgramDetached(const QString& program, const QString& workingFolder);

struct FinishedDownload {
    QString DataFolder;       // ends with the separator
    QString ProgramFolder;    // ends with the separator
    QString ProgramFileName;  // the running program, without folder
    QStringList Staged;       // full paths in download order
    QDate Today;
};

// After the last file: writes "Update.dat" into the data folder (replacing
// any previous one in one step), starts the
// count of days again from today and starts the updater from the program's
// folder. False (and no updater started) when the list cannot be written or
// the updater is missing or does not start. Throws SettingsWriteError when
// the settings file cannot be written.
bool HandOverToUpdater(const FinishedDownload& done, const IniSettings& setup, const ProgramStarter& start);

}  // namespace corvane
