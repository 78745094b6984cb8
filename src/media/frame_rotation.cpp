/*
 * Turns decoded pictures upright: DisplayRotation turns a stream's display matrix into a clockwise
 * quarter turn, and UprightFrames pushes each frame through a libavfilter chain of buffer, then
 * transpose or hflip plus vflip, then buffersink. The chain is built on the first frame and
 * rebuilt when the width, height or pixel format changes, or after a failure dropped it. Apply
 * swaps the turned picture into the caller's own frame.
 */
#include "media/frame_rotation.h"

#include "media/media_error.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/display.h>
}

#include <QString>

#include <cmath>

namespace corvane::detail {

int DisplayRotation(const AVStream& stream) {
    const auto* matrix =
        reinterpret_cast<const std::int32_t*>(av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (!matrix) return 0;
    // A mirrored picture has a negative determinant; it is not a plain turn.
    const double a = matrix[0] / 65536.0, b = matrix[1] / 65536.0, c = matrix[3] / 65536.0, d = matrix[4] / 65536.0;
    // The first two matrix columns are 16.16 fixed point, hence the division by 65536 before
    // taking the determinant.
    if (a * d - b * c <= 0) return 0;
    // The matrix states the counter-clockwise turn that shows the picture.
    const double counter = av_display_rotation_get(matrix);
    if (std::isnan(counter)) return 0;
    // Example: a matrix stating 90 degrees counter-clockwise gives turn -90, normalized to 270; 45
    // gives 315, which the last line refuses as 0.
    const long turn = std::lround(-counter);
    const int clockwise = static_cast<int>(((turn % 360) + 360) % 360);
    return clockwise % 90 == 0 ? clockwise : 0;
}

// Normalizes as DisplayRotation does: -90 becomes 270, 450 becomes 90, and any angle that is not a
// multiple of 90 becomes 0, so Apply does nothing.
UprightFrames::UprightFrames(int rotation) : rotation_(rotation % 90 == 0 ? ((rotation % 360) + 360) % 360 : 0) {}
UprightFrames::~UprightFrames() = default;
UprightFrames::UprightFrames(UprightFrames&&) noexcept = default;
UprightFrames& UprightFrames::operator=(UprightFrames&&) noexcept = default;

void UprightFrames::Build(const AVFrame& frame) {
    graph_.reset(avfilter_graph_alloc());
    if (!graph_) throw MediaError(AVERROR(ENOMEM), QStringLiteral("Allocating the picture turn"));
    graph_->nb_threads = 1;
    // The turn passes times through untouched; the time base only has to be valid.
    const QByteArray args = QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=1/1000000:pixel_aspect=%4/%5")
                                .arg(frame.width)
                                .arg(frame.height)
                                .arg(frame.format)
                                .arg(frame.sample_aspect_ratio.num > 0 ? frame.sample_aspect_ratio.num : 1)
                                .arg(frame.sample_aspect_ratio.den > 0 ? frame.sample_aspect_ratio.den : 1)
                                .toUtf8();
    // A quarter turn is one transpose; 180 takes the else branch, where hflip followed by vflip
    // makes the half turn.
    const char* turn = rotation_ == 90 ? "dir=clock" : rotation_ == 270 ? "dir=cclock" : nullptr;
    AVFilterContext* last = nullptr;
    int ret = avfilter_graph_create_filter(&source_, avfilter_get_by_name("buffer"), "in", args.constData(), nullptr,
                                           graph_.get());
    if (ret >= 0)
        ret = avfilter_graph_create_filter(&sink_, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                           graph_.get());
    last = source_;
    // Each call creates a filter and links the previous one to it; once ret is negative the
    // remaining calls do nothing, so one check of ret covers the whole chain.
    const auto add = [&](const char* filter, const char* options, const char* name) {
        if (ret < 0) return;
        AVFilterContext* next = nullptr;
        ret = avfilter_graph_create_filter(&next, avfilter_get_by_name(filter), name, options, nullptr, graph_.get());
        if (ret >= 0) ret = avfilter_link(last, 0, next, 0);
        last = next;
    };
    if (turn) {
        add("transpose", turn, "turn");
    } else {
        add("hflip", nullptr, "hflip");
        add("vflip", nullptr, "vflip");
    }
    if (ret >= 0) ret = avfilter_link(last, 0, sink_, 0);
    if (ret >= 0) ret = avfilter_graph_config(graph_.get(), nullptr);
    if (ret < 0) {
        // Dropping the graph makes the next Apply rebuild it rather than reuse a half-built one.
        graph_.reset();
        throw MediaError(ret, QStringLiteral("Turning a %1x%2 picture by %3 degrees").arg(frame.width).arg(frame.height).arg(rotation_));
    }
    width_ = frame.width;
    height_ = frame.height;
    format_ = frame.format;
}

void UprightFrames::Apply(AVFrame* frame) {
    if (rotation_ == 0 || !frame || !frame->data[0]) return;
    if (!graph_ || frame->width != width_ || frame->height != height_ || frame->format != format_) Build(*frame);
    av::FramePtr turned(av_frame_alloc());
    if (!turned) throw MediaError(AVERROR(ENOMEM), QStringLiteral("Allocating a frame"));
    // KEEP_REF gives the source its own reference, so *frame keeps its picture until it is
    // replaced below.
    int ret = av_buffersrc_add_frame_flags(source_, frame, AV_BUFFERSRC_FLAG_KEEP_REF);
    if (ret >= 0) ret = av_buffersink_get_frame(sink_, turned.get());
    if (ret < 0) {
        graph_.reset();
        throw MediaError(ret, QStringLiteral("Turning a picture by %1 degrees").arg(rotation_));
    }
    // The turned picture takes the frame's own properties, with its shape.
    AVRational sar = frame->sample_aspect_ratio;
    // Example: a sample aspect of 4/3 becomes 3/4 on a quarter turn; it is saved first because
    // av_frame_copy_props would overwrite it with the unturned value.
    if (SwapsSides(rotation_) && sar.num > 0 && sar.den > 0) sar = AVRational{sar.den, sar.num};
    ret = av_frame_copy_props(turned.get(), frame);
    if (ret < 0) throw MediaError(ret, QStringLiteral("Turning a picture"));
    turned->sample_aspect_ratio = sar;
    av_frame_remove_side_data(turned.get(), AV_FRAME_DATA_DISPLAYMATRIX);
    av_frame_unref(frame);
    av_frame_move_ref(frame, turned.get());
}

}  // namespace corvane::detail
