#pragma once
// RecentFrameFiller: after a visit to a time (a press on the editors'
// timeline), decodes the stretch around it with a reader of its own and
// keeps its frames in a RecentFrames, so that a second press within the
// last ten seconds before the visit, or a little after it, finds its exact
// frame kept. The work is done in small steps by its owner (a timer of the
// window while it is idle), so that nothing waits for it: a press that
// comes before the stretch is kept decodes as it would without.
//
// Threads: one thread at a time (the owner's); the frames it keeps may be
// read on any thread.

#include "media/ff_decoder.h"

#include <QString>

#include <chrono>
#include <cstdint>

namespace corvane {

class RecentFrames;

class RecentFrameFiller {
public:
    // How far before a visit and after it frames are kept.
    static constexpr std::int64_t kLookBackUs = 10'000'000;
    static constexpr std::int64_t kLookAheadUs = 1'000'000;

    explicit RecentFrameFiller(RecentFrames& frames);

    // Opens its own reader of the file; false when it does not open (the
    // filler then does nothing). The kept frames are not touched.
    bool Open(const QString& path);
    void Close() noexcept;

    // The user looked at `us`: keep the stretch around it. Replaces a
    // visit whose stretch is not kept yet.
    void Visit(std::int64_t us);

    // Decodes for about `budget` (at least one frame); true while work
    // remains.
    bool Step(std::chrono::milliseconds budget);
    bool Busy() const noexcept { return active_; }

private:
    void StartPass(std::int64_t seekTo);

    RecentFrames& frames_;
    FFDecoder decoder_;
    std::int64_t frameUs_ = 40000;
    bool active_ = false;
    bool positioned_ = false;
    std::int64_t from_ = 0;       // keep frames from here
    std::int64_t until_ = 0;      // up to here
    std::int64_t seekTo_ = 0;     // this pass starts at the key frame before this time
    std::int64_t passStart_ = -1; // where this pass landed
    std::int64_t passEnd_ = 0;    // and where it stops
};

}  // namespace corvane
