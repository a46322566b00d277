// The input demo as a user would drive it, under a private X server: xdotool's pointer, wheel and
// keys (typed accented letters included) reach the application, a text dragged over is selected
// and Ctrl+C puts it on the X clipboard. The hover and selection captures stay as PNGs in the
// test's temporary folder to be looked at.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "xvfb_testing/xvfb.hpp"
// Last: Xlib macros.
#include "window_x11.hpp"

namespace {

using namespace std::chrono_literals;

constexpr unsigned kW = 1200;

std::optional<std::array<int, 3>> pixel(const std::vector<std::uint8_t>& px, unsigned width, unsigned x, unsigned y) {
  const std::size_t i = (std::size_t{y} * width + x) * 3;
  if (px.size() < i + 3) return std::nullopt;
  return std::array<int, 3>{px[i], px[i + 1], px[i + 2]};
}

// The pixel at (x, y) is `rgb` within 2 per channel.
bool has_colour(const std::vector<std::uint8_t>& px, unsigned width, unsigned x, unsigned y, std::array<int, 3> rgb) {
  const auto p = pixel(px, width, x, y);
  if (!p) return false;
  for (std::size_t c = 0; c < 3; ++c)
    if (std::abs((*p)[c] - rgb[c]) > 2) return false;
  return true;
}

// The demo's standard output, line by line.
class Lines {
 public:
  explicit Lines(int fd) : fd_(fd), reader_([this] { read_all(); }) {}
  ~Lines() { reader_.join(); }
  // Waits until a line satisfies `pred`; the lines seen so far are kept.
  template <class P>
  bool wait_line(P pred, std::chrono::milliseconds timeout = 10s) {
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, timeout, [&] { return std::any_of(lines_.begin(), lines_.end(), pred); });
  }
  std::vector<std::string> all() {
    std::lock_guard lock(m_);
    return lines_;
  }

 private:
  void read_all() {
    std::string partial;
    char buf[256];
    for (ssize_t n; (n = read(fd_, buf, sizeof buf)) > 0;) {
      partial.append(buf, static_cast<std::size_t>(n));
      for (std::size_t nl; (nl = partial.find('\n')) != std::string::npos;) {
        {
          std::lock_guard lock(m_);
          lines_.push_back(partial.substr(0, nl));
        }
        cv_.notify_all();
        partial.erase(0, nl + 1);
      }
    }
    close(fd_);
  }
  int fd_;
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<std::string> lines_;
  std::thread reader_;
};

int xdotool(std::vector<std::string> args) {
  args.insert(args.begin(), "/usr/bin/xdotool");
  return wait_exit(launch(std::move(args)));
}

std::string xclip_out() {
  int out[2];
  if (pipe(out) != 0) return "";
  const pid_t pid = launch({"/usr/bin/xclip", "-o", "-selection", "clipboard"}, nullptr, out);
  close(out[1]);
  std::string text;
  char buf[256];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  close(out[0]);
  wait_exit(pid);
  return text;
}

auto equals(std::string s) {
  return [s = std::move(s)](const std::string& l) { return l == s; };
}

