// The stage threads of an encoder task: decoding, the video hook, filtering
// and encoding of video, audio and subtitles.
#include "media/codec_lookup.h"
#include "media/encode_hook.h"
#include "media/encode_task.h"
#include "media/frame_rotation.h"
#include "media/media_error.h"
#include "media/real_video_limits.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/hwcontext.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <QStringList>

#include <algorithm>
#include <cstring>
#include <memory>

namespace corvane::encode {

namespace {

// Microseconds to seconds with six decimals for trim filters; 2500000 gives "2.500000".
QString Seconds(std::int64_t us) { return QString::number(static_cast<double>(us) / 1e6, 'f', 6); }

// Formats the planned input and stream indices as "#input:stream", as in "#0:1".
QString StreamName(const PlannedStream& p) { return QStringLiteral("#%1:%2").arg(p.input).arg(p.stream); }

QString ChannelLayoutText(const AVChannelLayout& layout) {
    // The zero-filled buffer yields an empty text if nothing is written; a longer description is
    // cut to the buffer.
    char text[128] = {};
    av_channel_layout_describe(&layout, text, sizeof text);
    return QString::fromUtf8(text);
}

// A filter graph from a buffer source through `chain` to a buffer sink.
struct Graph {
    // Owns the graph; source and sink are contexts inside it and stay valid only while it lives.
    av::FilterGraphPtr graph;
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
};

// hwDevice, when given, is lent to the chain's hwupload stage.
Graph BuildGraph(bool video, const QString& sourceArgs, const QString& chain, AVBufferRef* hwDevice = nullptr) {
    Graph g;
    g.graph.reset(avfilter_graph_alloc());
    if (!g.graph) throw MediaError(AVERROR(ENOMEM), QStringLiteral("Allocating a filter graph"));
    // One thread per graph: the stage threads already run in parallel.
    g.graph->nb_threads = 1;
    // Applies to the scale filters the graph inserts on its own during format negotiation.
    if (video) g.graph->scale_sws_opts = av_strdup("flags=bicubic");
    const QByteArray args = sourceArgs.toUtf8();
    int ret = avfilter_graph_create_filter(&g.source, avfilter_get_by_name(video ? "buffer" : "abuffer"), "in",
                                           args.constData(), nullptr, g.graph.get());
    if (ret < 0) throw MediaError(ret, QStringLiteral("Creating the filter source (%1)").arg(sourceArgs));
    ret = avfilter_graph_create_filter(&g.sink, avfilter_get_by_name(video ? "buffersink" : "abuffersink"), "out",
                                       nullptr, nullptr, g.graph.get());
    if (ret < 0) throw MediaError(ret, QStringLiteral("Creating the filter sink"));

    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    // The holders free the link lists if a throw comes first.
    av::FilterInOutPtr outputsHolder(outputs);
    av::FilterInOutPtr inputsHolder(inputs);
    if (!outputs || !inputs) throw MediaError(AVERROR(ENOMEM), QStringLiteral("Allocating filter links"));
    outputs->name = av_strdup("in");
    outputs->filter_ctx = g.source;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = g.sink;
    // Released before parsing because avfilter_graph_parse_ptr takes the lists and hands back
    // whatever it leaves unlinked. Re-wrapping them below frees that remainder.
    AVFilterInOut* in = inputsHolder.release();
    AVFilterInOut* out = outputsHolder.release();
    // The parser needs a filter between the named ends, so an empty chain becomes the passthrough
    // "null" or "anull".
    const QByteArray text = chain.isEmpty() ? QByteArray(video ? "null" : "anull") : chain.toUtf8();
    ret = avfilter_graph_parse_ptr(g.graph.get(), text.constData(), &in, &out, nullptr);
    inputsHolder.reset(in);
    outputsHolder.reset(out);
    if (ret < 0) throw MediaError(ret, QStringLiteral("Setting up the filters '%1'").arg(QString::fromUtf8(text)));
    // hwupload must hold the device before avfilter_graph_config, which creates its frames context
    // on that device.
    for (unsigned i = 0; hwDevice && i < g.graph->nb_filters; ++i) {
        AVFilterContext* f = g.graph->filters[i];
        if (std::strcmp(f->filter->name, "hwupload") == 0 && !(f->hw_device_ctx = av_buffer_ref(hwDevice)))
            throw MediaError(AVERROR(ENOMEM), QStringLiteral("Lending the device to the filters"));
    }
    // Negotiates formats across the chain and inserts converters where the stages disagree.
    ret = avfilter_graph_config(g.graph.get(), nullptr);
    if (ret < 0) throw MediaError(ret, QStringLiteral("Setting up the filters '%1'").arg(QString::fromUtf8(text)));
    return g;
}

void CheckExperimental(const AVCodec* codec, int strict) {
    // Only -strict experimental (FF_COMPLIANCE_EXPERIMENTAL) lets such an encoder open. The
    // default normal compliance is higher and throws here instead of failing inside avcodec_open2.
    if ((codec->capabilities & AV_CODEC_CAP_EXPERIMENTAL) && strict > FF_COMPLIANCE_EXPERIMENTAL)
        throw MediaError(AVERROR_EXPERIMENTAL,
                         QStringLiteral("The encoder '%1' is experimental; it needs '-vstrict experimental' or "
                                        "'-astrict experimental'")
                             .arg(QString::fromUtf8(codec->name)));
}

// The encoder's own options (-crf, -preset...), each on the encoder's
// private options first: a name such as "profile" is also a generic option
// that the encoder would not read. Returns the names the encoder has no
// option for, which the tool, too, only mentions.
QStringList SetEncoderOptions(AVCodecContext* e, const std::vector<std::pair<QString, QString>>& options) {
    QStringList ignored;
    for (const auto& [name, value] : options) {
        const QByteArray n = name.toUtf8();
        const QByteArray v = value.toUtf8();
        // Private options are looked up first, then the context's generic ones. A name found in
        // neither is collected and skipped; a value the option refuses throws.
        void* target = e->priv_data && av_opt_find(e->priv_data, n.constData(), nullptr, 0, 0) ? e->priv_data
                       : av_opt_find(e, n.constData(), nullptr, 0, 0)                            ? static_cast<void*>(e)
                                                                                                 : nullptr;
        if (!target) {
            ignored << name;
            continue;
        }
        const int ret = av_opt_set(target, n.constData(), v.constData(), 0);
        if (ret < 0) throw MediaError(ret, QStringLiteral("Setting the encoder's option '%1' to '%2'").arg(name, value));
    }
    return ignored;
}

}  // namespace

av::CodecContextPtr TaskRun::OpenDecoder(const Job& job) const {
    const AVCodecParameters* params = job.in->params;
    // The decoder libavcodec registers for the stream's codec id; none found throws naming the
    // stream and the file.
    const AVCodec* codec = avcodec_find_decoder(params->codec_id);
    if (!codec)
        throw MediaError(AVERROR_DECODER_NOT_FOUND, QStringLiteral("No decoder for stream %1 (%2) of '%3'")
                                                        .arg(StreamName(job.planned),
                                                             QString::fromUtf8(avcodec_get_name(params->codec_id)),
                                                             job.input->Name()));
    av::CodecContextPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx) throw MediaError(AVERROR(ENOMEM), QStringLiteral("Allocating a decoder"));
    int ret = avcodec_parameters_to_context(ctx.get(), params);
    if (ret < 0) throw MediaError(ret, QStringLiteral("Preparing the decoder of stream %1").arg(StreamName(job.planned)));
    // Lets the decoder read packet timestamps in the input stream's time base.
    ctx->pkt_timebase = job.in->timeBase;
    // Subtitles are decoded whole per packet by avcodec_decode_subtitle2, so no thread count is
    // set for them.
    if (params->codec_type != AVMEDIA_TYPE_SUBTITLE) {
        const int threads = spec_.inputs[job.planned.input].settings.threads;
        // Frame threads each hold pictures of their own and keep more
        // pictures in flight; behind an encoder that fills the machine they
        // buy no speed, so one thread decodes there unless -threads says.
        // A task sharing the machine with others decodes on its share.
        ctx->thread_count = threads >= 0 ? threads : (job.lean ? 1 : spec_.cores);
    }
    ret = avcodec_open2(ctx.get(), codec, nullptr);
    if (ret < 0) throw MediaError(ret, QStringLiteral("Opening the decoder of stream %1 of '%2'")
                                           .arg(StreamName(job.planned), job.input->Name()));
    return ctx;
}

