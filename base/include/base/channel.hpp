#pragma once
// An unbounded multi-producer, single-consumer channel.
//
// `Channel<T>` is the shared queue itself: any thread may `send`; after `close` every send fails,
// and the receiver still gets what was queued before it sees the channel closed. Holders share it
// through a `std::shared_ptr`, so a detached thread may outlive whoever closed it.
//
// `Sender<T>` / `Receiver<T>` (from `channel<T>()`) add ownership rules on top: the channel closes
// for the receiver when the last sender is dropped, and dropping the receiver closes it for the
// senders (discarding what nobody will read).
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace base {

enum class RecvStatus { Value, Timeout, Closed };

// What `recv_for` gives: a value, or why there is none.
template <class T>
struct Received {
  RecvStatus status = RecvStatus::Closed;
  std::optional<T> value;
};

template <class T>
class Channel {
 public:
  Channel() = default;
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  // False once the channel is closed; the value is then dropped. Never blocks.
  bool send(T value) {
    {
      std::lock_guard lock(mutex_);
      if (closed_) return false;
      queue_.push_back(std::move(value));
    }
    ready_.notify_one();
    return true;
  }

  // Later sends fail; what was queued stays receivable.
  void close() {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    ready_.notify_all();
  }

  // Closes and forgets what was queued: for a receiver that goes away.
  void close_and_clear() {
    std::deque<T> dropped;
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
      dropped.swap(queue_);
    }
    ready_.notify_all();
  }

  bool is_closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
  }

  // Waits without limit; none once the channel is closed and drained.
  std::optional<T> recv() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return !queue_.empty() || closed_; });
    return take_locked();
  }

  // None when nothing is queued right now.
  std::optional<T> try_recv() {
    std::lock_guard lock(mutex_);
    return take_locked();
  }

  // Waits at most `timeout` for a value.
  template <class Rep, class Period>
  Received<T> recv_for(std::chrono::duration<Rep, Period> timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(mutex_);
    if (!ready_.wait_until(lock, deadline, [&] { return !queue_.empty() || closed_; })) {
      return {RecvStatus::Timeout, std::nullopt};
    }
    auto v = take_locked();
    if (!v) return {RecvStatus::Closed, std::nullopt};
    return {RecvStatus::Value, std::move(v)};
  }

 private:
  std::optional<T> take_locked() {
    if (queue_.empty()) return std::nullopt;
    T v = std::move(queue_.front());
    queue_.pop_front();
    return v;
  }

  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<T> queue_;
  bool closed_ = false;
};

namespace detail {
// Counts the live senders of a channel so that the last one can close it.
template <class T>
struct SenderCount {
  Channel<T> channel;
  std::mutex mutex;
  std::size_t senders = 0;
};
}  // namespace detail

template <class T>
class Sender {
 public:
  Sender() = default;
  explicit Sender(std::shared_ptr<detail::SenderCount<T>> s) : state_(std::move(s)) {
    if (state_) {
      std::lock_guard lock(state_->mutex);
      ++state_->senders;
    }
  }
  Sender(const Sender& other) : Sender(other.state_) {}
  Sender(Sender&& other) noexcept : state_(std::move(other.state_)) {}
  Sender& operator=(Sender other) noexcept {
    std::swap(state_, other.state_);
    return *this;
  }
  ~Sender() { reset(); }

  // False when the receiver is gone (or this sender was dropped).
  bool send(T value) const { return state_ && state_->channel.send(std::move(value)); }

  void reset() {
    if (!state_) return;
    bool last = false;
    {
      std::lock_guard lock(state_->mutex);
      last = --state_->senders == 0;
    }
    if (last) state_->channel.close();
    state_.reset();
  }

 private:
  std::shared_ptr<detail::SenderCount<T>> state_;
};

template <class T>
class Receiver {
 public:
  Receiver() = default;
  explicit Receiver(std::shared_ptr<detail::SenderCount<T>> s) : state_(std::move(s)) {}
  Receiver(Receiver&&) noexcept = default;
  Receiver& operator=(Receiver&& other) noexcept {
    if (this != &other) {
      close();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;
  ~Receiver() { close(); }

  // Waits without limit; none when every sender is gone and the queue is drained.
  std::optional<T> recv() { return state_->channel.recv(); }

  template <class Rep, class Period>
  Received<T> recv_for(std::chrono::duration<Rep, Period> timeout) {
    return state_->channel.recv_for(timeout);
  }

 private:
  void close() {
    if (state_) state_->channel.close_and_clear();
  }

  std::shared_ptr<detail::SenderCount<T>> state_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> channel() {
  auto state = std::make_shared<detail::SenderCount<T>>();
  return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace base
