/*
 * Draws a picture layer into a video frame. Extent and Draw both start with Prepare, which applies
 * the keys at the frame time, moves an animated picture to the frame for that time and works out
 * the drawn size, so an extent measured first matches a Draw at the same time. Draw then takes the
 * picture from Prepared, which rebuilds the packed and resized copies only when the picture's or
 * mask's cacheKey or the size changes. It blends that picture in plainly, turned about its centre,
 * or tiled over a square as long as the frame's diagonal, and records the drawn size and Bounds in
 * State. preparedGeneration_ counts the rebuilds, so DrawTiledTurned can tell when its kept
 * samples no longer fit.
 */
#include "layers/image_layer.h"

#include "layers/key_evaluation.h"
#include "layers/numeric.h"

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

// Larger pictures than this are not drawn at all: a scale typed into a
// design file must not exhaust the memory (1 GiB of pixels).
constexpr int64_t kMaxDrawnPixels = int64_t(1) << 28;

// Linear up to 100 (50 gives 0.5), then quadratic (200 gives 200*200/10000 = 4); both pieces give
// 1 at 100, so the curve has no jump there.
Real ScaleFactor(int32_t s) { return s <= 100 ? Real(s) / 100 : Real(s) * s / 10000; }

// A side that rounds to 0 still draws one pixel, and a huge product is capped instead of wrapping
// when cast to int.
int AtLeastOne(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 1, INT32_MAX)); }

// p turned about c by `degrees` counter-clockwise on screen.
struct Turned {
    Real x, y;
};
// With y growing downward, 90 degrees (sin 1, cos 0) takes the point one pixel right of c, dx=1
// dy=0, to cx and cy-1, one pixel above c.
Turned TurnAbout(Real px, Real py, Real cx, Real cy, Real degrees) {
    const SinCos sc = SinCosDegrees(degrees);
    const Real dx = px - cx, dy = py - cy;
    return {cx + dx * sc.cos + dy * sc.sin, cy + dy * sc.cos - dx * sc.sin};
}

// The same turn with the distance from c rounded to whole pixels and the
// direction to whole degrees first, as the bounds are measured.
Turned TurnAboutRounded(Real px, Real py, Real cx, Real cy, Real degrees) {
    const Real dx = px - cx, dy = py - cy;
    const Real distance = static_cast<Real>(RoundEven(std::sqrt(dx * dx + dy * dy)));
    // atan2 gets -dy so that the direction is measured with y pointing up, matching the minus sign
    // in the result; dx=3, dy=-4 gives distance 5 and direction 53.13, rounded to 53.
    const Real direction = static_cast<Real>(RoundEven(std::atan2(-dy, dx) * 180 / 3.14159265358979323846264338L));
    const SinCos sc = SinCosDegrees(direction + degrees);
    return {cx + distance * sc.cos, cy - distance * sc.sin};
}

}  // namespace

// A picture with a non-positive side comes back at its own size with resize false.
DrawnSize ImageDrawnSize(const TMyImage_LAYER& state, int pictureWidth, int pictureHeight, int frameWidth) {
    DrawnSize size{pictureWidth, pictureHeight, false};
    if (pictureWidth <= 0 || pictureHeight <= 0) return size;
    int64_t w = pictureWidth, h = pictureHeight;
    if (state.AutoSize) {
        // Auto size keeps the picture's aspect: 400x200 in a 1000-wide frame with WidthFraction
        // 0.5 gives w=500, h=500/2=250.
        w = RoundEven(Real(frameWidth) * state.WidthFraction);
        h = RoundEven(Real(w) / (Real(pictureWidth) / Real(pictureHeight)));
    } else if (state.ScaleW == 100 && state.ScaleH == 100) {
        return size;
    } else {
        // Each side scales on its own: ScaleW 50 on a width of 400 gives 200.
        w = RoundEven(ScaleFactor(state.ScaleW) * pictureWidth);
        h = RoundEven(ScaleFactor(state.ScaleH) * pictureHeight);
    }
    return {AtLeastOne(w), AtLeastOne(h), true};
}

