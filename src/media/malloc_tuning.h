#pragma once
// How the C library's allocator is set up for converting video.
//
// Every conversion task starts a fresh set of stage and codec threads, and
// glibc gives threads that allocate at the same time arenas of their own (up
// to eight per core), each keeping what it once held: a batch's memory grew
// with its number of files, and one 1080p task held more than its frames in
// flight. Two arenas, and large blocks mapped on their own so that freeing
// them gives them back, keep it flat; picture buffers come from pools, so
// neither costs speed.

namespace corvane {

// Caps the allocator's arenas for the whole process. Call it first thing in
// main(), before any thread allocates: arenas made before it stay. Calling
// again does nothing. What the user set in the environment
// (MALLOC_ARENA_MAX, MALLOC_MMAP_THRESHOLD_, GLIBC_TUNABLES) stands.
void LimitMallocArenas();

// Gives memory that finished work freed back to the system (between tasks).
void ReleaseFreedMemory();

}  // namespace corvane
