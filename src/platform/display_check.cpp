/*
 * Decides from the environment alone whether a display can be reached. An explicit QT_QPA_PLATFORM
 * or a non-empty WAYLAND_DISPLAY is accepted as it is, and an unset DISPLAY is reported. Only a
 * local X display is actually tested, by connecting to its socket; remote or unusual DISPLAY
 * values pass unchecked.
 */
#include "platform/display_check.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace corvane {

namespace {

// True when something accepts connections on the unix socket at path.
bool SocketAnswers(const QByteArray& path, bool abstract) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // An abstract name starts with a zero byte in sun_path; addr is zero-initialised, so skipping
    // one byte supplies it.
    const size_t offset = abstract ? 1 : 0;
    // Keeps room for that leading byte or for a terminating zero; a name that cannot fit is
    // reported as not answering.
    if (path.size() + offset >= sizeof addr.sun_path) {
        ::close(fd);
        return false;
    }
    std::memcpy(addr.sun_path + offset, path.constData(), static_cast<size_t>(path.size()));
    // The length counts exactly the name bytes, which an abstract address needs because its name
    // is not zero-terminated.
    const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + static_cast<size_t>(path.size()));
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), len) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

QString MissingDisplayReason() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return {};
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (!wayland.isEmpty()) return {};
    const QString x = qEnvironmentVariable("DISPLAY");
    if (x.isEmpty())
        return QStringLiteral("no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
    // A local X display ":N" listens on /tmp/.X11-unix/XN (and its abstract
    // twin); remote displays are left to the toolkit.
    static const QRegularExpression local(QStringLiteral("^(unix)?:(\\d+)(\\.\\d+)?$"));
    // For DISPLAY "unix:1.0" group 2 is "1", so /tmp/.X11-unix/X1 is probed; "host:0" does not
    // match and is accepted.
    const QRegularExpressionMatch m = local.match(x);
    if (!m.hasMatch()) return {};
    const QByteArray socket = "/tmp/.X11-unix/X" + m.captured(2).toLatin1();
    if (SocketAnswers(socket, false) || SocketAnswers(socket, true)) return {};
    return QStringLiteral("no display: the X display %1 does not answer").arg(x);
}

}  // namespace corvane
