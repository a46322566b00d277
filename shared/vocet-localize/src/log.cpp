#include "vocet_localize/log.hpp"

#include <mutex>

namespace vocet_localize {
namespace {

std::mutex& receiver_lock() {
  static std::mutex m;
  return m;
}

LogReceiver& receiver_slot() {
  static LogReceiver r;
  return r;
}

}  // namespace

LogReceiver set_log_receiver(LogReceiver receiver) {
  std::lock_guard guard(receiver_lock());
  std::swap(receiver_slot(), receiver);
  return receiver;
}

void emit_warning(const LogEvent& event) {
  LogReceiver r;
  {
    std::lock_guard guard(receiver_lock());
    r = receiver_slot();
  }
  if (r) r(event);
}

}  // namespace vocet_localize
