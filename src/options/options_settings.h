#pragma once
// The options' keys in section Setup of the settings file, their defaults,
// and the settings of the update server.
//
// Threads: main thread.

#include "app/run_settings.h"
#include "app/shell_state.h"

#include <QString>

namespace corvane {

inline constexpr char kKeyUpdata[] = "Updata";
inline constexpr char kKeyAutoupdata[] = "Autoupdata";
inline constexpr char kKeyDate[] = "Date";
inline constexpr char kKeyDateCount[] = "Date_count";
inline constexpr char kKeyUpdateHost[] = "UpdateHost";
inline constexpr char kKeyUpdateCAFile[] = "UpdateCAFile";

inline constexpr int kDefaultAfterDone = 2;         // Open Destination Folder
inline constexpr int kDefaultAutoupdata = 1;        // Every Week
inline constexpr char kDefaultDate[] = "2010-02-02";
// A placeholder under the reserved .example domain: a real host is set in
// the settings file.
inline constexpr char kDefaultUpdateHost[] = "updates.corvane.example";

struct UpdateSettings {
    QString Host;    // `UpdateHost`: "host" or "host:port"
    QString CAFile;  // `UpdateCAFile`: an extra trusted CA certificate, or empty
};

UpdateSettings ReadUpdateSettings(const IniSettings& setup);

}  // namespace corvane
