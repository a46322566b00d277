/*
 * HandleCore keeps one form in a variant. The event-loop form holds a channel and an optional
 * waker, and the mapped form holds a shared callback. send pushes a UserEvent onto the loop's
 * channel and then wakes the loop. dispatch hands a message to whichever form the handle holds.
 * spawn and spawn_periodic run message producers on detached threads, and each thread holds its
 * own copy of the handle, so the handle does not have to outlive the calling thread.
 */
#include "glimra_ui/handle.hpp"

#include <system_error>
#include <thread>

namespace glimra_ui {

namespace {

// The thread is detached, so nothing ever joins it. If the thread cannot be created, std::thread
// throws system_error, and the process halts instead of going on without the worker.
template <class F>
void start_detached(F&& body) {
  try {
    std::thread(std::forward<F>(body)).detach();
  } catch (const std::system_error&) {
    glimra_compositor::halt("failed to spawn thread");
  }
}

}  // namespace

HandleCore HandleCore::event_loop(std::shared_ptr<UserChannel> channel, std::shared_ptr<winlayer::Waker> waker) {
  HandleCore h;
  h.form_ = EventLoopForm{std::move(channel), std::move(waker)};
  return h;
}

HandleCore HandleCore::mapped(std::function<void(MsgBox)> callback) {
  HandleCore h;
  // The callback sits behind a shared_ptr to const, so every copy of the handle, including the
  // copies the spawned threads capture, calls the same callback object.
  h.form_ = MappedForm{std::make_shared<const std::function<void(MsgBox)>>(std::move(callback))};
  return h;
}

// This returns false for any form other than the event loop, and also when the channel refuses the
// event. The waker is woken only after a send succeeds, and only if there is one.
bool HandleCore::send(UserEvent event) const {
  const auto* loop_form = std::get_if<EventLoopForm>(&form_);
  if (!loop_form || !loop_form->channel->send(std::move(event))) return false;
  if (loop_form->waker) loop_form->waker->wake();
  return true;
}

// The event-loop form wraps the message as user_event::Message and ignores the result of send. The
// mapped form calls the callback on the caller's thread. Any other form drops the message.
void HandleCore::dispatch(MsgBox msg) const {
  std::visit(
      [&](const auto& f) {
        using F = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<F, EventLoopForm>) {
          send(user_event::Message{std::move(msg)});
        } else if constexpr (std::is_same_v<F, MappedForm>) {
          (*f.callback)(std::move(msg));
        }
      },
      form_);
}

void HandleCore::spawn(std::move_only_function<MsgBox()> make) const {
  // The handle is captured by value, so the detached thread owns its copy. make runs on the new
  // thread, not the caller's.
  start_detached([self = *this, make = std::move(make)]() mutable { self.dispatch(make()); });
}

void HandleCore::spawn_periodic(std::chrono::nanoseconds period, std::function<MsgBox()> make) const {
  // An inert handle starts no thread at all.
  if (form() == Form::Inert) return;
  start_detached([self = *this, period, make = std::move(make)] {
    for (;;) {
      std::this_thread::sleep_for(period);
      if (self.form() == Form::EventLoop) {
        // This is the only way out of the loop: it ends once the channel refuses an event.
        if (!self.send(user_event::Message{make()})) return;  // the loop has ended
      } else {
        // For the mapped form, nothing stops this loop, so the thread calls the callback every
        // period for the life of the process.
        self.dispatch(make());
      }
    }
  });
}

}  // namespace glimra_ui
