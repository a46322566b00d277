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

std::atomic<int> pipe_escritura{-1};

// The handle the exit event goes through: the latest one given.
struct Destino {
  std::mutex mutex;
  std::optional<HandleCore> handle;
};
Destino& destino() {
  static Destino d;
  return d;
}

extern "C" void al_recibir_senal(int sig) {
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(sig);
  // Non-blocking: a full pipe already holds a stop request.
  [[maybe_unused]] const ssize_t n = ::write(pipe_escritura.load(std::memory_order_relaxed), &byte, 1);
  errno = saved;
}

void leer_senales(int fd) {
  unsigned char byte = 0;
  for (;;) {
    const ssize_t n = ::read(fd, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    std::optional<HandleCore> handle;
    {
      const std::lock_guard lock(destino().mutex);
      handle = destino().handle;
    }
    // Dropped once the loop has ended; the pipe stays open, so late signals still find a reader.
    if (handle) handle->send(user_event::Exit{});
  }
}

bool instalar() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  // Only the write end stays non-blocking: the reader waits.
  ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) & ~O_NONBLOCK);
  try {
    std::thread(leer_senales, fds[0]).detach();
  } catch (const std::system_error&) {
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  pipe_escritura.store(fds[1], std::memory_order_relaxed);
  struct sigaction sa {};
  sa.sa_handler = al_recibir_senal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &sa, nullptr);
  return true;
}

}  // namespace

bool cerrar_con_senales(const HandleCore& handle) {
  {
    const std::lock_guard lock(destino().mutex);
    destino().handle = handle;
  }
  static const bool instaladas = instalar();
  return instaladas;
}

}  // namespace glimra_ui
