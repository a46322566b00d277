// The external file chooser: URIs and answers, and whole runs against a fake chooser that logs its
// arguments and writes the answer FAKE_FC_ANSWER holds (nothing when it is unset).
#include "quorin_app_glimra/services/filechooser.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <fmt/format.h>

#include <fstream>
#include <future>

#include "quorin_app_glimra/ops/nav_ops.hpp"
#include "quorin_store/store.hpp"
#include "support.hpp"

namespace filechooser_test {

namespace fs = std::filesystem;
using namespace quorin_app_glimra::filechooser;
using app_test::EnvVar;

TEST(FileChooser, UriToPath) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
      {"file:///tmp/a%20b.json", "/tmp/a b.json"},
      {"file://localhost/home/x", "/home/x"},
      {"file://localhos", "localhos"},
      {"file://server/x", "server/x"},
      {"FILE:///x", std::nullopt},
      {"http://x/y", std::nullopt},
      {"file:///%41", "/A"},
      {"file:///a%4", "/a%4"},
      {"file:///%zz", "/%zz"},
      {"file:///%C3%A9", "/é"},
      {"file:///%FF", "/\xEF\xBF\xBD"},
      {"file:///C:/Users/a.json", "/C:/Users/a.json"},
  };
  for (const auto& [uri, want] : cases) EXPECT_EQ(uri_to_path(uri), want) << uri;
}

