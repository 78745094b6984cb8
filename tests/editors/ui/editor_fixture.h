#pragma once
// A text editor and its style dialog over a real design, job list and
// decoder, opened on a fixture clip, for the widget tests.

#include "editors/ui/image_editor.h"
#include "editors/ui/layer_list_view.h"
#include "editors/ui/shape_editor.h"
#include "editors/ui/timeline_strip.h"
#include "editors/ui/text_editor.h"
#include "editors/ui/text_style_dialog.h"
#include "fixtures/box_catcher.h"
#include "fixtures/media_fixtures.h"
#include "layers/sign_layer.h"
#include "layers/text_layer.h"
#include "media/ff_decoder.h"

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace corvane::test {

class EditorTest : public ::testing::Test {
protected:
    QTemporaryDir scratch;
    ShellState shell;
    Jobs jobs;
    FFDecoder decoder;
    Design design;
    EditorState state;
    TADD_TEXT_Form editor{EditorContext{design, jobs, decoder, shell, state}};
    TTEXT_setup_Form dialog{editor};

    void SetUp() override {
        shell.DataFolder = scratch.path() + QLatin1Char('/');
        state.Zoom = TimelineZoom::Seconds;
    }
    void TearDown() override {
        dialog.hide();
        editor.hide();
    }

    // Adds a job for a fixture clip with its duration as the probe finds it
    // (or the given one) and selects it.
    void UseClip(const char* name, std::optional<int64_t> duration = std::nullopt) {
        TList_item item;
        item.FileName = Fixture(QLatin1String(name));
        if (duration) {
            item.Duration = *duration;
        } else {
            FFDecoder probe;
            probe.Open(item.FileName);
            item.Duration = probe.Container().durationUs;
            item.Width = probe.Video().width;
            item.Height = probe.Video().height;
        }
        jobs.JobList.push_back(item);
        jobs.CurrentJob = static_cast<int>(jobs.JobList.size()) - 1;
    }

    // Shows the editor and lets its opening run.
    void Open(const char* clip = "h264_aac.mp4") {
        if (jobs.JobList.empty()) UseClip(clip);
        editor.show();
        Settle();
    }
    static void Settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }

    TTextLayer* Text(int index) {
        auto* t = dynamic_cast<TTextLayer*>(design.LayerList.at(static_cast<size_t>(index)).get());
        if (!t) throw std::logic_error("not a text layer");
        return t;
    }

    static void Click(QWidget* w) {
        ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    }

    // Moves the pointer over the strip (hover decides what a press does),
    // then presses, drags through the points and releases.
    void StripDrag(QPoint from, std::vector<QPoint> through, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mouseMove(editor.TimeLine, from);
        QTest::mousePress(editor.TimeLine, Qt::LeftButton, mods, from);
        for (QPoint p : through) QTest::mouseMove(editor.TimeLine, p);
        QTest::mouseRelease(editor.TimeLine, Qt::LeftButton, mods, through.empty() ? from : through.back());
    }
    void StripClick(int x) { StripDrag(QPoint(x, 70), {}); }

    // A move with the left button held and the given keys (QTest's moves
    // carry no keys).
    static void DragMove(QWidget* w, QPoint p, Qt::KeyboardModifiers mods) {
        QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::NoButton, Qt::LeftButton, mods);
        QApplication::sendEvent(w, &move);
    }

    // Drags a knob by dx screen pixels.
    static void KnobDrag(TKnobSlider* knob, int dx) {
        const QPoint at(knob->value() - knob->minimum() + 6, 7);
        QTest::mousePress(knob, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseMove(knob, at + QPoint(dx, 0));
        QTest::mouseRelease(knob, Qt::LeftButton, Qt::NoModifier, at + QPoint(dx, 0));
    }
};

// The image and shape editors beside the text editor, on the same design.
class AllEditorsTest : public EditorTest {
protected:
    TADD_IMAGE_FORM imageEditor{EditorContext{design, jobs, decoder, shell, state}};
    TADD_SIGN_FORM shapeEditor{EditorContext{design, jobs, decoder, shell, state}};

    void TearDown() override {
        imageEditor.hide();
        shapeEditor.hide();
        EditorTest::TearDown();
    }
};

}  // namespace corvane::test
