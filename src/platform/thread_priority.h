#pragma once
// Thread priorities of the conversion threads: the six levels of the
// options dialog ("Idle" .. "Highest") as Linux nice values. On Linux the
// nice value belongs to each thread, so a thread sets its own; threads that
// it starts afterwards (codec worker threads) inherit it.
//
// Kept in this header alone so that the media layer's threads can use it
// without linking the platform library.

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace corvane {

enum ThreadPriorityLevel : int {
    kPriorityIdle = 0,
    kPriorityLowest = 1,
    kPriorityLower = 2,
    kPriorityNormal = 3,
    kPriorityHigher = 4,
    kPriorityHighest = 5,
};

// The nice value of a level; levels outside 0..5 are clamped.
constexpr int NiceForThreadPriority(int level) {
    constexpr int kNice[] = {19, 10, 5, 0, -5, -10};
    return kNice[std::clamp(level, 0, 5)];
}

// Gives the calling thread the nice value of `level`. Returns false, and
// leaves the thread as it was, when the system refuses: an unprivileged
// user may not go above normal, nor back to a smaller nice value.
inline bool SetCurrentThreadPriority(int level) {
    return setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), NiceForThreadPriority(level)) == 0;
}

}  // namespace corvane
