#pragma once
// What the options store for conversion runs in section Setup: the
// encoder threads' priority and the sound played when a file is finished.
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

// Thread modes run from 0 (lowest) to 5 (highest); 3 is Normal.
inline constexpr int kThreadModeCount = 6;
inline constexpr int kDefaultThreadMode = 3;

struct RunSettings {
    int ThreadMode = kDefaultThreadMode;
    bool Sound = true;   // play SoundFile when a file is finished
    QString SoundFile;
};

// The stored run settings, defaults where a key is missing. A thread mode
// outside 0..5 (a hand-edited file) reads as Normal, as the options dialog
// shows it, rather than as whichever end it lies beyond.
RunSettings ReadRunSettings(const ShellState& shell);

// The defaults, with the sound beside the program.
RunSettings DefaultRunSettings(const ShellState& shell);

}  // namespace corvane
