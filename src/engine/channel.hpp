#pragma once
// An unbounded multi-producer, multi-consumer FIFO channel.
//
// Sender and Receiver are reference-counted handles; copying one adds an end.
// A send fails once every receiving end is gone; a receive waits while the
// queue is empty and reports the channel closed once every sending end is
// gone and the queue is drained.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace zarnu_engine {

namespace channel_detail {

template <typename T>
struct Shared {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<T> queue;
    std::size_t senders = 0;
    std::size_t receivers = 0;
};

}  // namespace channel_detail

template <typename T>
class Sender;
template <typename T>
class Receiver;
template <typename T>
std::pair<Sender<T>, Receiver<T>> make_channel();

template <typename T>
class Sender {
public:
    Sender() = default;
    Sender(const Sender& other) : shared_(other.shared_) { attach(); }
    Sender(Sender&& other) noexcept : shared_(std::move(other.shared_)) {}
    Sender& operator=(Sender other) noexcept {
        std::swap(shared_, other.shared_);
        return *this;
    }
    ~Sender() { reset(); }

    // Queues the value; hands it back when no receiving end is left.
    std::optional<T> send(T value) {
        if (!shared_) return std::optional<T>(std::move(value));
        {
            std::lock_guard lock(shared_->mutex);
            if (shared_->receivers == 0) return std::optional<T>(std::move(value));
            shared_->queue.push_back(std::move(value));
        }
        shared_->ready.notify_one();
        return std::nullopt;
    }

    // Drops this end now.
    void reset() {
        if (!shared_) return;
        bool last = false;
        {
            std::lock_guard lock(shared_->mutex);
            last = --shared_->senders == 0;
        }
        if (last) shared_->ready.notify_all();
        shared_.reset();
    }

private:
    friend std::pair<Sender<T>, Receiver<T>> make_channel<T>();
    explicit Sender(std::shared_ptr<channel_detail::Shared<T>> s) : shared_(std::move(s)) { attach(); }
    void attach() {
        if (!shared_) return;
        std::lock_guard lock(shared_->mutex);
        ++shared_->senders;
    }
    std::shared_ptr<channel_detail::Shared<T>> shared_;
};

template <typename T>
class Receiver {
public:
    Receiver() = default;
    Receiver(const Receiver& other) : shared_(other.shared_) { attach(); }
    Receiver(Receiver&& other) noexcept : shared_(std::move(other.shared_)) {}
    Receiver& operator=(Receiver other) noexcept {
        std::swap(shared_, other.shared_);
        return *this;
    }
    ~Receiver() { reset(); }

    // The next value in send order, waiting while the queue is empty; nothing
    // once the queue is empty and no sending end is left.
    std::optional<T> recv() {
        if (!shared_) return std::nullopt;
        std::unique_lock lock(shared_->mutex);
        shared_->ready.wait(lock, [&] { return !shared_->queue.empty() || shared_->senders == 0; });
        if (shared_->queue.empty()) return std::nullopt;
        std::optional<T> value(std::move(shared_->queue.front()));
        shared_->queue.pop_front();
        return value;
    }

    void reset() {
        if (!shared_) return;
        {
            std::lock_guard lock(shared_->mutex);
            --shared_->receivers;
        }
        shared_.reset();
    }

private:
    friend std::pair<Sender<T>, Receiver<T>> make_channel<T>();
    explicit Receiver(std::shared_ptr<channel_detail::Shared<T>> s) : shared_(std::move(s)) { attach(); }
    void attach() {
        if (!shared_) return;
        std::lock_guard lock(shared_->mutex);
        ++shared_->receivers;
    }
    std::shared_ptr<channel_detail::Shared<T>> shared_;
};

template <typename T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
    auto shared = std::make_shared<channel_detail::Shared<T>>();
    return {Sender<T>(shared), Receiver<T>(shared)};
}

}  // namespace zarnu_engine
