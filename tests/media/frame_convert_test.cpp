// FrameConverter on frames made in memory: tiny, odd and 16-pixel sizes in
// the pixel formats decoders hand out. Overruns inside libswscale are not
// visible to AddressSanitizer (the library is not instrumented): run this
// suite under valgrind's memcheck to see them.
#include "media/frame_convert.h"

#include <gtest/gtest.h>

#include <QColor>

#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" {
#include <libavutil/frame.h>
}

namespace corvane {
namespace {

// BT.601 limited-range values of two pure colours.
struct Yuv {
    // Each field holds one 8-bit sample value; Fill writes them into the planes unchanged.
    int y, u, v;
};
// YUV frames filled with these are expected to convert back to the pure colour within 3 per byte,
// which absorbs the rounding of the limited-range conversion.
constexpr Yuv kRedYuv{81, 90, 240};
constexpr Yuv kGreenYuv{145, 54, 34};

// Returns an empty FramePtr when libavutil cannot allocate the planes, so callers must check it
// before use.
av::FramePtr MakeFrame(AVPixelFormat format, int w, int h) {
    av::FramePtr frame(av_frame_alloc());
    frame->format = format;
    frame->width = w;
    frame->height = h;
    // Align 0 lets libavutil choose the row alignment, so linesize may exceed the visible width
    // and every row must be addressed through linesize.
    if (av_frame_get_buffer(frame.get(), 0) < 0) return {};
    // Zeroed as decoders leave their padding, so that memcheck reports only
    // what the conversion itself does.
    for (AVBufferRef* buf : frame->buf)
        if (buf) std::memset(buf->data, 0, buf->size);
    return frame;
}

// Fills a frame with one colour, whatever its layout.
void Fill(AVFrame* f, const Yuv& c, QRgb rgb) {
    // Chroma sizes round up, so an odd size still covers its last column: width 15 gives 8 chroma
    // columns, and width 1 gives 1.
    const int cw = (f->width + 1) / 2;
    const int ch = (f->height + 1) / 2;
    // Plane 0 is walked by linesize because rows carry padding; only the visible width is written,
    // so the zeroed padding stays zero.
    for (int y = 0; y < f->height; ++y) {
        std::uint8_t* row0 = f->data[0] + static_cast<std::ptrdiff_t>(y) * f->linesize[0];
        switch (f->format) {
        // Packed RGB takes three bytes per pixel in R, G, B order from `rgb`, and the YUV values
        // are ignored.
        case AV_PIX_FMT_RGB24:
            for (int x = 0; x < f->width; ++x) {
                row0[3 * x] = static_cast<std::uint8_t>(qRed(rgb));
                row0[3 * x + 1] = static_cast<std::uint8_t>(qGreen(rgb));
                row0[3 * x + 2] = static_cast<std::uint8_t>(qBlue(rgb));
            }
            break;
        // Every other format here keeps an 8-bit luma plane first, one byte per pixel.
        default:
            std::memset(row0, c.y, static_cast<std::size_t>(f->width));
        }
    }
    // 4:2:0 chroma planes are cw by ch, while 4:4:4 planes are as large as the luma plane.
    if (f->format == AV_PIX_FMT_YUV420P || f->format == AV_PIX_FMT_YUV444P) {
        const bool sub = f->format == AV_PIX_FMT_YUV420P;
        for (int y = 0; y < (sub ? ch : f->height); ++y) {
            std::memset(f->data[1] + static_cast<std::ptrdiff_t>(y) * f->linesize[1], c.u,
                        static_cast<std::size_t>(sub ? cw : f->width));
            std::memset(f->data[2] + static_cast<std::ptrdiff_t>(y) * f->linesize[2], c.v,
                        static_cast<std::size_t>(sub ? cw : f->width));
        }
    } else if (f->format == AV_PIX_FMT_NV12) {
        // NV12 keeps U and V interleaved in one plane, so each chroma row holds 2 * cw bytes, for
        // example 16 bytes for width 15.
        for (int y = 0; y < ch; ++y) {
            std::uint8_t* row = f->data[1] + static_cast<std::ptrdiff_t>(y) * f->linesize[1];
            for (int x = 0; x < cw; ++x) {
                row[2 * x] = static_cast<std::uint8_t>(c.u);
                row[2 * x + 1] = static_cast<std::uint8_t>(c.v);
            }
        }
    }
}

// The largest difference of any colour byte in `rect` from `want`, and
// whether every pixel there is opaque.
int WorstDifference(const QImage& image, const QRect& rect, QRgb want, bool* opaque = nullptr) {
    // Bounds are inclusive because QRect::bottom() and right() name the last row and column; an
    // empty rect returns 0 and leaves *opaque true.
    int worst = 0;
    if (opaque) *opaque = true;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        // Reading rows as QRgb assumes a 32-bit image such as RGB32 or ARGB32.
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = rect.left(); x <= rect.right(); ++x) {
            worst = std::max({worst, std::abs(qRed(row[x]) - qRed(want)), std::abs(qGreen(row[x]) - qGreen(want)),
                              std::abs(qBlue(row[x]) - qBlue(want))});
            if (opaque && qAlpha(row[x]) != 0xFF) *opaque = false;
        }
    }
    return worst;
}

