/*
 * Keeps a process-wide map from identifier text to weak pointers to each adapter's Source, so that
 * an encoder input opened by name can reach the live adapter's state. The adapter owns its Source
 * through a shared pointer, and a running input holds its own from Find. The Source's mutex
 * serialises reader calls against SetReader and the destructor.
 */
#include "media/wave_input.h"

#include <atomic>
#include <map>

namespace corvane {

namespace {

std::mutex g_registryMutex;
std::map<QString, std::weak_ptr<WaveInputAdapter::Source>>& Registry() {
    static std::map<QString, std::weak_ptr<WaveInputAdapter::Source>> registry;
    return registry;
}
// Starts at 1 and only grows, so no two adapters in a run share an identifier.
std::atomic<std::uint64_t> g_nextIdentifier{1};

}  // namespace

WaveInputAdapter::WaveInputAdapter()
    : source_(std::make_shared<Source>()), identifier_(QString::number(g_nextIdentifier.fetch_add(1))) {
    const std::lock_guard lock(g_registryMutex);
    Registry()[identifier_] = source_;
}

WaveInputAdapter::~WaveInputAdapter() {
    {
        const std::lock_guard lock(g_registryMutex);
        // Unregistered first, so Find stops handing out this source before its reader is cleared.
        Registry().erase(identifier_);
    }
    // A task may still hold the source: from now on it reads the end.
    const std::lock_guard lock(source_->mutex_);
    // Taking the source lock waits for a Read in progress; later reads get -1.
    source_->reader_ = nullptr;
}

const QString& WaveInputAdapter::Identifier() const noexcept { return identifier_; }

void WaveInputAdapter::SetReader(ReadWaveData reader) {
    const std::lock_guard lock(source_->mutex_);
    source_->reader_ = std::move(reader);
}

std::shared_ptr<WaveInputAdapter::Source> WaveInputAdapter::Find(const QString& identifier) {
    const std::lock_guard lock(g_registryMutex);
    const auto it = Registry().find(identifier);
    // lock() gives null when the source has expired.
    return it == Registry().end() ? nullptr : it->second.lock();
}

int WaveInputAdapter::Source::Read(std::int64_t readCounter, std::uint8_t* buffer, int size, int channels) {
    const std::lock_guard lock(mutex_);
    // An empty reader means end of data.
    if (!reader_) return -1;
    return reader_(readCounter, buffer, size, channels);
}

}  // namespace corvane
