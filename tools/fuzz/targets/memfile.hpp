#pragma once
// Readers that map files get each input through one in-memory file, reopened by its path.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "check.hpp"

// The path of the target's in-memory file, holding exactly `data`; `name` labels it once.
inline const std::string& memfile_with(const char* name, const std::uint8_t* data, std::size_t size) {
  static const int fd = ::memfd_create(name, MFD_CLOEXEC);
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  FUZZ_CHECK(fd >= 0);
  FUZZ_CHECK(::ftruncate(fd, 0) == 0);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    FUZZ_CHECK(n > 0);
    done += static_cast<std::size_t>(n);
  }
  return path;
}
