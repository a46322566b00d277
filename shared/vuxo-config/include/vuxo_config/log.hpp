#pragma once
// The configuration layer reports its warnings as events (a level, a message and named fields)
// through the program's logging facade under the target "vuxo-config"; nothing receives them
// unless a receiver is installed, so by default they are not shown anywhere.
#include <initializer_list>

#include "base/log.hpp"

namespace vuxo_config::log {

using Level = base::log::Level;
using Field = base::log::Field;
using Event = base::log::Record;
using Receiver = base::log::Receiver;

inline constexpr base::log::Target kTarget{"vuxo-config", base::log::Unheard::Drop};

// Installs the receiver (an empty one removes it). Returns the previous receiver.
inline Receiver set_receiver(Receiver receiver) { return base::log::set_receiver(kTarget.name, std::move(receiver)); }

// Hands the event to the receiver, if any.
inline void emit(Level level, std::string_view message, std::initializer_list<Field> fields) {
  base::log::log(kTarget, level, message, fields);
}

}  // namespace vuxo_config::log
