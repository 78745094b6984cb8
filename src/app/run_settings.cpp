/*
 * Reads the run settings from the Setup section, checking each stored value against what the
 * dialog offers.
 */
#include "app/run_settings.h"

#include "platform/folders.h"

#include <algorithm>
#include <iterator>

namespace corvane {

RunSettings DefaultRunSettings(const ShellState& shell) {
    RunSettings s;
    s.SoundFile = DefaultSoundFile(shell.ProgramFolder);
    return s;
}

RunSettings ReadRunSettings(const ShellState& shell) {
    const IniSettings setup = shell.Setup();
    RunSettings s = DefaultRunSettings(shell);
    const int mode = setup.ReadInteger(kSetupSection, QLatin1String(kKeyThreadMode), kDefaultThreadMode);
    // A stored 7 or -1 becomes 3.
    s.ThreadMode = mode >= 0 && mode < kThreadModeCount ? mode : kDefaultThreadMode;
    s.Sound = setup.ReadBool(kSetupSection, QLatin1String(kKeySound), s.Sound);
    // The default sound file is the fallback when the key is missing.
    s.SoundFile = setup.ReadString(kSetupSection, QLatin1String(kKeySoundFile), s.SoundFile);
    const int simultaneous = setup.ReadInteger(kSetupSection, QLatin1String(kKeySimultaneous), kDefaultSimultaneous);
    if (std::find(std::begin(kSimultaneousChoices), std::end(kSimultaneousChoices), simultaneous) !=
        std::end(kSimultaneousChoices))
        s.Simultaneous = simultaneous;
    return s;
}

}  // namespace corvane
