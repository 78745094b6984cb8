/*
 * Turns a fetched update text into the verdict the check window acts on, and hands a finished
 * download to the updater. EvaluateUpdateText looks at the transfer status first and parses the
 * body only after Ok; a file list becomes OfferFiles only if PlanDownloads accepts every pair.
 * HandOverToUpdater works in a fixed order: it writes Update.dat, resets the schedule, then starts
 * the updater, so the updater never starts without its list in place.
 */
#include "options/update_flow.h"

#include "options/update_schedule.h"
#include "platform/output_file.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace corvane {

CheckVerdict EvaluateUpdateText(TransferStatus status, const QByteArray& body, double localVersion,
                                const UpdateServer& server) {
    CheckVerdict verdict;
    switch (status) {
        case TransferStatus::Ok: break;
        // TooLarge means the server answered but the text was over the cap, so it counts as the
        // server being unavailable; every other failure, including Cancelled and LengthMismatch,
        // becomes NoNetwork.
        case TransferStatus::TooLarge: verdict.Kind = CheckVerdictKind::ServerUnavailable; return verdict;
        default: verdict.Kind = CheckVerdictKind::NoNetwork; return verdict;
    }
    const UpdateOffer offer = ParseUpdateText(body, localVersion);
    verdict.Message = offer.Message;
    switch (offer.Kind) {
        case UpdateOfferKind::NotNewer: verdict.Kind = CheckVerdictKind::NoUpdate; break;
        case UpdateOfferKind::NothingOffered: verdict.Kind = CheckVerdictKind::Silent; break;
        case UpdateOfferKind::Malformed: verdict.Kind = CheckVerdictKind::ServerUnavailable; break;
        case UpdateOfferKind::Link:
            // A link that is not https with a host makes the verdict ServerUnavailable, but Link
            // is filled in either way.
            verdict.Kind = IsOpenableLink(offer.Link) ? CheckVerdictKind::OfferLink : CheckVerdictKind::ServerUnavailable;
            verdict.Link = offer.Link;
            break;
        case UpdateOfferKind::Files: {
            auto plan = PlanDownloads(offer.Files, server);
            if (!plan) {
                verdict.Kind = CheckVerdictKind::ServerUnavailable;
                break;
            }
            verdict.Kind = CheckVerdictKind::OfferFiles;
            verdict.Plan = std::move(*plan);
            break;
        }
    }
    return verdict;
}

bool StartProgramDetached(const QString& program, const QString& workingFolder) {
    return QProcess::startDetached(program, {}, workingFolder);
}

bool HandOverToUpdater(const FinishedDownload& done, const IniSettings& setup, const ProgramStarter& start) {
    // If the list cannot be written, nothing else happens: the schedule keeps its count and no
    // updater is started.
    if (!ReplaceFile(done.DataFolder + QLatin1String(kStagedListFileName),
                     StagedFileList(done.ProgramFileName, done.Staged), nullptr, LinkAtName::Follow))
        return false;
    // A settings write failure throws out of here before the updater is started.
    ResetUpdateSchedule(setup, done.Today);

    // Only the program's own updater, named by its absolute path.
    const QString folder = QDir(done.ProgramFolder).absolutePath();
    const QFileInfo updater(folder + QLatin1Char('/') + QLatin1String(kUpdaterFileName));
    // For a ProgramFolder of "C:/App/", the updater checked is "C:/App/Upgrade"; it must exist as
    // an executable file.
    if (!updater.isAbsolute() || !updater.isFile() || !updater.isExecutable()) return false;
    // An empty starter counts as a failed start instead of calling an empty std::function.
    return start && start(updater.absoluteFilePath(), folder);
}

}  // namespace corvane
