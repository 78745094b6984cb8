/*
 * Tests for the text style dialog, built on EditorTest through StyleDialogTest, which opens a clip
 * with one text layer and shows the dialog. Each change in the dialog is written at once into the
 * selected text layer's record. Cancel or Esc puts back the style the layer had when the dialog
 * was shown, and reactivating the window takes no new snapshot. With no text layer selected, only
 * the controls change, and their style goes to the next new layer. Tests replace PickColor with a
 * lambda, where an empty optional stands for a cancelled colour choice.
 */
#include "editor_fixture.h"

#include "layers/colors.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QToolButton>

namespace corvane::test {
namespace {

// Fixture adding helpers that open a clip with a selected text layer, show the dialog, and compare
// only the style part of two layer records.
class StyleDialogTest : public EditorTest {
protected:
    // Opens the clip, h264_aac.mp4 by default, and adds one text layer, which becomes layer 0 and
    // is selected.
    void OpenWithLayer(const char* clip = "h264_aac.mp4") {
        UseClip(clip);
        Open();
        Click(editor.ADD_TEXT_BUTTON);
    }
    void ShowDialog() {
        // Settle lets pending events run so the dialog is fully shown before the test acts.
        dialog.show();
        Settle();
    }
    // The dialog's style fields of a record, for comparing whole styles.
    static TMyTEXT_LAYER Style(const TMyTEXT_LAYER& s) {
        // Only the style fields are copied into a default record, so two results differ only where
        // the styles differ.
        TMyTEXT_LAYER out;
        CopyStyleFields(s, out);
        return out;
    }
    static bool SameStyle(const TMyTEXT_LAYER& a, const TMyTEXT_LAYER& b) {
        // Compares the two copies field by field. Position, text and the other non-style fields
        // play no part.
        const TMyTEXT_LAYER x = Style(a), y = Style(b);
        return x.Bold == y.Bold && x.Italic == y.Italic && x.FontName == y.FontName && x.FontSize == y.FontSize &&
               x.Color == y.Color && x.LineSpacing == y.LineSpacing && x.CharSpacing == y.CharSpacing &&
               x.AlignLeft == y.AlignLeft && x.AlignCenter == y.AlignCenter && x.AlignRight == y.AlignRight &&
               x.ScaleW == y.ScaleW && x.ScaleH == y.ScaleH && x.Shadow == y.Shadow &&
               x.ShadowOffset == y.ShadowOffset && x.ShadowColor == y.ShadowColor && x.Outline == y.Outline &&
               x.OutlineWidth == y.OutlineWidth && x.OutlineFill == y.OutlineFill &&
               x.OutlineFillColor == y.OutlineFillColor && x.Arc == y.Arc && x.ArcRadiusX == y.ArcRadiusX &&
               x.ArcRadiusY == y.ArcRadiusY && x.ArcStart == y.ArcStart && x.ArcEnd == y.ArcEnd &&
               x.AutoSize == y.AutoSize && x.FontScale == y.FontScale && x.SpacingScale == y.SpacingScale;
    }
};

// Qt on Linux names a list after its current item; what the list is comes
// from the label that names it.
TEST_F(StyleDialogTest, TheTypefaceAndSizeListsAreLabelled) {
    ShowDialog();
    const struct {
        QComboBox* list;
        const char* label;
    } cases[] = {{dialog.font_list1, "Face"}, {dialog.fontsizeBox, "Size"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(c.list);
        ASSERT_NE(list, nullptr);
        QStringList labels;
        // Collects the names of every Label relation; there must be exactly one, and it must be
        // the visible label text.
        for (const auto& relation : list->relations(QAccessible::Label)) labels << relation.first->text(QAccessible::Name);
        EXPECT_EQ(labels, QStringList{QLatin1String(c.label)});
    }
}

TEST_F(StyleDialogTest, EveryControlWritesItsField) {
    OpenWithLayer();
    ShowDialog();
    // The picker lambda returns 0x112233, so no real colour dialog opens and the swatch click
    // stores that colour.
    dialog.PickColor = [](const QColor&) { return std::optional<QColor>(QColor(0x11, 0x22, 0x33)); };
    Click(dialog.boldButton);
    Click(dialog.italicButton);
    // Choosing right alignment clears left and centre, since the three flags exclude each other.
    Click(dialog.alignRightButton);
    dialog.lineSpacingBox->setValue(25);
    dialog.charSpacingBox->setValue(5);
    dialog.scaleWidthBox->setValue(150);
    dialog.scaleHeightBox->setValue(50);
    dialog.shadowCheck->setChecked(true);
    dialog.shadowOffsetBox->setValue(4);
    dialog.strokeWidthBox->setValue(3);
    dialog.outlineFillCheck->setChecked(true);
    dialog.arcRadiusXBox->setValue(120);
    dialog.arcRadiusYBox->setValue(80);
    // The arc boxes are stored mirrored about 180: start 10 becomes 180 − 10 = 170, and end −20
    // becomes 180 − (−20) = 200.
    dialog.arcStartBox->setValue(10);
    dialog.arcEndBox->setValue(-20);
    Click(dialog.shadowColorSwatch);
    // s is a reference, so the later colour check sees any write made after this line.
    const TMyTEXT_LAYER& s = Text(0)->State;
    EXPECT_TRUE(s.Bold);
    EXPECT_TRUE(s.Italic);
    EXPECT_TRUE(s.AlignRight);
    EXPECT_FALSE(s.AlignLeft);
    EXPECT_FALSE(s.AlignCenter);
    EXPECT_EQ(s.LineSpacing, 25);
    EXPECT_EQ(s.CharSpacing, 5);
    EXPECT_EQ(s.ScaleW, 150);
    EXPECT_EQ(s.ScaleH, 50);
    EXPECT_TRUE(s.Shadow);
    EXPECT_EQ(s.ShadowOffset, 4);
    EXPECT_EQ(s.ShadowColor, ColorFromRgb(0x112233));
    EXPECT_EQ(s.OutlineWidth, 3);
    EXPECT_TRUE(s.OutlineFill);
    EXPECT_EQ(s.ArcRadiusX, 120);
    EXPECT_EQ(s.ArcRadiusY, 80);
    EXPECT_EQ(s.ArcStart, 170);
    EXPECT_EQ(s.ArcEnd, 200);
    // A cancelled colour dialog changes nothing.
    dialog.PickColor = [](const QColor&) { return std::optional<QColor>(); };
    Click(dialog.fontColorSwatch);
    EXPECT_EQ(s.Color, 0x0000FF);
}

TEST_F(StyleDialogTest, StrokeAndDistortedTextExcludeEachOther) {
    OpenWithLayer();
    ShowDialog();
    // Turning stroke on clears the arc choice in both the box and the layer. Turning arc back on
    // clears stroke the same way.
    dialog.arcCheck->setChecked(true);
    EXPECT_TRUE(Text(0)->State.Arc);
    dialog.strokeCheck->setChecked(true);
    EXPECT_TRUE(dialog.strokeCheck->isChecked());
    EXPECT_FALSE(dialog.arcCheck->isChecked());
    EXPECT_TRUE(Text(0)->State.Outline);
    EXPECT_FALSE(Text(0)->State.Arc);
    dialog.arcCheck->setChecked(true);
    EXPECT_FALSE(dialog.strokeCheck->isChecked());
    EXPECT_FALSE(Text(0)->State.Outline);
    EXPECT_TRUE(Text(0)->State.Arc);
}

TEST_F(StyleDialogTest, SizeBoxTakesDigitsAndEditingKeys) {
    OpenWithLayer();
    ShowDialog();
    QLineEdit* edit = dialog.fontsizeBox->lineEdit();
    // With the text selected, "12a" replaces it. The letter is refused, which leaves "12" and a
    // font size of 12.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("12a"));
    EXPECT_EQ(dialog.fontsizeBox->currentText(), QStringLiteral("12"));
    EXPECT_EQ(Text(0)->State.FontSize, 12);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(dialog.fontsizeBox->currentText(), QStringLiteral("1"));
    // Left puts the cursor before the remaining "1". The minus sign is refused and 4 goes in
    // front, giving "41".
    QTest::keyClick(edit, Qt::Key_Left);
    QTest::keyClicks(edit, QStringLiteral("-4"));
    EXPECT_EQ(dialog.fontsizeBox->currentText(), QStringLiteral("41"));
    edit->selectAll();
    // An emptied box is not read as 0; the layer ends with font size 20.
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(dialog.fontsizeBox->currentText(), QString());
    EXPECT_EQ(Text(0)->State.FontSize, 20);
}

TEST_F(StyleDialogTest, CancelPutsTheLayerBackExactly) {
    OpenWithLayer();
    // Auto size, a face name absent from the list and two lines of text are set first, so Cancel
    // must restore values the dialog's controls did not produce.
    editor.AutoSizeCheck->setChecked(true);
    Text(0)->State.FontName = QStringLiteral("No Such Face");
    Text(0)->Lines = {QStringLiteral("one"), QStringLiteral("two")};
    editor.ShowSelectedRow();  // shows the layer in the window and the dialog
    // The snapshot used for comparison is taken before the dialog is shown.
    const TMyTEXT_LAYER before = Text(0)->State;
    EXPECT_EQ(dialog.font_list1->currentText(), QStringLiteral("No Such Face"));
    ShowDialog();
    dialog.PickColor = [](const QColor&) { return std::optional<QColor>(QColor(Qt::green)); };
    // Every kind of control is changed, symbols are added and the text box is cleared before
    // cancelling.
    Click(dialog.boldButton);
    Click(dialog.alignCentreButton);
    dialog.font_list1->setCurrentText(QStringLiteral("Arial"));
    dialog.fontsizeBox->setCurrentText(QStringLiteral("36"));
    Click(dialog.fontColorSwatch);
    Click(dialog.outlineFillColorSwatch);
    dialog.strokeCheck->setChecked(true);
    dialog.lineSpacingBox->setValue(40);
    dialog.arcStartBox->setValue(45);
    Click(dialog.copyrightButton);
    editor.Memo1->clear();
    // Focus coming back from another window takes no new snapshot.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&dialog, &activate);
    // Guard that the edits really reached the layer, so the equality checks below test Cancel
    // itself.
    ASSERT_NE(Text(0)->State.FontSize, before.FontSize);
    Click(dialog.cancelButton);
    EXPECT_FALSE(dialog.isVisible());
    // After Cancel, the layer, the text box and the dialog's own controls all show the snapshot
    // again: size "18", bold off and AutoSize on.
    EXPECT_TRUE(SameStyle(Text(0)->State, before));
    EXPECT_EQ(Text(0)->State.FontName, QStringLiteral("No Such Face"));
    EXPECT_EQ(Text(0)->Lines, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    EXPECT_EQ(editor.Memo1->toPlainText(), QStringLiteral("one\ntwo"));
    EXPECT_EQ(dialog.fontsizeBox->currentText(), QStringLiteral("18"));
    EXPECT_FALSE(dialog.boldButton->isChecked());
    EXPECT_TRUE(editor.AutoSizeCheck->isChecked());
}

TEST_F(StyleDialogTest, CancelOnAnotherVideoKeepsTheAutoSizeRatios) {
    OpenWithLayer();  // 320 x 240
    editor.AutoSizeCheck->setChecked(true);
    // scale is 18 / 320 = 0.05625, taken on the first clip.
    const double scale = Text(0)->State.FontScale;
    ASSERT_DOUBLE_EQ(scale, 18.0 / 320);
    editor.hide();
    UseClip("portrait.mp4");  // 240 x 320
    editor.show();
    Settle();
    ASSERT_EQ(state.FrameBitmap.width(), 240);
    ShowDialog();
    // On the 240-wide portrait clip, size 36 gives FontScale 36 / 240 = 0.15.
    dialog.fontsizeBox->setCurrentText(QStringLiteral("36"));
    EXPECT_DOUBLE_EQ(Text(0)->State.FontScale, 36.0 / 240);
    // Cancel brings back the stored 18 and the ratio 18 / 320, rather than recomputing it as 18 /
    // 240 = 0.075 for the new width.
    Click(dialog.cancelButton);
    EXPECT_EQ(Text(0)->State.FontSize, 18);
    EXPECT_DOUBLE_EQ(Text(0)->State.FontScale, scale);
    EXPECT_TRUE(Text(0)->State.AutoSize);
    // The drawn size follows: the same line height as before the change.
    editor.RefreshCanvas();
    // The line height drawn after the first cancel is the reference. A second change undone with
    // Esc must give the same drawn height.
    const int height = Text(0)->State.LineHeight;
    dialog.show();
    Settle();
    dialog.fontsizeBox->setCurrentText(QStringLiteral("36"));
    QTest::keyClick(&dialog, Qt::Key_Escape);  // Esc cancels too
    editor.RefreshCanvas();
    EXPECT_EQ(Text(0)->State.LineHeight, height);
}

TEST_F(StyleDialogTest, WithoutATextLayerOnlyTheControlsMove) {
    UseClip("h264_aac.mp4");
    Open();
    {
        // A line shape is inserted under design.Mutex and selected, so no text layer is current.
        std::lock_guard lock(design.Mutex);
        design.InsertLayer(std::make_unique<TSignLayer>(kShapeLine));
    }
    editor.layer_list->SyncRows(-1);
    editor.layer_list->setCurrentRow(0);
    ShowDialog();
    // The dialog still takes the new values and shows them, though there is no layer to write.
    dialog.fontsizeBox->setCurrentText(QStringLiteral("48"));
    dialog.strokeCheck->setChecked(true);
    EXPECT_EQ(dialog.fontsizeBox->currentText(), QStringLiteral("48"));
    Click(dialog.cancelButton);
    EXPECT_FALSE(dialog.isVisible());
    // The controls keep the style for the next new layer.
    Click(editor.ADD_TEXT_BUTTON);
    EXPECT_EQ(Text(0)->State.FontSize, 48);
}

TEST_F(StyleDialogTest, SymbolsGoAtTheEndOfTheText) {
    OpenWithLayer();
    ShowDialog();
    // The cursor is put at the start of the text, yet each symbol button appends at the end, in
    // click order.
    QTextCursor c = editor.Memo1->textCursor();
    c.setPosition(0);
    editor.Memo1->setTextCursor(c);
    Click(dialog.copyrightButton);
    Click(dialog.registeredButton);
    Click(dialog.trademarkButton);
    const QString expected = QStringLiteral("NEW TEXT WATERMARK\u00A9\u00AE\u2122");
    EXPECT_EQ(editor.Memo1->toPlainText(), expected);
    EXPECT_EQ(Text(0)->Lines, QStringList{expected});
}

TEST_F(StyleDialogTest, NewLayersTakeTheDialogsStyle) {
    UseClip("h264_aac.mp4");
    Open();
    ShowDialog();
    // No layer exists yet. Choices made in the dialog and confirmed with Ok become the style of
    // the next added layer.
    dialog.PickColor = [](const QColor&) { return std::optional<QColor>(QColor(0x10, 0x20, 0x30)); };
    Click(dialog.fontColorSwatch);
    Click(dialog.outlineFillColorSwatch);
    dialog.fontsizeBox->setCurrentText(QStringLiteral("24"));
    dialog.lineSpacingBox->setValue(15);
    // The chosen face is the list's last entry, and the expected name is read back from the list
    // itself.
    const int face = dialog.font_list1->count() - 1;
    dialog.font_list1->setCurrentIndex(face);
    Click(dialog.okButton);
    Click(editor.ADD_TEXT_BUTTON);
    const TMyTEXT_LAYER& s = Text(0)->State;
    EXPECT_EQ(s.Color, ColorFromRgb(0x102030));
    EXPECT_EQ(s.OutlineFillColor, ColorFromRgb(0x102030));
    EXPECT_EQ(s.FontSize, 24);
    EXPECT_EQ(s.LineSpacing, 15);
    EXPECT_EQ(s.FontName, dialog.font_list1->itemText(face));
    // The typeface list is sorted and has Arial.
    QStringList faces;
    for (int i = 0; i < dialog.font_list1->count(); ++i) faces << dialog.font_list1->itemText(i);
    EXPECT_TRUE(faces.contains(QStringLiteral("Arial")));
    // TypefaceList must return the list unchanged, so the list is already in that function's order
    // and includes Arial.
    EXPECT_EQ(faces, TypefaceList(faces));
}

}  // namespace
}  // namespace corvane::test
