/*
 * Keeps small YUV 4:2:0 copies of decoded frames in a map keyed by start time, each with its end
 * time, byte size and a use stamp, all inside a Store behind one mutex. Keep shrinks a frame
 * through a cached scaler, drops the least lately used entries until the new copy fits under the
 * byte limit, and inserts it. At finds the entry whose span holds a time, stamps it as used, turns
 * it into an RGB picture and scales that to the size asked. Clear and SetKeepSize empty the map
 * and reset the byte count, so bytes stays the sum of the entries' sizes.
 */
#include "media/recent_frames.h"

#include "media/av_ptr.h"
#include "media/frame_convert.h"
#include "media/player_picture.h"

#include <map>

extern "C" {
#include <libavutil/pixdesc.h>
}
#include <mutex>

namespace corvane {

namespace {

// Sums the sizes of the frame's reference-counted buffers, stopping at the first empty slot,
// padding included; this is the size the byte limit is measured in.
std::size_t FrameBytes(const AVFrame& f) {
    std::size_t bytes = 0;
    for (int i = 0; i < AV_NUM_DATA_POINTERS && f.buf[i]; ++i) bytes += f.buf[i]->size;
    return bytes;
}

}  // namespace

struct RecentFrames::Store {
    struct Entry {
        std::int64_t endUs = 0;
        av::FramePtr small;
        std::size_t bytes = 0;
        // A useClock value taken at the entry's last Keep or At; a larger value means used more
        // lately.
        std::uint64_t lastUse = 0;
    };

    mutable std::mutex mutex;
    QSize keepSize;
    std::size_t byteLimit;
    std::size_t bytes = 0;
    // Incremented before every stamp, so stamps are unique and only grow.
    std::uint64_t useClock = 0;
    std::map<std::int64_t, Entry> entries;  // by start time
    // shrink owns the scaler context; shrinkRaw is the same pointer, handed back to
    // sws_getCachedContext so that it can reuse or replace it.
    av::ScalerPtr shrink;
    SwsContext* shrinkRaw = nullptr;
    // Used by At to turn kept frames into pictures and to scale them.
    FrameConverter converter{SWS_BILINEAR};

    Store(QSize size, std::size_t limit) : keepSize(size), byteLimit(limit) {}

    // The entry whose span holds us, or end().
    std::map<std::int64_t, Entry>::iterator Find(std::int64_t us) {
        // upper_bound gives the first entry starting after us; the one before it is the latest
        // starting at or before us, and it counts only if us is before its end. Example: entries
        // at 0 (end 40000) and 40000 (end 80000); us = 40000 gives end(), stepping back lands on
        // 40000, and 40000 < 80000 finds it.
        auto it = entries.upper_bound(us);
        if (it == entries.begin()) return entries.end();
        --it;
        return us < it->second.endUs ? it : entries.end();
    }

    // Linear scan for the smallest stamp; the caller must keep entries non-empty, since begin() of
    // an empty map cannot be erased.
    void DropLeastUsed() {
        auto oldest = entries.begin();
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (it->second.lastUse < oldest->second.lastUse) oldest = it;
        // Keeps the byte total in step with the entries.
        bytes -= oldest->second.bytes;
        entries.erase(oldest);
    }