TImageLayer::TImageLayer(const QImage& picture, const QImage& mask, const QString& fileName)
    : TLayer(kImageLayer), FileName(fileName) {
    // LoadFrame sets FrameCount, FrameDelay and Animated itself; the fallback has to set them
    // here.
    if (!LoadFrame(0)) {
        Picture = picture.convertToFormat(QImage::Format_RGB32);
        Mask = MaskFromImage(mask);
        Animated = false;
        FrameCount = 1;
    }
    FrameIndex = 0;
}

bool TImageLayer::LoadFrame(int index) {
    std::optional<PictureFrame> frame = file_.Read(FileName, index);
    if (!frame) return false;
    Picture = frame->Picture;
    Mask = frame->Mask;
    FrameCount = file_.frameCount();
    // A file delay of 0, 1 or 2 hundredths plays at 3.
    FrameDelay = std::max(frame->Delay, 3);
    Animated = FrameCount >= 2;
    pictureFromFile_ = true;
    return true;
}

void TImageLayer::AddKey() {
    // The key lives on the heap under its unique_ptr, so LastKey stays valid when the vector
    // grows.
    auto key = std::make_unique<TMyImage_LAYER>(State);
    LastKey = key.get();
    Keys.push_back(std::move(key));
}

void TImageLayer::Release() {
    Keys.clear();
    LastKey = nullptr;
    Picture = QImage();
    Mask = QImage();
    packed_ = MaskedPicture();
    resized_ = MaskedPicture();
    // Keys of -1 force the next Prepared to rebuild even if the new picture happens to reuse a
    // cacheKey.
    packedPictureKey_ = packedMaskKey_ = -1;
    resizedValid_ = false;
    lastTiledTurn_.reset();
    tiledSamples_ = MaskedPicture();
}

void TImageLayer::SortKeys() { SortKeyList(Keys); }

int TImageLayer::KeyCount() const { return static_cast<int>(Keys.size()); }

// Returns a reference to a member; it stays valid only until a later call rebuilds that member.
const MaskedPicture& TImageLayer::Prepared(int width, int height, bool resize) {
    // cacheKey() changes whenever someone writes to the image, so editors
    // may replace or paint the picture directly.
    if (Picture.cacheKey() != packedPictureKey_ || Mask.cacheKey() != packedMaskKey_) {
        packed_ = MaskedPicture::FromImages(Picture, Mask);
        packedPictureKey_ = Picture.cacheKey();
        packedMaskKey_ = Mask.cacheKey();
        // A new packed picture makes the resized copy stale even when the size is unchanged.
        resizedValid_ = false;
        // The bump changes the TiledTurn key, so DrawTiledTurned drops samples taken from the old
        // picture.
        ++preparedGeneration_;
    }
    if (!resize) return packed_;
    if (!resizedValid_ || resizedWidth_ != width || resizedHeight_ != height) {
        resized_ = SmoothResize(packed_, width, height);
        resizedWidth_ = width;
        resizedHeight_ = height;
        resizedValid_ = true;
        ++preparedGeneration_;
    }
    return resized_;
}

// The first draw with a given TiledTurn composites directly and records it. The second alike draw
// builds tiledSamples_ and blends them, and each later alike draw only blends. Any change of
// generation, gap, side, frame size or angle records the new key and drops the samples.
void TImageLayer::DrawTiledTurned(QImage& frame, const MaskedPicture& picture, int opacity) {
    const int W = frame.width(), H = frame.height();
    // The tiling covers the frame's diagonal so that a turn leaves no corner bare: 1920x1080 gives
    // sqrt(4852800) = 2202.9, so 2203.
    const int side = static_cast<int>(RoundEven(std::sqrt(Real(W) * W + Real(H) * H)));
    const TiledTurn turn{preparedGeneration_, State.TileGap, side, W, H, State.Angle};
    if (lastTiledTurn_ == turn) {
        if (tiledSamples_.isEmpty())
            tiledSamples_ = TiledRotatedSamples(picture, State.TileGap, side, W / 2.0, H / 2.0,
                                                static_cast<double>(State.Angle), W, H);
        CompositePlain(frame, tiledSamples_, 0, 0, opacity, State.BlendMode);
        return;
    }
    lastTiledTurn_ = turn;
    tiledSamples_ = MaskedPicture();
    CompositeTiledRotated(frame, picture, State.TileGap, side, W / 2.0, H / 2.0, static_cast<double>(State.Angle),
                          opacity, State.BlendMode);
}

