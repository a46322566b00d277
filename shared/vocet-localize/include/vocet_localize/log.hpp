#pragma once
// Warning events of the localisation runtime. The program installs no receiver, so by default
// events are dropped; a receiver (for example a test's) sees each event once, outside any lock
// of the runtime.
#include <functional>
#include <string>
#include <vector>

namespace vocet_localize {

struct LogEvent {
  std::string target;               // "vocet-localize"
  std::string message;              // the warning text
  std::string field;                // the name of its one field: "e", "errs" or "errors"
  std::vector<std::string> values;  // the field's value: one error text, or a list of them
};

using LogReceiver = std::function<void(const LogEvent&)>;

// Installs a receiver (an empty one removes it) and returns the previous one.
LogReceiver set_log_receiver(LogReceiver receiver);

// Hands an event at warning level to the installed receiver, if any.
void emit_warning(const LogEvent& event);

}  // namespace vocet_localize
