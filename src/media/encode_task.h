#pragma once
// One run of one encoder task: opens the inputs and the output, builds the
// pipeline of stage threads, waits for them and says how it ended.
// Internal to src/media.
//
// Stages and their threads (each joined to the next by a bounded queue):
//   reading (one per input) -> video decoding -> video hook (only when asked)
//   -> video filtering and encoding -> writing;
//   reading -> audio decoding, filtering and encoding -> writing;
//   reading -> subtitle conversion -> writing; copied streams go from
//   reading straight to writing.

#include "media/av_ptr.h"
#include "media/encode_input.h"
#include "media/encode_plan.h"
#include "media/encode_queue.h"
#include "media/ff_encoder.h"
#include "media/option_parser.h"
#include "media/output_io.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace corvane::encode {

struct TaskSpec {
    struct Input {
        QString fileName;
        InputSettings settings;
    };
    std::vector<Input> inputs;
    QString outputFile;
    OutputSettings output;
    bool videoHook = false;
    // The cores this task may use when several run at once (its decoders
    // and encoders default to that many threads); 0: the whole machine.
    int cores = 0;
    bool endWithVideo = false;  // see TOutputOptions::EndWithVideo
};

struct TaskHooks {
    VideoInputHookFunction hook;
    VideoHookRegionFunction region;
};

struct TaskOutcome {
    bool finished = false;
    bool error = false;
    bool stopped = false;
    QString message;
    // A finished task whose first input ended before its stated length:
    // where its packets ended and how long it said it was (microseconds).
    std::int64_t endedEarlyUs = -1;
    std::int64_t expectedUs = -1;
};

// Where a run reports its progress (microseconds), read by the encoder's
// progress timer on the main thread.
struct TaskProgress {
    std::atomic<std::int64_t> positionUs{0};
    std::atomic<std::int64_t> durationUs{-1};
};

using LogFunction = std::function<void(const QString& line)>;

struct MuxItem {
    int stream = -1;
    av::PacketPtr packet;      // null for a "stream ready" notice
    AVRational timeBase{1, 1};
    bool ready = false;        // the stream's parameters are filled in
};

using PacketQueue = BoundedQueue<av::PacketPtr>;
using FrameQueue = BoundedQueue<av::FramePtr>;
using MuxQueue = BoundedQueue<MuxItem>;

class TaskRun {
public:
    TaskRun(TaskSpec spec, TaskHooks hooks, PauseGate& gate, int priority, TaskProgress& progress, LogFunction log);
    ~TaskRun();
    TaskRun(const TaskRun&) = delete;
    TaskRun& operator=(const TaskRun&) = delete;

    // Runs the task to its end on the calling thread (which waits for the
    // stage threads). Call once.
    TaskOutcome Run();

    // From any thread: ends the run as soon as possible.
    void Stop();

private:
    struct Job;
    struct Route;

    void Setup();
    void OpenOutput();
    void AddJob(int outIndex, const PlannedStream& planned);
    void Spawn(const char* name, std::function<void()> body);

    void Demux(int inputIndex);
    void Mux();
    void DecodeVideo(Job& job);
    void HookVideo(Job& job);
    void EncodeVideo(Job& job);
    void ConvertAudio(Job& job);
    void ConvertSubtitles(Job& job);

    // True when the output's video encoder runs threads of its own (frame or
    // library threads) over every core: given them by -threads, as the
    // program asks of libx264, or taking them itself when -threads is absent.
    // Such an encoder is by far the slowest stage even at its fastest
    // settings (ProRes, HEVC, VP9, AV1 at 1080p need several times a
    // picture's decoding), so pictures decoded ahead would only wait.
    bool EncoderFillsMachine(const PlannedStream& planned) const;
    // Opens a decoder for the job's input stream on the calling thread.
    av::CodecContextPtr OpenDecoder(const Job& job) const;
    // Fills the output stream from an opened encoder and tells the writer.
    bool AnnounceStream(Job& job, const AVCodecContext* encoder);
    // Sends a frame (null: flush) to the encoder and passes its packets on.
    // False when the writer is gone.
    bool Encode(Job& job, AVCodecContext* encoder, const AVFrame* frame);
    void CountDecodeError(Job& job);
    // Records that the first input ended before its stated length, when the
    // furthest packet reached `reachedUs` falls clearly short of it.
    void NoteEarlyEnd(const InputFile& input, std::int64_t reachedUs);
    // The next picture or sound the decoder has ready; null when it has none
    // now or at the end, and after a decoding error (counted).
    av::FramePtr ReceiveDecoded(AVCodecContext* decoder, Job& job);

    TaskSpec spec_;
    TaskHooks hooks_;
    TaskControl control_;
    int priority_;
    TaskProgress& progress_;
    LogFunction log_;

    std::vector<std::unique_ptr<InputFile>> inputs_;
    OutputPlan plan_;
    // Declared before the muxer context, which refers to it until freed.
    std::unique_ptr<OutputFileIo> io_;
    av::OutputPtr output_;
    // Set by the reading thread of the first input when it ended early.
    std::atomic<std::int64_t> endedEarlyUs_{-1};
    std::atomic<std::int64_t> expectedUs_{-1};
    std::vector<std::unique_ptr<Job>> jobs_;
    std::vector<std::vector<std::vector<Route*>>> routes_;  // [input][stream] -> routes
    std::vector<std::unique_ptr<Route>> routeStore_;
    std::unique_ptr<MuxQueue> mux_;
    std::vector<std::thread> threads_;
};

// One output stream and the queues that feed its stages.
struct TaskRun::Job {
    int outIndex = 0;
    PlannedStream planned;
    InputFile* input = nullptr;
    const InputStream* in = nullptr;
    AVStream* out = nullptr;
    std::unique_ptr<PacketQueue> packets;  // reading -> decoding (encoded streams)
    std::unique_ptr<FrameQueue> decoded;   // video decoding -> hook or encoding
    std::unique_ptr<FrameQueue> hooked;    // hook -> encoding (when hooked)
    // The encoder is the slow stage by far (see EncoderFillsMachine): the
    // video is decoded on one thread, and only as the next stage takes frames.
    bool lean = false;
    int decodeErrors = 0;                  // touched by the decoding thread only
};

// Where the reading thread sends the packets of one input stream.
struct TaskRun::Route {
    Job* job = nullptr;
    bool copy = false;
    bool done = false;     // the consumer needs no more packets
    bool sawKey = false;   // copied video starts at a key frame
};

}  // namespace corvane::encode
