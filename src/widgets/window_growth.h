#pragma once
// Where the children of a window that may grow go. A window opens at its
// designed size; when the user makes it larger, one region of it (the
// stage: a canvas, a pair of previews) scales uniformly to the largest size
// the window leaves room for, and everything else keeps its size and moves
// out of the stage's way: what lies right of the stage moves right by the
// stage's growth, what lies below it moves down by it. A few strips (a
// timeline, a bar under the stage) may stretch along with it.
//
// Pure arithmetic on rectangles in window pixels; no widgets.

#include <QRect>
#include <QSize>

namespace corvane {

struct GrowthPlan {
    QSize base;   // the window's designed size, its least size too
    QRect stage;  // the region that scales, in the designed layout
};

// How one rectangle follows the stage beside moving out of its way.
enum class GrowRule {
    Keep,             // keeps its size
    FillWindowWidth,  // its right edge keeps its distance to the window's right edge
    FillStageWidth,   // its width grows as the stage's width does
    FillStageHeight,  // its height grows as the stage's height does
};

// The stage's scale in a window of size `window`: the largest that fits
// the room the rest of the layout leaves, never below 1.
double StageScale(const GrowthPlan& plan, QSize window);

// The stage itself at that scale, its top-left corner where it was.
QRect GrownStage(const GrowthPlan& plan, QSize window);

// Where rectangle `designed` of the designed layout goes in a window of
// size `window`. A rectangle inside the stage scales with it about the
// stage's top-left corner.
QRect GrownRect(const GrowthPlan& plan, QSize window, QRect designed, GrowRule rule = GrowRule::Keep);

}  // namespace corvane
