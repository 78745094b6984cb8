// The player's sound: decoding and resampling into a queue of samples, and
// the output that pulls them (an SDL2 device, or a thread of ours pacing
// them by the wall clock when no device opens). The samples handed out
// drive the audio clock.
#include "media/player_session.h"
#include "media/player_sound.h"
#include "platform/sdl_audio_lock.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstring>

namespace corvane::player {

namespace {

// How much sound is kept decoded ahead of the device.
constexpr std::int64_t kSampleQueueUs = 300000;
constexpr int kDeviceSamples = 1024;
// How much sound before a seek's target is decoded all the same.
constexpr std::int64_t kAudioLeadInUs = 500000;

void SdlCallback(void* userdata, Uint8* stream, int len) { static_cast<Session*>(userdata)->FillAudio(stream, len); }

}  // namespace

int EffectiveVolume(int volume, bool mute) { return mute ? 0 : std::clamp(volume, 0, SDL_MIX_MAXVOLUME); }

void MixSamples(std::uint8_t* out, const std::uint8_t* in, int bytes, int level) {
    std::memset(out, 0, static_cast<std::size_t>(std::max(bytes, 0)));
    level = std::clamp(level, 0, SDL_MIX_MAXVOLUME);
    if (bytes <= 0 || level == 0) return;
    // Added onto silence, SDL's mix is the scaled sample itself.
    SDL_MixAudioFormat(out, in, AUDIO_S16SYS, static_cast<Uint32>(bytes), level);
}

bool CutSamplesBefore(SampleChunk& chunk, std::int64_t us, int rate, int frameBytes) {
    if (frameBytes <= 0 || rate <= 0) return !chunk.bytes.empty();
    if (chunk.used > 0) {
        const std::size_t used = std::min(chunk.used, chunk.bytes.size());
        chunk.bytes.erase(chunk.bytes.begin(), chunk.bytes.begin() + static_cast<std::ptrdiff_t>(used));
        chunk.ptsUs += static_cast<std::int64_t>(used / static_cast<std::size_t>(frameBytes)) * 1000000 / rate;
        chunk.used = 0;
    }
    const auto count = static_cast<std::int64_t>(chunk.bytes.size()) / frameBytes;
    if (chunk.ptsUs >= us) return count > 0;
    if (chunk.ptsUs + count * 1000000 / rate <= us) return false;
    const std::int64_t cut = std::min((us - chunk.ptsUs) * rate / 1000000, count);
    chunk.bytes.erase(chunk.bytes.begin(), chunk.bytes.begin() + static_cast<std::ptrdiff_t>(cut * frameBytes));
    chunk.ptsUs = us;
    return cut < count;
}

void Session::OpenAudioOutput() {
    AudioState& a = *audio_;
    const AVCodecContext& codec = *a.decoder;
    a.rate = std::clamp(codec.sample_rate > 0 ? codec.sample_rate : 44100, 8000, 192000);
    a.channels = std::clamp(codec.ch_layout.nb_channels, 1, 2);
    {
        const std::lock_guard lock(SdlAudioMutex());
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            a.sdlStarted = true;
            SDL_AudioSpec want{};
            want.freq = a.rate;
            want.format = AUDIO_S16SYS;
            want.channels = static_cast<Uint8>(a.channels);
            want.samples = kDeviceSamples;
            want.callback = &SdlCallback;
            want.userdata = this;
            SDL_AudioSpec have{};
            a.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                           SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
            if (a.device != 0) {
                a.rate = have.freq;
                a.channels = have.channels;
                a.bufferBytes = static_cast<int>(have.size);
            }
        }
    }
    a.bytesPerSecond = a.rate * a.channels * 2;
    if (a.device == 0) {
        // No sound card (or no sound server): the samples are paced out by
        // our own thread, one device-sized buffer at a time.
        a.bufferBytes = kDeviceSamples * a.channels * 2;
        a.latencyBytes = 0;
    } else {
        // What SDL asks for next starts playing after the buffer playing now.
        a.latencyBytes = a.bufferBytes;
    }
    a.scratch.assign(static_cast<std::size_t>(a.bufferBytes), 0);
}

void Session::StartAudioOutput() {
    AudioState& a = *audio_;
    {
        const std::lock_guard lock(SdlAudioMutex());
        if (a.device != 0) {
            SDL_PauseAudioDevice(a.device, 0);
            return;
        }
    }
    a.pacing = std::thread(&Session::PacingThread, this);
}

void Session::PauseAudioOutput(bool pause) {
    if (!audio_) return;
    const std::lock_guard lock(SdlAudioMutex());
    if (audio_->device != 0) SDL_PauseAudioDevice(audio_->device, pause ? 1 : 0);
}

