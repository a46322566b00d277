// The text field demo in a real window under a private X server, driven as a user would with
// xdotool: typing with accents, Shift+Home, copying (read back with xclip), pasting and undoing.
// Each step is captured with xwd; the PNGs stay in the test's temporary folder to be looked at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "window_x11.hpp"
#include "xvfb_testing/xvfb.hpp"

namespace {

using namespace std::chrono_literals;

bool installed(const char* path) { return access(path, X_OK) == 0; }

// The standard output of a program run without a shell.
std::string run_output(std::vector<std::string> argv) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipe_fds[1], 1);
    close(pipe_fds[0]);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(pipe_fds[1]);
  std::string out;
  char buf[256];
  for (ssize_t n; (n = read(pipe_fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  close(pipe_fds[0]);
  wait_exit(pid);
  return out;
}

// The accented letters on keys of their own, as on a Spanish keyboard (ñ beside l, ú in place of
// the apostrophe), so xdotool types them as a user would instead of remapping a spare keycode.
void map_accented_keys(Display* d) {
  KeySym n_tilde[2] = {XStringToKeysym("ntilde"), XStringToKeysym("Ntilde")};
  KeySym u_acute[2] = {XStringToKeysym("uacute"), XStringToKeysym("Uacute")};
  XChangeKeyboardMapping(d, 47, 2, n_tilde, 1);
  XChangeKeyboardMapping(d, 48, 2, u_acute, 1);
  XSync(d, False);
}

TEST(FieldDemo, TypesSelectsCopiesPastesAndUndoes) {
  if (!xvfb_testing::XvfbServer::installed()) GTEST_SKIP() << xvfb_testing::kMissingMessage;
  if (!installed("/usr/bin/xdotool") || !installed("/usr/bin/xclip"))
    GTEST_SKIP() << "xdotool and xclip drive this test (scripts/bootstrap installs them)";
  auto server = xvfb_testing::shared_server();
  ASSERT_TRUE(server.has_value()) << server.error();
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  map_accented_keys(d);

  const pid_t demo = launch({GLIMRA_FIELD_DEMO});
  std::optional<Window> w;
  for (auto t0 = std::chrono::steady_clock::now(); !w && std::chrono::steady_clock::now() - t0 < 15s;) {
    std::this_thread::sleep_for(20ms);
    w = find_window(d, "glimra · campo de texto");
  }
  ASSERT_TRUE(w) << "no demo window";
  const std::string id = fmt::format("{}", *w);
  std::this_thread::sleep_for(1s);  // the first frame
  wait_exit(launch({"/usr/bin/xdotool", "windowfocus", "--sync", id}));

  const std::string base = ::testing::TempDir() + fmt::format("{}-glimra-campo-", getpid());
  auto step = [&](std::vector<std::string> xdotool, const std::string& name) {
    xdotool.insert(xdotool.begin(), "/usr/bin/xdotool");
    wait_exit(launch(xdotool));
    std::this_thread::sleep_for(700ms);
    capture(*w, base + name);
    png(base + name);
    std::printf("capture: %s%s.png\n", base.c_str(), name.c_str());
  };
  auto system_clipboard = [] { return run_output({"/usr/bin/xclip", "-o", "-selection", "clipboard"}); };

  step({"type", "--delay", "60", "Año ñandú"}, "escrito");
  step({"key", "shift+Home"}, "seleccion");
  step({"key", "ctrl+c"}, "copiado");
  EXPECT_EQ(system_clipboard(), "Año ñandú");
  step({"key", "End", "ctrl+v"}, "pegado");
  step({"key", "ctrl+a", "ctrl+c"}, "todo");
  EXPECT_EQ(system_clipboard(), "Año ñandúAño ñandú");
  step({"key", "End", "ctrl+z"}, "deshecho");
  step({"key", "ctrl+a", "ctrl+c"}, "final");
  EXPECT_EQ(system_clipboard(), "Año ñandú");

  request_close(d, *w);
  EXPECT_EQ(wait_exit(demo), 0);
  XCloseDisplay(d);
}

}  // namespace