void TaskRun::CountDecodeError(Job& job) { ++job.decodeErrors; }

av::FramePtr TaskRun::ReceiveDecoded(AVCodecContext* decoder, Job& job) {
    av::FramePtr frame(av_frame_alloc());
    if (!frame) throw MediaError(AVERROR(ENOMEM), QStringLiteral("Allocating a frame"));
    // EAGAIN and EOF both mean nothing more is ready now.
    const int ret = avcodec_receive_frame(decoder, frame.get());
    if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return {};
    // A failed receive is counted like a failed packet and also ends this round of receiving, as
    // callers stop at a null frame.
    if (ret < 0) {
        CountDecodeError(job);
        return {};
    }
    return frame;
}

bool TaskRun::AnnounceStream(Job& job, const AVCodecContext* encoder) {
    // The output stream's parameters come from the opened encoder, so this runs after
    // avcodec_open2.
    int ret = avcodec_parameters_from_context(job.out->codecpar, encoder);
    if (ret < 0) throw MediaError(ret, QStringLiteral("Setting up output stream #0:%1").arg(job.outIndex));
    job.out->time_base = encoder->time_base;
    if (encoder->codec_type == AVMEDIA_TYPE_VIDEO) {
        job.out->avg_frame_rate = encoder->framerate;
        job.out->sample_aspect_ratio = encoder->sample_aspect_ratio;
    }
    // A ready item carries no packet; it tells the writer this stream is set up. False means the
    // writer no longer takes items.
    MuxItem item;
    item.stream = job.outIndex;
    item.ready = true;
    return mux_->Push(std::move(item));
}

bool TaskRun::Encode(Job& job, AVCodecContext* encoder, const AVFrame* frame) {
    // Progress follows video only and only rises, since frames arrive in presentation order.
    if (frame && encoder->codec_type == AVMEDIA_TYPE_VIDEO && frame->pts != AV_NOPTS_VALUE) {
        const std::int64_t us = av_rescale_q(frame->pts, encoder->time_base, AV_TIME_BASE_Q);
        if (us > progress_.positionUs.load()) progress_.positionUs.store(us);
    }
    // A null frame starts flushing; EOF means the encoder has already been flushed and is not an
    // error.
    int ret = avcodec_send_frame(encoder, frame);
    if (ret < 0 && ret != AVERROR_EOF)
        throw MediaError(ret, QStringLiteral("Encoding output stream #0:%1").arg(job.outIndex));
    // Drains every packet the encoder has ready. Each is handed to the writer in the encoder's
    // time base, where the writer can rescale it.
    for (;;) {
        av::PacketPtr packet(av_packet_alloc());
        if (!packet) throw MediaError(AVERROR(ENOMEM), QStringLiteral("Allocating a packet"));
        ret = avcodec_receive_packet(encoder, packet.get());
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return true;
        if (ret < 0) throw MediaError(ret, QStringLiteral("Encoding output stream #0:%1").arg(job.outIndex));
        MuxItem item;
        item.stream = job.outIndex;
        item.packet = std::move(packet);
        item.timeBase = encoder->time_base;
        // False here means the writer is gone; the caller stops without flushing.
        if (!mux_->Push(std::move(item))) return false;
    }
}

