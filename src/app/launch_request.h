#pragma once
// The command line of the desktop program, `corvane [--design FILE]
// [VIDEO...]`, and its hand-over to an instance that already runs.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane {

struct LaunchRequest {
    QString DesignFile;  // absolute; empty for none
    QStringList Videos;  // absolute, in the order given
    bool Help = false;   // --help: print the usage and end

    bool Empty() const { return DesignFile.isEmpty() && Videos.isEmpty(); }
    friend bool operator==(const LaunchRequest&, const LaunchRequest&) = default;
};

// Parses the arguments after the program name. Relative paths become
// absolute against workingFolder, so that another process can use them.
// "--" ends the options (a video may then start with "-"). On an unknown
// option or a missing design name returns nothing and sets *error.
std::optional<LaunchRequest> ParseLaunchArguments(const QStringList& arguments, const QString& workingFolder,
                                                  QString* error);

// The usage text printed for --help and after a wrong option.
QString LaunchUsage();

// The request as bytes for the running instance, and back. Decoding
// returns nothing for bytes that are not a request.
QByteArray EncodeLaunchRequest(const LaunchRequest& request);
std::optional<LaunchRequest> DecodeLaunchRequest(const QByteArray& bytes);

}  // namespace corvane
