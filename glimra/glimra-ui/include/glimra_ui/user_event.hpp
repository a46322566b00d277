#pragma once
// What travels through the event loop's user-event channel. The message is erased, so the
// channel and the runtime core are plain code; `Handle<Msg>` boxes and unboxes at the edges.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "glimra_compositor/msg_box.hpp"

namespace glimra_ui {

namespace user_event {
struct Message {
  glimra_compositor::MsgBox msg;
};
struct Exit {};
struct OpenWindow {
  std::uint64_t key = 0;
  std::string title;
  std::uint32_t width = 0, height = 0;  // logical pixels
};
struct CloseWindow {
  std::uint64_t key = 0;
};
struct Minimize {
  bool minimized = false;
};
struct Fullscreen {
  bool fullscreen = false;
};
struct Wake {};
// A request of the accessibility adapter, answered once the adapter exists.
struct Accessibility {
  enum class Kind : std::uint8_t { InitialTree, Action, Deactivated };
  std::uint64_t window = 0;
  Kind kind = Kind::InitialTree;
  std::uint8_t action = 0;
  std::uint64_t target = 0;
  std::optional<std::string> data;
};
struct FileDrop {
  std::string path;
};
}  // namespace user_event

using UserEvent = std::variant<user_event::Message, user_event::Exit, user_event::OpenWindow, user_event::CloseWindow,
                               user_event::Minimize, user_event::Fullscreen, user_event::Wake,
                               user_event::Accessibility, user_event::FileDrop>;

}  // namespace glimra_ui