void TaskRun::DecodeVideo(Job& job) {
    av::CodecContextPtr decoder = OpenDecoder(job);
    FrameQueue& out = *job.decoded;
    const AVRational tb = job.in->timeBase;
    // Without a known rate, 25 fps is assumed for making up missing timestamps.
    const AVRational rate = job.in->frameRate.num > 0 ? job.in->frameRate : AVRational{25, 1};
    // Ticks per frame in the stream's time base, at least 1. Example: time base 1/90000 at 25/1
    // gives 3600.
    const std::int64_t step = std::max<std::int64_t>(1, av_rescale_q(1, av_inv_q(rate), tb));
    std::int64_t lastPts = AV_NOPTS_VALUE;
    // The hook, the filters and the encoder see the picture as shown.
    detail::UprightFrames upright(job.in->rotation);

    // Passes every frame the decoder has ready; false when the next stage
    // needs no more.
    auto receive = [&]() {
        for (;;) {
            av::FramePtr frame = ReceiveDecoded(decoder.get(), job);
            if (!frame) return true;
            std::int64_t pts = frame->best_effort_timestamp;
            // A frame without a timestamp gets 0 if first, else the previous one plus a step; with
            // the example above, 0 then 3600.
            if (pts == AV_NOPTS_VALUE) pts = lastPts == AV_NOPTS_VALUE ? 0 : lastPts + step;
            frame->pts = pts;
            lastPts = pts;
            // Rotated sources are turned upright here, so later stages see the displayed
            // orientation.
            upright.Apply(frame.get());
            if (!out.Push(std::move(frame))) return false;
        }
    };

    av::PacketPtr packet;
    bool more = true;
    while (more && job.packets->Pop(packet)) {
        // Pass waits while paused and returns false once the task is aborted.
        if (!control_.Pass()) return;
        // Lean: a picture is decoded only once the next stage has room for
        // it, rather than decoded ahead and held while the push waits.
        if (job.lean && !out.WaitForRoom()) {
            // An aborted task leaves at once; otherwise the next stage dropped its queue and
            // decoding stops.
            if (control_.Aborted()) return;
            more = false;
            break;
        }
        const int ret = avcodec_send_packet(decoder.get(), packet.get());
        // EAGAIN is not counted; other failures count toward the warning at the end, and decoding
        // goes on.
        if (ret < 0 && ret != AVERROR(EAGAIN)) CountDecodeError(job);
        more = receive();
    }
    if (control_.Aborted()) return;
    // A normal end sends the flush packet so that the decoder's buffered frames come out.
    if (more) {
        avcodec_send_packet(decoder.get(), nullptr);
        receive();
    } else {
        // Tells the demuxing side that this stream needs no more packets.
        job.packets->Drop();
    }
    if (job.decodeErrors > 0)
        control_.Warn(QStringLiteral("%1 packets of stream %2 of '%3' could not be decoded")
                          .arg(job.decodeErrors)
                          .arg(StreamName(job.planned), job.input->Name()));
    // Without this the next stage would wait forever for more frames.
    out.Finish();
}

void TaskRun::HookVideo(Job& job) {
    std::unique_ptr<HookConverter> converter;
    const AVPixelFormat forced = spec_.output.pixelFormat.isEmpty()
                                     ? AV_PIX_FMT_NONE
                                     : av_get_pix_fmt(spec_.output.pixelFormat.toUtf8().constData());
    av::FramePtr frame;
    for (;;) {
        // Lean: a picture is taken only once the encoder has room for it.
        if (job.lean && !job.hooked->WaitForRoom()) {
            if (control_.Aborted()) return;
            job.decoded->Drop();
            return;
        }
        if (!job.decoded->Pop(frame)) break;
        if (!control_.Pass()) return;
        // Built once from the first frame, because the format to hand back depends on the decoded
        // pixel format as well as the encoder, -pix_fmt and whether a region is set.
        if (!converter) {
            const AVPixelFormat back =
                HookReturnFormat(static_cast<AVPixelFormat>(frame->format), job.planned.encoder, forced,
                                 static_cast<bool>(hooks_.region));
            converter = std::make_unique<HookConverter>(hooks_.hook, hooks_.region, back);
        }
        // The hook gets the frame's time in microseconds.
        converter->Apply(&frame, av_rescale_q(frame->pts, job.in->timeBase, AV_TIME_BASE_Q));
        if (!job.hooked->Push(std::move(frame))) {
            // The encoder no longer wants frames, so the decoder stage is told to stop too.
            job.decoded->Drop();
            return;
        }
    }
    if (control_.Aborted()) return;
    // Sent only on a normal end; after an abort every queue is already woken.
    job.hooked->Finish();
}

