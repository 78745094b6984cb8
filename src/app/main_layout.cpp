/*
 * Places every rectangle of the main window by starting from fixed positions at the default size
 * and offsetting them by the extra width dx and extra height dy. Rectangles pinned to the bottom
 * go through down, and those pinned to the bottom-right corner go through corner. The knob and
 * fill rectangles are derived from the KnobBar values, so the bars are set before them.
 */
#include "app/main_layout.h"

#include <algorithm>

namespace corvane {

MainLayout MainLayoutFor(QSize size) {
    // Clamping up to the default keeps dx and dy at zero or more, so no control shrinks or moves
    // up or left of its default place.
    const int w = std::max(size.width(), kMainDefaultSize.width());
    const int h = std::max(size.height(), kMainDefaultSize.height());
    const int dx = w - kMainDefaultSize.width();
    const int dy = h - kMainDefaultSize.height();
    // Pinned to the bottom edge, or to the bottom and the right ones.
    const auto down = [dy](QRect r) { return r.translated(0, dy); };
    const auto corner = [dx, dy](QRect r) { return r.translated(dx, dy); };

    MainLayout l;
    l.client = QSize(w, h);
    l.menuBar = QRect(0, 0, w, 22);

    l.addButton = QRect(0, 24, 150, 58);
    l.removeButton = QRect(152, 24, 136, 58);
    l.clearButton = QRect(290, 24, 145, 58);
    l.jobList = QRect(1, 81, 434, 408 + dy);
    l.jobListScrollBar = QRect(417, 83, 17, 408 + dy);
    l.openOutputFolderButton = down(QRect(0, 492, 162, 28));
    l.latestVersionButton = down(QRect(164, 492, 163, 28));
    l.settingButton = down(QRect(329, 492, 106, 28));

    l.preview = QRect(436, 47, 400 + dx, 300 + dy);
    // Only the travel grows: at width 1037, dx is 200 and the travel becomes 570, while the knob
    // still starts at 445.
    l.seekBar = KnobBar{kSeekBar.knobLeft, kSeekBar.travel + dx, kSeekBar.fillLeft};
    l.seekKnob = down(QRect(l.seekBar.knobLeft, 357, 13, 14));
    l.seekFill = down(QRect(l.seekBar.fillLeft, 357, 0, 14));
    l.play = down(QRect(448, 377, 25, 25));
    l.stop = down(QRect(481, 377, 25, 25));
    l.snapshot = down(QRect(524, 377, 25, 25));
    l.snapshotMenu = down(QRect(550, 377, 13, 25));
    l.effects = down(QRect(585, 377, 25, 25));
    l.sound = corner(QRect(742, 377, 25, 25));
    // The volume bar keeps its length and moves with the right edge.
    l.volumeBar = KnobBar{kVolumeBar.knobLeft + dx, kVolumeBar.travel, kVolumeBar.fillLeft + dx};
    // The knob rests at End(), which is 812 at the default width and 1012 with dx 200.
    l.volumeKnob = down(QRect(l.volumeBar.End(), 383, 10, 10));
    l.volumeFill = down(QRect(l.volumeBar.fillLeft, 384, l.volumeBar.travel + kVolumeFillPastRest, 10));
    // The groove spans the travel plus the knob width, so a press anywhere the knob can cover, up
    // to its right edge at the last position, counts: 370 + 13 = 383 pixels by default.
    l.seekGroove = QRect(l.seekBar.knobLeft, l.seekKnob.y(), l.seekBar.travel + l.seekKnob.width(),
                         l.seekKnob.height());
    l.volumeGroove = QRect(l.volumeBar.knobLeft, l.volumeKnob.y(), l.volumeBar.travel + l.volumeKnob.width(),
                           l.volumeKnob.height())
                         .united(l.volumeFill);
    l.addText = down(QRect(449, 425, 87, 33));
    l.addImage = down(QRect(545, 425, 87, 33));
    l.addSign = down(QRect(641, 425, 87, 33));
    l.run = corner(QRect(745, 433, 82, 82));

    l.toolBarBand = QRect(0, 22, 436, 60);
    l.listArea = QRect(0, 82, 435, 408 + dy);
    l.bottomBar = down(QRect(0, 490, 436, 30));
    l.bottomBarLine = down(QRect(0, 490, 436, 1));
    l.sideLine = QRect(435, 22, 1, 498 + dy);
    l.stage = QRect(436, 22, 401 + dx, 498 + dy);
    l.previewCaption = QRect(446, 24, 200, 22);
    l.seekTrack = QRectF(446, 362 + dy, 382 + dx, 4);
    l.volumeTrack = QRectF(772 + dx, 387 + dy, 50, 4);
    l.toolsRule = QRect(446, 412 + dy, 381 + dx, 1);
    l.watermarkCaption = down(QRect(449, 470, 280, 18));
    l.watermarkHint = down(QRect(449, 488, 290, 18));
    return l;
}

}  // namespace corvane
