/*
 * Turns the command-line arguments into a LaunchRequest with absolute paths, and converts such a
 * request to compact JSON and back so that a second launch can pass its files to the instance
 * already running. Decoding checks the JSON's shape and that every path is absolute before it
 * accepts anything.
 */
#include "app/launch_request.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace corvane {

namespace {

QString Absolute(const QString& path, const QString& workingFolder) {
    // absoluteFilePath keeps an absolute path and joins a relative one to workingFolder; cleanPath
    // then drops "." and ".." parts, so "../a.mp4" from "/v/x" gives "/v/a.mp4".
    return QDir::cleanPath(QDir(workingFolder).absoluteFilePath(path));
}

}  // namespace

std::optional<LaunchRequest> ParseLaunchArguments(const QStringList& arguments, const QString& workingFolder,
                                                  QString* error) {
    LaunchRequest request;
    // Cleared by the first "--"; after that, every non-empty argument, even one starting with "-",
    // is taken as a video.
    bool options = true;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (options && arg == QLatin1String("--")) {
            options = false;
        } else if (options && (arg == QLatin1String("--help") || arg == QLatin1String("-h"))) {
            request.Help = true;
        } else if (options && arg == QLatin1String("--design")) {
            if (i + 1 >= arguments.size() || arguments[i + 1].isEmpty()) {
                if (error) *error = QStringLiteral("--design needs a file name");
                return std::nullopt;
            }
            // A repeated --design replaces the earlier one, and the name after it is consumed even
            // when it starts with "-".
            request.DesignFile = Absolute(arguments[++i], workingFolder);
        } else if (options && arg.startsWith(QLatin1String("--design="))) {
            // mid(9) skips the nine characters of "--design=", so "--design=a.json" gives
            // "a.json".
            const QString name = arg.mid(9);
            if (name.isEmpty()) {
                if (error) *error = QStringLiteral("--design needs a file name");
                return std::nullopt;
            }
            request.DesignFile = Absolute(name, workingFolder);
        } else if (options && arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            if (error) *error = QStringLiteral("unknown option %1").arg(arg);
            return std::nullopt;
        } else if (!arg.isEmpty()) {
            request.Videos << Absolute(arg, workingFolder);
        }
    }
    return request;
}

QString LaunchUsage() {
    return QStringLiteral(
        "Usage: corvane [--design FILE.json] [VIDEO...]\n"
        "  --design FILE  open the watermark design FILE\n"
        "  VIDEO          add these videos to the job list\n"
        "  --version      print the version and exit\n"
        "When Corvane already runs, the files go to the running window.\n");
}

QByteArray EncodeLaunchRequest(const LaunchRequest& request) {
    QJsonObject o;
    o.insert(QStringLiteral("design"), request.DesignFile);
    o.insert(QStringLiteral("videos"), QJsonArray::fromStringList(request.Videos));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<LaunchRequest> DecodeLaunchRequest(const QByteArray& bytes) {
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    if (!o.value(QStringLiteral("design")).isString() || !o.value(QStringLiteral("videos")).isArray())
        return std::nullopt;
    LaunchRequest request;
    request.DesignFile = o.value(QStringLiteral("design")).toString();
    for (const QJsonValue& v : o.value(QStringLiteral("videos")).toArray()) {
        // Only absolute paths: the sender made them so; anything else is not ours.
        if (!v.isString() || !QDir::isAbsolutePath(v.toString())) return std::nullopt;
        request.Videos << v.toString();
    }
    // An empty design is allowed and means none; only a non-empty relative one rejects the whole
    // request.
    if (!request.DesignFile.isEmpty() && !QDir::isAbsolutePath(request.DesignFile)) return std::nullopt;
    return request;
}

}  // namespace corvane
