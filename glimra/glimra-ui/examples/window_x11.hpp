#pragma once
// What the example window tests share: starting a program without a shell, finding its mapped
// top-level window by title and capturing it with xwd (as RGB rows, and as a PNG to look at).
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "xvfb_testing/xvfb.hpp"

// Last: Xlib defines macros (None, Status, Bool) that other headers use as names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// Runs a program (no shell); with `input_fd`, its standard input is the read end of that pipe,
// with `output_fd`, its standard output the write end of that one, with `error_file`, its
// standard error that file (made anew).
pid_t launch(std::vector<std::string> argv, const int* input_fd = nullptr, const int* output_fd = nullptr,
             const char* error_file = nullptr) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (input_fd) {
      dup2(input_fd[0], 0);
      close(input_fd[1]);
    }
    if (output_fd) {
      dup2(output_fd[1], 1);
      close(output_fd[0]);
    }
    if (error_file) {
      const int fd = open(error_file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) dup2(fd, 2);
    }
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  return pid;
}

int wait_exit(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::optional<std::string> window_name(Display* d, Window w) {
  Atom net_wm_name = XInternAtom(d, "_NET_WM_NAME", False), utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, net_wm_name, 0, 1024, False, utf8, &type, &format, &n, &after, &data) != Success ||
      !data)
    return std::nullopt;
  std::string s(reinterpret_cast<char*>(data), n);
  XFree(data);
  return s;
}

// The first mapped top-level window for which `matches` holds.
template <class Matches>
std::optional<Window> find_window_if(Display* d, Matches matches) {
  Window root_ret, parent;
  Window* kids = nullptr;
  unsigned n = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root_ret, &parent, &kids, &n)) return std::nullopt;
  std::optional<Window> found;
  for (unsigned i = 0; i < n && !found; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(d, kids[i], &a) && a.map_state == IsViewable && matches(kids[i])) found = kids[i];
  }
  if (kids) XFree(kids);
  return found;
}

// The demo's top-level window, once it is mapped.
inline std::optional<Window> find_window(Display* d, const std::string& title) {
  return find_window_if(d, [&](Window w) { return window_name(d, w) == title; });
}

// The top-level window a process mapped, whatever its title (its _NET_WM_PID). Inline: not every
// test uses it.
inline std::optional<Window> find_window_of_process(Display* d, pid_t pid) {
  const Atom net_wm_pid = XInternAtom(d, "_NET_WM_PID", False);
  return find_window_if(d, [&](Window w) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, net_wm_pid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) !=
            Success ||
        !data)
      return false;
    const bool matches = count == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
    XFree(data);
    return matches;
  });
}

// The window's pixels through xwd, as RGB rows; the PNG of the last capture is made by `png`.
// Only the PNGs stay behind: the raw dumps are megabytes each and every run has its own names.
const char* convert() {
  return access("/usr/local/bin/convert", X_OK) == 0 ? "/usr/local/bin/convert" : "/usr/bin/convert";
}

void png(const std::string& base) {
  wait_exit(launch({convert(), "xwd:" + base + ".xwd", "png:" + base + ".png"}));
  std::remove((base + ".xwd").c_str());
}

std::vector<std::uint8_t> capture(Window w, const std::string& base) {
  const std::string xwd = base + ".xwd", raw = base + ".rgb";
  if (wait_exit(launch({"/usr/bin/xwd", "-silent", "-id", fmt::format("0x{:x}", w), "-out", xwd})) != 0) return {};
  if (wait_exit(launch({convert(), "xwd:" + xwd, "-depth", "8", "rgb:" + raw})) != 0) return {};
  std::vector<std::uint8_t> px;
  {
    std::ifstream in(raw, std::ios::binary);
    px.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::remove(raw.c_str());
  return px;
}

// The window system's close request (WM_DELETE_WINDOW).
void request_close(Display* d, Window w) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = w;
  ev.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &ev);
  XFlush(d);
}

// A fixture connected to the shared private X server (skipped when Xvfb is missing).
template <class Base = ::testing::Test>
class WithDisplay : public Base {
 protected:
  void SetUp() override {
    if (!xvfb_testing::XvfbServer::installed()) GTEST_SKIP() << xvfb_testing::kMissingMessage;
    auto server = xvfb_testing::shared_server();
    ASSERT_TRUE(server.has_value()) << server.error();
    d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr);
  }
  void TearDown() override {
    if (d) XCloseDisplay(d);
  }

  Display* d = nullptr;
};

}  // namespace
