/*
 * Process-wide log sink: set_receiver swaps a receiver held by shared pointer under a mutex, and
 * emit copies that pointer under the lock and calls it outside, so a receiver may itself call emit
 * or set_receiver, and a replaced one lives until running calls end.
 */
#include "vuxo_config/log.hpp"

#include <memory>
#include <mutex>
#include <vector>

namespace vuxo_config::log {

namespace {
std::mutex receiver_mutex;
std::shared_ptr<const Receiver> receiver;  // guarded by receiver_mutex
}  // namespace

std::string_view Event::field(std::string_view name) const {
  for (const Field& f : fields)
    if (f.name == name) return f.value;
  return {};
}

Receiver set_receiver(Receiver r) {
  std::shared_ptr<const Receiver> next;
  if (r) next = std::make_shared<const Receiver>(std::move(r));
  std::lock_guard lock(receiver_mutex);
  Receiver previous = receiver ? *receiver : Receiver();
  receiver = std::move(next);
  return previous;
}

void emit(Level level, std::string_view message, std::initializer_list<Field> fields) {
  std::shared_ptr<const Receiver> r;
  {
    std::lock_guard lock(receiver_mutex);
    r = receiver;
  }
  if (!r) return;
  (*r)(Event{level, message, std::span<const Field>(fields.begin(), fields.size())});
}

}  // namespace vuxo_config::log
