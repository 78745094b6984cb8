/*
 * Lets the user pick a watermark picture from stock category folders or from the user's own
 * folder. The category buttons along the top choose a folder, and LoadCategory lists its accepted
 * picture files with blank cells. Timer1 then fills in the thumbnails a few per tick and drops any
 * file that does not read. TGalleryStrip only paints the cell vector it points to, marks the
 * selected cell, and reports presses as content x, which the window maps to a cell index. Files
 * with two or more frames get a GifCell, and Timer_gif advances only those in view, re-armed by
 * ScheduleAnimation for the earliest due frame.
 */
#include "editors/ui/gallery.h"

#include "editors/gallery_logic.h"
#include "editors/image_editor_logic.h"
#include "editors/image_editor_pictures.h"
#include "platform/folders.h"
#include "widgets/message_boxes.h"
#include "widgets/picture_button.h"
#include "widgets/skin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <limits>

namespace corvane {

namespace {

// The strip spans the whole window, whose width the constructor also sets to 656.
constexpr int kStripViewWidth = 656;
// Thumbnails made per timer tick: a large folder fills in step by step
// while the window keeps answering.
constexpr int kThumbnailsPerTick = 6;

// Appends a slash to a non-empty folder so that file names can be added directly; an empty folder
// stays empty.
QString WithSeparator(QString folder) {
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

// A cell picture: the file's first frame over white, fitted into 66 x 66.
QImage Thumbnail(const PictureFrame& frame) {
    // The cell starts white, so a picture that FitInSquare places in an empty rectangle leaves a
    // plain white cell.
    QImage cell(kCellSize, kCellSize, QImage::Format_RGB32);
    cell.fill(Qt::white);
    const QImage picture = OverWhite(frame);
    const QRect at = FitInSquare(picture.size(), kCellSize);
    if (at.isEmpty()) return cell;
    QPainter p(&cell);
    p.drawImage(at.topLeft(), SmoothResized(picture, at.width(), at.height()));
    return cell;
}

}  // namespace

// Stock pictures live in Example/ under the program data folder, and the user's own in
// Example/User/ under the data folder, a slash added to it when missing.
GalleryFolders DefaultGalleryFolders(const QString& programFolder, const QString& dataFolder) {
    return {ProgramDataFolder(programFolder) + QStringLiteral("Example/"),
            WithSeparator(dataFolder) + QStringLiteral("Example/User/")};
}

// ---- the strip ------------------------------------------------------------------------

TGalleryStrip::TGalleryStrip(QWidget* parent)
    : QAbstractScrollArea(parent), markerFrame_(MarkerFrame()), markerMask_(MarkerMask()) {
    setObjectName(QStringLiteral("ScrollBox1"));
    setAccessibleName(QStringLiteral("Watermark pictures"));
    // The cells form a single row scrolled sideways, and the horizontal bar stays on even when
    // every cell fits.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // With tracking on, the value changes while the bar is dragged, so painting and
    // ScheduleAnimation follow the drag as it moves.
    horizontalScrollBar()->setTracking(true);
}

// The strip keeps only a pointer to the window's vector; the window passes it again with the
// selection on every Repaint.
void TGalleryStrip::setCells(const std::vector<QImage>* cells, int selected) {
    cells_ = cells;
    selected_ = selected;
    updateRange();
    viewport()->update();
}

int TGalleryStrip::contentWidth() const {
    const int count = cells_ ? static_cast<int>(cells_->size()) : 0;
    // With no cells the content is exactly the viewport, giving a scroll range of zero; otherwise
    // it is StripWidth(count), never narrower than the viewport.
    return count == 0 ? viewport()->width() : std::max(StripWidth(count), viewport()->width());
}

void TGalleryStrip::updateRange() {
    // The maximum is content minus viewport, never below zero; a page is one viewport width and a
    // single step one cell pitch.
    horizontalScrollBar()->setRange(0, std::max(0, contentWidth() - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(kCellPitch);
}

void TGalleryStrip::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A new viewport width changes both the range and the page step.
    updateRange();
}

void TGalleryStrip::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), Qt::white);
    // Only white is drawn when there are no cells or nothing is selected.
    if (!cells_ || cells_->empty() || selected_ < 0) return;
    const int scroll = horizontalScrollBar()->value();
    const int count = static_cast<int>(cells_->size());
    // Integer division by the pitch bounds the cells that may overlap the visible span, and last
    // is capped at the final cell, so only those are drawn.
    const int first = std::max(0, (scroll - 9) / kCellPitch);
    const int last = std::min(count - 1, (scroll + viewport()->width()) / kCellPitch);
    for (int i = first; i <= last; ++i) {
        const QPoint at = CellOrigin(i) - QPoint(scroll, 0);
        // The marker is blended into this copy; QImage detaches on write, so the window's stored
        // thumbnail stays unmarked.
        QImage cell = (*cells_)[static_cast<size_t>(i)];
        // A thumbnail not made yet shows as a white square.
        if (cell.isNull()) {
            cell = QImage(kCellSize, kCellSize, QImage::Format_RGB32);
            cell.fill(Qt::white);
        }
        if (i == selected_) {
            // The selected cell is converted to RGB32, the format of the plain cells, before the
            // marker is blended at its top left.
            cell = cell.convertToFormat(QImage::Format_RGB32);
            BlendMarker(cell, QPoint(0, 0), 100, markerFrame_, markerMask_);
        }
        p.drawImage(at, cell);
    }
}

