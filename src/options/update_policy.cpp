/*
 * Pure checks on what the server may name. ParseUpdateServer brings the configured host and port
 * into the form that IsServerUrl compares against: a lower-case host, with port 443 folded to -1.
 * That way download addresses and redirects match only the configured server. PlanDownloads
 * applies IsServerUrl, IsPlainName and FolderLineParts to each pair and rejects the whole list at
 * the first failure or duplicate target. StagingFolder and StagedFileList build the folder and the
 * list text that the download and the hand-over use.
 */
#include "options/update_policy.h"

#include <QDir>
#include <QSet>

namespace corvane {

namespace {

bool HasControlCharacter(const QString& text) {
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) return true;
    return false;
}

}  // namespace

std::optional<UpdateServer> ParseUpdateServer(const QString& text) {
    const QString trimmed = text.trimmed();
    // These characters are refused before parsing, so the text can only be an authority; "host/x"
    // or "user@host" give nullopt.
    if (trimmed.isEmpty() || trimmed.contains(QLatin1Char('/')) || trimmed.contains(QLatin1Char('@')) ||
        trimmed.contains(QLatin1Char('?')) || trimmed.contains(QLatin1Char('#')) || trimmed.contains(QLatin1Char(' ')))
        return std::nullopt;
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setAuthority(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return std::nullopt;
    // A port must be written as digits, not left empty after the colon.
    if (trimmed.endsWith(QLatin1Char(':'))) return std::nullopt;
    UpdateServer server;
    server.Host = url.host().toLower();
    server.Port = url.port(-1);
    // "host:443" and "host" give the same server, matching the folding in IsServerUrl.
    if (server.Port == 443) server.Port = -1;
    return server;
}

QUrl UpdateTextUrl(const UpdateServer& server) {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(server.Host);
    url.setPort(server.Port);
    url.setPath(QStringLiteral("/update/pro/up.txt"));
    return url;
}

bool IsServerUrl(const QUrl& url, const UpdateServer& server) {
    if (!url.isValid() || url.scheme() != QLatin1String("https")) return false;
    if (!url.userInfo().isEmpty()) return false;
    const int port = url.port(-1) == 443 ? -1 : url.port(-1);
    // The host is compared as text, never by resolving the name.
    return url.host().toLower() == server.Host && port == server.Port;
}

bool IsOpenableLink(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

bool IsPlainName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))) return false;
    return !HasControlCharacter(name);
}

std::optional<QStringList> FolderLineParts(const QString& folderLine) {
    QString sub = folderLine.mid(kFolderLinePrefixLength);
    // Only one "\" is dropped at each end: "\a\b\" gives ["a","b"], but "\\a" splits into ["",
    // "a"], and the empty part fails.
    if (sub.startsWith(QLatin1Char('\\'))) sub.remove(0, 1);
    if (sub.isEmpty()) return QStringList();
    if (sub.endsWith(QLatin1Char('\\'))) sub.chop(1);
    const QStringList parts = sub.split(QLatin1Char('\\'));
    for (const QString& part : parts)
        if (!IsPlainName(part)) return std::nullopt;
    return parts;
}

std::optional<std::vector<PlannedDownload>> PlanDownloads(const std::vector<UpdateFilePair>& files,
                                                          const UpdateServer& server) {
    if (files.empty()) return std::nullopt;
    std::vector<PlannedDownload> plan;
    QSet<QString> targets;
    for (const UpdateFilePair& pair : files) {
        const QUrl url(pair.Address, QUrl::StrictMode);
        if (!IsServerUrl(url, server)) return std::nullopt;
        // The last segment as written, decoded only after the split, so that
        // an encoded "/" cannot make a second segment.
        const QString path = url.path(QUrl::FullyEncoded);
        const QString fileName =
            QUrl::fromPercentEncoding(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1).toLatin1());
        if (!IsPlainName(fileName)) return std::nullopt;
        const std::optional<QStringList> folder = FolderLineParts(pair.FolderLine);
        if (!folder) return std::nullopt;
        QStringList parts = *folder;
        parts << fileName;
        const QString relative = parts.join(QLatin1Char('/'));
        // Paths are compared exactly, so two names that differ only in case count as different
        // targets.
        if (targets.contains(relative)) return std::nullopt;
        targets.insert(relative);
        plan.push_back({url, relative});
    }
    return plan;
}

QString StagingFolder(const QString& dataFolder) {
    QString folder = dataFolder;
    // A separator is added only when missing; an empty dataFolder gives a relative "Update"
    // folder.
    if (!folder.isEmpty() && !folder.endsWith(QDir::separator())) folder += QDir::separator();
    return folder + QStringLiteral("Update") + QDir::separator();
}

QByteArray StagedFileList(const QString& programFileName, const QStringList& stagedPaths) {
    // CR LF ends every line on any platform; the program's name always comes first, even with no
    // staged paths.
    QByteArray text = programFileName.toUtf8() + "\r\n";
    for (const QString& path : stagedPaths) text += QDir::toNativeSeparators(path).toUtf8() + "\r\n";
    return text;
}

}  // namespace corvane
