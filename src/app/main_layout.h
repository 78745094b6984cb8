#pragma once
// Where everything of the main window sits for a client size. At the
// default size, 837 x 520, it is the window's original fixed layout pixel
// for pixel; a larger window gives its extra width to the preview stage
// (the job list keeps its width, its rows are pictures of a fixed width)
// and its extra height to the preview picture and the job list alike. The
// controls under the preview and the list move down with the bottom edge;
// those at the right of the stage move with the right edge; the seek bar
// stretches with the preview. Pure arithmetic, so that it is tested without
// a window.

#include "app/preview_knobs.h"

#include <QRect>
#include <QRectF>
#include <QSize>

namespace corvane {

struct MainLayout {
    QSize client;

    // Controls.
    QRect menuBar;
    QRect addButton, removeButton, clearButton;
    QRect jobList, jobListScrollBar;
    QRect openOutputFolderButton, latestVersionButton, settingButton;
    QRect preview;
    QRect seekKnob;   // at the start of the bar
    QRect seekFill;   // empty: at the start of the bar
    QRect play, stop, snapshot, snapshotMenu, effects, sound;
    QRect volumeKnob;  // at rest
    QRect volumeFill;  // at rest
    QRect addText, addImage, addSign, run;
    KnobBar seekBar, volumeBar;
    // Where a press moves a bar's knob: the knob's whole travel, as high
    // as the knob and its fill.
    QRect seekGroove, volumeGroove;

    // What the window's background paints under them.
    QRect toolBarBand, listArea, bottomBar, bottomBarLine, sideLine, stage, previewCaption;
    QRectF seekTrack, volumeTrack;
    QRect toolsRule, watermarkCaption, watermarkHint;
};

inline constexpr QSize kMainDefaultSize{837, 520};

// The layout for a client of `size`; sizes below the default are taken as
// the default (the window's minimum).
MainLayout MainLayoutFor(QSize size);

}  // namespace corvane
