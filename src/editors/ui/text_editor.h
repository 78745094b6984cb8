#pragma once
// TADD_TEXT_Form: the text watermark editor. The shared editor machinery
// (canvas, layer list, playback, timeline) comes from TEditorWindow; this
// window adds the text box, the "Add" command, the alignment grid, the
// scrolling group, auto size and the Font button that opens the style
// dialog.

#include "editors/ui/editor_window.h"

#include <QRandomGenerator>

#include <array>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QSpinBox;
class QToolButton;
class QAction;

namespace corvane {

class TTEXT_setup_Form;
class TTextLayer;

class TADD_TEXT_Form : public TEditorWindow {
    Q_OBJECT
public:
    explicit TADD_TEXT_Form(EditorContext context, QWidget* parent = nullptr);

    // The style dialog the Font button opens and "Add" takes its style from;
    // without one, new layers get the default style.
    TTEXT_setup_Form* TEXT_setup_Form = nullptr;

    // The text layer of the list's selected row, or null. The caller holds
    // the design's mutex while it uses the layer.
    TTextLayer* SelectedTextLayer() const;
    Design& design() { return design_; }
    EditorState& state() { return state_; }

    // The text box's lines; none when it is empty.
    QStringList MemoLines() const;

    // Handlers.
    void ADD_TEXT_BUTTONClick();
    // The new-layer choice "Recipient, tiled" (RecipientTiledLayerState).
    void AddRecipientTiledClick();
    void Memo1Change();
    void Font_ButtonClick();
    void AlignButtonClick(int index);  // 0..8, left to right, top to bottom
    void CheckBox14Click(bool checked);
    void AutoSizeCheckClick(bool checked);
    void QuenButton10Click();

    TQuenButton* Font_Button = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    std::array<TQuenButton*, 9> alignButtons{};
    QCheckBox* scrollCheck = nullptr;        // "Enable Scrolling"
    QSpinBox* bandLengthBox = nullptr;
    QComboBox* scrollDirectionBox = nullptr;
    QSpinBox* scrollSpeedBox = nullptr;
    QCheckBox* scrollLoopCheck = nullptr;
    QCheckBox* fadeInCheck = nullptr;
    QCheckBox* fadeOutCheck = nullptr;
    QCheckBox* AutoSizeCheck = nullptr;
    TQuenButton* ADD_TEXT_BUTTON = nullptr;
    // Beside "Add": the ready layers to add instead of the typed text.
    QToolButton* addChoices = nullptr;
    QAction* addRecipientTiled = nullptr;

protected:
    void ShowLayer(TLayer& layer) override;
    void OnEmptyTimelinePress() override;

private:
    // Writes one field of the selected text layer and redraws.
    template <class F>
    void EditText(F&& write);
    void ScrollNoticeOnce();

    QRandomGenerator random_;
};

}  // namespace corvane
