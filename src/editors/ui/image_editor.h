#pragma once
// TADD_IMAGE_FORM: the image watermark editor. The shared editor machinery
// comes from TEditorWindow; this window adds the picture chooser (preview
// box, "Browse" through the gallery, the picture remembered in the
// settings), "Add", the two size knobs with their lock, auto size, the
// blend mode, "Keep looping." and the alignment grid.

#include "editors/ui/editor_window.h"

#include <QRandomGenerator>

#include <array>

class QCheckBox;
class QComboBox;
class QToolButton;

namespace corvane {

class TImageLayer;
class Twatermark_browse;

// The 120 x 120 preview box: the picture fitted and centred on white.
class TPicturePreview : public QWidget {
    Q_OBJECT
public:
    explicit TPicturePreview(QWidget* parent);
    void setPicture(const QImage& picture);
    const QImage& picture() const { return picture_; }
    // Where the picture is drawn in the box; empty when nothing is drawn.
    QRect pictureRect() const;

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QImage picture_;
};

class TADD_IMAGE_FORM : public TEditorWindow {
    Q_OBJECT
public:
    // Reads the picture remembered in the settings (key "logo").
    explicit TADD_IMAGE_FORM(EditorContext context, QWidget* parent = nullptr);

    // The gallery "Browse" opens; without one Browse does nothing.
    Twatermark_browse* watermark_browse = nullptr;
    // The picture "Add" uses and "Browse" applies; shared with the gallery.
    QString ChosenWatermarkFile;
    bool PictureIsAnimated() const { return pictureIsAnimated_; }
    const QImage& PreviewPicture() const { return PaintBox1->picture(); }

    // Reads a picture into the preview box and remembers it in the settings;
    // false (and nothing changed) when it cannot be read.
    bool LoadPicture(const QString& path);

    // Handlers.
    void ADD_TEXT_BUTTONClick();
    void QuenButton10Click();  // Browse
    void AlignButtonClick(int index);  // 0..8, left to right, top to bottom
    void AutoSizeCheckClick(bool checked);
    void KEEPLOOPClick(bool checked);
    void Effect_boxChange(int index);
    void SizeKnobMoved(bool widthKnob, int left);

    TPicturePreview* PaintBox1 = nullptr;
    TQuenButton* browseButton = nullptr;
    QCheckBox* KEEPLOOP = nullptr;
    TKnobSlider* WIDTH_JD = nullptr;
    TKnobSlider* HEIGHT_JD = nullptr;
    QLabel* widthLabel = nullptr;   // ScaleW
    QLabel* heightLabel = nullptr;  // ScaleH
    QToolButton* SIZE_LOCK = nullptr;
    std::array<TQuenButton*, 9> alignButtons{};
    QCheckBox* AutoSizeCheck = nullptr;
    QComboBox* Effect_box = nullptr;
    TQuenButton* ADD_TEXT_BUTTON = nullptr;

protected:
    void ShowLayer(TLayer& layer) override;
    void ShowKeyValues(TLayer& layer, int k) override;
    void OnEmptyTimelinePress() override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildPanel();
    void ConnectPanel();
    TImageLayer* SelectedImageLayer() const;  // the list's selected row
    void ShowScales(int scaleW, int scaleH);

    bool pictureIsAnimated_ = false;
    QRandomGenerator random_;
};

}  // namespace corvane
