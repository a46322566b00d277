/*
 * Sender and Receiver share one reference-counted ChannelState guarded by its mutex. Each stateful
 * sender adds to a count when built and subtracts from it on reset. The receiver waits on the
 * condition variable until the queue holds an item or the count reaches zero. Closing the receiver
 * marks it dead and drops queued items, so later sends fail. channel() builds both ends from one
 * fresh state.
 */
#pragma once
// An unbounded multi-producer, single-consumer channel. The channel closes for the receiver when
// the last sender is dropped (after what was already sent has been received); a send fails once
// the receiver is gone.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace vuxo_config {

namespace detail {
template <class T>
struct ChannelState {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<T> queue;
  // Counts the live stateful Sender objects; zero closes the channel for the receiver once the
  // queue has drained.
  std::size_t senders = 0;
  // Set to false by Receiver::close; send reads it under the mutex.
  bool receiver_alive = true;
};
}  // namespace detail

template <class T>
class Sender {
 public:
  Sender() = default;
  explicit Sender(std::shared_ptr<detail::ChannelState<T>> s) : state_(std::move(s)) {
    if (state_) {
      std::lock_guard lock(state_->mutex);
      ++state_->senders;
    }
  }
  // Copying goes through the state constructor, so the copy is counted as one more sender.
  Sender(const Sender& other) : Sender(other.state_) {}
  // A move takes over the source's count and leaves the source stateless, so its destructor does
  // not subtract again.
  Sender(Sender&& other) noexcept : state_(std::move(other.state_)) {}
  // Takes its argument by value, so both copy and move assignment work; the old state ends up in
  // `other` and is released when `other` is destroyed.
  Sender& operator=(Sender other) noexcept {
    std::swap(state_, other.state_);
    return *this;
  }
  ~Sender() { reset(); }

  // False when the receiver is gone (or this sender was dropped).
  bool send(T value) const {
    if (!state_) return false;
    {
      std::lock_guard lock(state_->mutex);
      if (!state_->receiver_alive) return false;
      state_->queue.push_back(std::move(value));
    }
    // Notifies after unlocking, so the woken receiver does not immediately block on the mutex.
    state_->ready.notify_one();
    return true;
  }

  void reset() {
    if (!state_) return;
    bool last = false;
    {
      std::lock_guard lock(state_->mutex);
      last = --state_->senders == 0;
    }
    // Wakes every waiter when the last sender leaves, because the receiver's predicate now holds
    // even with an empty queue.
    if (last) state_->ready.notify_all();
    state_.reset();
  }

 private:
  std::shared_ptr<detail::ChannelState<T>> state_;
};

enum class RecvStatus { Value, Timeout, Closed };

template <class T>
class Receiver {
 public:
  Receiver() = default;
  explicit Receiver(std::shared_ptr<detail::ChannelState<T>> s) : state_(std::move(s)) {}
  Receiver(Receiver&&) noexcept = default;
  // Closes the current channel before taking the other's state, so senders of the abandoned
  // channel start failing.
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

  // Waits without limit; none when the channel is closed and empty.
  std::optional<T> recv() {
    std::unique_lock lock(state_->mutex);
    // Wakes when there is something to take or no sender remains. Items already queued are still
    // delivered after the last sender leaves.
    state_->ready.wait(lock, [&] { return !state_->queue.empty() || state_->senders == 0; });
    return take(lock);
  }

  // Waits at most `timeout`.
  template <class Rep, class Period>
  RecvStatus recv_timeout(std::chrono::duration<Rep, Period> timeout, std::optional<T>* out = nullptr) {
    // The deadline is fixed up front, so spurious wakeups do not extend the total wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(state_->mutex);
    bool woke = state_->ready.wait_until(
        lock, deadline, [&] { return !state_->queue.empty() || state_->senders == 0; });
    // wait_until returns the predicate's value, so false means the deadline passed while the queue
    // was empty and senders were still alive.
    if (!woke) return RecvStatus::Timeout;
    auto v = take(lock);
    // The predicate held but nothing was taken, so every sender is gone.
    if (!v) return RecvStatus::Closed;
    // The value is consumed even when out is null; it is then discarded.
    if (out) *out = std::move(v);
    return RecvStatus::Value;
  }

 private:
  // The lock parameter only shows that the caller must already hold the mutex.
  std::optional<T> take(std::unique_lock<std::mutex>&) {
    if (state_->queue.empty()) return std::nullopt;
    T v = std::move(state_->queue.front());
    state_->queue.pop_front();
    return v;
  }
  void close() {
    if (!state_) return;
    std::lock_guard lock(state_->mutex);
    state_->receiver_alive = false;
    // Clearing frees queued items now, instead of when the last sender releases the shared state.
    state_->queue.clear();
  }

  std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> channel() {
  auto state = std::make_shared<detail::ChannelState<T>>();
  return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace vuxo_config
