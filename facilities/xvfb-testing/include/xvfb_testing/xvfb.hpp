#pragma once
// A private X server for window tests: `Xvfb -displayfd` picks a free display and tells us its
// number; DISPLAY is set to it for the rest of the process.
#include <sys/types.h>

#include <expected>
#include <memory>
#include <string>

namespace xvfb_testing {

class XvfbServer {
 public:
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  const std::string& display() const { return display_; }
  pid_t pid() const { return pid_; }

  // Whether an Xvfb program is on PATH; tests skip with a clear message when it is not.
  static bool installed();
  // Starts a server (its screen WIDTHxHEIGHTxDEPTH), sets DISPLAY and clears the session's scale
  // (GDK_SCALE, GLIMRA_SCALE): the server is a desktop at scale 1 until a test says otherwise.
  // The error says why it did not start.
  static std::expected<std::unique_ptr<XvfbServer>, std::string> start(const std::string& screen = "1600x1200x24");

 private:
  XvfbServer(pid_t pid, std::string display) : pid_(pid), display_(std::move(display)) {}
  pid_t pid_;
  std::string display_;
};

// One server for the whole test process, started on first use.
std::expected<XvfbServer*, std::string> shared_server();

inline constexpr const char* kMissingMessage =
    "Xvfb is not installed (Debian package xvfb): the window tests need a private X server and were skipped";

}  // namespace xvfb_testing
