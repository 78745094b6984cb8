#pragma once
// SDL keeps the count of its audio subsystem users and its table of open
// devices without a lock of its own. The preview player opens and closes
// devices on its threads while the completion sound does so on the main
// thread, so every init, quit, open and close of an audio device in the
// process goes under this one lock.
//
// Header only, so that the media layer can use it without linking the
// platform library.

#include <mutex>

namespace corvane {

inline std::mutex& SdlAudioMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace corvane
