// The system clipboard against the X clipboard of a private server, read and written by xclip.
#include "glimra_clipboard/system_clipboard.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "xvfb_testing/xvfb.hpp"

namespace {

using namespace std::chrono_literals;
using glimra_clipboard::SystemClipboard;

// Requires an executable xclip at that fixed path.
bool have_xclip() { return access("/usr/bin/xclip", X_OK) == 0; }

// `xclip -o -selection clipboard`, letting SDL answer the selection request meanwhile.
std::optional<std::string> xclip_out() {
  int out[2];
  if (pipe(out) != 0) return std::nullopt;
  // The child sends its stdout into the pipe and runs xclip, exiting with 127 if exec fails.
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    close(out[0]);
    execl("/usr/bin/xclip", "xclip", "-o", "-selection", "clipboard", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent closes its write end so that the read loop sees end-of-file once the child is gone.
  close(out[1]);
  int status = 0;
  // waitpid polls without blocking so that SDL events keep being pumped, which lets this process
  // answer xclip's selection request while xclip waits. After 10 s the child is killed and reaped.
  for (auto t0 = std::chrono::steady_clock::now(); waitpid(pid, &status, WNOHANG) == 0;) {
    winlayer::pump_sdl_events();
    std::this_thread::sleep_for(5ms);
    if (std::chrono::steady_clock::now() - t0 > 10s) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
  }
  std::string text;
  char buf[256];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  close(out[0]);
  // A child that was killed or exited non-zero gives nullopt, whatever it wrote.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

// The fixture skips when Xvfb or xclip is absent, and fails if the shared server cannot be
// started.
class SystemClipboardX : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!xvfb_testing::XvfbServer::installed() || !have_xclip()) GTEST_SKIP() << "needs Xvfb and xclip";
    auto server = xvfb_testing::shared_server();
    ASSERT_TRUE(server.has_value()) << server.error();
  }
};

TEST_F(SystemClipboardX, SetThenGetAndOtherProgramsSeeTheText) {
  SystemClipboard c;
  ASSERT_TRUE(c.connected());
  c.set("abc");
  EXPECT_EQ(c.get(), "abc");
  EXPECT_EQ(xclip_out(), "abc");
  // The copy shares the connection, so text set through it is read back through the original.
  SystemClipboard copy = c;
  copy.set("ñandú");
  EXPECT_EQ(c.get(), "ñandú");
  c.set("");
  // The empty string comes back as a present empty text, not as nullopt.
  EXPECT_EQ(c.get(), "");
}

TEST_F(SystemClipboardX, TextPlacedByAnotherProgramIsRead) {
  SystemClipboard c;
  ASSERT_TRUE(c.connected());
  int in[2];
  ASSERT_EQ(pipe(in), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    close(in[1]);
    // -quiet keeps it in the foreground, serving the selection until it is killed.
    execl("/usr/bin/xclip", "xclip", "-quiet", "-i", "-selection", "clipboard", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  // 16 is the byte length of the literal.
  ASSERT_EQ(write(in[1], "puesto por xclip", 16), 16);
  close(in[1]);
  std::optional<std::string> got;
  // get is polled every 20 ms for up to 10 s, because xclip takes the selection some time after it
  // starts.
  for (auto t0 = std::chrono::steady_clock::now();
       got != "puesto por xclip" && std::chrono::steady_clock::now() - t0 < 10s;) {
    std::this_thread::sleep_for(20ms);
    got = c.get();
  }
  // xclip keeps serving the selection until it is signalled, so it is stopped and reaped here.
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  EXPECT_EQ(got, "puesto por xclip");
}

TEST(SystemClipboard, WithoutAConnectionGetGivesNoneAndSetDoesNothing) {
  SystemClipboard none(nullptr);
  EXPECT_FALSE(none.connected());
  none.set("abc");
  EXPECT_EQ(none.get(), std::nullopt);
  SystemClipboard copy = none;
  EXPECT_EQ(copy.get(), std::nullopt);
}

// Both display variables are removed from this process's environment before construction, so no
// connection is opened.
TEST(SystemClipboard, NoDisplayMeansNoConnection) {
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  SystemClipboard c;
  EXPECT_FALSE(c.connected());
  EXPECT_EQ(c.get(), std::nullopt);
}

}  // namespace