void TGalleryStrip::mousePressEvent(QMouseEvent* event) {
    // Any press but a right one reports its x in content coordinates (viewport x plus scroll),
    // which the window turns into a cell with CellAt.
    if (event->button() == Qt::RightButton) return;
    emit cellPressed(event->position().toPoint().x() + horizontalScrollBar()->value());
}

void TGalleryStrip::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    emit cellDoubleClicked(event->position().toPoint().x() + horizontalScrollBar()->value());
}

// ---- the window -------------------------------------------------------------------------

Twatermark_browse::Twatermark_browse(QString& ChosenWatermarkFile, GalleryFolders folders, QWidget* parent)
    : TSkinWindow(QStringLiteral("watermark_browse"), QStringLiteral("Browse"), QSize(656, 188), parent),
      chosen_(ChosenWatermarkFile),
      folders_(std::move(folders)) {
    // Trailing slashes let CategoryFolder and NextUserPictureName append names directly.
    folders_.stock = WithSeparator(folders_.stock);
    folders_.user = WithSeparator(folders_.user);
    // PickFile, Confirm and ShowTip can be replaced; the handlers check each for emptiness before
    // calling it.
    PickFile = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Load Watermark."), QString(),
                                            QStringLiteral("All Pictures (%1)").arg(AcceptedPictureFilter()));
    };
    Confirm = [this](const QString& text) { return AskTips(this, text, TipsAnswers::YesNo); };
    ShowTip = [this](const QString& text) { ShowTips(this, text); };
    // While thumbnails remain, Timer1 makes a batch every 30 ms.
    Timer1.setInterval(30);
    Build();
}

Twatermark_browse::~Twatermark_browse() = default;