void TaskRun::EncodeVideo(Job& job) {
    // With a hook the encoder reads its output; otherwise it reads the decoder's frames directly.
    FrameQueue& in = job.hooked ? *job.hooked : *job.decoded;
    const OutputSettings& o = spec_.output;
    const AVCodec* codec = job.planned.encoder;
    // A muxer that needs a constant cadence gets an fps stage, which duplicates or drops pictures.
    const bool constantRate = !VariableFrameRateMuxer(output_->oformat);
    const bool realVideo = codec->id == AV_CODEC_ID_RV10 || codec->id == AV_CODEC_ID_RV20;
    // Only RV10/RV20 written into the rm muxer get the RealMedia packet-size rate control.
    const bool realMedia = realVideo && std::strcmp(output_->oformat->name, "rm") == 0;
    // A VAAPI encoder takes its pictures on the device: they are uploaded at
    // the end of the chain, as NV12. (The plan keeps such an encoder only
    // where it opened.) Should the device or the encoder not open after
    // all, the software encoder takes over, with a note in the log.
    std::unique_ptr<AVBufferRef, void (*)(AVBufferRef*)> hwDevice(nullptr, [](AVBufferRef* b) { av_buffer_unref(&b); });
    // False when the hardware encoder has no software counterpart; otherwise the codec is switched
    // and the device released, so the next configure builds a software chain.
    const auto useSoftware = [&](const QString& what) {
        const QString software = SoftwareEncoderFor(QString::fromUtf8(codec->name));
        const AVCodec* fallback = software.isEmpty() ? nullptr : avcodec_find_encoder_by_name(software.toUtf8().constData());
        if (!fallback) return false;
        log_(QStringLiteral("The hardware encoder %1 %2; using %3 instead").arg(QString::fromUtf8(codec->name), what, software));
        codec = fallback;
        hwDevice.reset();
        return true;
    };
    // An encoder whose first pixel format is VAAPI takes its pictures on the device.
    if (codec->pix_fmts && codec->pix_fmts[0] == AV_PIX_FMT_VAAPI) {
        AVBufferRef* device = nullptr;
        const int ret = av_hwdevice_ctx_create(&device, AV_HWDEVICE_TYPE_VAAPI, nullptr, nullptr, 0);
        if (ret >= 0) hwDevice.reset(device);
        else if (!useSoftware(QStringLiteral("found no device")))
            throw MediaError(ret, QStringLiteral("Opening the VAAPI device for %1").arg(QString::fromUtf8(codec->name)));
    }

    // -r takes precedence over the input's rate, and 25 fps is the last resort.
    AVRational rate = o.frameRate ? AVRational{o.frameRate->num, o.frameRate->den} : job.in->frameRate;
    if (rate.num <= 0 || rate.den <= 0) rate = AVRational{25, 1};
    // Codecs with a fixed list of rates get the nearest one, with a log line if it differs from
    // the rate asked for.
    if (codec->supported_framerates) {
        const AVRational nearest = codec->supported_framerates[av_find_nearest_q_idx(rate, codec->supported_framerates)];
        if (av_cmp_q(nearest, rate) != 0)
            log_(QStringLiteral("%1 cannot encode %2/%3 frames per second; using %4/%5")
                     .arg(QString::fromUtf8(codec->name))
                     .arg(rate.num)
                     .arg(rate.den)
                     .arg(nearest.num)
                     .arg(nearest.den));
        rate = nearest;
    }

    Graph graph;
    av::CodecContextPtr encoder;
    AVRational sinkTb{1, 1};
    std::int64_t lastPts = AV_NOPTS_VALUE;
    int width = 0, height = 0, format = -1;

    // Run on the first frame, since size, pixel format and aspect come from it. Returns the
    // writer's answer to the ready item.
    auto configure = [&](const AVFrame* first) {
        width = first->width;
        height = first->height;
        format = first->format;
        AVRational sar = first->sample_aspect_ratio;
        // An unknown aspect is passed to the buffer source as 0/1, meaning unset.
        if (sar.num <= 0 || sar.den <= 0) sar = AVRational{0, 1};
        // Example: a 1920x1080 frame with format 0, time base 1/90000 and unknown aspect gives
        // "video_size=1920x1080:pix_fmt=0:time_base=1/90000:pixel_aspect=0/1".
        QString args = QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=%4/%5:pixel_aspect=%6/%7")
                           .arg(width)
                           .arg(height)
                           .arg(format)
                           .arg(job.in->timeBase.num)
                           .arg(job.in->timeBase.den)
                           .arg(sar.num)
                           .arg(std::max(sar.den, 1));
        if (job.in->frameRate.num > 0)
            args += QStringLiteral(":frame_rate=%1/%2").arg(job.in->frameRate.num).arg(job.in->frameRate.den);
        QStringList chain;
        if (!o.videoFilters.isEmpty()) chain << o.videoFilters;
        // A scale stage is added only when both width and height are given.
        if (o.width > 0 && o.height > 0) chain << QStringLiteral("scale=%1:%2").arg(o.width).arg(o.height);
        // The rate and the length are settled before the pixel format: the
        // fps stage holds pictures back, and those are smaller in the
        // decoder's format than in a wide one such as ProRes' 4:2:2 10-bit;
        // frames it drops are then never converted.
        if (constantRate) chain << QStringLiteral("fps=%1/%2").arg(rate.num).arg(rate.den);
        if (o.durationUs) chain << QStringLiteral("trim=duration=") + Seconds(*o.durationUs);
        // Where a size-fitting scale goes if needed: after fps and trim, before the format stage.
        const qsizetype fitAt = chain.size();
        QStringList formats;
        // The device path forces nv12 for hwupload. Otherwise -pix_fmt is used, or the encoder's
        // whole list so the graph picks the cheapest conversion.
        if (hwDevice) {
            formats << QStringLiteral("nv12");
        } else if (!o.pixelFormat.isEmpty()) {
            formats << o.pixelFormat;
        } else if (codec->pix_fmts) {
            for (const AVPixelFormat* f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; ++f)
                formats << QString::fromUtf8(av_get_pix_fmt_name(*f));
        }
        if (!formats.isEmpty()) chain << QStringLiteral("format=pix_fmts=") + formats.join(QLatin1Char('|'));
        if (hwDevice) chain << QStringLiteral("hwupload");
        graph = BuildGraph(true, args, chain.join(QLatin1Char(',')), hwDevice.get());
        // The graph is built once to learn the size that reaches the sink; a size the encoder
        // refuses causes a rebuild with the scale inserted.
        if (realVideo || NeedsEvenSize(QString::fromUtf8(codec->name))) {
            // RealVideo takes only some sizes, and several encoders only even
            // sides; a picture one cannot take is scaled to the nearest one it
            // can, before the format stage (the scale keeps the display shape).
            const QSize have(av_buffersink_get_w(graph.sink), av_buffersink_get_h(graph.sink));
            const QSize fit = realVideo ? FitRealVideoSize(have)
                                        : QSize(std::max(2, have.width() & ~1), std::max(2, have.height() & ~1));
            if (fit != have) {
                log_(QStringLiteral("%1 cannot encode %2x%3 pictures; scaling to %4x%5")
                         .arg(QString::fromUtf8(codec->name))
                         .arg(have.width())
                         .arg(have.height())
                         .arg(fit.width())
                         .arg(fit.height()));
                chain.insert(fitAt, QStringLiteral("scale=%1:%2").arg(fit.width()).arg(fit.height()));
                graph = BuildGraph(true, args, chain.join(QLatin1Char(',')), hwDevice.get());
            }
        }
        // Needed by drain to rescale sink timestamps into the encoder's time base.
        sinkTb = av_buffersink_get_time_base(graph.sink);

        encoder.reset(avcodec_alloc_context3(codec));
        if (!encoder) throw MediaError(AVERROR(ENOMEM), QStringLiteral("Allocating an encoder"));
        AVCodecContext* e = encoder.get();
        e->width = av_buffersink_get_w(graph.sink);
        e->height = av_buffersink_get_h(graph.sink);
        e->pix_fmt = static_cast<AVPixelFormat>(av_buffersink_get_format(graph.sink));
        // The encoder takes the frames context the hwupload stage created on the device.
        if (hwDevice && !(e->hw_frames_ctx = av_buffer_ref(av_buffersink_get_hw_frames_ctx(graph.sink))))
            throw MediaError(AVERROR(EINVAL), QStringLiteral("The filters give no pictures on the device"));
        // -aspect sets the display shape, and multiplying it by height/width gives the pixel
        // shape. Example: 16:9 at 1440x1080 gives 16/9 × 1080/1440 = 4/3.
        e->sample_aspect_ratio = o.aspect ? av_mul_q(AVRational{o.aspect->num, o.aspect->den}, AVRational{e->height, e->width})
                                          : av_buffersink_get_sample_aspect_ratio(graph.sink);
        // With time base 1/rate, encoder timestamps count frames.
        e->time_base = av_inv_q(rate);
        e->framerate = rate;
        e->color_range = first->color_range;
        e->colorspace = first->colorspace;
        e->color_primaries = first->color_primaries;
        e->color_trc = first->color_trc;
        e->chroma_sample_location = first->chroma_location;
        if (o.videoBitRate) e->bit_rate = *o.videoBitRate;
        if (o.qscale) {
            e->flags |= AV_CODEC_FLAG_QSCALE;
            // -q is a quantiser scale; FF_QP2LAMBDA turns it into the lambda units global_quality
            // uses.
            e->global_quality = static_cast<int>(FF_QP2LAMBDA * *o.qscale);
        }
        if (o.gopSize) e->gop_size = *o.gopSize;
        if (o.maxRate) e->rc_max_rate = *o.maxRate;
        if (o.minRate) e->rc_min_rate = *o.minRate;
        if (o.bufferSize) e->rc_buffer_size = static_cast<int>(*o.bufferSize);
        // Replaces any -b:v, -maxrate and -bufsize values set above.
        if (realMedia) {
            // The muxer refuses large video packets: the rate control keeps
            // every frame under that, raising the quantiser where needed.
            const RealVideoRateControl rc = RealMediaRateControl(o.videoBitRate ? *o.videoBitRate : 0, av_q2d(rate));
            e->rc_buffer_size = rc.BufferBits;
            e->rc_max_rate = rc.MaxRate;
            e->bit_rate = rc.BitRate;
        }
        // Without -threads, thread_count 0 lets libavcodec choose.
        e->thread_count = o.threads.value_or(0);
        if (o.videoStrict) e->strict_std_compliance = *o.videoStrict;
        if (o.videoTag) e->codec_tag = *o.videoTag;
        // x265 prints its configuration to standard error, past FFmpeg's
        // log; only its errors are worth showing.
        if (std::strcmp(codec->name, "libx265") == 0) av_opt_set(e->priv_data, "x265-params", "log-level=error", 0);
        // Set after the fields above, so a named option that reaches one of those fields replaces
        // its value.
        for (const QString& name : SetEncoderOptions(e, o.videoEncoderOptions))
            log_(QStringLiteral("%1 has no option '%2'; ignored").arg(QString::fromUtf8(codec->name), name));
        // Muxers that want codec headers out of band get them from the encoder's extradata.
        if (output_->oformat->flags & AVFMT_GLOBALHEADER) e->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        CheckExperimental(codec, e->strict_std_compliance);
        const int ret = avcodec_open2(e, codec, nullptr);
        if (ret < 0)
            throw MediaError(ret, QStringLiteral("Error while opening encoder for output stream #0:%1 - maybe "
                                                 "incorrect parameters such as bit_rate, rate, width or height")
                                      .arg(job.outIndex));
        if (o.videoTag) job.out->codecpar->codec_tag = *o.videoTag;
        return AnnounceStream(job, e);
    };

    // Encodes what the graph has ready. False when the graph has ended (-t)
    // or the writer is gone.
    bool writerGone = false;
    // Returns true when the graph needs more input and false when it has ended or the writer is
    // gone; writerGone tells the two apart.
    auto drain = [&]() {
        for (;;) {
            av::FramePtr filtered(av_frame_alloc());
            if (!filtered) throw MediaError(AVERROR(ENOMEM), QStringLiteral("Allocating a frame"));
            const int ret = av_buffersink_get_frame(graph.sink, filtered.get());
            if (ret == AVERROR(EAGAIN)) return true;
            if (ret == AVERROR_EOF) return false;
            if (ret < 0) throw MediaError(ret, QStringLiteral("Filtering video"));
            std::int64_t pts = filtered->pts;
            // Round-to-nearest into frame ticks. Example: sink time base 1/90000, rate 25, pts
            // 7200 gives 2. PASS_MINMAX lets INT64 extremes through unchanged.
            if (pts != AV_NOPTS_VALUE)
                pts = av_rescale_q_rnd(pts, sinkTb, encoder->time_base,
                                       static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
            else
                pts = lastPts == AV_NOPTS_VALUE ? 0 : lastPts + 1;
            // A frame that lands on the tick of the one before it is dropped.
            if (lastPts != AV_NOPTS_VALUE && pts <= lastPts) continue;
            lastPts = pts;
            filtered->pts = pts;
            // Clears the decoder's frame type so the encoder chooses its own frame types.
            filtered->pict_type = AV_PICTURE_TYPE_NONE;
            if (!Encode(job, encoder.get(), filtered.get())) {
                writerGone = true;
                return false;
            }
        }
    };

    // Without a known source rate, the output rate is used for the per-frame length.
    const AVRational sourceRate = job.in->frameRate.num > 0 ? job.in->frameRate : rate;
    // Ticks one frame lasts in the input time base, used when a frame carries no duration.
    const std::int64_t frameTicks = std::max<std::int64_t>(1, av_rescale_q(1, av_inv_q(sourceRate), job.in->timeBase));
    std::int64_t endPts = 0;
    bool ended = false;
    av::FramePtr frame;
    while (!ended && in.Pop(frame)) {
        if (!control_.Pass()) return;
        if (!graph.graph) {
            bool announced = false;
            try {
                // If setting up with the hardware encoder fails, the software one is tried once. A
                // second failure, or no software counterpart, throws.
                announced = configure(frame.get());
            } catch (const MediaError&) {
                if (!hwDevice || !useSoftware(QStringLiteral("did not open"))) throw;
                encoder.reset();
                graph = Graph{};
                announced = configure(frame.get());
            }
            // False means the writer took no ready item, so nothing more is sent.
            if (!announced) return;
        } else if (frame->width != width || frame->height != height || frame->format != format) {
            throw MediaError(AVERROR_PATCHWELCOME,
                             QStringLiteral("The picture size or format of stream %1 of '%2' changes within the video")
                                 .arg(StreamName(job.planned), job.input->Name()));
        }
        if (frame->pts != AV_NOPTS_VALUE) {
            // Example: pts 3600, no duration, time base 1/90000 at 25 fps gives an end of 3600 +
            // 3600 = 7200.
            const std::int64_t length = frame->pkt_duration > 0 ? frame->pkt_duration : frameTicks;
            endPts = std::max(endPts, frame->pts + length);
        }
        const int ret = av_buffersrc_add_frame(graph.source, frame.get());
        if (ret < 0 && ret != AVERROR_EOF) throw MediaError(ret, QStringLiteral("Filtering video"));
        // Stops at a source EOF, or when drain reports the trim ended the graph or the writer went
        // away.
        ended = ret == AVERROR_EOF || !drain();
    }
    if (control_.Aborted() || writerGone) return;
    if (ended) {
        // The trim ended output early: the upstream stage is told to stop.
        in.Drop();
    } else {
        // An input that produced no frame never configured the graph or the encoder.
        if (!graph.graph)
            throw MediaError(AVERROR_INVALIDDATA, QStringLiteral("No video frame could be decoded from stream %1 of '%2'")
                                                      .arg(StreamName(job.planned), job.input->Name()));
        // The input ends where its last frame ends, so that a constant-rate
        // output keeps that frame's time too.
        const int ret = av_buffersrc_close(graph.source, endPts, AV_BUFFERSRC_FLAG_PUSH);
        if (ret < 0 && ret != AVERROR_EOF) throw MediaError(ret, QStringLiteral("Filtering video"));
        drain();
        if (writerGone) return;
    }
    // A flush that fails to reach the writer leaves the mux stream unfinished; the writer has
    // already gone.
    if (Encode(job, encoder.get(), nullptr)) mux_->Finish();
}

// Decodes, filters and encodes audio on one thread, so audio has no frame queue of its own.
void TaskRun::ConvertAudio(Job& job) {
    av::CodecContextPtr decoder = OpenDecoder(job);
    const OutputSettings& o = spec_.output;
    const AVCodec* codec = job.planned.encoder;
    Graph graph;
    av::CodecContextPtr encoder;
    AVRational sinkTb{1, 1};
    std::int64_t nextPts = AV_NOPTS_VALUE;
    int rate = 0;
    bool writerGone = false;

    auto configure = [&](AVFrame* first) {
        // The abuffer needs a named layout, so an unspecified order becomes the default layout for
        // the same channel count.
        if (first->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
            const int channels = first->ch_layout.nb_channels;
            av_channel_layout_uninit(&first->ch_layout);
            av_channel_layout_default(&first->ch_layout, channels);
        }
        rate = first->sample_rate;
        // One %1 fills both the time base and the rate. Example: 48000 Hz fltp stereo gives
        // "time_base=1/48000:sample_rate=48000:sample_fmt=fltp:channel_layout=stereo".
        const QString args = QStringLiteral("time_base=1/%1:sample_rate=%1:sample_fmt=%2:channel_layout=%3")
                                 .arg(first->sample_rate)
                                 .arg(QString::fromUtf8(av_get_sample_fmt_name(static_cast<AVSampleFormat>(first->format))))
                                 .arg(ChannelLayoutText(first->ch_layout));
        QStringList chain;
        // 256 is unity volume and is skipped; 512 gives "volume=2.000000".
        if (o.volume && *o.volume != 256)
            chain << QStringLiteral("volume=%1").arg(QString::number(*o.volume / 256.0, 'f', 6));
        QStringList format;
        if (codec->sample_fmts) {
            QStringList names;
            for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
                names << QString::fromUtf8(av_get_sample_fmt_name(*f));
            format << QStringLiteral("sample_fmts=") + names.join(QLatin1Char('|'));
        }
        // -ar and -ac take precedence over the encoder's own lists; with neither, aformat lets the
        // graph pick within what the encoder supports.
        if (o.sampleRate > 0) {
            format << QStringLiteral("sample_rates=%1").arg(o.sampleRate);
        } else if (codec->supported_samplerates) {
            QStringList rates;
            // The rate list ends at 0 and the layout list below at a layout with no channels.
            for (const int* r = codec->supported_samplerates; *r; ++r) rates << QString::number(*r);
            format << QStringLiteral("sample_rates=") + rates.join(QLatin1Char('|'));
        }
        if (o.channels > 0) {
            AVChannelLayout layout{};
            av_channel_layout_default(&layout, o.channels);
            format << QStringLiteral("channel_layouts=") + ChannelLayoutText(layout);
            av_channel_layout_uninit(&layout);
        } else if (codec->ch_layouts) {
            QStringList layouts;
            for (const AVChannelLayout* l = codec->ch_layouts; l->nb_channels; ++l) layouts << ChannelLayoutText(*l);
            format << QStringLiteral("channel_layouts=") + layouts.join(QLatin1Char('|'));
        }
        // The constraints become options of one aformat stage, joined by ':'.
        if (!format.isEmpty()) chain << QStringLiteral("aformat=") + format.join(QLatin1Char(':'));
        if (o.durationUs) chain << QStringLiteral("atrim=duration=") + Seconds(*o.durationUs);
        graph = BuildGraph(false, args, chain.join(QLatin1Char(',')));
        sinkTb = av_buffersink_get_time_base(graph.sink);

        encoder.reset(avcodec_alloc_context3(codec));
        if (!encoder) throw MediaError(AVERROR(ENOMEM), QStringLiteral("Allocating an encoder"));
        AVCodecContext* e = encoder.get();
        e->sample_fmt = static_cast<AVSampleFormat>(av_buffersink_get_format(graph.sink));
        e->sample_rate = av_buffersink_get_sample_rate(graph.sink);
        int ret = av_buffersink_get_ch_layout(graph.sink, &e->ch_layout);
        if (ret < 0) throw MediaError(ret, QStringLiteral("Reading the audio filters' channel layout"));
        // With time base 1/sample_rate, audio timestamps count samples.
        e->time_base = AVRational{1, e->sample_rate};
        if (o.audioBitRate) e->bit_rate = *o.audioBitRate;
        e->thread_count = o.threads.value_or(0);
        if (o.audioStrict) e->strict_std_compliance = *o.audioStrict;
        if (output_->oformat->flags & AVFMT_GLOBALHEADER) e->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        CheckExperimental(codec, e->strict_std_compliance);
        ret = avcodec_open2(e, codec, nullptr);
        if (ret < 0)
            throw MediaError(ret, QStringLiteral("Error while opening encoder for output stream #0:%1 - maybe "
                                                 "incorrect parameters such as bit_rate, rate or channels")
                                      .arg(job.outIndex));
        // Encoders with a fixed frame size get frames of exactly that many samples from the sink.
        if (!(codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) && e->frame_size > 0)
            av_buffersink_set_frame_size(graph.sink, static_cast<unsigned>(e->frame_size));
        return AnnounceStream(job, e);
    };

    auto drain = [&]() {
        for (;;) {
            av::FramePtr filtered(av_frame_alloc());
            if (!filtered) throw MediaError(AVERROR(ENOMEM), QStringLiteral("Allocating a frame"));
            const int ret = av_buffersink_get_frame(graph.sink, filtered.get());
            if (ret == AVERROR(EAGAIN)) return true;
            if (ret == AVERROR_EOF) return false;
            if (ret < 0) throw MediaError(ret, QStringLiteral("Filtering audio"));
            if (filtered->pts != AV_NOPTS_VALUE) filtered->pts = av_rescale_q(filtered->pts, sinkTb, encoder->time_base);
            if (!Encode(job, encoder.get(), filtered.get())) {
                writerGone = true;
                return false;
            }
        }
    };

    bool ended = false;
    // Filters one decoded frame; false once the graph has ended.
    auto filter = [&](AVFrame* frame) {
        // The first frame sets up the graph and the encoder; a refused ready item ends conversion
        // as if the writer had gone.
        if (!graph.graph && !configure(frame)) {
            writerGone = true;
            return false;
        }
        if (frame->sample_rate != rate)
            throw MediaError(AVERROR_PATCHWELCOME, QStringLiteral("The sample rate of stream %1 of '%2' changes")
                                                       .arg(StreamName(job.planned), job.input->Name()));
        std::int64_t pts = frame->best_effort_timestamp;
        // Stream-time pts become sample counts. Example: pts 500 at time base 1/1000 and 48000 Hz
        // gives 24000; a 1024-sample frame sets nextPts to 25024, used if the next frame has no
        // timestamp.
        pts = pts != AV_NOPTS_VALUE ? av_rescale_q(pts, job.in->timeBase, AVRational{1, rate})
                                    : (nextPts == AV_NOPTS_VALUE ? 0 : nextPts);
        frame->pts = pts;
        nextPts = pts + frame->nb_samples;
        // Needed for every frame; the first was already normalised by configure.
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
            const int channels = frame->ch_layout.nb_channels;
            av_channel_layout_uninit(&frame->ch_layout);
            av_channel_layout_default(&frame->ch_layout, channels);
        }
        const int ret = av_buffersrc_add_frame(graph.source, frame);
        // EOF means the atrim has ended the graph.
        if (ret == AVERROR_EOF) return false;
        if (ret < 0) throw MediaError(ret, QStringLiteral("Filtering audio"));
        return drain();
    };
    auto receive = [&]() {
        for (;;) {
            av::FramePtr frame = ReceiveDecoded(decoder.get(), job);
            if (!frame) return true;
            if (!filter(frame.get())) return false;
        }
    };

    av::PacketPtr packet;
    while (!ended && job.packets->Pop(packet)) {
        if (!control_.Pass()) return;
        const int ret = avcodec_send_packet(decoder.get(), packet.get());
        if (ret < 0 && ret != AVERROR(EAGAIN)) CountDecodeError(job);
        // receive returns false when the graph has ended or the writer is gone.
        ended = !receive();
    }
    if (control_.Aborted() || writerGone) return;
    if (ended) {
        // Tells the demuxing side to send no more packets for this stream.
        job.packets->Drop();
    } else {
        // Flushes the decoder so its buffered frames are filtered too.
        avcodec_send_packet(decoder.get(), nullptr);
        ended = !receive();
        if (writerGone) return;
        // The graph is set up from the first decoded frame, so no graph means no audio came out.
        if (!graph.graph)
            throw MediaError(AVERROR_INVALIDDATA, QStringLiteral("No audio could be decoded from stream %1 of '%2'")
                                                      .arg(StreamName(job.planned), job.input->Name()));
        if (!ended) {
            // Closes the graph at the end of the last samples so its buffered audio is released.
            const int ret = av_buffersrc_close(graph.source, nextPts, AV_BUFFERSRC_FLAG_PUSH);
            if (ret < 0 && ret != AVERROR_EOF) throw MediaError(ret, QStringLiteral("Filtering audio"));
            drain();
            if (writerGone) return;
        }
    }
    if (job.decodeErrors > 0)
        control_.Warn(QStringLiteral("%1 packets of stream %2 of '%3' could not be decoded")
                          .arg(job.decodeErrors)
                          .arg(StreamName(job.planned), job.input->Name()));
    // Flushes the encoder, and finishes the mux stream only if the writer took every packet.
    if (Encode(job, encoder.get(), nullptr)) mux_->Finish();
}

