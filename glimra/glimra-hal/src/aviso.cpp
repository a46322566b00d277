#include "glimra_hal/aviso.hpp"

#include <cerrno>
#include <cstdio>
#include <string>

namespace glimra_hal::aviso {

std::atomic<bool> ENMUDECIDO{false};

bool enmudecido() { return ENMUDECIDO.load(); }

void escribir(std::string_view message) {
  if (ENMUDECIDO.load()) return;
  std::string line;
  line.reserve(message.size() + 1);
  line.append(message);
  line.push_back('\n');
  flockfile(stderr);
  errno = 0;
  const std::size_t n = fwrite_unlocked(line.data(), 1, line.size(), stderr);
  const bool broken_pipe = n < line.size() && errno == EPIPE;
  if (n < line.size()) clearerr_unlocked(stderr);
  funlockfile(stderr);
  // The reader is gone: further warnings could only fail the same way.
  if (broken_pipe) ENMUDECIDO.exchange(true);
}

}  // namespace glimra_hal::aviso