void Twatermark_browse::Build() {
    // Each button as wide as its caption needs, the row filling the window.
    std::array<double, kGalleryCategoryCount> needs{};
    // Each caption needs its text width plus 10, and every width is scaled by room/total so the
    // row fills the window less 4 pixels each side and 1-pixel gaps. For example, with four
    // categories room is 656 - 8 - 3 = 645, so a caption needing 100 of a total of 300 gets
    // int(215.0) = 215. Truncation can leave a few pixels free at the right.
    double total = 0;
    const QFontMetrics metrics(font());
    for (int i = 0; i < kGalleryCategoryCount; ++i) {
        needs[static_cast<size_t>(i)] = metrics.horizontalAdvance(QLatin1String(GalleryCategoryAt(i).caption)) + 10;
        total += needs[static_cast<size_t>(i)];
    }
    const double room = width() - 8 - (kGalleryCategoryCount - 1);
    double left = 4;
    for (int i = 0; i < kGalleryCategoryCount; ++i) {
        const QString caption = QLatin1String(GalleryCategoryAt(i).caption);
        const QString name = QStringLiteral("category%1").arg(i);
        const int w = static_cast<int>(needs[static_cast<size_t>(i)] * room / total);
        auto* b = new TQuenButton(this, name.toLatin1().constData(), QRect(static_cast<int>(left), 4, w, 24), caption,
                                  skin::Glyph::None, skin::Tone::Dialog, caption);
        left += w + 1;
        categoryButtons[static_cast<size_t>(i)] = b;
        // The button's own picture strip is kept so that ShowActiveCategory can restore it or
        // build the pressed look from it.
        categoryStrips_[static_cast<size_t>(i)] = b->Picture();
        connect(b, &TQuenButton::clicked, this, [this, i] {
            // The active category is shown already.
            if (i != category_ || files_.isEmpty()) RunHandler(this, [&] { CategoryClick(i); });
        });
    }
    ScrollBox1 = new TGalleryStrip(this);
    ScrollBox1->setGeometry(0, 30, kStripViewWidth, kStripHeight + 14);
    connect(ScrollBox1, &TGalleryStrip::cellPressed, this,
            [this](int x) { RunHandler(this, [&] { paintbox1MouseDown(x); }); });
    connect(ScrollBox1, &TGalleryStrip::cellDoubleClicked, this,
            [this](int x) { RunHandler(this, [&] { paintbox1DblClick(x); }); });

    auto button = [this](const char* name, QRect where, const QString& caption) {
        return new TQuenButton(this, name, where, caption, skin::Glyph::None, skin::Tone::Dialog, caption);
    };
    browse_button = button("browse_button", QRect(8, 156, 120, 26), QStringLiteral("Load Watermark"));
    del_button = button("del_button", QRect(136, 156, 70, 26), QStringLiteral("Delete"));
    ok_BUTTON = button("ok_BUTTON", QRect(488, 156, 76, 26), QStringLiteral("Ok"));
    cancel_button = button("cancel_button", QRect(572, 156, 76, 26), QStringLiteral("Cancel"));
    connect(browse_button, &TQuenButton::clicked, this, [this] { RunHandler(this, [&] { browse_buttonClick(); }); });
    connect(del_button, &TQuenButton::clicked, this, [this] { RunHandler(this, [&] { del_buttonClick(); }); });
    connect(ok_BUTTON, &TQuenButton::clicked, this, [this] { ok_BUTTONClick(); });
    connect(cancel_button, &TQuenButton::clicked, this, [this] { cancel_buttonClick(); });
    connect(&Timer1, &QTimer::timeout, this, [this] { RunHandler(this, [&] { Timer1Timer(); }); });
    // Single shot: ScheduleAnimation re-arms it for each next due frame.
    Timer_gif.setSingleShot(true);
    connect(&Timer_gif, &QTimer::timeout, this, [this] { RunHandler(this, [&] { Timer_gifTimer(); }); });
    // A GIF scrolled into view starts playing where it stopped.
    connect(ScrollBox1->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { ScheduleAnimation(); });
    // The clock is the time base for every GifCell due time.
    clock_.start();

    QImage back = skin::DialogBackground(size(), QString());
    QPainter p(&back);
    p.setPen(skin::palette::kText);
    p.drawText(QRect(214, 156, 270, 26), Qt::AlignVCenter | Qt::TextWordWrap,
               QStringLiteral("Click \u201CLoad Watermark\u201D button add your own watermark or select existing "
                              "watermark."));
    p.end();
    setBackground(back);
}

bool Twatermark_browse::ShowModal() { return ShowModalCentred() == QDialog::Accepted; }

void Twatermark_browse::showEvent(QShowEvent* event) {
    TSkinWindow::showEvent(event);
    // Only a show the program starts (not a spontaneous one from the window system) opens the
    // first category and reloads its files.
    if (!event->spontaneous()) CategoryClick(0);
}

void Twatermark_browse::closeEvent(QCloseEvent* event) {
    Timer1.stop();
    Timer_gif.stop();
    TSkinWindow::closeEvent(event);
}

// Hiding stops only the animation; thumbnail making goes on.
void Twatermark_browse::hideEvent(QHideEvent* event) {
    Timer_gif.stop();
    TSkinWindow::hideEvent(event);
}

void Twatermark_browse::done(int result) {
    Timer1.stop();
    Timer_gif.stop();
    TSkinWindow::done(result);
}

QString Twatermark_browse::CategoryFolder() const {
    // The user category maps to the user folder, and every other one to its subfolder of the stock
    // folder, with a slash.
    if (category_ == kUserCategory) return folders_.user;
    return folders_.stock + QLatin1String(GalleryCategoryAt(category_).folder) + QLatin1Char('/');
}

void Twatermark_browse::CategoryClick(int index) {
    // The index is clamped into the category range, and the user folder is created on entry, so
    // listing it and copying into it work on first use.
    category_ = std::clamp(index, 0, kGalleryCategoryCount - 1);
    if (category_ == kUserCategory) QDir().mkpath(folders_.user);
    ShowActiveCategory();
    del_button->setEnabled(category_ == kUserCategory);
    LoadCategory();
}