std::optional<DrawnSize> TImageLayer::Prepare(const QSize& frameSize, int64_t time) {
    // False before the first key: the layer is absent and State is left as it was.
    if (!EvaluateKeys(State, Keys, time)) return std::nullopt;
    // Without keys, a negative time draws nothing.
    if (Keys.empty() && time < 0) return std::nullopt;
    if (State.Opacity <= 0 || frameSize.isEmpty()) return std::nullopt;

    if (Animated && FrameCount > 0) {
        // In extended precision: keys may sit at the ends of the time range.
        const Real elapsed = Real(time) - Real(LayerStart(Keys));
        // time is in microseconds; dividing by 10000 gives hundredths of a second, then by
        // FrameDelay gives the frame: 1,000,000 elapsed at delay 5 is frame 20.
        int64_t f = RoundEven(elapsed / 10000 / FrameDelay);
        // Played once and past the end, a picture without Loop rests on its
        // last frame, whichever frame the previous draw happened to show.
        if (f / FrameCount >= 1 && !Loop) f = FrameCount - 1;
        f %= FrameCount;
        // C++ % keeps the sign, so -1 wraps to FrameCount - 1.
        if (f < 0) f += FrameCount;
        // FrameIndex moves only when the load succeeds; after a failure the old frame stays and
        // the load is tried again on the next call.
        if (f != FrameIndex && LoadFrame(static_cast<int>(f))) FrameIndex = static_cast<int32_t>(f);
    }

    const int pw = Picture.width(), ph = Picture.height();
    // The picture's own size is recorded even when the checks below draw nothing.
    State.DrawnWidth = pw;
    State.DrawnHeight = ph;
    if (pw <= 0 || ph <= 0) return std::nullopt;
    const DrawnSize size = ImageDrawnSize(State, pw, ph, frameSize.width());
    // 20000 x 20000 is 4e8 pixels, above 2^28, so such a scale draws nothing.
    if (int64_t(size.width) * size.height > kMaxDrawnPixels) return std::nullopt;
    State.DrawnWidth = size.width;
    State.DrawnHeight = size.height;
    return size;
}

QRect TImageLayer::Extent(const QSize& frameSize, int64_t time) {
    const std::optional<DrawnSize> size = Prepare(frameSize, time);
    if (!size) return {};
    // A tiling may touch every pixel of the frame.
    if (State.Tile) return QRect(QPoint(0, 0), frameSize);
    // PosX is a percentage of the frame width: 25 on a 1920-wide frame places the left edge at
    // 480.
    const Real x = static_cast<Real>(RoundEven(Real(frameSize.width()) * State.PosX / 100));
    const Real y = static_cast<Real>(RoundEven(Real(frameSize.height()) * State.PosY / 100));
    const QRectF placed(static_cast<double>(x), static_cast<double>(y), size->width, size->height);
    if (State.Angle == 0) return PixelBounds(placed, 0);
    // The turned picture's corners, with a pixel more on each side for the
    // bilinear samples along its edges and the rounding of its place.
    QPolygonF corners;
    for (const QPointF& p : {placed.topLeft(), placed.topRight(), placed.bottomRight(), placed.bottomLeft()}) {
        const Turned t = TurnAbout(Real(p.x()), Real(p.y()), Real(placed.center().x()), Real(placed.center().y()),
                                   static_cast<Real>(State.Angle));
        corners << QPointF(static_cast<double>(t.x), static_cast<double>(t.y));
    }
    // The corners are turned about the picture's centre, as in Draw.
    return PixelBounds(corners.boundingRect(), 2);
}