// Odd sizes test the rounding of chroma, 16 and its neighbours 14, 15 and 17 sit around a
// row-alignment multiple, and 33x1 and 3x40 are extreme shapes.
const QSize kSizes[] = {{1, 1}, {2, 2}, {4, 4}, {6, 6}, {14, 14}, {15, 9}, {16, 16}, {17, 3}, {33, 1}, {3, 40}};

TEST(FrameConverter, FramesOfEverySizeAndLayoutBecomeTheirColour) {
    const AVPixelFormat formats[] = {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV444P, AV_PIX_FMT_NV12, AV_PIX_FMT_RGB24};
    // The frame is scaled bilinearly at its own size, so each case converts only the pixel format.
    FrameConverter converter(SWS_BILINEAR);
    for (AVPixelFormat format : formats) {
        for (const QSize& size : kSizes) {
            SCOPED_TRACE(testing::Message() << format << " " << size.width() << "x" << size.height());
            av::FramePtr frame = MakeFrame(format, size.width(), size.height());
            ASSERT_TRUE(frame);
            Fill(frame.get(), kRedYuv, qRgb(255, 0, 0));
            const QImage image = converter.ToImage(*frame);
            ASSERT_EQ(image.size(), size);
            EXPECT_EQ(image.format(), QImage::Format_RGB32);
            // Rows may carry padding beyond the 4 bytes per pixel, but never less than
            // PaddedStride gives for this width.
            EXPECT_GE(image.bytesPerLine(), PaddedStride(size.width()));
            // Starts false, so the check below passes only if WorstDifference actually wrote it.
            bool opaque = false;
            EXPECT_LE(WorstDifference(image, image.rect(), qRgb(255, 0, 0), &opaque), 3);
            EXPECT_TRUE(opaque);
        }
    }
}

// Pictures from anywhere (Qt's tight rows, ARGB32, another format) go into
// frames and come back unchanged.
TEST(FrameConverter, PicturesFromAnywhereRoundTripThroughAFrame) {
    const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_RGB888};
    FrameConverter converter;
    for (QImage::Format qtFormat : formats) {
        for (const QSize& size : kSizes) {
            SCOPED_TRACE(testing::Message() << qtFormat << " " << size.width() << "x" << size.height());
            // RGB888 gives rows of 3 bytes per pixel, which are not 4-byte aligned for odd widths.
            QImage picture(size, qtFormat);
            picture.fill(QColor(200, 40, 90));
            // A 4:4:4 frame keeps one chroma sample per pixel, so the round trip loses nothing to
            // subsampling.
            av::FramePtr frame = MakeFrame(AV_PIX_FMT_YUV444P, size.width(), size.height());
            ASSERT_TRUE(frame);
            ASSERT_TRUE(converter.FromImageRect(picture, picture.rect(), frame.get()));
            const QImage back = converter.ToImage(*frame);
            ASSERT_EQ(back.size(), size);
            // The tolerance covers rounding in both directions of the trip.
            EXPECT_LE(WorstDifference(back, back.rect(), qRgb(200, 40, 90)), 3);
        }
    }
}

// The hook's region path: only the rectangle changes, in both directions.
TEST(FrameConverter, RectanglesTouchOnlyTheirPart) {
    const int w = 64, h = 32;
    // Every edge of the rectangle is even, so in the 4:2:0 frame it also falls on chroma sample
    // boundaries.
    const QRect rect(16, 8, 16, 8);
    FrameConverter converter;
    av::FramePtr frame = MakeFrame(AV_PIX_FMT_YUV420P, w, h);
    ASSERT_TRUE(frame);
    // The RGB value passed is unused for a YUV frame.
    Fill(frame.get(), kRedYuv, 0);

    QImage image = converter.NewImage(w, h);
    ASSERT_FALSE(image.isNull());
    // The black background shows any write outside the rectangle.
    image.fill(Qt::black);
    ASSERT_TRUE(converter.ToImageRect(*frame, rect, &image));
    EXPECT_LE(WorstDifference(image, rect, qRgb(255, 0, 0)), 3);
    // Untouched pixels must stay exactly black, so this check has no tolerance, unlike the
    // converted area.
    EXPECT_EQ(WorstDifference(image, QRect(0, 0, w, rect.top()), qRgb(0, 0, 0)), 0);
    EXPECT_EQ(WorstDifference(image, QRect(rect.right() + 1, 0, w - rect.right() - 1, h), qRgb(0, 0, 0)), 0);

    // The green fill covers the whole picture, so FromImageRect alone decides how much of the
    // frame turns green.
    image.fill(QColor(0, 255, 0));
    ASSERT_TRUE(converter.FromImageRect(image, rect, frame.get()));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Plane 0 is read through linesize because its rows are padded.
            const int luma = frame->data[0][y * frame->linesize[0] + x];
            const int want = rect.contains(x, y) ? kGreenYuv.y : kRedYuv.y;
            ASSERT_LE(std::abs(luma - want), 2) << x << "," << y;
        }
}