void Twatermark_browse::ShowActiveCategory() {
    for (int i = 0; i < kGalleryCategoryCount; ++i) {
        TQuenButton* b = categoryButtons[static_cast<size_t>(i)];
        const QImage& strip = categoryStrips_[static_cast<size_t>(i)];
        if (i != category_ || strip.isNull()) {
            b->setPicture(strip);
            b->setAccessibleDescription(QString());
            continue;
        }
        // Pressed in whatever the pointer does: the pressed cell in the
        // normal, hover and pressed places. It stays enabled, so that it
        // reads as the choice made rather than as unavailable.
        const int w = strip.width() / 4;
        // The strip holds four cells of width w side by side. For a 240-pixel strip w is 60, and
        // the cell at x 120 is copied over x 0 and x 60, the fourth being left as it is. Source
        // mode replaces those pixels rather than blending over them.
        QImage pressed = strip.copy();
        QPainter p(&pressed);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        const QImage cell = strip.copy(2 * w, 0, w, strip.height());
        p.drawImage(0, 0, cell);
        p.drawImage(w, 0, cell);
        p.end();
        b->setPicture(pressed);
        b->setAccessibleDescription(QStringLiteral("Selected"));
    }
}

void Twatermark_browse::LoadCategory() {
    // Both timers stop and the scroll returns to the start before the list is rebuilt; gifs_ is
    // cleared because its indices name cells of the old list.
    Timer1.stop();
    Timer_gif.stop();
    ScrollBox1->horizontalScrollBar()->setValue(0);
    files_.clear();
    for (const QString& f : GalleryFilesIn(CategoryFolder()))
        if (AcceptedPictureType(f)) files_ << f;
    cells_.assign(static_cast<size_t>(files_.size()), QImage());
    // The first file is selected, or -1 when the folder holds none.
    selected_ = files_.isEmpty() ? -1 : 0;
    nextThumbnail_ = 0;
    gifs_.clear();
    Repaint();
    if (files_.isEmpty()) return;
    Timer1.start();
}

void Twatermark_browse::Repaint() { ScrollBox1->setCells(&cells_, selected_); }

void Twatermark_browse::Timer1Timer() {
    // Reads the first frame of up to kThumbnailsPerTick files from nextThumbnail_. A failed file
    // is removed from both lists without advancing the index or counting toward the batch.
    int made = 0;
    while (nextThumbnail_ < files_.size() && made < kThumbnailsPerTick) {
        PictureFile reader;
        const std::optional<PictureFrame> frame = reader.Read(files_[nextThumbnail_], 0);
        if (!frame) {
            // Unreadable files do not appear; the next ones move up a cell.
            files_.removeAt(nextThumbnail_);
            cells_.erase(cells_.begin() + nextThumbnail_);
            // Removing a file before the selection keeps the same picture selected: selected 3
            // with file 1 failing becomes 2. ClampSelection keeps it in range when the last file
            // goes.
            if (nextThumbnail_ < selected_) --selected_;
            selected_ = ClampSelection(selected_, static_cast<int>(files_.size()));
            continue;
        }
        cells_[static_cast<size_t>(nextThumbnail_)] = Thumbnail(*frame);
        // Its first frame is in the cell; the animation goes on from the second.
        if (reader.frameCount() >= 2)
            gifs_.push_back({nextThumbnail_, nullptr, 1, clock_.elapsed() + GifFrameDelayMs(frame->Delay * 10)});
        ++nextThumbnail_;
        ++made;
    }
    Repaint();
    // Once every file has been tried the timer stops; ScheduleAnimation takes up any animations
    // just added.
    if (nextThumbnail_ >= files_.size()) Timer1.stop();
    ScheduleAnimation();
}

bool Twatermark_browse::InView(int index) const {
    return CellInView(index, ScrollBox1->horizontalScrollBar()->value(), ScrollBox1->viewport()->width());
}

void Twatermark_browse::ScheduleAnimation() {
    // Only a visible window animates, and only cells in view count; a hidden window has no soonest
    // time, so the timer stops.
    std::optional<qint64> soonest;
    if (isVisible())
        for (GifCell& g : gifs_) {
            if (!InView(g.index)) {
                // Out of view the decoded frames go; the cell keeps its picture.
                g.file.reset();
                continue;
            }
            soonest = soonest ? std::min(*soonest, g.due) : g.due;
        }
    if (!soonest) {
        Timer_gif.stop();
        return;
    }
    // The wait is due time minus now, held within 0 to 60000 ms: due 1500 at elapsed 1420 fires in
    // 80 ms, and an overdue frame fires at once.
    Timer_gif.start(static_cast<int>(std::clamp<qint64>(*soonest - clock_.elapsed(), 0, 60000)));
}

