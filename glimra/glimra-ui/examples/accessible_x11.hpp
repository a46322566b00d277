#pragma once
// What the accessibility window tests share: the private X server of the window tests and the
// private D-Bus session with the pyatspi client (atspi_session.hpp).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "atspi_session.hpp"
#include "window_x11.hpp"

namespace {

using namespace atspi_session;

// A started program, ended at the end of the test if the test did not see it end (a failed
// assertion must not leave it running against the next test's servers).
class Program {
 public:
  explicit Program(pid_t pid) : pid_(pid) {}
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  // Its exit status, once it ends by itself.
  int wait_exit() { return ::wait_exit(std::exchange(pid_, -1)); }
  // The same if it ends within `limit`; -1 otherwise, and it is ended.
  int wait_exit_within(std::chrono::milliseconds limit) {
    for (const auto t0 = std::chrono::steady_clock::now(); std::chrono::steady_clock::now() - t0 < limit;) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;  // the destructor ends it
  }

 private:
  pid_t pid_;
};

// A window test with the accessibility bus: the private X server and a private D-Bus session.
class Accessible : public WithDisplay<> {
 protected:
  void SetUp() override {
    if (!DbusSession::installed())
      GTEST_SKIP()
          << "dbus-daemon, at-spi2-core or python3-pyatspi is missing: the accessibility bus tests were skipped";
    WithDisplay<>::SetUp();
    static DbusSession session;  // for the whole process, like the X server
    ASSERT_FALSE(session.address().empty()) << "the private D-Bus session did not start";
  }

  // The mapped top-level window of a program, and where it is on the screen.
  std::optional<Window> wait_window(const std::string& title) {
    std::optional<Window> w;
    const auto t0 = std::chrono::steady_clock::now();
    while (!w && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(30)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      w = find_window(d, title);
    }
    return w;
  }
  std::array<int, 4> on_screen(Window w) {
    XWindowAttributes a;
    XGetWindowAttributes(d, w, &a);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    return {x, y, a.width, a.height};
  }
};

bool inside(const std::array<int, 4>& a, const std::array<int, 4>& b) {
  return a[0] >= b[0] && a[1] >= b[1] && a[0] + a[2] <= b[0] + b[2] && a[1] + a[3] <= b[1] + b[3] && a[2] > 0 &&
         a[3] > 0;
}

}  // namespace
