/*
 * Runs an external file chooser and reads back the path it chose. run makes an AnswerFile, either
 * in the runtime folder or in a private temporary folder. It starts the chooser with --out naming
 * that file, waits for it to exit, then reads the JSON answer and turns its first string URI into
 * an absolute path. The chooser next to the executable is preferred; otherwise the name is looked
 * up on PATH. The answer file and any private folder are removed when run returns.
 */
#include "quorin_app_glimra/services/filechooser.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include <fmt/format.h>

#include "base/json.hpp"
#include "base/text.hpp"
#include "vocet_localize/localize.hpp"

extern char** environ;

namespace quorin_app_glimra::filechooser {

namespace fs = std::filesystem;

namespace {

// Shared by all runs; fetch_add gives each run in this process its own number, even across
// threads.
std::atomic<std::uint64_t> g_runs{0};

// Returns −1 for any non-hex character, which makes uri_to_path keep a malformed escape as plain
// text.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The answer file of one run. Its name is ours alone and it is made before the chooser starts,
// so nobody else can plant an answer there; without a runtime folder it lives in a private
// folder of its own. Both go when the run ends.
class AnswerFile {
 public:
  AnswerFile() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    fs::path dir;
    if (runtime && *runtime) {
      dir = runtime;
    } else {
      std::error_code ec;
      std::string tmpl = (fs::temp_directory_path(ec) / "quorin-fc-XXXXXX").string();
      // mkdtemp rewrites the XXXXXX in place, hence the writable buffer; on failure the file is
      // not created and ok() stays false.
      if (ec || !::mkdtemp(tmpl.data())) return;
      private_dir_ = tmpl;
      dir = *private_dir_;
    }
    // The name joins the process id and run counter, e.g. "quorin-fc-4242-0.json".
    path_ = dir / fmt::format("quorin-fc-{}-{}.json", ::getpid(), g_runs.fetch_add(1));
    for (int attempt = 0; attempt < 2; ++attempt) {
      // O_EXCL makes creation fail if anything already has this name, and O_NOFOLLOW refuses a
      // link, so success means this run made the file.
      const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd >= 0) {
        ::close(fd);
        created_ = true;
        return;
      }
      // A leftover of an earlier process with the same id: it goes (unlink never follows a link).
      if (errno != EEXIST || ::unlink(path_.c_str()) != 0) return;
    }
  }
  // The file goes first so the private folder is empty when rmdir is called.
  ~AnswerFile() {
    if (created_) ::unlink(path_.c_str());
    if (private_dir_) ::rmdir(private_dir_->c_str());
  }
  AnswerFile(const AnswerFile&) = delete;
  AnswerFile& operator=(const AnswerFile&) = delete;

  bool ok() const { return created_; }
  const fs::path& path() const { return path_; }

  // The content, read only from a regular file of our own and never through a link.
  std::optional<std::string> read() const {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> out;
    struct stat st{};
    // Content is taken only from a regular file owned by the effective user. A read is retried
    // after EINTR, and any other read error discards everything read so far.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
      out.emplace();
      char buf[4096];
      for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
          out.reset();
          break;
        }
        if (n == 0) break;
        out->append(buf, static_cast<std::size_t>(n));
      }
    }
    ::close(fd);
    return out;
  }

 private:
  fs::path path_;
  std::optional<fs::path> private_dir_;
  bool created_ = false;
};

// Starts the program with the arguments and waits for it; false when it could not be started.
bool spawn_and_wait(const std::string& prog, const std::vector<std::string>& args) {
  // The argument strings are copied so that non-const char pointers can be handed to posix_spawn;
  // argv is the program name, the arguments, then a null.
  std::vector<std::string> owned;
  owned.reserve(args.size() + 1);
  owned.push_back(prog);
  owned.insert(owned.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  // A name without a slash is searched on PATH by posix_spawnp; with a slash it is used as a path.
  const bool bare = prog.find('/') == std::string::npos;
  const int rc = bare ? ::posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv.data(), environ)
                      : ::posix_spawn(&pid, prog.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) return false;
  int status = 0;
  // Waits again after EINTR. The exit status is not checked: true means only that the program
  // started.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return true;
}

}  // namespace