void TaskRun::ConvertSubtitles(Job& job) {
    av::CodecContextPtr decoder = OpenDecoder(job);
    const AVCodec* codec = job.planned.encoder;
    av::CodecContextPtr encoder(avcodec_alloc_context3(codec));
    if (!encoder) throw MediaError(AVERROR(ENOMEM), QStringLiteral("Allocating an encoder"));
    // Encoder time base is microseconds, matching the subtitle pts below.
    encoder->time_base = AV_TIME_BASE_Q;
    if (decoder->subtitle_header && decoder->subtitle_header_size > 0) {
        // One extra zeroed byte keeps the copied header terminated.
        encoder->subtitle_header = static_cast<std::uint8_t*>(av_mallocz(decoder->subtitle_header_size + 1));
        if (!encoder->subtitle_header) throw MediaError(AVERROR(ENOMEM), QStringLiteral("Copying a subtitle header"));
        memcpy(encoder->subtitle_header, decoder->subtitle_header, decoder->subtitle_header_size);
        encoder->subtitle_header_size = decoder->subtitle_header_size;
    }
    int ret = avcodec_open2(encoder.get(), codec, nullptr);
    if (ret < 0) throw MediaError(ret, QStringLiteral("Opening the subtitle encoder of output stream #0:%1").arg(job.outIndex));
    // The subtitle stream is announced before any packet, as with video and audio.
    if (!AnnounceStream(job, encoder.get())) return;

    const std::int64_t limitUs = spec_.output.durationUs.value_or(-1);
    // One reusable 1 MiB buffer receives each encoded subtitle.
    std::vector<std::uint8_t> buffer(1 << 20);
    av::PacketPtr packet;
    bool done = false;
    while (!done && job.packets->Pop(packet)) {
        if (!control_.Pass()) return;
        av::SubtitlePtr subtitle(new AVSubtitle{});
        int got = 0;
        ret = avcodec_decode_subtitle2(decoder.get(), subtitle.get(), &got, packet.get());
        if (ret < 0) {
            CountDecodeError(job);
            continue;
        }
        // Subtitles with no rectangles produce no output packet.
        if (!got || subtitle->num_rects == 0) continue;
        std::int64_t pts = subtitle->pts;
        // A subtitle without its own pts takes the packet's, rescaled to microseconds.
        if (pts == AV_NOPTS_VALUE) pts = av_rescale_q(packet->pts, job.in->timeBase, AV_TIME_BASE_Q);
        // Display times are in milliseconds. Example: pts 10000000 µs with a start of 500 ms gives
        // 10500000.
        pts += static_cast<std::int64_t>(subtitle->start_display_time) * 1000;
        // With -t, the first subtitle starting at or after the limit ends conversion.
        if (limitUs >= 0 && pts >= limitUs) {
            done = true;
            break;
        }
        subtitle->pts = pts;
        // The display window is moved to start at 0, leaving its duration in the end time.
        // Example: start 500 and end 2500 become 0 and 2000, so the packet lasts 2000000 µs.
        subtitle->end_display_time -= subtitle->start_display_time;
        subtitle->start_display_time = 0;
        const int size = avcodec_encode_subtitle(encoder.get(), buffer.data(), static_cast<int>(buffer.size()), subtitle.get());
        if (size < 0) throw MediaError(size, QStringLiteral("Encoding subtitles of output stream #0:%1").arg(job.outIndex));
        av::PacketPtr out(av_packet_alloc());
        if (!out || av_new_packet(out.get(), size) < 0) throw MediaError(AVERROR(ENOMEM), QStringLiteral("Allocating a packet"));
        memcpy(out->data, buffer.data(), static_cast<std::size_t>(size));
        // Subtitle packets are intra-only, so decoding and presentation times coincide.
        out->pts = out->dts = pts;
        out->duration = static_cast<std::int64_t>(subtitle->end_display_time) * 1000;
        MuxItem item;
        item.stream = job.outIndex;
        item.packet = std::move(out);
        item.timeBase = AV_TIME_BASE_Q;
        if (!mux_->Push(std::move(item))) return;
    }
    if (control_.Aborted()) return;
    // With the limit reached, the demuxing side is told to stop sending this stream.
    if (done) job.packets->Drop();
    // Reached on a normal end or at the -t limit; subtitle encoders need no flush.
    mux_->Finish();
}

}  // namespace corvane::encode
