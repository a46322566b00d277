/*
 * Bridges this library's warnings to the base logger. `emit_warning` sends each event as a Warn
 * record under `kLogTarget` with its one field, and `set_log_receiver` installs a callback for
 * that target, turning records back into events and returning the callback it replaced in the same
 * form.
 */
#include "vocet_localize/log.hpp"

#include "base/log.hpp"
#include "log_target.hpp"

namespace vocet_localize {

LogReceiver set_log_receiver(LogReceiver receiver) {
  base::log::Receiver adapter;
  if (receiver) {
    adapter = [r = std::move(receiver)](const base::log::Record& rec) {
      LogEvent e{std::string(rec.target), std::string(rec.message), {}, {}};
      if (!rec.fields.empty()) {
        // Only a record's first field is carried over.
        e.field = std::string(rec.fields.front().name);
        e.values = rec.fields.front().values;
      }
      r(e);
    };
  }
  base::log::Receiver previous = base::log::set_receiver(kLogTarget.name, std::move(adapter));
  if (!previous) return {};
  // Hand back something that receives events as the previous receiver did.
  return [p = std::move(previous)](const LogEvent& e) {
    base::log::Field f(e.field, e.values);
    p(base::log::Record{e.target, base::log::Level::Warn, e.message, std::span<const base::log::Field>(&f, 1)});
  };
}

void emit_warning(const LogEvent& event) {
  base::log::Field f(event.field, event.values);
  base::log::log(kLogTarget, base::log::Level::Warn, event.message, std::span<const base::log::Field>(&f, 1));
}

}  // namespace vocet_localize