void TImageLayer::Draw(QImage& frame, bool, int64_t time) {
    // Frames in other formats are left untouched.
    if (frame.format() != QImage::Format_RGB32 && frame.format() != QImage::Format_ARGB32) return;
    const std::optional<DrawnSize> size = Prepare(frame.size(), time);
    if (!size) return;
    const int W = frame.width(), H = frame.height();
    // Rounded exactly as in Extent, so the measured area and the drawn one agree.
    const int64_t x = RoundEven(Real(W) * State.PosX / 100);
    const int64_t y = RoundEven(Real(H) * State.PosY / 100);
    const int w = size->width, h = size->height;
    State.DrawnWidth = w;
    State.DrawnHeight = h;
    const MaskedPicture& picture = Prepared(w, h, size->resize);
    // Opacity above 255 draws as 255.
    const int opacity = std::min(State.Opacity, 255);

    if (State.Tile) {
        const int side = static_cast<int>(RoundEven(std::sqrt(Real(W) * W + Real(H) * H)));
        if (State.Angle != 0)
            DrawTiledTurned(frame, picture, opacity);
        else
            CompositeTiled(frame, picture, State.TileGap, side, W / 2 - side / 2, H / 2 - side / 2, opacity,
                           State.BlendMode);
        // Off the frame, so that the editor's mouse never picks a tiled picture.
        State.Bounds = {-100, -100, -10, -10};
        return;
    }
    if (State.Angle != 0) {
        const Real angle = static_cast<Real>(State.Angle);
        const Real cx = Real(x) + w / 2, cy = Real(y) + h / 2;
        // Turning the picture about its top-left corner, moved to where the
        // turn about C puts that corner, turns it about C.
        const Turned corner = TurnAbout(Real(x), Real(y), cx, cy, angle);
        // The corner is rounded to a whole pixel before the picture is composited there.
        CompositeRotated(frame, picture, static_cast<double>(RoundEven(corner.x)),
                         static_cast<double>(RoundEven(corner.y)), static_cast<double>(angle), opacity,
                         State.BlendMode);
        // Bounds are measured with TurnAboutRounded, from each corner's rounded distance and
        // direction, not from the drawn corners.
        Real minX = 0, maxX = 0, minY = 0, maxY = 0;
        bool first = true;
        for (const auto& [px, py] : {std::pair<Real, Real>{Real(x), Real(y)},
                                     {Real(x) + w, Real(y)},
                                     {Real(x) + w, Real(y) + h},
                                     {Real(x), Real(y) + h}}) {
            const Turned t = TurnAboutRounded(px, py, cx, cy, angle);
            const Real tx = static_cast<Real>(RoundEven(t.x)), ty = static_cast<Real>(RoundEven(t.y));
            minX = first ? tx : std::min(minX, tx), maxX = first ? tx : std::max(maxX, tx);
            minY = first ? ty : std::min(minY, ty), maxY = first ? ty : std::max(maxY, ty);
            first = false;
        }
        State.Bounds = {RoundEven32(minX), RoundEven32(minY), RoundEven32(maxX), RoundEven32(maxY)};
        return;
    }
    // The position is clamped to half the int range, so that a far-off value still fits in int
    // when passed to CompositePlain.
    CompositePlain(frame, picture, static_cast<int>(std::clamp<int64_t>(x, INT32_MIN / 2, INT32_MAX / 2)),
                   static_cast<int>(std::clamp<int64_t>(y, INT32_MIN / 2, INT32_MAX / 2)), opacity, State.BlendMode);
    State.Bounds = {RoundEven32(Real(x)), RoundEven32(Real(y)), RoundEven32(Real(x) + w), RoundEven32(Real(y) + h)};
}

}  // namespace corvane
