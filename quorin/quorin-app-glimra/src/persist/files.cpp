/*
 * File helpers for the persist code. Writes go to a temporary file that is flushed and renamed
 * over the target. Reads take a whole file. A rejected file is moved aside under a time-stamped
 * name. Log lines go to standard error, tagged by area.
 */
#include "quorin_app_glimra/persist/files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/core.h>

#include "base/log.hpp"
#include "base/text.hpp"

namespace quorin_app_glimra::persist {

namespace fs = std::filesystem;

namespace {

std::string errno_text(int err) { return std::error_code(err, std::system_category()).message(); }

}  // namespace

std::expected<void, std::string> write_file_atomically(const fs::path& link_or_file, std::string_view bytes) {
  // A file kept as a link elsewhere (a dotfiles folder, say) is replaced at the link's target, so
  // the rename does not turn the link into a plain file.
  std::error_code link_ec;
  fs::path path = link_or_file;
  if (fs::is_symlink(link_or_file, link_ec)) {
    fs::path target = fs::weakly_canonical(link_or_file, link_ec);
    if (!link_ec) path = target;
  }
  const fs::path dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  std::error_code ec;
  fs::create_directories(dir, ec);  // a failure shows up when the temporary file cannot be made

  // The temporary file is hidden in the target's own folder so the rename stays on one file
  // system: "/cfg/ui.json" gets "/cfg/.ui.json.tmp-" plus six random characters.
  std::string tmpl = (dir / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  // mkostemp rewrites the X's in place, so it needs a writable, NUL-terminated copy of the
  // template.
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return std::unexpected(errno_text(errno));
  const fs::path tmp(name.data());

  // errno is passed in as err before close and remove run, so their failures can't change the
  // message. The temporary file is removed on every failure path.
  auto fail = [&](int err) -> std::expected<void, std::string> {
    if (fd >= 0) ::close(fd);
    std::error_code ignored;
    fs::remove(tmp, ignored);
    return std::unexpected(errno_text(err));
  };

  std::size_t done = 0;
  // Loops over partial writes and retries a write interrupted by a signal.
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  // Flushing before the rename means the target name never points at data that has not reached the
  // disk.
  if (::fsync(fd) != 0) return fail(errno);
  int closed = ::close(fd);
  // Marking the descriptor closed stops fail from closing it a second time.
  fd = -1;
  if (closed != 0) return fail(errno);
  if (::rename(tmp.c_str(), path.c_str()) != 0) return fail(errno);
  return {};
}

std::optional<std::string> read_file(const fs::path& path) {
  std::error_code ec;
  // A directory yields nullopt instead of an attempt to read it.
  if (fs::is_directory(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Only bad() counts as failure, because the end-of-file flags are expected after reading
  // everything.
  if (in.bad()) return std::nullopt;
  return bytes;
}

std::expected<fs::path, std::string> keep_aside(const fs::path& path) {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &utc);
  fs::path target = path;
  // Appends ".bad-" and the UTC time as year, month, day, "T", hours, minutes and seconds. Two
  // rejections within the same second target the same name.
  target += std::string(".bad-") + stamp;
  std::error_code ec;
  fs::rename(path, target, ec);
  if (ec) return std::unexpected(ec.message());
  return target;
}

void log_line(std::string_view area, std::string_view message) {
  base::eprintln(fmt::format("quorin · {}: {}", area, message));
}

std::string quoted(const fs::path& path) { return base::debug_str(path.string()); }

}  // namespace quorin_app_glimra::persist