void Session::CloseAudioOutput() {
    if (!audio_) return;
    AudioState& a = *audio_;
    {
        // Closing waits for a callback in progress; the callback takes only
        // the session's lock, which nobody holds while waiting for this.
        const std::lock_guard lock(SdlAudioMutex());
        if (a.device != 0) SDL_CloseAudioDevice(a.device);
        a.device = 0;
        if (a.sdlStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        a.sdlStarted = false;
    }
    if (a.pacing.joinable()) a.pacing.join();
}

void Session::PacingThread() {
    AudioState& a = *audio_;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(a.bufferBytes));
    const auto period = std::chrono::microseconds(static_cast<std::int64_t>(a.bufferBytes) * 1000000 / a.bytesPerSecond);
    auto next = SteadyClock::now();
    while (!abort_.load()) {
        FillAudio(buffer.data(), a.bufferBytes);
        next += period;
        const auto now = SteadyClock::now();
        if (next < now - 4 * period) next = now;  // fell far behind: no burst to catch up
        std::unique_lock lock(m);
        changed_.wait_until(lock, next, [this] { return abort_.load(); });
    }
}

void Session::FillAudio(std::uint8_t* out, int len) {
    AudioState& a = *audio_;
    std::memset(out, 0, static_cast<std::size_t>(len));
    std::uint8_t* scratch = a.scratch.data();
    const int room = std::min(len, static_cast<int>(a.scratch.size()));
    int filled = 0;
    {
        const std::lock_guard lock(m);
        // Sound and picture start together: until the first picture after
        // an open or a seek is up, the device plays silence.
        if (paused_ || abort_.load()) return;
        if (videoIndex_ >= 0 && showPending_ && !videoEnded_ && NowUs() < audioHoldUntilUs_) return;
        std::int64_t startPts = -1;
        while (filled < room && !samples_.empty()) {
            SampleChunk& chunk = samples_.front();
            const std::size_t left = chunk.bytes.size() - chunk.used;
            if (chunk.serial != serial_) {
                sampleBytes_ -= static_cast<std::int64_t>(left);
                samples_.pop_front();
                continue;
            }
            if (startPts < 0)
                startPts = chunk.ptsUs + static_cast<std::int64_t>(chunk.used) * 1000000 / a.bytesPerSecond;
            const std::size_t n = std::min(left, static_cast<std::size_t>(room - filled));
            std::memcpy(scratch + filled, chunk.bytes.data() + chunk.used, n);
            chunk.used += n;
            filled += static_cast<int>(n);
            sampleBytes_ -= static_cast<std::int64_t>(n);
            if (chunk.used == chunk.bytes.size()) samples_.pop_front();
        }
        if (filled > 0) {
            // What is heard now: these samples start once the device has
            // played what it holds.
            const std::int64_t heard = startPts - a.latencyBytes * 1000000 / a.bytesPerSecond;
            const std::int64_t now = NowUs();
            audioClock_.Set(heard, now, serial_);
            audioClock_.paused = false;
            systemClock_ = audioClock_;
        } else if (audioDecodeEnded_ && !audioEnded_) {
            audioEnded_ = true;
        }
    }
    changed_.notify_all();
    const int level = hooks_.volume ? hooks_.volume() : SDL_MIX_MAXVOLUME;
    if (filled > 0) MixSamples(out, scratch, filled, level);
}

