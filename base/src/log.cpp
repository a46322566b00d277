#include "base/log.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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

}  // namespace base
