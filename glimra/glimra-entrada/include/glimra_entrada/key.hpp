#pragma once
// The key event handed to applications and text fields, and its companions. Plain data: the
// mapping from the window layer's keys lives in the runtime.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace glimra_entrada {

// The numeric values are the keys' fixed codes.
enum class SpecialKey : std::uint8_t {
  Enter = 0,
  Escape = 1,
  Backspace = 2,
  Tab = 3,
  Space = 4,
  Delete = 5,
  Insert = 6,
  Home = 7,
  End = 8,
  PageUp = 9,
  PageDown = 10,
  ArrowUp = 11,
  ArrowDown = 12,
  ArrowLeft = 13,
  ArrowRight = 14,
  Shift = 15,
  Control = 16,
  Alt = 17,
  Meta = 18,
  CapsLock = 19,
  F1 = 20,
  F2 = 21,
  F3 = 22,
  F4 = 23,
  F5 = 24,
  F6 = 25,
  F7 = 26,
  F8 = 27,
  F9 = 28,
  F10 = 29,
  F11 = 30,
  F12 = 31,
  Other = 32,
};

// A special key, or the character text the keyboard layout assigns to the key.
using LogicalKey = std::variant<SpecialKey, std::string>;

struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

enum class KeyState : std::uint8_t { Pressed = 0, Released = 1 };

struct KeyEvent {
  LogicalKey key;
  std::optional<std::string> text;  // what the key produces, as the platform reports it
  Modifiers modifiers;
  KeyState state = KeyState::Pressed;
  bool repeat = false;  // the system's repeats and the runtime's synthetic ones alike
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// Input-method events as text fields consume them; the runtime never produces one.
struct ImeEnabled {
  friend bool operator==(const ImeEnabled&, const ImeEnabled&) = default;
};
struct ImePreedit {
  std::string text;
  std::optional<std::pair<std::size_t, std::size_t>> cursor;  // byte range inside `text`
  friend bool operator==(const ImePreedit&, const ImePreedit&) = default;
};
struct ImeCommit {
  std::string text;
  friend bool operator==(const ImeCommit&, const ImeCommit&) = default;
};
struct ImeDisabled {
  friend bool operator==(const ImeDisabled&, const ImeDisabled&) = default;
};
using ImeEvent = std::variant<ImeEnabled, ImePreedit, ImeCommit, ImeDisabled>;

}  // namespace glimra_entrada
