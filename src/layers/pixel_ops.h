#pragma once
// Pixel arithmetic of the image layers: blend modes, masked compositing,
// the smooth resize, tiling and rotation.
//
// Frames are QImage Format_RGB32 (B, G, R, X per pixel in memory); every
// operation works per channel B, G, R and leaves the fourth byte alone.
// A picture and its opacity mask travel together as a MaskedPicture, whose
// 32-bit pixels hold the mask value where the frame holds X.

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace corvane {

enum BlendModeValue : int32_t {
    kBlendNormal = 0,
    kBlendLinearDodge = 1,
    kBlendLinearBurn = 2,
    kBlendMultiply = 3,
    kBlendScreen = 4,
    kBlendLighten = 5,
    kBlendDarken = 6,
    kBlendExclusion = 7,
    kBlendDifference = 8,
};
constexpr int32_t kBlendModeCount = 9;

// The picture channel s combined with the frame channel d (both 0..255).
// An unknown mode combines like Normal.
int BlendChannel(int32_t mode, int s, int d);

// d moved toward s by the effective alpha max(0, m + o - 255), with the
// product shifted right by 8 rounding toward minus infinity.
inline int CompositeChannel(int s, int d, int m, int o) {
    const int a = m + o - 255;
    if (a <= 0) return d;
    return d + ((a * (s - d)) >> 8);
}

// Colour in bits 0..23 (B, G, R) and mask in bits 24..31. Rows are padded
// with one zero pixel on the right and one zero row at the bottom, so that
// samplers can point at "nothing" (black and transparent) by index.
class MaskedPicture {
public:
    MaskedPicture() = default;
    MaskedPicture(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    bool isEmpty() const { return width_ <= 0 || height_ <= 0; }
    int stride() const { return width_ + 1; }
    uint32_t* row(int y) { return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(stride()); }
    const uint32_t* row(int y) const {
        return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(stride());
    }
    uint32_t pixel(int x, int y) const { return row(y)[x]; }

    // Colour from `picture` (any format; converted to RGB32), mask from
    // `mask` (grey; the green channel of other formats). A null mask is
    // opaque; mask pixels missing from a smaller mask are transparent.
    static MaskedPicture FromImages(const QImage& picture, const QImage& mask);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint32_t> pixels_;
};

// Bilinear resize with 15-bit fixed-point weights: the source step per axis
// is ((source size - 1) * 32768) / target size, each target pixel mixes its
// four source neighbours by their fractional weights (adding up to 32768)
// and the sum is shifted right by 15. A source one pixel wide or high is scaled nearest-neighbour.
// All four bytes (colour and mask) are resized alike.
MaskedPicture SmoothResize(const MaskedPicture& source, int width, int height);

// The same resize on raw rows of 32-bit pixels (strides in pixels), for a
// source at least 2 x 2.
void SmoothResizePixels(const uint32_t* source, int sw, int sh, ptrdiff_t sourceStride, uint32_t* target, int width,
                        int height, ptrdiff_t targetStride);

// Blends `picture` into `frame` with its top-left at (x, y); pixels outside
// the frame are skipped.
void CompositePlain(QImage& frame, const MaskedPicture& picture, int x, int y, int opacity, int32_t mode);

// Blends `picture` turned by `degrees` counter-clockwise on screen about the
// frame point `origin`, which holds the picture's top-left corner. Every
// frame pixel centre is mapped back into the picture and sampled bilinearly
// (7-bit weights, rounded); pixels whose sample falls outside are skipped.
void CompositeRotated(QImage& frame, const MaskedPicture& picture, double originX, double originY, double degrees,
                      int opacity, int32_t mode);

// The picture repeated over a square of side `side` with a period of
// (width + gap) by (height + gap); the gaps are black and transparent.
// Plain: the square's top-left at (x, y).
void CompositeTiled(QImage& frame, const MaskedPicture& block, int gap, int side, int x, int y, int opacity,
                    int32_t mode);
// Rotated: the square's centre on (centreX, centreY), turned counter-clockwise.
void CompositeTiledRotated(QImage& frame, const MaskedPicture& block, int gap, int side, double centreX,
                           double centreY, double degrees, int opacity, int32_t mode);

// What CompositeTiledRotated samples for each pixel of a width x height
// frame (mask 0 where no sample lands). CompositePlain of this at (0, 0)
// gives the very same frame as CompositeTiledRotated, so a turned tiling
// that stays put can be sampled once and blended at every frame.
MaskedPicture TiledRotatedSamples(const MaskedPicture& block, int gap, int side, double centreX, double centreY,
                                  double degrees, int width, int height);

// The tiled square as a picture, for inspection and tests.
MaskedPicture TileSquare(const MaskedPicture& block, int gap, int side);

}  // namespace corvane
