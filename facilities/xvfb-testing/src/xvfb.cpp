/*
 * Finds and starts a private Xvfb server for tests. start forks Xvfb with -displayfd pointing at a
 * pipe and reads the display number it writes. It then sets DISPLAY to that number and clears the
 * scale variables. The destructor sends SIGTERM and reaps the child, and shared_server keeps one
 * server for the whole process.
 */
#include "xvfb_testing/xvfb.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace xvfb_testing {

bool XvfbServer::installed() {
  const char* path = std::getenv("PATH");
  // With PATH unset, only /usr/bin and /bin are searched.
  std::string_view all = path ? path : "/usr/bin:/bin";
  while (!all.empty()) {
    const auto colon = all.find(':');
    const std::string dir(all.substr(0, colon));
    // Empty entries are skipped; the first directory holding an executable Xvfb gives true.
    if (!dir.empty() && access((dir + "/Xvfb").c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) break;
    all.remove_prefix(colon + 1);
  }
  return false;
}

std::expected<std::unique_ptr<XvfbServer>, std::string> XvfbServer::start(const std::string& screen) {
  int fds[2];
  if (pipe(fds) != 0) return std::unexpected(std::string("pipe failed"));
  const pid_t pid = fork();
  if (pid < 0) return std::unexpected(std::string("fork failed"));
  if (pid == 0) {
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
           static_cast<char*>(nullptr));
    // Reached only if exec fails; _exit skips the parent's atexit handlers in the child.
    _exit(127);
  }
  // The parent closes its write end, so read returns 0 if Xvfb exits without writing.
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // The server writes its display number once it accepts connections.
  while (number.find('\n') == std::string::npos) {
    // Gives up after 20 s with nothing to read.
    if (poll(&p, 1, 20000) <= 0) break;
    char buf[32];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    number.append(buf, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  // With no full line read, the child is terminated and reaped before the error is returned.
  if (number.find('\n') == std::string::npos) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return std::unexpected(std::string("Xvfb did not report a display number"));
  }
  number.erase(number.find('\n'));
  std::string display = ":" + number;
  setenv("DISPLAY", display.c_str(), 1);
  // A desktop of its own: the scale of the session the tests run in does not apply to it.
  unsetenv("GDK_SCALE");
  unsetenv("GLIMRA_SCALE");
  return std::unique_ptr<XvfbServer>(new XvfbServer(pid, std::move(display)));
}

XvfbServer::~XvfbServer() {
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

std::expected<XvfbServer*, std::string> shared_server() {
  // Started on the first call only; a failed start is kept as well, so every later call returns
  // the same error.
  static auto server = XvfbServer::start();
  if (!server) return std::unexpected(server.error());
  return server->get();
}

}  // namespace xvfb_testing
