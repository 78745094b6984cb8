#pragma once
// The joints of an encoder task's pipeline: bounded queues between stage
// threads, and the task's control (pause gate, abort, first error).
// Internal to src/media.

#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

namespace corvane::encode {

// Pause is shared by every task of one encoder: all stage threads wait at
// the gate between two units of work while it is closed.
class PauseGate {
public:
    void SetPaused(bool paused) {
        {
            const std::lock_guard lock(mutex_);
            paused_.store(paused);
        }
        changed_.notify_all();
    }
    bool Paused() const { return paused_.load(); }
    // Returns when the gate is open or `abort` is set (then false).
    bool Pass(const std::atomic<bool>& abort) {
        if (!paused_.load()) return !abort.load();
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !paused_.load() || abort.load(); });
        return !abort.load();
    }
    // Wakes threads waiting at the gate so that they see an abort.
    void Wake() {
        { const std::lock_guard lock(mutex_); }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<bool> paused_{false};
};

class Abortable {
public:
    virtual ~Abortable() = default;
    virtual void Abort() = 0;
};

// One task's shared state. Any stage may fail the task; the first reason is
// kept, and every queue and the gate are woken so that all threads end.
class TaskControl {
public:
    explicit TaskControl(PauseGate& gate) : gate_(gate) {}

    // Between two units of work: waits while paused; false once aborted.
    bool Pass() { return gate_.Pass(aborted_); }
    bool Aborted() const { return aborted_.load(); }
    const std::atomic<bool>& AbortFlag() const { return aborted_; }

    void Register(Abortable* queue) {
        const std::lock_guard lock(mutex_);
        queues_.push_back(queue);
    }

    // Ends the task with an error (the first reason wins).
    void Fail(const QString& reason) {
        {
            const std::lock_guard lock(mutex_);
            if (error_.isEmpty() && !stopped_) error_ = reason;
        }
        Abort();
    }
    // Ends the task because the user stopped it.
    void Stop() {
        {
            const std::lock_guard lock(mutex_);
            if (error_.isEmpty()) stopped_ = true;
        }
        Abort();
    }
    QString Error() const {
        const std::lock_guard lock(mutex_);
        return error_;
    }
    bool Stopped() const {
        const std::lock_guard lock(mutex_);
        return stopped_;
    }

    // A remark for the end of the task (the task still finishes).
    void Warn(const QString& text) {
        const std::lock_guard lock(mutex_);
        warnings_.push_back(text);
    }
    std::vector<QString> Warnings() const {
        const std::lock_guard lock(mutex_);
        return warnings_;
    }

private:
    void Abort() {
        aborted_.store(true);
        std::vector<Abortable*> queues;
        {
            const std::lock_guard lock(mutex_);
            queues = queues_;
        }
        for (Abortable* q : queues) q->Abort();
        gate_.Wake();
    }

    PauseGate& gate_;
    std::atomic<bool> aborted_{false};
    mutable std::mutex mutex_;
    std::vector<Abortable*> queues_;
    QString error_;
    bool stopped_ = false;
    std::vector<QString> warnings_;
};

// A bounded first-in first-out queue between stage threads. Producers
// block while it is full, the consumer while it is empty. It ends for the
// consumer when every producer has finished and it is empty; it ends for
// the producers when the consumer drops it (needs no more). Abort ends it
// for both at once.
template <typename T>
class BoundedQueue : public Abortable {
public:
    BoundedQueue(std::size_t capacity, int producers = 1) : capacity_(capacity), producers_(producers) {}

    // Waits for room. False when the consumer dropped the queue or it was
    // aborted; the item is then discarded.
    bool Push(T item) {
        std::unique_lock lock(mutex_);
        notFull_.wait(lock, [&] { return items_.size() < capacity_ || dropped_ || aborted_; });
        if (dropped_ || aborted_) return false;
        items_.push_back(std::move(item));
        notEmpty_.notify_one();
        return true;
    }

    // Waits until a Push would not block. False when the consumer dropped
    // the queue or it was aborted.
    bool WaitForRoom() {
        std::unique_lock lock(mutex_);
        notFull_.wait(lock, [&] { return items_.size() < capacity_ || dropped_ || aborted_; });
        return !dropped_ && !aborted_;
    }

    // Waits for an item. False at the end (all producers finished and the
    // queue is empty) or when aborted.
    bool Pop(T& item) {
        std::unique_lock lock(mutex_);
        notEmpty_.wait(lock, [&] { return !items_.empty() || producers_ <= 0 || aborted_; });
        if (aborted_ || items_.empty()) return false;
        item = std::move(items_.front());
        items_.pop_front();
        notFull_.notify_all();
        return true;
    }

    // One producer has no more items.
    void Finish() {
        const std::lock_guard lock(mutex_);
        --producers_;
        notEmpty_.notify_all();
    }

    // The consumer needs no more items: waiting and later pushes fail.
    void Drop() {
        const std::lock_guard lock(mutex_);
        dropped_ = true;
        items_.clear();
        notFull_.notify_all();
    }

    bool Dropped() const {
        const std::lock_guard lock(mutex_);
        return dropped_;
    }

    void Abort() override {
        const std::lock_guard lock(mutex_);
        aborted_ = true;
        notFull_.notify_all();
        notEmpty_.notify_all();
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable notFull_;
    std::condition_variable notEmpty_;
    std::deque<T> items_;
    std::size_t capacity_;
    int producers_;
    bool dropped_ = false;
    bool aborted_ = false;
};

}  // namespace corvane::encode
