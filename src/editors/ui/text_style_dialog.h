#pragma once
// TTEXT_setup_Form: the text style dialog ("Font"). It edits the typeface,
// size, colours, spacing, scale, shadow, outline and arc text of the text
// layer selected in the text editor, live; "Ok" keeps the changes and
// "Cancel" (also Esc and the title bar's close) puts the layer back exactly
// as it was when the dialog opened. Between openings its controls hold the
// style that new text layers take.

#include "editors/text_logic.h"
#include "layers/records.h"
#include "widgets/window_base.h"

#include <QColor>
#include <QPushButton>

#include <functional>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QSpinBox;
class QToolButton;

namespace corvane {

class TADD_TEXT_Form;
class TQuenButton;
class TTextLayer;

// A colour swatch: a flat button that shows its colour.
class TColorSwatch : public QPushButton {
    Q_OBJECT
public:
    TColorSwatch(QWidget* parent, const char* objectName, QRect where, const QString& accessibleName, TColor color);
    TColor color() const { return color_; }
    void setColor(TColor color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TColor color_;
};

class TTEXT_setup_Form : public TSkinWindow {
    Q_OBJECT
public:
    explicit TTEXT_setup_Form(TADD_TEXT_Form& editor, QWidget* parent = nullptr);
    ~TTEXT_setup_Form() override;

    // The style a new text layer takes from the controls.
    NewTextStyle NewLayerStyle() const;
    // Writes a text layer's style into the controls (the editor sets Updating).
    void ShowLayerStyle(const TMyTEXT_LAYER& s);

    // Asks the user for a colour; the system colour dialog unless a test
    // replaces it. nullopt when the user cancels.
    std::function<std::optional<QColor>(const QColor& initial)> PickColor;

    // Handlers.
    void FormActivate();
    void ADD_TEXT_BUTTONClick();  // Ok
    void QuenButton1Click();      // Cancel

    QToolButton* boldButton = nullptr;
    QToolButton* italicButton = nullptr;
    QToolButton* alignLeftButton = nullptr;
    QToolButton* alignCentreButton = nullptr;
    QToolButton* alignRightButton = nullptr;
    QToolButton* copyrightButton = nullptr;
    QToolButton* registeredButton = nullptr;
    QToolButton* trademarkButton = nullptr;
    QComboBox* font_list1 = nullptr;
    TColorSwatch* fontColorSwatch = nullptr;
    QComboBox* fontsizeBox = nullptr;
    QSpinBox* charSpacingBox = nullptr;
    QSpinBox* scaleWidthBox = nullptr;
    QSpinBox* lineSpacingBox = nullptr;
    QSpinBox* scaleHeightBox = nullptr;
    QCheckBox* shadowCheck = nullptr;
    QSpinBox* shadowOffsetBox = nullptr;
    TColorSwatch* shadowColorSwatch = nullptr;
    QCheckBox* strokeCheck = nullptr;
    QSpinBox* strokeWidthBox = nullptr;
    QCheckBox* outlineFillCheck = nullptr;
    TColorSwatch* outlineFillColorSwatch = nullptr;
    QCheckBox* arcCheck = nullptr;
    QSpinBox* arcRadiusXBox = nullptr;
    QSpinBox* arcRadiusYBox = nullptr;
    QSpinBox* arcStartBox = nullptr;
    QSpinBox* arcEndBox = nullptr;
    TQuenButton* okButton = nullptr;
    TQuenButton* cancelButton = nullptr;

public slots:
    void reject() override;

    // What a printed caption at p (window coordinates) stands for, spelled
    // out; empty where there is none.
    static QString CaptionToolTip(QPoint p);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Snapshot;
    void Build();
    void Connect();
    // The text layer the dialog edits, or null; the caller holds the
    // design's mutex.
    TTextLayer* Target() const;
    // Writes a field of the target under the mutex, then redraws or runs
    // the auto-size step.
    template <class F>
    void Edit(F&& write, bool autoSizeStep);
    void AutoSizeStep();
    void Redraw();
    void PickSwatch(TColorSwatch* swatch, TColor TMyTEXT_LAYER::*field, bool redrawWithoutTarget);
    void InsertSymbol(const QString& symbol);
    void SelectTypeface(const QString& name);
    void ShowControls(const TMyTEXT_LAYER& s);
    TMyTEXT_LAYER ControlValues() const;

    TADD_TEXT_Form& editor_;
    QButtonGroup* alignGroup_ = nullptr;
    std::unique_ptr<Snapshot> snapshot_;
};

}  // namespace corvane
