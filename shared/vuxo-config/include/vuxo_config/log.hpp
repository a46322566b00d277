#pragma once
// A small structured-logging facade. The configuration layer reports its warnings here as events
// (a level, a message and named fields); nothing receives them unless a receiver is installed,
// so by default they are not shown anywhere.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace vuxo_config::log {

enum class Level : std::uint8_t { Error, Warn, Info, Debug, Trace };

struct Field {
  std::string_view name;
  std::string value;
};

struct Event {
  Level level;
  std::string_view message;
  std::span<const Field> fields;

  // The value of the named field, or empty when the event has no such field.
  std::string_view field(std::string_view name) const;
};

// Called on whatever thread emits the event; it must not emit events itself.
using Receiver = std::function<void(const Event&)>;

// Installs the receiver (an empty one removes it). Returns the previous receiver.
Receiver set_receiver(Receiver receiver);

// Hands the event to the receiver, if any.
void emit(Level level, std::string_view message, std::initializer_list<Field> fields);

}  // namespace vuxo_config::log
