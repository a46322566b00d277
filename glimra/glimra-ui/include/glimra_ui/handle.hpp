#pragma once
// The application's way back to the UI thread from anywhere: a cloneable sender of messages in
// one of three forms. Event-loop: into the loop's user-event channel, waking the loop (a send
// after the loop has ended is dropped silently). Inert: drops everything. Mapped: calls a shared
// callback on the dispatching thread.
//
// `HandleCore` is the message-erased implementation; `Handle<Msg>` is its typed face.
#include <chrono>
#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

#include "base/channel.hpp"
#include "glimra_compositor/msg_box.hpp"
#include "glimra_despacho/despachador.hpp"
#include "glimra_ui/user_event.hpp"
#include "winlayer/winlayer.hpp"

namespace glimra_ui {

using glimra_compositor::MsgBox;
using UserChannel = base::Channel<UserEvent>;

class HandleCore {
 public:
  struct EventLoopForm {
    std::shared_ptr<UserChannel> channel;
    std::shared_ptr<winlayer::Waker> waker;
  };
  struct InertForm {};
  struct MappedForm {
    std::shared_ptr<const std::function<void(MsgBox)>> callback;  // callable from any thread
  };
  enum class Form : std::uint8_t { EventLoop, Inert, Mapped };

  HandleCore() = default;  // inert
  static HandleCore event_loop(std::shared_ptr<UserChannel> channel, std::shared_ptr<winlayer::Waker> waker);
  static HandleCore mapped(std::function<void(MsgBox)> callback);

  Form form() const { return static_cast<Form>(form_.index()); }

  // Event-loop form: queues the event and wakes the loop; false once the loop has ended. The
  // other forms carry no events and give false.
  bool send(UserEvent event) const;
  void dispatch(MsgBox msg) const;
  // One new detached thread per call that runs `make` and dispatches its message (dropped by an
  // inert handle, whose thread still runs).
  void spawn(std::move_only_function<MsgBox()> make) const;
  // A thread that sleeps `period`, then sends a fresh message, again and again: until a send fails
  // (event-loop form), for the rest of the process (mapped form), or not at all (inert form).
  void spawn_periodic(std::chrono::nanoseconds period, std::function<MsgBox()> make) const;

 private:
  std::variant<EventLoopForm, InertForm, MappedForm> form_ = InertForm{};
};

template <class Msg>
class Handle final : public glimra_despacho::Despachador<Msg> {
 public:
  Handle() = default;  // inert
  explicit Handle(HandleCore core) : core_(std::move(core)) {}

  static Handle inert() { return Handle(); }
  // Mapped form: every message goes to `callback` on the dispatching thread.
  template <class F>
    requires std::invocable<const F&, Msg>
  static Handle mapped(F callback) {
    return Handle(HandleCore::mapped([cb = std::move(callback)](MsgBox b) { cb(std::move(b).take<Msg>()); }));
  }
  // A handle of a child message type that forwards each message, mapped, through this one.
  template <class Child, class F>
    requires std::convertible_to<std::invoke_result_t<const F&, Child>, Msg>
  Handle<Child> map(F to_parent) const {
    return Handle<Child>::mapped(
        [core = core_, f = std::move(to_parent)](Child c) { core.dispatch(MsgBox::of<Msg>(f(std::move(c)))); });
  }

  void dispatch(Msg msg) const { core_.dispatch(MsgBox::of<Msg>(std::move(msg))); }
  void despachar(Msg msg) const override { dispatch(std::move(msg)); }

  template <class F>
    requires std::convertible_to<std::invoke_result_t<F&>, Msg>
  void spawn(F make) const {
    core_.spawn([f = std::move(make)]() mutable { return MsgBox::of<Msg>(f()); });
  }

  template <class Rep, class Period, class F>
    requires std::convertible_to<std::invoke_result_t<F&>, Msg> && std::copy_constructible<F>
  void spawn_periodic(std::chrono::duration<Rep, Period> period, F make) const {
    core_.spawn_periodic(std::chrono::duration_cast<std::chrono::nanoseconds>(period),
                         [f = std::move(make)]() mutable { return MsgBox::of<Msg>(f()); });
  }

  const HandleCore& core() const { return core_; }

 private:
  HandleCore core_;
};

}  // namespace glimra_ui
