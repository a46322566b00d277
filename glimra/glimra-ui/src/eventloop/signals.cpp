// The stop signals of a desktop session (logout, a service manager, Ctrl+C in a terminal, a closed
// terminal) end the loop the way the window's close request does. A signal handler may do almost
// nothing, so it writes the signal's number to a pipe; a thread of its own reads the pipe and sends
// the runtime's exit event, which the UI thread applies between two events.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "glimra_ui/runtime.hpp"

namespace glimra_ui {

namespace {

std::atomic<int> pipe_write_end{-1};

// The handle the exit event goes through: the latest one given.
struct SignalTarget {
  std::mutex mutex;
  std::optional<HandleCore> handle;
};
SignalTarget& signal_target() {
  static SignalTarget d;
  return d;
}

extern "C" void on_signal(int sig) {
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(sig);
  // Non-blocking: a full pipe already holds a stop request.
  [[maybe_unused]] const ssize_t n = ::write(pipe_write_end.load(std::memory_order_relaxed), &byte, 1);
  errno = saved;
}

void read_signals(int fd) {
  unsigned char byte = 0;
  for (;;) {
    const ssize_t n = ::read(fd, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    std::optional<HandleCore> handle;
    {
      const std::lock_guard lock(signal_target().mutex);
      handle = signal_target().handle;
    }
    // Dropped once the loop has ended; the pipe stays open, so late signals still find a reader.
    if (handle) handle->send(user_event::Exit{});
  }
}

bool install_handlers() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  // Only the write end stays non-blocking: the reader waits.
  ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) & ~O_NONBLOCK);
  try {
    std::thread(read_signals, fds[0]).detach();
  } catch (const std::system_error&) {
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  pipe_write_end.store(fds[1], std::memory_order_relaxed);
  struct sigaction sa{};
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
  return true;
}

}  // namespace

bool close_on_signals(const HandleCore& handle) {
  {
    const std::lock_guard lock(signal_target().mutex);
    signal_target().handle = handle;
  }
  static const bool installed = install_handlers();
  return installed;
}

}  // namespace glimra_ui
