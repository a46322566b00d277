#pragma once
// Diagnostics of every module go through one facade:
//
//   base::log::log(target, level, message, fields)
//
// A target names the module that speaks ("vuxo-config", "quorin-eclipses", …) and says what becomes
// of its records while nobody listens: printed as one line on standard error (the diagnostics the
// program has always shown) or dropped (events that exist for a receiver, such as a test's). A
// receiver installed for a target's name sees each of its records instead, on the emitting thread
// and outside the facade's lock; it must not log to the same target itself.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// Writes one line to standard error. A failed write (closed or broken pipe) is ignored:
// diagnostics must never take the program down.
void eprintln(std::string_view line);

// Prints the message to standard error and ends the process abnormally. For caller errors
// that the interfaces define as fatal (an index outside a fixed-size vector, a failed check).
[[noreturn]] void fatal(std::string_view message);

namespace log {

enum class Level : std::uint8_t { Error, Warn, Info, Debug, Trace };

// What becomes of a target's records while no receiver is installed for it.
enum class Unheard : std::uint8_t { Stderr, Drop };

struct Target {
  std::string_view name;
  Unheard unheard;
};

// A named value of a record: usually one text, a list for fields that hold several.
struct Field {
  Field(std::string_view n, std::string v) : name(n), values{std::move(v)} {}
  Field(std::string_view n, const char* v) : name(n), values{std::string(v)} {}
  Field(std::string_view n, std::vector<std::string> vs) : name(n), values(std::move(vs)) {}

  std::string_view name;
  std::vector<std::string> values;

  // The first value, or empty.
  std::string_view value() const { return values.empty() ? std::string_view() : values.front(); }
};

struct Record {
  std::string_view target;
  Level level;
  std::string_view message;
  std::span<const Field> fields;

  // The (first) value of the named field, or empty when the record has no such field.
  std::string_view field(std::string_view name) const;
};

using Receiver = std::function<void(const Record&)>;

// Installs the receiver for the target of that name (an empty one removes it). Returns the
// previous receiver.
Receiver set_receiver(std::string_view target, Receiver receiver);

// Hands the record to the target's receiver; without one, prints the message alone (fields are
// for receivers) on standard error or drops it, as the target says.
void log(const Target& target, Level level, std::string_view message, std::span<const Field> fields);
inline void log(const Target& target, Level level, std::string_view message, std::initializer_list<Field> fields = {}) {
  log(target, level, message, std::span<const Field>(fields.begin(), fields.size()));
}

}  // namespace log
}  // namespace base
