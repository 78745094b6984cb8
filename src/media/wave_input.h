#pragma once
// WaveInputAdapter: an encoder input whose samples come from a function
// instead of a file. An encoder task selects it with the input options
// "-f waveinput -ar RATE -ac CHANNELS -sample_fmt FMT" and, as the input's
// file name, the adapter's Identifier(). The samples are raw interleaved
// PCM of that format; the input has no end of its own unless the function
// reports one, so the output's "-t" usually ends it.
//
// Threads: construct, destroy and SetReader on any thread. The reader is
// called on the encoder's reading thread, one call at a time. Destroying an
// adapter while a task reads from it ends that input (the next request
// reports the end of data); the destructor waits for a call in progress.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace corvane {

class WaveInputAdapter {
public:
    // Fills `buffer` (size bytes, room for a whole number of sample frames of
    // `channels` channels) with samples. readCounter is 1 for the first
    // request of an input and grows by 1 with each request. Returns the
    // number of bytes written (a whole number of sample frames), or a
    // negative number when there is no more data.
    using ReadWaveData = std::function<int(std::int64_t readCounter, std::uint8_t* buffer, int size, int channels)>;

    WaveInputAdapter();
    ~WaveInputAdapter();
    WaveInputAdapter(const WaveInputAdapter&) = delete;
    WaveInputAdapter& operator=(const WaveInputAdapter&) = delete;

    // The decimal text that names this adapter as an input file name.
    const QString& Identifier() const noexcept;

    // Sets the function that produces the samples (none: end of data at once).
    void SetReader(ReadWaveData reader);

    // Internal to the media layer: the state that a running input shares
    // with the adapter, found by identifier. Null when no live adapter has
    // that name.
    class Source;
    static std::shared_ptr<Source> Find(const QString& identifier);

private:
    std::shared_ptr<Source> source_;
    QString identifier_;
};

class WaveInputAdapter::Source {
public:
    // Calls the reader under the source's lock; negative at end of data and
    // once the adapter is gone.
    int Read(std::int64_t readCounter, std::uint8_t* buffer, int size, int channels);

private:
    friend class WaveInputAdapter;
    std::mutex mutex_;
    ReadWaveData reader_;
};

}  // namespace corvane
