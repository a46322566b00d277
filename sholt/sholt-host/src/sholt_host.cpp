/*
 * Decides whether the application hands its sidebars to the host, using an environment switch and
 * the presence of the socket. Also resolves the socket path from the environment and wraps
 * serial-format errors as input/output errors. delegate_sidebar_default calls shell_present, which
 * calls socket_path on each use, so changes to the environment take effect immediately.
 */
#include "sholt_host/sholt_host.hpp"

#include <cstdlib>
#include <system_error>

#include "base/text.hpp"

namespace sholt_host {

namespace {
constexpr const char* kSocketName = "sholt-sidebar.sock";
}  // namespace

bool delegate_sidebar_default(const char* name) {
  const char* v = std::getenv(name);
  // The exact spelling is checked first, so the filesystem is only probed when delegation is
  // requested.
  if (!v) return false;
  const std::string_view s(v);
  if (s != "true" && s != "yes" && s != "1") return false;
  return shell_present();
}

std::filesystem::path socket_path() {
  // A value that is not valid UTF-8 is skipped, but an empty one is returned as is.
  if (const char* s = std::getenv("SHOLT_SIDEBAR_SOCKET"); s && base::is_valid_utf8(s)) return std::filesystem::path(s);
  if (const char* dir = std::getenv("XDG_RUNTIME_DIR")) return std::filesystem::path(dir) / kSocketName;
  std::error_code ec;
  std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
  if (ec) tmp = "/tmp";  // TMPDIR names no directory: the system's own folder
  return tmp / kSocketName;
}

bool shell_present() {
  std::error_code ec;
  const auto st = std::filesystem::status(socket_path(), ec);
  // The error_code overload does not throw; a stat error and a not-found status both count as
  // absent.
  return !ec && std::filesystem::exists(st);
}

std::filesystem::path user_socket_path(std::uint32_t uid) {
  return std::filesystem::path("/run/user/" + std::to_string(uid)) / kSocketName;
}

IoError serial_err(SerialError e) { return IoError{IoError::Kind::InvalidData, std::move(e.message)}; }

}  // namespace sholt_host
