#pragma once
// Image layers: a picture with its opacity mask, scaled, turned or tiled,
// blended into the frame with one of nine blend modes. Animated pictures
// play on the layer clock.

#include "layers/layer.h"
#include "layers/picture_file.h"
#include "layers/pixel_ops.h"
#include "layers/records.h"

#include <QImage>
#include <QString>

#include <optional>

namespace corvane {

// The size a picture is drawn at, as Draw works it out: the auto size from
// the frame width and the picture's aspect, or the two scale factors (s/100,
// or s*s/10000 above 100), a zero side becoming 1. `resize` tells whether
// the picture is resampled at all.
struct DrawnSize {
    int width = 0;
    int height = 0;
    bool resize = false;
};

class TImageLayer : public TLayer {
public:
    // Loads frame 0 of `FileName`; when that fails, keeps copies of the
    // given picture and mask (the editor's built-in picture) instead.
    TImageLayer(const QImage& Picture, const QImage& Mask, const QString& FileName);
    ~TImageLayer() override = default;

    QString FileName;
    QImage Picture;  // colour of the current frame, Format_RGB32
    QImage Mask;     // its opacity, Format_Grayscale8 (0 transparent, 255 opaque)
    TMyImage_LAYER State;
    TMyImage_LAYER* LastKey = nullptr;
    KeyList<TMyImage_LAYER> Keys;
    bool Animated = false;    // the file holds two or more frames
    bool Loop = true;         // play the frames in a loop
    int32_t FrameDelay = 3;   // hundredths of a second per frame, at least 3
    int32_t FrameIndex = 0;   // frame now held in Picture and Mask
    int32_t FrameCount = 1;

    void Draw(QImage& frame, bool ForOutput, int64_t time) override;
    QRect Extent(const QSize& frameSize, int64_t time) override;
    void AddKey() override;
    void Release() override;
    void SortKeys() override;
    int KeyCount() const override;

    // Loads frame `index` of FileName into Picture and Mask and takes the
    // file's frame count and this frame's delay. On failure nothing changes.
    bool LoadFrame(int index);

    // Whether Picture came from FileName rather than from the constructor's copies.
    bool PictureFromFile() const { return pictureFromFile_; }

    // Why the last LoadFrame failed, naming the file; empty after a success.
    const QString& PictureError() const { return file_.errorString(); }

private:
    // Brings the state and the animation to `time`; the drawn size, or
    // nothing when the layer draws nothing then.
    std::optional<DrawnSize> Prepare(const QSize& frameSize, int64_t time);
    const MaskedPicture& Prepared(int width, int height, bool resize);

    PictureFile file_;
    bool pictureFromFile_ = false;
    // The picture as last composited; rebuilt only when the picture, the
    // mask or the drawn size change.
    MaskedPicture packed_;
    qint64 packedPictureKey_ = -1;
    qint64 packedMaskKey_ = -1;
    MaskedPicture resized_;
    int resizedWidth_ = -1;
    int resizedHeight_ = -1;
    bool resizedValid_ = false;
    uint64_t preparedGeneration_ = 0;  // counts rebuilds of packed_ and resized_

    // A turned tiling samples the same values at every frame while nothing
    // about it changes: after two draws alike, the samples are kept and each
    // further draw only blends them.
    struct TiledTurn {
        uint64_t generation;
        int gap, side, frameWidth, frameHeight;
        int64_t angle;
        friend bool operator==(const TiledTurn&, const TiledTurn&) = default;
    };
    void DrawTiledTurned(QImage& frame, const MaskedPicture& picture, int opacity);
    std::optional<TiledTurn> lastTiledTurn_;
    MaskedPicture tiledSamples_;
};

DrawnSize ImageDrawnSize(const TMyImage_LAYER& state, int pictureWidth, int pictureHeight, int frameWidth);

}  // namespace corvane
