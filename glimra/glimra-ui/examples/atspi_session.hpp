#pragma once
// A screen reader's side of the accessibility bus for tests: a private D-Bus session (the
// desktop's accessibility bus and its registry start on demand inside it), and the pyatspi client
// of atspi_client.py (ATSPI_CLIENT), run as a screen reader would be, with its lines read back.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace atspi_session {

// A session bus of our own, with its own runtime folder (where the accessibility bus puts its
// socket), for the rest of the process: programs started later find it through the environment.
class DbusSession {
 public:
  static constexpr const char* kDaemon = "/usr/bin/dbus-daemon";
  static bool installed() {
    return access(kDaemon, X_OK) == 0 && access("/usr/libexec/at-spi-bus-launcher", X_OK) == 0 &&
           access("/usr/bin/python3", X_OK) == 0 &&
           std::system("/usr/bin/python3 -c 'import pyatspi' 2>/dev/null") == 0;
  }
  DbusSession() {
    char pattern[] = "/tmp/glimra-a11y-XXXXXX";
    if (!mkdtemp(pattern)) return;
    dir_ = pattern;
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    unsetenv("AT_SPI_BUS_ADDRESS");
    int p[2];
    if (pipe(p) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(p[0]);
      // The bus and the services it starts talk on their standard streams: not in the test's.
      if (const int null = open("/dev/null", O_WRONLY); null >= 0) {
        dup2(null, 1);
        dup2(null, 2);
      }
      const std::string fd = "--print-address=" + std::to_string(p[1]);
      execl(kDaemon, kDaemon, "--session", "--nofork", fd.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(p[1]);
    std::string address;
    char c;
    while (read(p[0], &c, 1) == 1 && c != '\n') address.push_back(c);
    close(p[0]);
    if (!address.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    address_ = address;
  }
  ~DbusSession() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  const std::string& address() const { return address_; }

 private:
  pid_t pid_ = -1;
  std::string dir_, address_;
};

struct Output {
  int status = -1;
  std::string out, err;
};

// Runs the client with its arguments; ends it after `timeout_s`.
inline Output run_client(const std::vector<std::string>& args, int timeout_s = 90) {
  int o[2], e[2];
  Output s;
  if (pipe(o) != 0 || pipe(e) != 0) return s;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(o[1], 1);
    dup2(e[1], 2);
    close(o[0]);
    close(e[0]);
    std::vector<std::string> argv{"/usr/bin/python3", ATSPI_CLIENT};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> a;
    for (auto& x : argv) a.push_back(x.data());
    a.push_back(nullptr);
    execv(a[0], a.data());
    _exit(127);
  }
  close(o[1]);
  close(e[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
  std::array<pollfd, 2> fds{pollfd{o[0], POLLIN, 0}, pollfd{e[0], POLLIN, 0}};
  int open_count = 2;
  while (open_count > 0 && std::chrono::steady_clock::now() < deadline) {
    if (poll(fds.data(), fds.size(), 200) <= 0) continue;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[4096];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        (i == 0 ? s.out : s.err).append(buf, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  if (open_count > 0) kill(pid, SIGKILL);
  for (auto& f : fds)
    if (f.fd >= 0) close(f.fd);
  int status = 0;
  waitpid(pid, &status, 0);
  s.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return s;
}

inline std::vector<std::string> fields_of(const std::string& line, char sep) {
  std::vector<std::string> f;
  std::string current;
  std::istringstream in(line);
  while (std::getline(in, current, sep)) f.push_back(current);
  if (!line.empty() && line.back() == sep) f.emplace_back();
  return f;
}

// One object of a dump, as the client saw it.
struct AtspiObject {
  int depth = 0;
  std::string role, name;
  std::set<std::string> states;
  std::optional<std::array<int, 4>> extents;  // x, y, width, height on the screen
  std::vector<std::string> actions;
  std::string value, description;
};

// The dump lines of the client's output (its "event" and other lines are left out).
inline std::vector<AtspiObject> objects(const std::string& out) {
  std::vector<AtspiObject> v;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    auto f = fields_of(line, '\t');
    if (f.size() != 8 || f[0].empty() || !std::isdigit(static_cast<unsigned char>(f[0][0]))) continue;
    AtspiObject o;
    o.depth = std::stoi(f[0]);
    o.role = f[1];
    o.name = f[2];
    for (auto& s : fields_of(f[3], ','))
      if (!s.empty()) o.states.insert(s);
    if (auto e = fields_of(f[4], ','); e.size() == 4)
      o.extents = {std::stoi(e[0]), std::stoi(e[1]), std::stoi(e[2]), std::stoi(e[3])};
    for (auto& a : fields_of(f[5], ','))
      if (!a.empty()) o.actions.push_back(a);
    o.value = f[6];
    o.description = f[7];
    v.push_back(std::move(o));
  }
  return v;
}

inline const AtspiObject* by_name(const std::vector<AtspiObject>& v, const std::string& name,
                                  const std::string& role = {}) {
  for (const auto& o : v)
    if (o.name == name && (role.empty() || o.role == role)) return &o;
  return nullptr;
}

// The events of an "act" run: type, source name, detail1.
inline std::vector<std::array<std::string, 3>> events_of(const std::string& out) {
  std::vector<std::array<std::string, 3>> v;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    auto f = fields_of(line, '\t');
    if (f.size() >= 4 && f[0] == "event") v.push_back({f[1], f[2], f[3]});
  }
  return v;
}

}  // namespace atspi_session
