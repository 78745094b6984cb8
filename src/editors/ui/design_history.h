#pragma once
// TDesignHistory: the undo history of one opening of an editor, over the
// whole design written as JSON (see TUndoHistory for how steps are made).
//
// Threads: main thread. The design's mutex is taken here; callers must not
// hold it.

#include "widgets/undo_history.h"

namespace corvane {

struct Design;

class TDesignHistory : public TUndoHistory {
public:
    // `restored` runs after the design was put back to an earlier or later
    // state, so that the window can show it.
    TDesignHistory(Design& design, std::function<void()> restored);
};

}  // namespace corvane
