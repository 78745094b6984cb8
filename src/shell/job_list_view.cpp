/*
 * Draws the job list into an off-screen picture, paints that picture, and turns mouse and key
 * input into signals for the main window. It holds references to the main window's jobs, closing
 * flag and background picture, and uses the shared scroll bar's value as its scroll offset.
 * UpdateScrollRange has to run whenever the job count or the height changes; resizeEvent runs it
 * for the height. Each row shows a thumbnail, the name, size, resolution, duration, run state and
 * a More... link, and a shadow made for the current height is multiplied over any list that is not
 * empty.
 */
#include "shell/job_list_view.h"

#include "shell/accessibility.h"

#include "app/list_geometry.h"
#include "widgets/skin.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace corvane {

using namespace list_view;

TJobListView::TJobListView(const Jobs& jobs, const bool& closing, const QImage& background, QScrollBar* scrollBar,
                           QWidget* parent)
    : QWidget(parent), jobs_(jobs), closing_(closing), background_(background), scrollBar_(scrollBar) {
    // Before the name: setting it may already ask Qt for the interface.
    InstallAccessibility();
    setObjectName(QStringLiteral("jobListView"));
    setAccessibleName(QStringLiteral("Job list"));
    setMouseTracking(true);
    // Tab focus only: a click does not take the focus, but once the list is tabbed to, Up and Down
    // emit stepped.
    setFocusPolicy(Qt::TabFocus);
    // list2_ is the row picture for selected jobs, list1_ the one for all others.
    list1_ = skin::ListRow(false);
    list2_ = skin::ListRow(true);
    // Any scroll repaints; the offset itself is read from the bar while drawing.
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this] { update(); });
}

void TJobListView::UpdateScrollRange() {
    const int n = static_cast<int>(jobs_.JobList.size());
    const int area = AreaHeight();
    const bool shown = ListScrollBarShown(n, area);
    // The range ends at the content height minus the visible height, so content 850 high in an
    // area of 408 scrolls from 0 to 442.
    scrollBar_->setRange(0, ListContentHeight(n, area) - area);
    scrollBar_->setPageStep(area);
    scrollBar_->setSingleStep(kWheelStep);
    scrollBar_->setVisible(shown);
}

int TJobListView::scrollPos() const { return scrollBar_->value(); }

// At least 1, so a widget of zero height still yields a valid picture.
int TJobListView::AreaHeight() const { return std::max(height(), 1); }

QImage TJobListView::RenderList() const {
    const int area = AreaHeight();
    QImage picture(kAreaWidth, area, QImage::Format_RGB32);
    QPainter p(&picture);
    // The list's empty background is the 434-wide strip of the window picture that starts at y 82.
    p.drawImage(QRect(0, 0, kAreaWidth, area), background_, QRect(0, 82, 434, area));
    const int n = static_cast<int>(jobs_.JobList.size());
    if (n > 0) {
        const ListRowsToDraw rows = RowsToDraw(n, scrollPos(), area);
        QFont font;
        font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans")});
        font.setPixelSize(12);
        QFont link = font;
        link.setUnderline(true);
        const QFontMetrics fm(font);
        for (int i = 0; i < rows.count; ++i) {
            const TList_item& job = jobs_.JobList[static_cast<size_t>(rows.first + i)];
            const int y = rows.y + i * kRowPitch;
            p.drawImage(0, y, job.Selected ? list2_ : list1_);
            p.setPen(job.Selected ? QColor(Qt::black) : QColor(80, 80, 80));
            if (!job.Thumbnail.isNull()) p.drawImage(2, y + 2, job.Thumbnail);
            p.setFont(font);
            // The name is elided at its right end to fit in 280 pixels.
            const QRect name(110, y + 10, 280, 18);
            p.drawText(name, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                       fm.elidedText(job.DisplayName, Qt::ElideRight, name.width()));
            auto text = [&p](int x, int top, const QString& s) {
                p.drawText(QRect(x, top, 400, 20), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, s);
            };
            text(110, y + 25, QStringLiteral("File Size: ") + job.FileSizeText);
            text(110, y + 40, QStringLiteral("Resolution: %1x%2").arg(job.Width).arg(job.Height));
            text(110, y + 55, QStringLiteral("Duration: ") + job.DurationText);
            if (!job.RunState.isEmpty()) {
                // The run state shares the file size line at x 250 and is elided to 150 pixels.
                const QRect state(250, y + 25, 150, 18);
                p.drawText(state, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                           fm.elidedText(job.RunState, Qt::ElideRight, state.width()));
            }
            p.setFont(link);
            // The pointer test in mouseMoveEvent uses OverMoreLink, which has to agree with this
            // place: x 350 on the row's last text line.
            text(350, y + 55, QStringLiteral("More..."));
        }
    }
    if (n == 0) {
        // An empty list says how to fill it.
        QFont font;
        font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans")});
        font.setPixelSize(13);
        p.setFont(font);
        p.setPen(QColor(120, 120, 120));
        p.drawText(QRect(0, 0, kAreaWidth, area), Qt::AlignCenter | Qt::TextWordWrap, QLatin1String(kEmptyListHint));
    }
    // The painter ends before MultiplyShade changes the picture's pixels.
    p.end();
    if (n > 0) {
        // The shadow is rebuilt only when the height changes, so scrolling reuses it.
        if (shadow_.height() != area) shadow_ = skin::ListShadow(area);
        MultiplyShade(picture, shadow_);
    }
    return picture;
}

void TJobListView::paintEvent(QPaintEvent*) {
    // Nothing is drawn once the main window's closing flag is set.
    if (closing_) return;
    QPainter p(this);
    p.drawImage(0, 0, RenderList());
    if (hasFocus()) {
        p.setPen(QPen(QColor(0x2f, 0x6f, 0xed), 2));
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

void TJobListView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A taller list shows more rows; the scroll range follows.
    UpdateScrollRange();
}

// Presses and releases are passed on unchanged; the main window decides what they select or open.
void TJobListView::mousePressEvent(QMouseEvent* event) { emit pressed(event); }

void TJobListView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // The hit test takes the scroll offset into account, so the link is found in the row now under
    // the pointer.
    overLink_ = OverMoreLink(pos.x(), pos.y(), scrollPos(), static_cast<int>(jobs_.JobList.size()));
    setCursor(overLink_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TJobListView::mouseReleaseEvent(QMouseEvent* event) { emit released(event); }

void TJobListView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        // Up sends -1 and Down +1; the key is consumed here, so the base class never sees it.
        emit stepped(event->key() == Qt::Key_Up ? -1 : 1);
        return;
    }
    QWidget::keyPressEvent(event);
}

void TJobListView::focusInEvent(QFocusEvent* event) {
    // Repaints so that the focus ring appears or goes.
    update();
    QWidget::focusInEvent(event);
}

void TJobListView::focusOutEvent(QFocusEvent* event) {
    update();
    QWidget::focusOutEvent(event);
}

}  // namespace corvane
