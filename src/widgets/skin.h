#pragma once
// The program's look: background pictures with their printed captions and
// the four-cell strips of the picture buttons, all drawn by our own code at
// the sizes the windows place them. Pictures are made once and cached.
//
// Every strip cell is opaque and painted over the flat colour of the spot
// where its button sits, so the hover fade (which blends colour channels
// only) never has to deal with transparency.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

namespace corvane::skin {

// Colours of the theme.
namespace palette {
inline const QColor kWindow{0xEE, 0xF1, 0xF5};
inline const QColor kToolbar{0xFF, 0xFF, 0xFF};
inline const QColor kBottomBar{0xE4, 0xE8, 0xEE};
inline const QColor kStage{0x1D, 0x21, 0x28};
inline const QColor kStageRaised{0x2A, 0x30, 0x39};
inline const QColor kAccent{0x2F, 0x6F, 0xED};
inline const QColor kText{0x22, 0x28, 0x31};
inline const QColor kMutedText{0x6B, 0x74, 0x80};
inline const QColor kStageText{0xC9, 0xD1, 0xDB};
inline const QColor kLine{0xD6, 0xDB, 0xE2};
}  // namespace palette

enum class Glyph {
    None, Plus, Minus, Trash, Folder, Refresh, Gear, Play, Pause, Stop, Camera, DropDown,
    Effects, Speaker, SpeakerMute, Text, Image, Shape, Run, Knob, Check, Cross
};

// Where the button sits decides its background and how it lights up.
enum class Tone {
    Toolbar,    // big captioned buttons on the white tool bar
    BottomBar,  // small captioned buttons on the bottom bar
    Stage,      // icon buttons on the dark preview stage
    StageTool,  // captioned buttons on the dark stage
    Run,        // the round run button on the stage
    Knob,       // slider knobs on the stage
    Dialog,     // Ok/Cancel style buttons on light dialogs
};

struct ButtonSpec {
    QSize size;  // one cell
    QString caption;
    Glyph glyph = Glyph::None;
    Tone tone = Tone::Toolbar;
};

// A strip of four cells (normal, hover, pressed, disabled), 4*w x h.
QImage ButtonStrip(const ButtonSpec& spec);

// What the main window's background paints, and where (the main window's
// layout at its current size).
struct MainBackdrop {
    QSize size;
    QRect toolBarBand, listArea, bottomBar, bottomBarLine, sideLine, stage, previewCaption, preview;
    QRectF seekTrack, volumeTrack;
    QRect toolsRule, watermarkCaption, watermarkHint;
    bool operator==(const MainBackdrop&) const = default;
};
// MAIN_BACK of the main window (837 x 520 at its default size).
QImage MainBackground(const MainBackdrop& backdrop);
// The splash logo, 420 x 160.
QImage SplashLogo();
// A light dialog background with a title band; the about window's carries
// the product title and the separator line.
QImage DialogBackground(QSize size, const QString& title);
// Row backgrounds of the job list, 413 x 85: list_1 for a row that is not
// selected, list_2 for the selected one.
QImage ListRow(bool selected);
// The shading mask multiplied over the drawn job list, 435 wide and as
// high as the list (408 at the window's default size).
QImage ListShadow(int height);
// The seek and volume bar fills.
QImage BarFill(QSize size);
// The application icon at the given edge length.
QImage AppIcon(int edge);

}  // namespace corvane::skin
