/*
 * Builds the read-only video information window and fills it from the selected job. The background
 * picture draws three framed groups with their field labels at fixed y positions, and the
 * constructor places twelve read-only line edits at the same y values, so the two tables must
 * change together. Each show calls FormActivate, which opens the current job's file with the
 * shared decoder and writes the formatted fields into the edits. When the job index is out of
 * range or the open throws, the window closes itself on the next turn of the event loop. Ending
 * the dialog closes the decoder again.
 */
#include "shell/info_window.h"

#include "app/info_fields.h"
#include "media/ff_decoder.h"
#include "widgets/skin.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>

namespace corvane {

namespace {

// The background: three group frames with the field labels printed on them.
QImage InfoBackground() {
    // 444 by 510, the same size the constructor gives the window.
    QImage image = skin::DialogBackground(QSize(444, 510), QString());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QFont title(QStringLiteral("Liberation Sans"));
    title.setPixelSize(12);
    title.setBold(true);
    QFont label(QStringLiteral("Liberation Sans"));
    label.setPixelSize(12);
    struct Group {
        const char* caption;
        QRect frame;
        std::vector<std::pair<const char*, int>> labels;  // text, field top
    };
    // Each label's top must equal the y of its line edit in the constructor's field table.
    const Group groups[] = {
        {"Basic Info", {10, 12, 424, 170}, {{"Name:", 32}, {"Duration:", 62}, {"Bit Rate:", 92}, {"File Size:", 122},
                                            {"Created:", 153}}},
        {"Video Info", {10, 196, 424, 106}, {{"Encoder:", 216}, {"Resolution:", 245}, {"Frame Rate:", 274}}},
        {"Audio Info", {10, 314, 424, 138}, {{"Encoder:", 334}, {"Bit Rate:", 364}, {"Sample Rate:", 394},
                                             {"Channels:", 424}}},
    };
    for (const Group& g : groups) {
        p.setPen(QPen(skin::palette::kLine, 1));
        p.setBrush(Qt::white);
        // Inset by half a pixel so the one-pixel antialiased border falls on pixel centres and
        // stays sharp.
        p.drawRoundedRect(QRectF(g.frame).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        p.setFont(title);
        const int w = QFontMetrics(title).horizontalAdvance(QLatin1String(g.caption)) + 12;
        // A strip of window colour 14 pixels high, centred on the frame's top edge, cuts a gap
        // into the border for the caption; the strip is as wide as the caption plus 12.
        p.fillRect(QRect(g.frame.left() + 12, g.frame.top() - 7, w, 14), skin::palette::kWindow);
        p.setPen(skin::palette::kAccent);
        p.drawText(QRect(g.frame.left() + 18, g.frame.top() - 8, w, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   QLatin1String(g.caption));
        p.setFont(label);
        p.setPen(skin::palette::kMutedText);
        for (const auto& [text, top] : g.labels)
            p.drawText(QRect(16, top, 74, 18), Qt::AlignLeft | Qt::AlignVCenter, QLatin1String(text));
    }
    return image;
}

}  // namespace

TINFO_form::TINFO_form(const Jobs& jobs, FFDecoder& decoder, QWidget* parent)
    : TSkinWindow(QStringLiteral("INFO_form"), QStringLiteral("Video Info"), QSize(444, 510), parent),
      jobs_(jobs),
      decoder_(decoder) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setBackground(InfoBackground());
    const std::pair<QLineEdit**, std::pair<const char*, int>> fields[] = {
        {&Edit1, {"Edit1", 32}},   {&Edit2, {"Edit2", 62}},   {&Edit3, {"Edit3", 92}},   {&edit5, {"edit5", 122}},
        {&edit6, {"edit6", 153}},  {&edit7, {"edit7", 216}},  {&edit8, {"edit8", 245}},  {&edit9, {"edit9", 274}},
        {&edit10, {"edit10", 334}}, {&edit11, {"edit11", 364}}, {&edit12, {"edit12", 394}}, {&edit13, {"edit13", 424}},
    };
    for (const auto& [slot, spec] : fields) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(spec.first));
        // Fields start at x 92, just right of the 74-pixel label column at x 16, and end at 425,
        // inside the frames that end at 434.
        e->setGeometry(92, spec.second, 333, 18);
        e->setReadOnly(true);
        e->setFrame(false);
        e->setStyleSheet(QStringLiteral("QLineEdit { background: #f4f6f9; border-radius: 3px; padding: 0 4px; "
                                        "color: #222831; }"));
        *slot = e;
    }
    ok_BUTTON = new TQuenButton(this);
    ok_BUTTON->setObjectName(QStringLiteral("ok_BUTTON"));
    ok_BUTTON->setPicture(skin::ButtonStrip({{80, 24}, QStringLiteral("OK"), skin::Glyph::None, skin::Tone::Dialog}));
    ok_BUTTON->move(351, 481);
    connect(ok_BUTTON, &TQuenButton::clicked, this, &TINFO_form::ok_BUTTONClick);
}

bool TINFO_form::FormActivate() {
    // Lets pending events, such as the window's first paint, run before the file is opened.
    QApplication::processEvents();
    const int index = jobs_.CurrentJob;
    // No selected job, or an index past the end of the list: there is nothing to show.
    if (index < 0 || index >= static_cast<int>(jobs_.JobList.size())) return false;
    const QString& path = jobs_.JobList[static_cast<size_t>(index)].FileName;
    try {
        decoder_.Open(path);
    } catch (const std::exception&) {
        // Open reports failure by throwing; the shared decoder is closed before the window gives
        // up.
        decoder_.Close();
        return false;
    }
    const InfoFields f = MakeInfoFields(decoder_.SummaryText(), decoder_.Video(), decoder_.Audio(),
                                        FileCreationTime(path), QLocale::system());
    const std::pair<QLineEdit*, const QString*> fill[] = {
        {Edit1, &f.Edit1},  {Edit2, &f.Edit2},   {Edit3, &f.Edit3},   {edit5, &f.edit5},
        {edit6, &f.edit6},  {edit7, &f.edit7},   {edit8, &f.edit8},   {edit9, &f.edit9},
        {edit10, &f.edit10}, {edit11, &f.edit11}, {edit12, &f.edit12}, {edit13, &f.edit13},
    };
    for (const auto& [edit, text] : fill) {
        edit->setText(*text);
        // With the cursor at 0, a long value shows its start rather than its end.
        edit->setCursorPosition(0);
    }
    return true;
}

void TINFO_form::FormClose() { decoder_.Close(); }

void TINFO_form::ok_BUTTONClick() { close(); }

void TINFO_form::showEvent(QShowEvent* event) {
    TSkinWindow::showEvent(event);
    // The close is queued for the event loop rather than done inside the show event itself.
    if (!FormActivate()) QTimer::singleShot(0, this, [this] { close(); });
}

void TINFO_form::done(int result) {
    // The decoder is closed before the base class finishes the dialog, however the dialog was
    // ended.
    FormClose();
    TSkinWindow::done(result);
}

}  // namespace corvane
