/*
 * Reads file metadata and contents through POSIX calls. Each failure becomes the errno text
 * together with its number. Fd closes the descriptor on every return path of read_file, and since
 * it cannot be copied it closes the descriptor once.
 */
#include "file_io.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace terrak_geo_core::detail {

namespace {

std::string os_message(int err) { return fmt::format("{} (os error {})", std::strerror(err), err); }

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

std::expected<std::uint64_t, std::string> file_size(const std::filesystem::path& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return std::unexpected(os_message(errno));
  return static_cast<std::uint64_t>(st.st_size);
}

std::expected<std::vector<std::uint8_t>, std::string> read_file(const std::filesystem::path& path,
                                                                std::uint64_t limit) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(os_message(errno));
  struct stat st{};
  if (::fstat(fd.get(), &st) != 0) return std::unexpected(os_message(errno));
  std::vector<std::uint8_t> out;
  // Reserves space only for a regular file within the limit; the size of a pipe or device is not
  // trusted for this.
  if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) <= limit)
    out.reserve(static_cast<std::size_t>(st.st_size));
  std::uint8_t buf[64 * 1024];
  while (out.size() <= limit) {
    // Each read asks for at most enough to bring the total to limit + 1. With limit 10 and 10
    // bytes read, it asks for 1; one more byte makes the size 11 and ends the loop, and the caller
    // sees that as over the limit.
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buf, limit - out.size() + 1));
    const ssize_t n = ::read(fd.get(), buf, want);
    if (n < 0) {
      // An interrupted read is retried.
      if (errno == EINTR) continue;
      return std::unexpected(os_message(errno));
    }
    if (n == 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  return out;
}

}  // namespace terrak_geo_core::detail