// answer_path accepts only a top-level object whose response is the integer 0, so 0.0, "0" and -0
// are refused. Among the uris, entries that are not strings are skipped and the first string
// decides, so a plain path ahead of a good URI makes the whole answer fail. Extra keys are
// ignored. Bad JSON, invalid UTF-8 inside a string, nesting 300 deep and empty text all give no
// path.
TEST(FileChooser, AnswerFile) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
      {R"({"response": 0, "uris": ["file:///tmp/a%20b.json"], "other": 1})", "/tmp/a b.json"},
      {R"({"response": 1, "uris": ["file:///x"]})", std::nullopt},
      {R"({"response": 0.0, "uris": ["file:///x"]})", std::nullopt},
      {R"({"response": "0", "uris": ["file:///x"]})", std::nullopt},
      {R"({"response": -0, "uris": ["file:///x"]})", std::nullopt},
      {R"({"response": 0, "uris": []})", std::nullopt},
      {R"({"response": 0})", std::nullopt},
      {R"({"response": 0, "uris": [5, "file:///x"]})", "/x"},
      {R"({"response": 0, "uris": ["/tmp/x", "file:///x"]})", std::nullopt},
      {R"([{"response": 0, "uris": ["file:///x"]}])", std::nullopt},
      {"not json", std::nullopt},
      {"{\"response\": 0, \"uris\": [\"file:///\xFF\"]}", std::nullopt},
      {std::string(300, '[') + std::string(300, ']'), std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(answer_path(text), want) << text;
}

// Each test gets a scratch TMPDIR, a PATH holding only the scratch bin folder, a log path for the
// fake chooser, no answer and an empty XDG_RUNTIME_DIR. The runs take that empty value as no
// runtime folder.
class FakeChooser : public ::testing::Test {
 protected:
  void SetUp() override {
    // kProgram beside the test executable, found through the Linux /proc/self/exe link; a chooser
    // here is taken ahead of the one on PATH.
    beside_ = fs::read_symlink("/proc/self/exe").parent_path() / kProgram;
    // The chooser beside the executable is one file for every process of these tests, which the
    // test runner starts side by side: one test at a time writes, runs and removes it.
    lock_ = ::open((beside_.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock_, 0);
    ASSERT_EQ(::flock(lock_, LOCK_EX), 0);
    tmpdir_.set(scratch_.path().string());
    fs::create_directories(scratch_.path() / "bin");
    // Only the scratch bin folder is on PATH, so the program search cannot find a chooser
    // installed elsewhere on the system.
    path_.set((scratch_.path() / "bin").string());
    log_.set(log_file().string());
    // Unset rather than empty: the script writes an answer whenever the variable exists, even when
    // it is empty.
    answer_.unset();
    runtime_.set("");
  }
  void TearDown() override {
    // The script is removed while the lock is still held, so the next test process starts without
    // it.
    fs::remove(beside_);
    if (lock_ >= 0) ::close(lock_);  // closing releases the lock
  }

  // The script logs the mark, then every argument on its own line. It remembers the argument after
  // --out as the answer path and writes FAKE_FC_ANSWER there only when the variable is set, since
  // ${FAKE_FC_ANSWER+x} tells unset from empty. It exits 0 whether or not it answered.
  static void write_script(const fs::path& at, const std::string& mark) {
    std::ofstream(at) << "#!/bin/sh\necho '" << mark
                      << "' >> \"$FAKE_FC_LOG\"\nout=\nprev=\n"
                         "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$FAKE_FC_LOG\"; "
                         "[ \"$prev\" = --out ] && out=\"$a\"; prev=\"$a\"; done\n"
                         "[ -n \"${FAKE_FC_ANSWER+x}\" ] && printf '%s' \"$FAKE_FC_ANSWER\" > \"$out\"\nexit 0\n";
    // Owner read, write and execute only; the execute bit lets the run launch the script.
    fs::permissions(at, fs::perms::owner_all);
  }
  fs::path log_file() const { return scratch_.path() / "log.txt"; }
  // The logged lines of the last run, emptying the log.
  std::vector<std::string> logged() {
    // A missing log reads as empty text and so gives no lines. Removing the log lets each call see
    // only the runs since the one before.
    std::ifstream in(log_file());
    auto lines = app_test::lines_of(std::string(std::istreambuf_iterator<char>(in), {}));
    fs::remove(log_file());
    return lines;
  }

  base_testing::TempDir scratch_{"quorin-fc-test"};
  fs::path beside_;
  int lock_ = -1;
  EnvVar tmpdir_{"TMPDIR"};
  EnvVar path_{"PATH"};
  EnvVar log_{"FAKE_FC_LOG"};
  EnvVar answer_{"FAKE_FC_ANSWER"};
  EnvVar runtime_{"XDG_RUNTIME_DIR"};
};

TEST_F(FakeChooser, RunsWithTheArgumentsAndReadsItsOwnAnswerOnly) {
  // Two choosers with different marks show, by the first logged line, which one ran.
  write_script(beside_, "beside");
  write_script(scratch_.path() / "bin" / kProgram, "path");
  const std::string pid = std::to_string(::getpid());

  // Save in the runtime folder: the arguments in order, a private name per run, removed after.
  fs::create_directories(scratch_.path() / "run");
  runtime_.set((scratch_.path() / "run").string());
  answer_.set(R"({"response": 0, "uris": ["file:///tmp/a%20b.json"]})");
  EXPECT_EQ(save_file("/home/ana", "Exportar grupo", "a_b.json", "JSON:json"), fs::path("/tmp/a b.json"));
  auto args = logged();
  // 13 lines: the mark, the eleven flags and values of head, and the answer path that follows
  // --out.
  ASSERT_EQ(args.size(), 13u);
  EXPECT_EQ(args[0], "beside");
  const std::vector<std::string> head{"--mode",           "save",      "--title",        "Exportar grupo",
                                      "--current-folder", "/home/ana", "--current-name", "a_b.json",
                                      "--filter",         "JSON:json", "--out"};
  EXPECT_EQ(std::vector<std::string>(args.begin() + 1, args.end() - 1), head);
  const fs::path out = args.back();
  EXPECT_EQ(out.parent_path(), scratch_.path() / "run");
  EXPECT_TRUE(out.filename().string().starts_with("quorin-fc-" + pid + "-")) << out;
  // The answer file, named after the process id plus a per-run suffix, is gone once save_file
  // returns.
  EXPECT_TRUE(fs::is_empty(scratch_.path() / "run"));

  // Open without filter, no runtime folder: a private folder in TMPDIR, gone afterwards. A relative
  // answer is no path.
  runtime_.set("");
  answer_.set(R"({"response": 0, "uris": ["file://server/x"]})");
  EXPECT_EQ(open_file("/", "Importar grupo", std::nullopt), std::nullopt);
  args = logged();
  const std::vector<std::string> open_args{"--mode",           "open", "--title", "Importar grupo",
                                           "--current-folder", "/",    "--out"};
  // 9 lines, because no --filter pair is passed when the filter is nullopt.
  ASSERT_EQ(args.size(), 9u);
  EXPECT_EQ(std::vector<std::string>(args.begin() + 1, args.end() - 1), open_args);
  // The answer file sits in a folder of its own directly under TMPDIR, and that folder is removed
  // after the run.
  const fs::path private_dir = fs::path(args.back()).parent_path();
  EXPECT_EQ(private_dir.parent_path(), scratch_.path());
  EXPECT_FALSE(fs::exists(private_dir));

  // Answers planted at the old shared name, or as links at the names a run would take, are never
  // read or followed; a chooser that writes nothing gives none.
  const std::string evil = R"({"response": 0, "uris": ["file:///evil"]})";
  std::ofstream(scratch_.path() / ("quorin-fc-" + pid + ".json")) << evil;
  std::ofstream(scratch_.path() / "evil.json") << evil;
  runtime_.set((scratch_.path() / "run").string());
  // Links named quorin-fc-<pid>-<n>.json, for n from 0 to 9, in the runtime folder, all pointing
  // at evil.json.
  for (int n = 0; n < 10; ++n)
    fs::create_symlink(scratch_.path() / "evil.json",
                       scratch_.path() / "run" / fmt::format("quorin-fc-{}-{}.json", pid, n));
  // With the answer unset the chooser writes nothing, so any path returned could only come from a
  // planted file.
  answer_.unset();
  EXPECT_EQ(open_file("/", "Importar grupo", "JSON:json"), std::nullopt);
  runtime_.set("");
  EXPECT_EQ(open_file("/", "Importar grupo", "JSON:json"), std::nullopt);
  // evil.json is unchanged, so no run truncated it or wrote through the links.
  std::ifstream in(scratch_.path() / "evil.json");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), evil);
  logged();

  // Without the chooser beside the executable the program search finds it; without either, a line.
  fs::remove(beside_);
  answer_.set(R"({"response": 0, "uris": ["file:///x"]})");
  // The PATH copy answers, as its "path" mark in the log shows.
  EXPECT_EQ(open_file("/", "t", std::nullopt), fs::path("/x"));
  EXPECT_EQ(logged().at(0), "path");
  // A PATH folder that does not exist leaves the program unfound: the launch failure goes to
  // stderr and gives no path.
  path_.set((scratch_.path() / "empty").string());
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(open_file("/", "t", std::nullopt), std::nullopt);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "quorin: no se pudo lanzar zandor-filechooser\n");
  for (const auto& e : fs::directory_iterator(scratch_.path()))  // no private folder left behind
    EXPECT_FALSE(e.is_directory() && e.path().filename().string().starts_with("quorin-fc-")) << e.path();
}

// request_export_group runs the chooser off the calling thread and delivers an ExportChosen
// message through the handle. The promise turns that delivery into something the test can wait on.
TEST_F(FakeChooser, ExportRequestRunsTheChooserOnAThreadAndSendsItsAnswer) {
  using namespace quorin_app_glimra;
  write_script(beside_, "beside");
  answer_.set(R"({"response": 0, "uris": ["file:///tmp/x.json"]})");
  EnvVar home("HOME");
  home.set("/home/ana");
  auto store = quorin_store::Store::in_memory();
  ASSERT_TRUE(store);
  model::Model m;
  m.store = std::make_shared<quorin_store::Store>(std::move(*store));
  // The slash and backslash in this name become underscores in the suggested file name a_b_c.json,
  // and HOME becomes the starting folder.
  const auto g = m.store->create_group(std::nullopt, "a/b\\c", std::nullopt);
  nav_ops::refresh_nav(m);
  m.selected = "g:" + g->id.display();

  std::promise<model::Msg> sent;
  auto handle = glimra_ui::Handle<model::Msg>::mapped([&sent](model::Msg msg) { sent.set_value(std::move(msg)); });
  nav_ops::request_export_group(m, handle);
  auto fut = sent.get_future();
  // The bounded wait makes a message that never arrives fail the test instead of hanging it.
  ASSERT_EQ(fut.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  const auto msg = fut.get();
  ASSERT_TRUE(msg.is<model::msg::ExportChosen>());
  EXPECT_EQ(msg.get_if<model::msg::ExportChosen>()->path, fs::path("/tmp/x.json"));
  const auto args = logged();
  const std::vector<std::string> head{"beside",           "--mode",    "save",           "--title",   "Exportar grupo",
                                      "--current-folder", "/home/ana", "--current-name", "a_b_c.json"};
  // Only the leading arguments are compared; the filter and the per-run answer path after them are
  // not.
  ASSERT_GE(args.size(), head.size());
  EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(head.size())), head);
}

}  // namespace filechooser_test
