/*
 * Tests following configuration files. `ConfigWatcher` calls back with a freshly read `VuxoConfig`
 * once changes to `config.json` or `context.json` have settled. Each test shares a `Calls` with
 * its callback through a `shared_ptr`, so `use_count()` shows whether the watcher still holds the
 * callback after it is dropped or fails. Later tests drive the pieces directly:
 * `spawn_layer_watcher`'s preconditions, `debounce_loop` fed from a channel and ended by closing
 * it, and `watch_path` following a single file.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "test_support.hpp"
#include "vuxo_config/watch.hpp"

namespace vc = vuxo_config;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using vuxo_test::ConfigFolderTest;
using vuxo_test::EnvVar;

namespace {

// What the callbacks saw. Shared with the callback, which owns its reference.
struct Calls {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::pair<Clock::time_point, vc::VuxoConfig>> seen;

  // The time is taken before locking and the notification is sent after unlocking, so waiters wake
  // to an entry that is already stored.
  void add(vc::VuxoConfig c) {
    {
      std::lock_guard lock(mutex);
      seen.emplace_back(Clock::now(), std::move(c));
    }
    changed.notify_all();
  }
  // Waits until at least n calls arrived; false after `limit`.
  bool wait_for(std::size_t n, Clock::duration limit = 5s) {
    std::unique_lock lock(mutex);
    // The predicate guards against spurious wakeups. A count already reached returns at once.
    return changed.wait_for(lock, limit, [&] { return seen.size() >= n; });
  }
  std::size_t count() {
    std::lock_guard lock(mutex);
    return seen.size();
  }
  // `last` and `first_time` need at least one entry; callers check with `wait_for` first.
  vc::VuxoConfig last() {
    std::lock_guard lock(mutex);
    return seen.back().second;
  }
  Clock::time_point first_time() {
    std::lock_guard lock(mutex);
    return seen.front().first;
  }
};

// Long enough for a reload that was going to happen (settling is 200 ms) to show up.
constexpr auto kQuiet = 800ms;

class Watching : public ConfigFolderTest {
 protected:
  vc::ConfigWatcher spawn(const std::shared_ptr<Calls>& calls) {
    // The lambda copies the `shared_ptr`, so the watcher holds one reference to `Calls` for as
    // long as it keeps the callback.
    auto w = vc::ConfigWatcher::spawn([calls](vc::VuxoConfig c) { calls->add(std::move(c)); });
    EXPECT_TRUE(w) << (w ? "" : w.error().display());
    EXPECT_TRUE(w->has_thread());
    return std::move(*w);
  }
};

TEST_F(Watching, ABurstOfWritesReloadsOnceAfterItSettles) {
  // A heavily loaded machine may not manage three writes within 100 ms; then the burst is
  // not a burst, and the attempt is repeated.
  for (int attempt = 0; attempt < 5; ++attempt) {
    auto calls = std::make_shared<Calls>();
    auto watcher = spawn(calls);
    const Clock::time_point first = Clock::now();
    write("config.json", R"({"accent": "miltor"})");
    std::this_thread::sleep_for(30ms);
    write("config.json", R"({"accent": "pelvoc"})");
    std::this_thread::sleep_for(30ms);
    write("config.json", R"({"accent": "sanvek"})");
    const Clock::time_point last = Clock::now();
    // All three writes must fall within 100 ms to sit inside one 200 ms settling window. Otherwise
    // this run is discarded and retried, up to five times, before skipping.
    if (last - first > 100ms) continue;

    ASSERT_TRUE(calls->wait_for(1));
    std::this_thread::sleep_for(kQuiet);
    ASSERT_EQ(calls->count(), 1u);
    // The delay is measured from the last write and must be at least 195 ms, so the settling
    // restarts with each write. One call carrying the third value confirms the three writes were
    // merged.
    const auto delay = calls->first_time() - last;
    EXPECT_GE(delay, 195ms);
    EXPECT_LT(delay, 2s);  // 200 ms plus generous room for a slow machine
    EXPECT_EQ(calls->last().accent, "sanvek");
    return;
  }
  GTEST_SKIP() << "the machine is too busy for three writes within 100 ms";
}

TEST_F(Watching, FollowsBothLayersButNotTheCredentials) {
  write("config.json", R"({"accent": "miltor"})");
  auto calls = std::make_shared<Calls>();
  auto watcher = spawn(calls);

  // Writing the credentials file alone gives no reload within the quiet period.
  write("credenciales.json", R"({"ai": {"llm": {"api_key": "k"}}})");
  std::this_thread::sleep_for(kQuiet);
  EXPECT_EQ(calls->count(), 0u);

  // The next reload reads every file as it is then.
  write("context.json", R"({"lang": "en-US"})");
  // The reload merges all files: `lang` from `context.json`, `accent` from `config.json` and the
  // key from the credentials written earlier.
  ASSERT_TRUE(calls->wait_for(1));
  vc::VuxoConfig c = calls->last();
  EXPECT_EQ(c.lang, "en-US");
  EXPECT_EQ(c.accent, "miltor");
  EXPECT_EQ(c.ai.llm.api_key, "k");

  // A deletion also reloads. `accent` returns to its default while `context.json` still supplies
  // `lang`.
  fs::remove(file("config.json"));
  ASSERT_TRUE(calls->wait_for(2));
  EXPECT_EQ(calls->last().accent, "corvane");
  EXPECT_EQ(calls->last().lang, "en-US");
}

TEST_F(Watching, TemporaryFilesCountOnlyOnceRenamedIntoPlace) {
  auto calls = std::make_shared<Calls>();
  auto watcher = spawn(calls);
  write("config.json.tmp", R"({"accent": "miltor"})");
  std::this_thread::sleep_for(kQuiet);
  EXPECT_EQ(calls->count(), 0u);
  fs::rename(file("config.json.tmp"), file("config.json"));
  ASSERT_TRUE(calls->wait_for(1));
  EXPECT_EQ(calls->last().accent, "miltor");

  // A save (credentials, then the layer through its temporary file) is one reload.
  vc::VuxoConfig c;
  c.theme_variant = "Dark";
  c.ai.llm.api_key = "k";
  // Exactly two calls in total after the quiet period means the save caused one reload, and that
  // reload equals `c`, credentials included.
  ASSERT_TRUE(c.save());
  ASSERT_TRUE(calls->wait_for(2));
  std::this_thread::sleep_for(kQuiet);
  EXPECT_EQ(calls->count(), 2u);
  EXPECT_EQ(calls->last(), c);
}

TEST_F(Watching, BrokenFilesAreSkippedAndBadValuesGiveTheDefaults) {
  write("context.json", R"({"accent": "sanvek"})");
  auto calls = std::make_shared<Calls>();
  auto watcher = spawn(calls);

  // Truncated JSON still leads to a reload that skips `config.json`, so `context.json`'s accent
  // survives, and logs "vuxo-config: parse failed".
  write("config.json", R"({"theme_variant": )");
  ASSERT_TRUE(calls->wait_for(1));
  EXPECT_EQ(calls->last().accent, "sanvek");
  bool reported = false;
  for (const auto& e : events_.take()) reported |= e.message == "vuxo-config: parse failed";
  EXPECT_TRUE(reported);

  // Valid JSON with a value of the wrong kind gives the whole default record: even
  // `context.json`'s `sanvek` is gone.
  write("config.json", R"({"lang": 5})");
  ASSERT_TRUE(calls->wait_for(2));
  EXPECT_EQ(calls->last(), vc::VuxoConfig{});
}

TEST_F(Watching, DroppingWhileChangesSettleEndsWithoutAReload) {
  auto calls = std::make_shared<Calls>();
  {
    // Dropped 50 ms after the write, well inside the 200 ms settling, and no callback follows.
    auto watcher = spawn(calls);
    write("config.json", R"({"accent": "miltor"})");
    std::this_thread::sleep_for(50ms);
  }  // watcher dropped here
  std::this_thread::sleep_for(kQuiet);
  EXPECT_EQ(calls->count(), 0u);
  // The callback was released with the thread.
  EXPECT_EQ(calls.use_count(), 1);
}

TEST_F(Watching, DropIsPromptWhenIdle) {
  auto calls = std::make_shared<Calls>();
  auto watcher = spawn(calls);
  const auto start = Clock::now();
  {
    // Destroying a moved-into watcher while nothing is pending must finish within a second and
    // release the callback.
    vc::ConfigWatcher gone = std::move(watcher);
  }
  EXPECT_LT(Clock::now() - start, 1s);
  EXPECT_EQ(calls.use_count(), 1);
}

TEST_F(Watching, CreatesAMissingFolder) {
  ASSERT_FALSE(fs::exists(dir_));
  auto calls = std::make_shared<Calls>();
  auto watcher = spawn(calls);
  EXPECT_TRUE(fs::is_directory(dir_));
  write("config.json", R"({"accent": "miltor"})");
  ASSERT_TRUE(calls->wait_for(1));
  EXPECT_EQ(calls->last().accent, "miltor");
}

TEST(WatchingWithoutFolder, FailsWithoutAFolder) {
  // With `HOME` and both XDG variables unset no folder can be found. `spawn` fails with
  // `NoConfigFolder` and keeps no copy of the callback.
  EnvVar home("HOME"), config("XDG_CONFIG_HOME"), data("XDG_DATA_HOME");
  home.unset();
  config.unset();
  data.unset();
  auto calls = std::make_shared<Calls>();
  auto w = vc::ConfigWatcher::spawn([calls](vc::VuxoConfig c) { calls->add(std::move(c)); });
  ASSERT_FALSE(w);
  EXPECT_EQ(w.error().kind(), vc::ConfigError::Kind::NoConfigFolder);
  EXPECT_EQ(calls.use_count(), 1);  // nothing kept running with the callback
}

TEST_F(Watching, LayerWatcherNeedsAParent) {
  auto [tx, rx] = base::channel<vc::ChangeSignal>();
  // The path needs a parent, and that parent must exist. A bare name and a path under the missing
  // `nada` fail with different io messages.
  auto w = vc::spawn_layer_watcher("config.json", tx, false);
  ASSERT_FALSE(w);
  EXPECT_EQ(w.error().display(), "io: config path sin parent");
  auto missing = vc::spawn_layer_watcher(dir_ / "nada" / "config.json", tx, false);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().display(), "io: directorio de capa de sistema ausente");
}

TEST_F(Watching, DebounceEndsWhenTheSendersAreGone) {
  auto [tx, rx] = base::channel<vc::ChangeSignal>();
  auto calls = std::make_shared<Calls>();
  // The loop runs on its own thread over the receiving end. One signal gives one reload. A second
  // signal followed by closing the only sender during the settling ends the loop without
  // reloading, so `join` returns.
  std::thread t(vc::debounce_loop, std::move(rx), [calls](vc::VuxoConfig c) { calls->add(std::move(c)); });
  tx.send({});
  ASSERT_TRUE(calls->wait_for(1));
  tx.send({});
  tx.reset();  // closed while settling: no second reload
  t.join();
  EXPECT_EQ(calls->count(), 1u);
}

// ---------------------------------------------------------------------------------------------
// watch_path

using PathWatching = ConfigFolderTest;

TEST_F(PathWatching, ModificationsCallBackDeletionsDoNot) {
  fs::create_directories(dir_);
  write("quorin-chart.json", "{}");
  auto hits = std::make_shared<std::atomic<int>>(0);
  auto w = vc::watch_path(file("quorin-chart.json"), [hits] { ++*hits; });
  ASSERT_TRUE(w) << w.error().display();

  // Writes to a sibling in the same folder do not count for the watched file.
  write("otro.json", "{}");  // another file of the folder
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(*hits, 0);

  write("quorin-chart.json", R"({"label": "x"})");
  for (int i = 0; i < 100 && *hits == 0; ++i) std::this_thread::sleep_for(20ms);
  EXPECT_GT(*hits, 0);

  // Replaced through a rename, the file is still followed.
  int before = *hits;
  write("quorin-chart.json.tmp", "{}");
  fs::rename(file("quorin-chart.json.tmp"), file("quorin-chart.json"));
  for (int i = 0; i < 100 && *hits == before; ++i) std::this_thread::sleep_for(20ms);
  EXPECT_GT(*hits, before);

  // The pause lets events from the rename arrive before taking the baseline for the deletion
  // check.
  std::this_thread::sleep_for(100ms);
  before = *hits;
  fs::remove(file("quorin-chart.json"));
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(*hits, before);
}

TEST_F(PathWatching, AMissingPathCannotBeWatched) {
  auto w = vc::watch_path(dir_ / "nada.json", [] {});
  ASSERT_FALSE(w);
  EXPECT_EQ(w.error().kind(), vc::ConfigError::Kind::Watch);
  // `rfind` at position 0 is a prefix test: the display must begin with "inotify: ".
  EXPECT_EQ(w.error().display().rfind("inotify: ", 0), 0u);
}

TEST_F(PathWatching, ACallbackMayDropItsOwnWatcher) {
  fs::create_directories(dir_);
  write("f.json", "{}");
  struct Slot {
    std::mutex mutex;
    std::optional<vc::PathWatcher> watcher;
  };
  auto slot = std::make_shared<Slot>();
  auto done = std::make_shared<std::atomic<bool>>(false);
  // The callback drops the watcher that is running it. `done` makes only the first call act, and
  // the slot's mutex makes that call wait until the watcher has been stored.
  auto w = vc::watch_path(file("f.json"), [slot, done] {
    std::lock_guard lock(slot->mutex);
    if (done->exchange(true)) return;
    slot->watcher.reset();
  });
  ASSERT_TRUE(w);
  {
    std::lock_guard lock(slot->mutex);
    slot->watcher.emplace(std::move(*w));
  }
  write("f.json", "{ }");
  for (int i = 0; i < 100 && !*done; ++i) std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(*done);
  // Gives the watcher's thread time to finish after dropping itself, before `slot` and the folder
  // are torn down.
  std::this_thread::sleep_for(100ms);
}

}  // namespace
