#include "base/log.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace base {

void eprintln(std::string_view line) {
  std::string buf(line);
  buf += '\n';
  const char* p = buf.data();
  std::size_t left = buf.size();
  while (left > 0) {
    ssize_t n = ::write(STDERR_FILENO, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // EPIPE and friends: nobody is reading, drop the line
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

void fatal(std::string_view message) {
  eprintln(message);
  std::abort();
}

namespace log {
namespace {

// Receivers by target name. Shared pointers let a record be delivered outside the lock while the
// receiver is replaced concurrently.
struct Receivers {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<const Receiver>, std::less<>> by_target;
};

Receivers& receivers() {
  static Receivers r;  // built on first use, so logging from static initialisers is safe
  return r;
}

}  // namespace

std::string_view Record::field(std::string_view name) const {
  for (const Field& f : fields)
    if (f.name == name) return f.value();
  return {};
}

Receiver set_receiver(std::string_view target, Receiver receiver) {
  std::shared_ptr<const Receiver> next;
  if (receiver) next = std::make_shared<const Receiver>(std::move(receiver));
  Receivers& all = receivers();
  std::lock_guard lock(all.mutex);
  auto it = all.by_target.find(target);
  std::shared_ptr<const Receiver> previous;
  if (it != all.by_target.end()) {
    previous = std::move(it->second);
    if (next)
      it->second = std::move(next);
    else
      all.by_target.erase(it);
  } else if (next) {
    all.by_target.emplace(std::string(target), std::move(next));
  }
  return previous ? *previous : Receiver();
}

void log(const Target& target, Level level, std::string_view message, std::span<const Field> fields) {
  std::shared_ptr<const Receiver> r;
  {
    Receivers& all = receivers();
    std::lock_guard lock(all.mutex);
    if (auto it = all.by_target.find(target.name); it != all.by_target.end()) r = it->second;
  }
  if (r) {
    (*r)(Record{target.name, level, message, fields});
    return;
  }
  if (target.unheard == Unheard::Stderr) eprintln(message);
}

}  // namespace log
}  // namespace base
