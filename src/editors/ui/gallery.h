#pragma once
// Twatermark_browse: the picture gallery for image watermarks. Eleven
// category buttons (the active one drawn pressed in), a strip of
// thumbnails with a selection marker (animated GIFs play in their cells
// while they are in view), "Load Watermark" to copy
// a picture of the user's own into the user category, "Delete" for the
// user's pictures, and Ok and Cancel. The stock categories are read-only
// folders beside the program; the user's category lives in the data folder.

#include "layers/picture_file.h"
#include "widgets/window_base.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace corvane {

class TQuenButton;

// Where the categories are: the stock root holding one folder per category,
// and the user's own folder.
struct GalleryFolders {
    QString stock;  // ".../Example/"
    QString user;   // ".../Example/User/" in the data folder
};
// The stock pictures in the program's data folder (ProgramDataFolder) and the
// user's pictures in the per-user data folder.
GalleryFolders DefaultGalleryFolders(const QString& programFolder, const QString& dataFolder);

// The thumbnail strip: cells of 66 x 66 every 73 pixels, scrolled
// horizontally. Only the cells in view are painted.
class TGalleryStrip : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TGalleryStrip(QWidget* parent);
    // The thumbnails (null ones are not drawn yet) and the selected cell.
    void setCells(const std::vector<QImage>* cells, int selected);
    int contentWidth() const;
    void updateRange();

signals:
    void cellPressed(int x);  // x in strip pixels
    void cellDoubleClicked(int x);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const std::vector<QImage>* cells_ = nullptr;
    int selected_ = -1;
    QImage markerFrame_;
    QImage markerMask_;
};

class Twatermark_browse : public TSkinWindow {
    Q_OBJECT
public:
    Twatermark_browse(QString& ChosenWatermarkFile, GalleryFolders folders, QWidget* parent = nullptr);
    ~Twatermark_browse() override;

    // Shows the gallery modally on the first category; true when the user
    // confirmed a picture (ChosenWatermarkFile then names it).
    bool ShowModal();

    // The open dialog of "Load Watermark" (a test replaces it); empty when
    // the user cancels.
    std::function<QString()> PickFile;
    // The Yes/No question before deleting; true for Yes.
    std::function<bool(const QString& text)> Confirm;
    // A "Tips" message box.
    std::function<void(const QString& text)> ShowTip;

    // Handlers.
    void CategoryClick(int index);
    void LoadCategory();
    void paintbox1MouseDown(int x);
    void paintbox1DblClick(int x);
    void Timer1Timer();
    void Timer_gifTimer();
    void browse_buttonClick();
    void del_buttonClick();
    void ok_BUTTONClick();
    void cancel_buttonClick();

    const QStringList& GalleryFiles() const { return files_; }
    int SelectedIndex() const { return selected_; }
    int Category() const { return category_; }
    QString CategoryFolder() const;
    // Whether some animated GIF in view is playing.
    bool Animating() const { return Timer_gif.isActive(); }
    bool ThumbnailsDone() const { return !Timer1.isActive(); }
    // The cell pictures as drawn (66 x 66 or null while not loaded yet).
    const std::vector<QImage>& Cells() const { return cells_; }

    std::array<TQuenButton*, 11> categoryButtons{};
    TGalleryStrip* ScrollBox1 = nullptr;
    TQuenButton* browse_button = nullptr;
    TQuenButton* del_button = nullptr;
    TQuenButton* ok_BUTTON = nullptr;
    TQuenButton* cancel_button = nullptr;
    QTimer Timer1;
    QTimer Timer_gif;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void done(int result) override;

private:
    void Build();
    // Arms the animation timer for the soonest frame due of a GIF in view;
    // stops it when none is in view or the window is hidden.
    void ScheduleAnimation();
    bool InView(int index) const;
    // Draws category `index`'s button pressed in, the others as usual.
    void ShowActiveCategory();
    void Repaint();

    QString& chosen_;
    GalleryFolders folders_;
    int category_ = 0;
    QStringList files_;
    std::vector<QImage> cells_;
    int selected_ = -1;
    int nextThumbnail_ = 0;
    // The category's animated GIFs: the cell, the reader (only while in
    // view, so that the strip holds few decoded animations), the frame shown
    // next and when (milliseconds of clock_).
    struct GifCell {
        int index = 0;
        std::unique_ptr<PictureFile> file;
        int frame = 0;
        qint64 due = 0;
    };
    std::vector<GifCell> gifs_;
    QElapsedTimer clock_;
    std::array<QImage, 11> categoryStrips_;
};

}  // namespace corvane
