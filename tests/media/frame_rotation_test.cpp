// Turning decoded pictures upright by the stream's display matrix, on
// streams and frames made in memory.
#include "media/frame_rotation.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/display.h>
}

#include <string>

namespace corvane {
namespace {

struct MatrixCase {
    const char* what;
    double counterClockwise;  // as av_display_rotation_get reports the matrix
    bool mirrored;
    int clockwise;            // what the picture is turned by when shown
};

class DisplayRotationTable : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(DisplayRotationTable, ReadsTheTurnOfTheMatrix) {
    const MatrixCase c = GetParam();
    av::OutputPtr holder(avformat_alloc_context());
    ASSERT_TRUE(holder);
    AVStream* stream = avformat_new_stream(holder.get(), nullptr);
    ASSERT_NE(stream, nullptr);
    auto* matrix = reinterpret_cast<std::int32_t*>(
        av_stream_new_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(std::int32_t)));
    ASSERT_NE(matrix, nullptr);
    // av_display_rotation_set takes the opposite sense of what _get reports.
    av_display_rotation_set(matrix, -c.counterClockwise);
    if (c.mirrored) av_display_matrix_flip(matrix, 1, 0);
    EXPECT_EQ(detail::DisplayRotation(*stream), c.clockwise);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DisplayRotationTable,
    ::testing::Values(MatrixCase{"none", 0, false, 0},
                      // A phone held upright: ffprobe says "rotation=90", players turn it back.
                      MatrixCase{"quarter", 90, false, 270}, MatrixCase{"other quarter", -90, false, 90},
                      MatrixCase{"half", 180, false, 180},
                      MatrixCase{"not a quarter", 45, false, 0},
                      MatrixCase{"mirrored", 90, true, 0}));

TEST(DisplayRotation, AStreamWithoutAMatrixIsShownAsStored) {
    av::OutputPtr holder(avformat_alloc_context());
    ASSERT_TRUE(holder);
    AVStream* stream = avformat_new_stream(holder.get(), nullptr);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(detail::DisplayRotation(*stream), 0);
}

// A 4 x 2 grey picture whose luma counts 0..7 along its rows, a sample
// aspect of 2:1, a time and a frame display matrix of its own.
av::FramePtr NumberedFrame() {
    av::FramePtr frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_GRAY8;
    frame->width = 4;
    frame->height = 2;
    if (av_frame_get_buffer(frame.get(), 0) < 0) return {};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) frame->data[0][y * frame->linesize[0] + x] = static_cast<std::uint8_t>(y * 4 + x);
    frame->sample_aspect_ratio = AVRational{2, 1};
    frame->pts = 1234;
    av_frame_new_side_data(frame.get(), AV_FRAME_DATA_DISPLAYMATRIX, 9 * sizeof(std::int32_t));
    return frame;
}

struct TurnCase {
    int clockwise;
    int width, height;
    const char* rows;  // the luma values, row by row
    AVRational sar;
};

class UprightTable : public ::testing::TestWithParam<TurnCase> {};

TEST_P(UprightTable, TurnsThePictureAndKeepsItsProperties) {
    const TurnCase c = GetParam();
    av::FramePtr frame = NumberedFrame();
    ASSERT_TRUE(frame);
    detail::UprightFrames upright(c.clockwise);
    for (int round = 0; round < 2; ++round) {  // the graph is built once and used again
        av::FramePtr copy(av_frame_clone(frame.get()));
        upright.Apply(copy.get());
        ASSERT_EQ(copy->width, c.width);
        ASSERT_EQ(copy->height, c.height);
        std::string rows;
        for (int y = 0; y < copy->height; ++y) {
            if (y > 0) rows += ' ';
            for (int x = 0; x < copy->width; ++x) rows += static_cast<char>('0' + copy->data[0][y * copy->linesize[0] + x]);
        }
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(copy->pts, 1234);
        EXPECT_EQ(av_cmp_q(copy->sample_aspect_ratio, c.sar), 0);
        EXPECT_EQ(av_frame_get_side_data(copy.get(), AV_FRAME_DATA_DISPLAYMATRIX) != nullptr, c.clockwise == 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, UprightTable,
                         ::testing::Values(TurnCase{0, 4, 2, "0123 4567", {2, 1}},
                                           TurnCase{90, 2, 4, "40 51 62 73", {1, 2}},
                                           TurnCase{180, 4, 2, "7654 3210", {2, 1}},
                                           TurnCase{270, 2, 4, "37 26 15 04", {1, 2}}));

}  // namespace
}  // namespace corvane
