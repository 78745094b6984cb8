#include "media/malloc_tuning.h"

#include <QtGlobal>

#include <malloc.h>

#include <mutex>

namespace corvane {

namespace {

// Two: the decoding and the encoding side each have one to themselves.
constexpr int kMallocArenas = 2;
// Blocks from this size up are mapped on their own and unmapped when freed.
// glibc raises its own threshold (up to 32 MB) after the first such block is
// freed; from then on picture-sized blocks stay in the arenas, which cannot
// hand back the holes between them. Such blocks are rare here (picture
// buffers come from pools), so mapping each costs no speed; smaller ones,
// such as a preview's display picture, stay in the arenas.
constexpr int kMmapThresholdBytes = 1024 * 1024;

}  // namespace

void LimitMallocArenas() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (qEnvironmentVariableIsSet("GLIBC_TUNABLES")) return;
        if (!qEnvironmentVariableIsSet("MALLOC_ARENA_MAX")) mallopt(M_ARENA_MAX, kMallocArenas);
        if (!qEnvironmentVariableIsSet("MALLOC_MMAP_THRESHOLD_")) mallopt(M_MMAP_THRESHOLD, kMmapThresholdBytes);
    });
}

void ReleaseFreedMemory() { malloc_trim(0); }

}  // namespace corvane