// Example, opening without a filter: --mode open --title T --current-folder F --out O.
// --current-name is added only in save mode.
std::vector<std::string> arguments(Mode mode, const std::string& folder, const std::string& title,
                                   const std::optional<std::string>& current_name,
                                   const std::optional<std::string>& filter, const std::string& out) {
  std::vector<std::string> a{"--mode", mode == Mode::Save ? "save" : "open", "--title", title, "--current-folder",
                             folder};
  if (mode == Mode::Save && current_name) {
    a.push_back("--current-name");
    a.push_back(*current_name);
  }
  if (filter) {
    a.push_back("--filter");
    a.push_back(*filter);
  }
  a.push_back("--out");
  a.push_back(out);
  return a;
}

// Prefers a chooser in the same folder as the running executable. Otherwise it returns the bare
// name, which spawn_and_wait then looks up on PATH.
std::string program() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && exe.has_parent_path()) {
    const fs::path beside = exe.parent_path() / kProgram;
    if (fs::exists(beside, ec) && !ec) return beside.string();
  }
  return std::string(kProgram);
}

std::optional<std::string> answer_path(std::string_view bytes) {
  auto v = base::json::parse(bytes);
  if (!v || !v->is_object()) return std::nullopt;
  const base::json::Value* response = v->find("response");
  if (!response || !response->is_number()) return std::nullopt;
  const auto& n = response->as_number();
  // Only a response equal to 0 is accepted; any other number, or a missing field, gives nullopt.
  if (n.type != base::json::Number::Type::PosInt || n.u != 0) return std::nullopt;
  const base::json::Value* uris = v->find("uris");
  if (!uris || !uris->is_array()) return std::nullopt;
  // Only the first string in "uris" is used; if it is not a file URI the result is nullopt,
  // without trying later entries.
  for (const auto& u : uris->as_array())
    if (u.is_string()) return uri_to_path(u.as_string());
  return std::nullopt;
}

std::optional<std::string> uri_to_path(std::string_view uri) {
  constexpr std::string_view kScheme = "file://";
  if (!uri.starts_with(kScheme)) return std::nullopt;
  std::string_view rest = uri.substr(kScheme.size());
  if (rest.size() > 8 && rest.starts_with("localhost")) rest.remove_prefix(9);
  std::string bytes;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    // An escape needs two characters after '%': "%2" at the end, or "%zz", is kept as it is.
    // "a%20b" becomes "a b".
    if (rest[i] == '%' && i + 2 < rest.size()) {
      const int hi = hex_value(rest[i + 1]), lo = hex_value(rest[i + 2]);
      if (hi >= 0 && lo >= 0) {
        bytes.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    bytes.push_back(rest[i]);
  }
  std::string out;
  // The decoded bytes are rebuilt one code point at a time.
  for (std::size_t pos = 0; pos < bytes.size();) base::append_utf8(out, base::next_code_point(bytes, pos));
  return out;
}

std::optional<fs::path> run(Mode mode, const std::string& folder, const std::string& title,
                            const std::optional<std::string>& current_name, const std::optional<std::string>& filter) {
  // The answer file must exist before the chooser starts, since its path is one of the arguments.
  AnswerFile answer;
  if (!answer.ok()) return std::nullopt;
  if (!spawn_and_wait(program(), arguments(mode, folder, title, current_name, filter, answer.path().string()))) {
    // Only a chooser that cannot be started prints this message; a cancelled or failed run just
    // gives nullopt below.
    std::fputs((vocet_localize::t("quorin-no-filechooser") + "\n").c_str(), stderr);
    return std::nullopt;
  }
  auto bytes = answer.read();
  if (!bytes) return std::nullopt;
  auto path = answer_path(*bytes);
  // Only an absolute path is a usable target: a relative one would land wherever we happen to run.
  if (!path || path->find('\0') != std::string::npos || !path->starts_with('/')) return std::nullopt;
  return fs::path(*path);
}

std::optional<fs::path> open_file(const std::string& folder, const std::string& title,
                                  const std::optional<std::string>& filter) {
  // Open mode passes no current name, so the chooser gets no --current-name.
  return run(Mode::Open, folder, title, std::nullopt, filter);
}

std::optional<fs::path> save_file(const std::string& folder, const std::string& title, const std::string& current_name,
                                  const std::optional<std::string>& filter) {
  return run(Mode::Save, folder, title, current_name, filter);
}

}  // namespace quorin_app_glimra::filechooser