void Twatermark_browse::Timer_gifTimer() {
    const qint64 now = clock_.elapsed();
    bool drawn = false;
    for (GifCell& g : gifs_) {
        // Cells not yet due, out of view, or whose index no longer names a file are skipped.
        if (g.due > now || !InView(g.index) || g.index >= files_.size()) continue;
        // The reader is created again after ScheduleAnimation dropped it out of view.
        if (!g.file) g.file = std::make_unique<PictureFile>();
        std::optional<PictureFrame> frame = g.file->Read(files_[g.index], g.frame);
        // A failed read of the current frame starts again from frame 0.
        if (!frame) {
            g.frame = 0;
            frame = g.file->Read(files_[g.index], 0);
        }
        if (!frame) {
            // A file that stopped reading stays on the frame it shows.
            g.due = std::numeric_limits<qint64>::max();
            continue;
        }
        // The whole frame squeezed into the cell: the animation does not keep the ratio.
        cells_[static_cast<size_t>(g.index)] = SmoothResized(OverWhite(*frame), kCellSize, kCellSize);
        // The frame counter wraps: with five frames, frame 0 follows frame 4.
        g.frame = g.file->frameCount() > 0 ? (g.frame + 1) % g.file->frameCount() : 0;
        // Late ticks do not pile up: the next frame is due a delay from now.
        g.due = now + GifFrameDelayMs(frame->Delay * 10);
        drawn = true;
    }
    if (drawn) Repaint();
    ScheduleAnimation();
}

void Twatermark_browse::paintbox1MouseDown(int x) {
    // CellAt gives a negative index for a point on no cell, and such a press changes nothing.
    const int index = CellAt(x, static_cast<int>(files_.size()));
    if (index < 0) return;
    selected_ = index;
    Repaint();
}

void Twatermark_browse::paintbox1DblClick(int x) {
    // A double click selects and confirms in one step.
    const int index = CellAt(x, static_cast<int>(files_.size()));
    if (index < 0) return;
    selected_ = index;
    ok_BUTTONClick();
}

void Twatermark_browse::ok_BUTTONClick() {
    // Without a valid selection Ok does nothing; otherwise the path goes into the caller's string
    // and the window accepts, so ShowModal returns true.
    if (selected_ < 0 || selected_ >= files_.size()) return;
    chosen_ = files_[selected_];
    accept();
}

void Twatermark_browse::cancel_buttonClick() { reject(); }

void Twatermark_browse::browse_buttonClick() {
    // No picker, or an empty result from the dialog, ends the handler.
    const QString picked = PickFile ? PickFile() : QString();
    if (picked.isEmpty()) return;
    // Only what the gallery can show is taken in, and only when it reads.
    PictureFile test;
    if (!AcceptedPictureType(picked) || !test.Read(picked, 0)) {
        // The reader's reason (a file too large, say) goes on a second line.
        if (ShowTip)
            ShowTip(test.errorString().isEmpty() ? QStringLiteral("Can not load the picture!")
                                                 : QStringLiteral("Can not load the picture!\n") + test.errorString());
        return;
    }
    // Switching to the user category creates its folder and reloads it. The accepted files are
    // then counted to choose a new name, kept with its lower-case suffix.
    CategoryClick(kUserCategory);
    int count = 0;
    for (const QString& f : GalleryFilesIn(folders_.user)) count += AcceptedPictureType(f) ? 1 : 0;
    const QString target = NextUserPictureName(folders_.user, count, QFileInfo(picked).suffix().toLower());
    // QFile::copy never overwrites; the name is free a moment ago.
    if (!QFile::copy(picked, target)) {
        if (ShowTip) ShowTip(QStringLiteral("Can not copy the picture!"));
        return;
    }
    // The copy is found in the reloaded list by its absolute path, and the strip scrolls to its
    // far end.
    LoadCategory();
    const int added = static_cast<int>(files_.indexOf(QFileInfo(target).absoluteFilePath()));
    if (added >= 0) selected_ = added;
    Repaint();
    ScrollBox1->horizontalScrollBar()->setValue(ScrollBox1->horizontalScrollBar()->maximum());
}

void Twatermark_browse::del_buttonClick() {
    // Stock pictures stay; only the user's own can go.
    if (category_ != kUserCategory) return;
    if (selected_ < 0 || selected_ >= files_.size()) return;
    // The thumbnail pass may drop files while the question is open: the
    // picture is remembered by its path, not by its cell.
    const QString path = files_[selected_];
    if (Confirm && !Confirm(QStringLiteral("Are you sure delete the image watermark?"))) return;
    // The scroll position is restored after the reload, so the view stays near the deleted picture
    // while the selection returns to the first cell.
    const int scroll = ScrollBox1->horizontalScrollBar()->value();
    Timer_gif.stop();
    if (!QFile::remove(path)) {
        if (ShowTip) ShowTip(QStringLiteral("Can not delete the image watermark!"));
        return;
    }
    LoadCategory();
    ScrollBox1->horizontalScrollBar()->setValue(scroll);
}

}  // namespace corvane