bool Session::PushSamples(const AVFrame& frame, int serial) {
    AudioState& a = *audio_;
    // Sources change format mid-stream now and then: the resampler follows.
    AVChannelLayout inLayout{};
    if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame.ch_layout.nb_channels <= 0)
        av_channel_layout_default(&inLayout, std::max(frame.ch_layout.nb_channels, 1));
    else if (av_channel_layout_copy(&inLayout, &frame.ch_layout) < 0)
        return false;
    if (!a.resampler || av_channel_layout_compare(&inLayout, &a.resamplerIn) != 0 ||
        frame.sample_rate != a.resamplerInRate || frame.format != a.resamplerInFormat) {
        AVChannelLayout outLayout{};
        av_channel_layout_default(&outLayout, a.channels);
        SwrContext* raw = nullptr;
        int ret = swr_alloc_set_opts2(&raw, &outLayout, AV_SAMPLE_FMT_S16, a.rate, &inLayout,
                                      static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr);
        a.resampler.reset(raw);
        av_channel_layout_uninit(&outLayout);
        if (ret >= 0) ret = swr_init(a.resampler.get());
        if (ret < 0) {
            a.resampler.reset();
            av_channel_layout_uninit(&inLayout);
            return false;
        }
        av_channel_layout_uninit(&a.resamplerIn);
        a.resamplerIn = inLayout;  // takes over what inLayout owned
        inLayout = AVChannelLayout{};
        a.resamplerInRate = frame.sample_rate;
        a.resamplerInFormat = frame.format;
    }
    av_channel_layout_uninit(&inLayout);

    const int frameBytes = a.channels * 2;
    const int capacity = swr_get_out_samples(a.resampler.get(), frame.nb_samples);
    if (capacity <= 0) return true;
    SampleChunk chunk;
    chunk.serial = serial;
    chunk.bytes.resize(static_cast<std::size_t>(capacity) * frameBytes);
    std::uint8_t* outPlanes[1] = {chunk.bytes.data()};
    const int got = swr_convert(a.resampler.get(), outPlanes, capacity, const_cast<const std::uint8_t**>(frame.extended_data),
                                frame.nb_samples);
    if (got <= 0) return true;
    chunk.bytes.resize(static_cast<std::size_t>(got) * frameBytes);
    const std::int64_t pts = frame.best_effort_timestamp;
    chunk.ptsUs = pts == AV_NOPTS_VALUE ? a.nextPtsUs : av_rescale_q(pts, a.timeBase, AV_TIME_BASE_Q) - originUs_;
    const std::int64_t spanUs = static_cast<std::int64_t>(got) * 1000000 / a.rate;
    a.nextPtsUs = chunk.ptsUs + spanUs;

    const std::int64_t limit = kSampleQueueUs * a.bytesPerSecond / 1000000;
    std::unique_lock lock(m);
    for (;;) {
        if (abort_.load()) return true;
        if (serial != serial_) {
            // An exact seek going on from this one takes the samples over.
            if (serial != continuedFrom_) return true;
            serial = chunk.serial = serial_;
        }
        // After a seek the sound starts at the target, to the sample.
        if (serial == seekTargetSerial_ && !CutSamplesBefore(chunk, seekTargetUs_, a.rate, frameBytes)) return true;
        if (sampleBytes_ < limit) break;
        changed_.wait(lock);
    }
    sampleBytes_ += static_cast<std::int64_t>(chunk.bytes.size());
    samples_.push_back(std::move(chunk));
    return true;
}

void Session::AudioDecodeThread() {
    AudioState& a = *audio_;
    AVCodecContext* decoder = a.decoder.get();
    int decoderSerial = -1;
    av::FramePtr frame(av_frame_alloc());
    if (!frame) return;
    for (;;) {
        PacketItem item;
        std::int64_t dropBeforeUs = -1;  // the samples before a seek's target are not heard
        bool carried = false;  // the serial goes on from the decoder's without a flush
        {
            std::unique_lock lock(m);
            changed_.wait(lock, [&] { return abort_.load() || !audioPackets_.empty(); });
            if (abort_.load()) return;
            item = std::move(audioPackets_.front());
            audioPackets_.pop_front();
            queuedBytes_ -= item.packet ? item.packet->size : 0;
            changed_.notify_all();
            if (item.serial != serial_) continue;
            if (item.serial == seekTargetSerial_) dropBeforeUs = seekTargetUs_;
            carried = item.serial != decoderSerial && decoderSerial >= 0 && decoderSerial == continuedFrom_;
        }
        // The sound from a long-GOP key frame up to the target would be
        // decoded only to be dropped: packets well before the target are
        // skipped (the decoder still gets the last stretch before it, so
        // that the first heard samples come out whole).
        if (item.packet && dropBeforeUs > 0 && item.packet->pts != AV_NOPTS_VALUE &&
            av_rescale_q(item.packet->pts, a.timeBase, AV_TIME_BASE_Q) - originUs_ + kAudioLeadInUs < dropBeforeUs)
            continue;
        if (item.serial != decoderSerial) {
            if (!carried) {
                avcodec_flush_buffers(decoder);
                a.nextPtsUs = 0;
            }
            decoderSerial = item.serial;
        }
        avcodec_send_packet(decoder, item.packet.get());  // null: drain; a damaged packet is skipped
        while (avcodec_receive_frame(decoder, frame.get()) >= 0) {
            PushSamples(*frame, item.serial);
            av_frame_unref(frame.get());
            if (abort_.load()) return;
        }
        if (!item.packet) {
            avcodec_flush_buffers(decoder);
            decoderSerial = -1;
            const std::lock_guard lock(m);
            if (item.serial == serial_) audioDecodeEnded_ = true;
            changed_.notify_all();
        }
    }
}

}  // namespace corvane::player