TEST(InputDemo, PointerWheelKeysSelectionAndClipboard) {
  if (!xvfb_testing::XvfbServer::installed() || access("/usr/bin/xdotool", X_OK) != 0 ||
      access("/usr/bin/xclip", X_OK) != 0)
    GTEST_SKIP() << "needs Xvfb, xdotool and xclip";
  auto server = xvfb_testing::shared_server();
  ASSERT_TRUE(server.has_value()) << server.error();
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);

  // The letters on keys of their own, as on a Spanish keyboard (ñ beside l, á in place of the
  // apostrophe), so xdotool types them as a user would instead of remapping a spare keycode.
  KeySym n_tilde[2] = {XStringToKeysym("ntilde"), XStringToKeysym("Ntilde")};
  KeySym a_acute[2] = {XStringToKeysym("aacute"), XStringToKeysym("Aacute")};
  XChangeKeyboardMapping(d, 47, 2, n_tilde, 1);
  XChangeKeyboardMapping(d, 48, 2, a_acute, 1);
  XSync(d, False);

  int output_fd[2];
  ASSERT_EQ(pipe(output_fd), 0);
  const pid_t demo = launch({GLIMRA_INPUT_DEMO}, nullptr, output_fd);
  close(output_fd[1]);
  Lines lines(output_fd[0]);
  std::optional<Window> w;
  for (auto t0 = std::chrono::steady_clock::now(); !w && std::chrono::steady_clock::now() - t0 < 15s;) {
    std::this_thread::sleep_for(20ms);
    w = find_window(d, "glimra · entrada");
  }
  ASSERT_TRUE(w) << "no window titled \"glimra · entrada\"";
  const std::string win = fmt::format("{}", *w);
  const std::string dir = ::testing::TempDir() + fmt::format("{}-", getpid());
  auto capture_until = [&](const std::string& name, auto ok) {
    std::vector<std::uint8_t> px;
    for (auto t0 = std::chrono::steady_clock::now(); !ok(px) && std::chrono::steady_clock::now() - t0 < 30s;) {
      std::this_thread::sleep_for(30ms);
      px = capture(*w, dir + name);
    }
    png(dir + name);
    return px;
  };
  // The first frame, then the hover fill under the pointer.
  capture_until("glimra-entrada-inicio",
                [](const auto& px) { return has_colour(px, kW, 200, 175, {0x3c, 0x78, 0xdc}); });
  ASSERT_EQ(xdotool({"mousemove", "--window", win, "200", "175"}), 0);
  auto px = capture_until("glimra-entrada-hover",
                          [](const auto& p) { return has_colour(p, kW, 200, 175, {0xe8, 0xc9, 0x7a}); });
  EXPECT_TRUE(has_colour(px, kW, 200, 175, {0xe8, 0xc9, 0x7a})) << "hover fill";

  // A click, delivered at the release.
  ASSERT_EQ(xdotool({"click", "1"}), 0);
  EXPECT_TRUE(lines.wait_line(equals("click")));

  // A drag: the moves add up to the pointer's path, then the end call.
  ASSERT_EQ(xdotool({"mousemove", "--window", win, "450", "150", "mousedown", "1", "mousemove", "--window", win, "480",
                     "165", "mousemove", "--window", win, "500", "180", "mouseup", "1"}),
            0);
  ASSERT_TRUE(lines.wait_line(equals("drag end")));
  int sx = 0, sy = 0;
  for (const auto& l : lines.all()) {
    int x = 0, y = 0;
    // NOLINTNEXTLINE(cert-err34-c): the program's own text, of a known form
    if (std::sscanf(l.c_str(), "drag %d %d", &x, &y) == 2) {
      sx += x;
      sy += y;
    }
  }
  EXPECT_EQ(sx, 50);
  EXPECT_EQ(sy, 30);

  // The wheel turned towards the user (button 5) scrolls on by one line; outside any scrolling
  // node it reaches the application's on_wheel.
  ASSERT_EQ(xdotool({"mousemove", "--window", win, "200", "500", "click", "5"}), 0);
  EXPECT_TRUE(lines.wait_line(equals("scroll 0 1")));
  ASSERT_EQ(xdotool({"mousemove", "--window", win, "900", "750", "click", "4"}), 0);
  EXPECT_TRUE(lines.wait_line(equals("wheel 0 -1")));

  // Keys, typed accented letters included.
  ASSERT_EQ(xdotool({"windowfocus", "--sync", win}), 0);
  ASSERT_EQ(xdotool({"key", "Right"}), 0);
  EXPECT_TRUE(lines.wait_line(equals("key #14")));
  ASSERT_EQ(xdotool({"type", "ñá"}), 0);
  EXPECT_TRUE(lines.wait_line(equals("key ñ")));
  EXPECT_TRUE(lines.wait_line(equals("key á")));

  // A selection dragged over the whole text, then copied.
  ASSERT_EQ(xdotool({"mousemove", "--window", win, "501", "480", "mousedown", "1", "mousemove", "--window", win, "800",
                     "480", "mousemove", "--window", win, "1150", "480", "mouseup", "1"}),
            0);
  px = capture_until("glimra-entrada-seleccion", [](const auto& p) {
    const auto c = pixel(p, kW, 714, 480);               // between two words
    return c && (*c)[2] > 80 && (*c)[2] > (*c)[0] + 40;  // the highlight's blue over the dark ground
  });
  const auto c = pixel(px, kW, 714, 480);
  ASSERT_TRUE(c.has_value());
  EXPECT_GT((*c)[2], (*c)[0] + 40) << "selection highlight";
  ASSERT_EQ(xdotool({"key", "ctrl+c"}), 0);
  std::string copied;
  for (auto t0 = std::chrono::steady_clock::now();
       copied != "texto para seleccionar" && std::chrono::steady_clock::now() - t0 < 10s;) {
    std::this_thread::sleep_for(50ms);
    copied = xclip_out();
  }
  EXPECT_EQ(copied, "texto para seleccionar");
  for (const auto& l : lines.all()) EXPECT_NE(l, "key c ctrl") << "the copy key was consumed";

  if (::testing::Test::HasFailure())
    for (const auto& l : lines.all()) std::printf("demo: %s\n", l.c_str());
  request_close(d, *w);
  EXPECT_EQ(wait_exit(demo), 0);
  XCloseDisplay(d);
  std::printf("captures: %sglimra-entrada-hover.png, %sglimra-entrada-seleccion.png\n", dir.c_str(), dir.c_str());
}

}  // namespace
