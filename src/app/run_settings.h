#pragma once
// What the options store for conversion runs in section Setup: the
// encoder threads' priority, the sound played when a file is finished and
// how many files convert at once.
// The options dialog shows them and the output window acts on them; both
// read them here so that they cannot disagree on keys or defaults.
//
// Threads: main thread.

#include "app/shell_state.h"

#include <QString>

namespace corvane {

inline constexpr char kKeyThreadMode[] = "ThreadMode";
inline constexpr char kKeySound[] = "Sound";
inline constexpr char kKeySoundFile[] = "SoundFile";
inline constexpr char kKeySimultaneous[] = "Simultaneous";

// "Simultaneous conversions": the choices in the dialog's order, stored as
// their values (0 for Auto); one file at a time unless chosen.
inline constexpr int kSimultaneousChoices[] = {0, 1, 2, 3, 4, 6, 8};
inline constexpr int kDefaultSimultaneous = 1;

// Thread modes run from 0 (lowest) to 5 (highest); 3 is Normal.
inline constexpr int kThreadModeCount = 6;
inline constexpr int kDefaultThreadMode = 3;

struct RunSettings {
    int ThreadMode = kDefaultThreadMode;
    bool Sound = true;   // play SoundFile when a file is finished
    QString SoundFile;
    int Simultaneous = kDefaultSimultaneous;  // files converting at once, 0: Auto
};

// The stored run settings, defaults where a key is missing. A thread mode
// outside 0..5 (a hand-edited file) reads as Normal, as the options dialog
// shows it, rather than as whichever end it lies beyond; a number of
// simultaneous conversions that is not a choice reads as the default.
RunSettings ReadRunSettings(const ShellState& shell);

// The defaults, with the sound beside the program.
RunSettings DefaultRunSettings(const ShellState& shell);

}  // namespace corvane
