/*
 * Watches a folder, or one file through its parent folder filtered by name, with inotify, and
 * calls a handler on a thread of its own. watch() opens an inotify descriptor and an eventfd used
 * as the stop signal, adds one watch on the folder and starts run() with a shared pointer to
 * State. run() polls both descriptors and passes each batch it reads to dispatch(), which turns
 * the records into FsEvents or error texts. The destructor signals the eventfd, then joins the
 * thread, or detaches it when the handler itself drops the watcher.
 */
#include "fs_watcher.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/core.h>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>

namespace vuxo_config {

namespace fs = std::filesystem;

// Shared by the watcher and its thread; the last owner closes whichever descriptors were opened,
// also after watch() fails part way.
struct FsWatcher::State {
  int inotify_fd = -1;
  int stop_fd = -1;
  fs::path dir;
  std::optional<std::string> only_name;  // set when a single file is watched
  FsHandler handler;

  ~State() {
    if (inotify_fd >= 0) ::close(inotify_fd);
    if (stop_fd >= 0) ::close(stop_fd);
  }
};

namespace {

std::string errno_text(int err) { return fmt::format("{} (os error {})", std::generic_category().message(err), err); }

constexpr std::uint32_t kMask =
    IN_CREATE | IN_MODIFY | IN_ATTRIB | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

// The tests run in priority order, so a mask with both IN_CREATE and IN_MODIFY reports Create, and
// IN_ATTRIB alone falls through to Other.
FsEventKind kind_of(std::uint32_t mask) {
  if (mask & (IN_CREATE | IN_MOVED_TO)) return FsEventKind::Create;
  if (mask & IN_MODIFY) return FsEventKind::Modify;
  if (mask & (IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF)) return FsEventKind::Remove;
  if (mask & (IN_ACCESS | IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) return FsEventKind::Access;
  // Metadata: also the link count that an unlink changes, which is not a modification.
  return FsEventKind::Other;
}

// Hands every event in the buffer to the handler.
void dispatch(FsWatcher::State& s, const char* buf, std::size_t len) {
  std::size_t off = 0;
  // Each record is a fixed header followed by ev.len name bytes; the loop stops when less than a
  // header remains, and the offset check below stops on a name that runs past the bytes read.
  while (off + sizeof(inotify_event) <= len) {
    inotify_event ev;
    std::memcpy(&ev, buf + off, sizeof ev);
    const char* name_bytes = buf + off + sizeof(inotify_event);
    off += sizeof(inotify_event) + ev.len;
    if (off > len) break;
    if (ev.mask & IN_Q_OVERFLOW) {
      s.handler(std::unexpected(std::string("cola de eventos de inotify desbordada")));
      continue;
    }
    if (ev.mask & IN_IGNORED) continue;  // the watch is gone (folder removed); nothing to report
    // The name is padded with NUL bytes, which strnlen trims; a record about the folder itself has
    // ev.len 0 and gives an empty name.
    std::string name(name_bytes, ev.len ? ::strnlen(name_bytes, ev.len) : 0);
    // In single-file mode this also drops the folder's own events, whose name is empty.
    if (s.only_name && name != *s.only_name) continue;
    FsEvent out;
    out.kind = kind_of(ev.mask);
    out.paths.push_back(name.empty() ? s.dir : s.dir / name);
    s.handler(std::move(out));
  }
}

void run(std::shared_ptr<FsWatcher::State> s) {
  alignas(inotify_event) char buf[8192];
  pollfd fds[2] = {{s->inotify_fd, POLLIN, 0}, {s->stop_fd, POLLIN, 0}};
  for (;;) {
    int r = ::poll(fds, 2, -1);
    if (r < 0) {
      if (errno == EINTR) continue;
      s->handler(std::unexpected(errno_text(errno)));
      return;
    }
    // The stop signal is checked before any data, so once it is seen, records still queued are not
    // delivered.
    if (fds[1].revents) return;
    if (!(fds[0].revents & POLLIN)) continue;
    ssize_t n = ::read(s->inotify_fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      s->handler(std::unexpected(errno_text(errno)));
      return;
    }
    dispatch(*s, buf, static_cast<std::size_t>(n));
  }
}

}  // namespace

std::expected<std::unique_ptr<FsWatcher>, std::string> FsWatcher::watch(const fs::path& path, FsHandler handler) {
  auto s = std::make_shared<State>();
  s->handler = std::move(handler);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::unexpected(errno_text(errno));
  if (S_ISDIR(st.st_mode)) {
    s->dir = path;
  } else {
    s->dir = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    s->only_name = path.filename().string();
  }
  s->inotify_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (s->inotify_fd < 0) return std::unexpected(errno_text(errno));
  s->stop_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (s->stop_fd < 0) return std::unexpected(errno_text(errno));
  if (::inotify_add_watch(s->inotify_fd, s->dir.c_str(), kMask | IN_ONLYDIR) < 0)
    return std::unexpected(errno_text(errno));

  std::unique_ptr<FsWatcher> w(new FsWatcher(s));
  try {
    // The thread holds its own copy of the state pointer. If starting it throws, w is destroyed
    // with a thread that is not joinable, so its destructor returns at once.
    w->thread_ = std::thread(run, s);
  } catch (const std::system_error& e) {
    return std::unexpected(std::string(e.what()));
  }
  return w;
}

FsWatcher::~FsWatcher() {
  if (!thread_.joinable()) return;
  std::uint64_t one = 1;
  while (::write(state_->stop_fd, &one, sizeof one) < 0 && errno == EINTR) {
  }
  // A handler that drops its own watcher cannot wait for itself; the thread keeps the state
  // alive and ends on its own.
  if (thread_.get_id() == std::this_thread::get_id())
    thread_.detach();
  else
    thread_.join();
}

}  // namespace vuxo_config
