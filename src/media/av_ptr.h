#pragma once
// Owning handles for FFmpeg objects. Every release function of the libraries
// is called here and nowhere else: code in src/media holds FFmpeg objects
// only through these types. Internal to src/media (it includes libav headers).

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/buffer.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace corvane::av {

// Wraps a C release function as a deleter: a handle type is then one line.
// Release functions that take the address of the pointer (and clear it) go
// through a lambda that passes a local copy's address.
template <auto Release>
struct Deleter {
    template <typename T>
    void operator()(T* p) const noexcept {
        Release(p);
    }
};

inline void CloseInput(AVFormatContext* p) noexcept { avformat_close_input(&p); }
inline void FreeCodecContext(AVCodecContext* p) noexcept { avcodec_free_context(&p); }
inline void FreeFrame(AVFrame* p) noexcept { av_frame_free(&p); }
inline void FreePacket(AVPacket* p) noexcept { av_packet_free(&p); }
inline void FreeScaler(SwsContext* p) noexcept { sws_freeContext(p); }
inline void FreeResampler(SwrContext* p) noexcept { swr_free(&p); }
inline void FreeOutput(AVFormatContext* p) noexcept {
    // A context of our own (AVFMT_FLAG_CUSTOM_IO) is closed by its owner.
    if (p->pb && !(p->oformat->flags & AVFMT_NOFILE) && !(p->flags & AVFMT_FLAG_CUSTOM_IO)) avio_closep(&p->pb);
    avformat_free_context(p);
}
inline void FreeCodecParameters(AVCodecParameters* p) noexcept { avcodec_parameters_free(&p); }
inline void FreeFilterGraph(AVFilterGraph* p) noexcept { avfilter_graph_free(&p); }
inline void FreeFilterInOut(AVFilterInOut* p) noexcept { avfilter_inout_free(&p); }
inline void UninitBufferPool(AVBufferPool* p) noexcept { av_buffer_pool_uninit(&p); }
// For an AVSubtitle made with new: its rectangles, then the record.
inline void FreeSubtitle(AVSubtitle* p) noexcept {
    avsubtitle_free(p);
    delete p;
}

// An opened demuxer (avformat_open_input succeeded).
using InputPtr = std::unique_ptr<AVFormatContext, Deleter<&CloseInput>>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, Deleter<&FreeCodecContext>>;
using FramePtr = std::unique_ptr<AVFrame, Deleter<&FreeFrame>>;
using PacketPtr = std::unique_ptr<AVPacket, Deleter<&FreePacket>>;
using ScalerPtr = std::unique_ptr<SwsContext, Deleter<&FreeScaler>>;
using ResamplerPtr = std::unique_ptr<SwrContext, Deleter<&FreeResampler>>;
// A muxer context (avformat_alloc_output_context2), with its file if open.
using OutputPtr = std::unique_ptr<AVFormatContext, Deleter<&FreeOutput>>;
using CodecParametersPtr = std::unique_ptr<AVCodecParameters, Deleter<&FreeCodecParameters>>;
using FilterGraphPtr = std::unique_ptr<AVFilterGraph, Deleter<&FreeFilterGraph>>;
// The head of a list of graph end points (avfilter_inout_alloc / graph parse).
using FilterInOutPtr = std::unique_ptr<AVFilterInOut, Deleter<&FreeFilterInOut>>;
using SubtitlePtr = std::unique_ptr<AVSubtitle, Deleter<&FreeSubtitle>>;
// The pool is freed once the last buffer taken from it comes back.
using BufferPoolPtr = std::unique_ptr<AVBufferPool, Deleter<&UninitBufferPool>>;

// Options handed to libav functions that take an AVDictionary**; what the
// call did not consume is freed with the holder.
class Dictionary {
public:
    Dictionary() = default;
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;
    ~Dictionary() { av_dict_free(&dict_); }

    // Returns the libav result (negative only when out of memory).
    int Set(const char* key, const char* value) { return av_dict_set(&dict_, key, value, 0); }
    AVDictionary** Address() noexcept { return &dict_; }

private:
    AVDictionary* dict_ = nullptr;
};

}  // namespace corvane::av