// A caller's copy of a picture never sees a later conversion into it, and a
// picture outlives its converter.
TEST(FrameConverter, CopiesAndPicturesOutliveConversions) {
    // Held by pointer so that it can be destroyed partway through the test.
    auto converter = std::make_unique<FrameConverter>();
    av::FramePtr red = MakeFrame(AV_PIX_FMT_YUV420P, 6, 6);
    av::FramePtr green = MakeFrame(AV_PIX_FMT_YUV420P, 6, 6);
    Fill(red.get(), kRedYuv, 0);
    Fill(green.get(), kGreenYuv, 0);

    QImage image = converter->ToImage(*red);
    // Qt's implicit sharing makes `kept` share pixels with `image` until one of them is written.
    const QImage kept = image;
    // Writing into `image` while `kept` shares its pixels must detach it, so `kept` stays red.
    ASSERT_TRUE(converter->ToImageRect(*green, image.rect(), &image));
    EXPECT_LE(WorstDifference(kept, kept.rect(), qRgb(255, 0, 0)), 3);
    EXPECT_LE(WorstDifference(image, image.rect(), qRgb(0, 255, 0)), 3);
    // Converting into the detached picture re-padded it first.
    EXPECT_GE(image.bytesPerLine(), PaddedStride(6));

    // `image` must remain readable once the converter that made it is gone.
    converter.reset();
    EXPECT_LE(WorstDifference(image, image.rect(), qRgb(0, 255, 0)), 3);
}

TEST(FrameConverter, ScaledFitsPicturesOfAnySize) {
    struct ScaleCase {
        QSize from, to;
        // Cases alternate between the converter's own pictures from NewImage and plain Qt pictures
        // with tight rows.
        bool ours;  // the source came from the converter itself
    };
    const ScaleCase cases[] = {
        {{4, 4}, {2, 2}, false},      {{2, 2}, {16, 16}, true},    {{15, 9}, {7, 5}, false},
        {{1920, 1080}, {320, 180}, true}, {{16, 16}, {16, 16}, false}, {{1, 1}, {3, 1}, true},
    };
    FrameConverter converter;
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.width() << "x" << c.from.height() << " -> " << c.to.width() << "x"
                                        << c.to.height());
        QImage source = c.ours ? converter.NewImage(c.from.width(), c.from.height())
                               : QImage(c.from, QImage::Format_RGB32);
        source.fill(QColor(30, 120, 220));
        const QImage out = converter.Scaled(source, c.to);
        ASSERT_EQ(out.size(), c.to);
        EXPECT_EQ(out.format(), QImage::Format_RGB32);
        // A flat colour should scale to the same colour, up or down, within 2 per byte.
        EXPECT_LE(WorstDifference(out, out.rect(), qRgb(30, 120, 220)), 2);
    }
}

TEST(FrameConverter, RefusesWhatCannotBeConverted) {
    FrameConverter converter;
    av::FramePtr frame = MakeFrame(AV_PIX_FMT_YUV420P, 8, 8);
    Fill(frame.get(), kRedYuv, 0);
    QImage image = converter.NewImage(8, 8);
    QImage wrongSize = converter.NewImage(9, 8);
    av::FramePtr empty(av_frame_alloc());

    // Zero or negative dimensions give a null picture.
    EXPECT_TRUE(converter.NewImage(0, 5).isNull());
    EXPECT_TRUE(converter.NewImage(5, -1).isNull());
    // At 4 bytes per pixel a row this wide needs 2^31 bytes, which is past the largest 32-bit int.
    EXPECT_TRUE(converter.NewImage(1 << 29, 4).isNull());
    EXPECT_EQ(PaddedStride(0), 0);
    // PaddedStride signals a width it cannot handle by returning 0.
    EXPECT_EQ(PaddedStride(1 << 30), 0);
    // A frame with no format, size or buffers gives a null picture.
    EXPECT_TRUE(converter.ToImage(*empty).isNull());
    // This rectangle reaches column and row 11 of an 8x8 frame.
    EXPECT_FALSE(converter.ToImageRect(*frame, QRect(4, 4, 8, 8), &image));
    // The destination is 9 wide while the frame is 8 wide.
    EXPECT_FALSE(converter.ToImageRect(*frame, QRect(0, 0, 8, 8), &wrongSize));
    EXPECT_FALSE(converter.FromImageRect(wrongSize, QRect(0, 0, 8, 8), frame.get()));
    // An empty QRect is refused even though the sizes match.
    EXPECT_FALSE(converter.FromImageRect(image, QRect(), frame.get()));
    EXPECT_TRUE(converter.Scaled(image, QSize(0, 4)).isNull());
    EXPECT_TRUE(converter.Scaled(QImage(), QSize(4, 4)).isNull());
}

}  // namespace
}  // namespace corvane
