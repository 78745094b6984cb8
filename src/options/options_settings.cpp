/*
 * Reads the update host and CA file from section Setup, the host defaulting to kDefaultUpdateHost
 * and the CA file to empty.
 */
#include "options/options_settings.h"

#include "platform/folders.h"

namespace corvane {

UpdateSettings ReadUpdateSettings(const IniSettings& setup) {
    UpdateSettings s;
    s.Host = setup.ReadString(kSetupSection, QLatin1String(kKeyUpdateHost), QLatin1String(kDefaultUpdateHost));
    s.CAFile = setup.ReadString(kSetupSection, QLatin1String(kKeyUpdateCAFile), QString());
    return s;
}

}  // namespace corvane