    av::FramePtr Shrink(const AVFrame& frame) {
        // The frame's shape, with its aspect, fitted into keepSize; an empty fit means the frame
        // is not kept.
        QSize place = player::FitPicture(QSize(frame.width, frame.height), player::FrameAspect(frame), keepSize).size();
        if (place.isEmpty()) return nullptr;
        // A picture smaller than the keep size is kept as it is, not blown up.
        if (place.width() > frame.width || place.height() > frame.height) place = QSize(frame.width, frame.height);
        av::FramePtr small(av_frame_alloc());
        if (!small) return nullptr;
        // Kept copies are always 4:2:0, whatever the source format.
        small->format = AV_PIX_FMT_YUV420P;
        small->width = place.width();
        small->height = place.height();
        small->color_primaries = frame.color_primaries;
        small->color_trc = frame.color_trc;
        // libswscale turns RGB into limited-range BT.601 and full-range
        // ("J") formats into limited range; other YUV passes as it is and
        // keeps its own matrix and range.
        const auto source = static_cast<AVPixelFormat>(frame.format);
        const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(source);
        // A format with no descriptor or with fewer than three components (grey) is treated like
        // RGB here.
        const bool rgb = !desc || (desc->flags & AV_PIX_FMT_FLAG_RGB) || desc->nb_components < 3;
        const bool fullRangeFormat = source == AV_PIX_FMT_YUVJ420P || source == AV_PIX_FMT_YUVJ422P ||
                                     source == AV_PIX_FMT_YUVJ444P || source == AV_PIX_FMT_YUVJ440P ||
                                     source == AV_PIX_FMT_YUVJ411P;
        // Tags the copy with the matrix and range the scaled output really has, since the picture
        // made later reads these tags.
        small->colorspace = rgb ? AVCOL_SPC_BT470BG : frame.colorspace;
        small->color_range = rgb || fullRangeFormat ? AVCOL_RANGE_MPEG : frame.color_range;
        if (av_frame_get_buffer(small.get(), 0) < 0) return nullptr;
        // Only the size changes: the colours stay as they are, so no matrix
        // is applied here (the picture made later reads the frame's own).
        SwsContext* ctx = sws_getCachedContext(shrinkRaw, frame.width, frame.height,
                                               static_cast<AVPixelFormat>(frame.format), small->width, small->height,
                                               AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!ctx) return nullptr;
        // On the first call both pointers are null; a different context means the old one is
        // already gone.
        if (ctx != shrinkRaw) {
            shrink.release();  // sws_getCachedContext freed the old one
            shrink.reset(ctx);
            shrinkRaw = ctx;
        }
        // sws_scale returns the number of lines written; zero or less is a failure and the copy is
        // dropped.
        const int lines = sws_scale(ctx, frame.data, frame.linesize, 0, frame.height, small->data, small->linesize);
        if (lines <= 0) return nullptr;
        return small;
    }
};

RecentFrames::RecentFrames(QSize keepSize, std::size_t byteLimit)
    : store_(std::make_unique<Store>(keepSize, byteLimit)) {}

RecentFrames::~RecentFrames() = default;

void RecentFrames::Keep(const AVFrame& frame, std::int64_t startUs, std::int64_t endUs) {
    // Empty spans and frames without a size are refused before the lock is taken.
    if (endUs <= startUs || frame.width <= 0 || frame.height <= 0) return;
    Store& s = *store_;
    const std::lock_guard lock(s.mutex);
    // A second Keep for the same start only refreshes the stamp; the new frame and end time are
    // ignored.
    if (auto it = s.entries.find(startUs); it != s.entries.end()) {
        it->second.lastUse = ++s.useClock;
        return;
    }
    av::FramePtr small = s.Shrink(frame);
    if (!small) return;
    const std::size_t bytes = FrameBytes(*small);
    // A copy larger than the whole limit is not kept, rather than evicting every entry and still
    // not fitting.
    if (bytes > s.byteLimit) return;
    while (!s.entries.empty() && s.bytes + bytes > s.byteLimit) s.DropLeastUsed();
    Store::Entry entry;
    entry.endUs = endUs;
    entry.small = std::move(small);
    entry.bytes = bytes;
    entry.lastUse = ++s.useClock;
    s.bytes += bytes;
    s.entries.emplace(startUs, std::move(entry));
}

// With no covering entry or an empty size, a default Found comes back (startUs -1, null picture).
// The stamp is refreshed before conversion, so a failed conversion still counts as a use.
RecentFrames::Found RecentFrames::At(std::int64_t us, QSize size) {
    Store& s = *store_;
    const std::lock_guard lock(s.mutex);
    const auto it = s.Find(us);
    if (it == s.entries.end() || size.isEmpty()) return {};
    it->second.lastUse = ++s.useClock;
    const QImage small = s.converter.ToImage(*it->second.small);
    if (small.isNull()) return {};
    Found found;
    found.startUs = it->first;
    // Scaled only when the kept size differs from the size asked.
    found.picture = small.size() == size ? small : s.converter.Scaled(small, size);
    if (found.picture.isNull()) return {};
    return found;
}

// Looks only; unlike At it leaves the use stamp alone.
bool RecentFrames::Covers(std::int64_t us) const {
    Store& s = *store_;
    const std::lock_guard lock(s.mutex);
    return s.Find(us) != s.entries.end();
}

void RecentFrames::Clear() {
    Store& s = *store_;
    const std::lock_guard lock(s.mutex);
    s.entries.clear();
    s.bytes = 0;
}

void RecentFrames::SetKeepSize(QSize size) {
    Store& s = *store_;
    const std::lock_guard lock(s.mutex);
    // The same size keeps everything; a new one drops all frames, which would have the old size.
    if (size == s.keepSize) return;
    s.keepSize = size;
    s.entries.clear();
    s.bytes = 0;
}

std::size_t RecentFrames::Bytes() const {
    const std::lock_guard lock(store_->mutex);
    return store_->bytes;
}

std::size_t RecentFrames::Count() const {
    const std::lock_guard lock(store_->mutex);
    return store_->entries.size();
}

// Read without the lock: byteLimit is only set by the constructor.
std::size_t RecentFrames::ByteLimit() const { return store_->byteLimit; }

}  // namespace corvane
