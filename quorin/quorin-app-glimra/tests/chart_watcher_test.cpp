#include "quorin_app_glimra/persist/chart_watcher.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

#include "quorin_app_glimra/persist/chart_file.hpp"
#include "quorin_app_glimra/persist/files.hpp"
#include "support.hpp"

namespace chart_watcher_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using quorin_app_glimra::model::Msg;
using namespace quorin_app_glimra::persist;

// The numbers of the messages a mapped handle received.
struct Received {
  std::mutex mutex;
  std::vector<int> numbers;
  std::size_t count() {
    std::lock_guard lock(mutex);
    return numbers.size();
  }
  // Waits up to two seconds for more than `n` messages, then lets stragglers arrive.
  std::size_t wait_beyond(std::size_t n) {
    for (int i = 0; i < 200 && count() <= n; ++i) std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(150ms);
    return count();
  }
};

glimra_ui::Handle<Msg> recording(const std::shared_ptr<Received>& got) {
  return glimra_ui::Handle<Msg>::mapped([got](Msg m) {
    std::lock_guard lock(got->mutex);
    got->numbers.push_back(m.number());
  });
}

using ChartWatcher = app_test::ConfigFolderTest;

TEST_F(ChartWatcher, SeedsAMissingFileAndSendsOneMessagePerChange) {
  auto got = std::make_shared<Received>();
  auto w = spawn_chart_watcher(recording(got));
  ASSERT_TRUE(w);
  EXPECT_EQ(read_file(file(kChartFile)), "{}");
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(got->count(), 0u);  // seeding happens before watching

  // The program's own save replaces the file by a rename: one creation, one message.
  save_chart_to_disk(quorin_model::sample_chart());
  EXPECT_EQ(got->wait_beyond(0), 1u);

  // An outside program writing in place: every modification event is its own message.
  {
    std::ofstream out(file(kChartFile), std::ios::app);
    out << " ";
  }
  std::size_t after = got->wait_beyond(1);
  EXPECT_GE(after, 2u);
  std::lock_guard lock(got->mutex);
  for (int n : got->numbers) EXPECT_EQ(n, quorin_app_glimra::model::msg::ChartFileChanged::kNumber);
}

TEST_F(ChartWatcher, LeavesAnExistingFileAsItIs) {
  write(kChartFile, "{\"label\": \"mío\"}");
  auto w = spawn_chart_watcher(glimra_ui::Handle<Msg>::inert());
  ASSERT_TRUE(w);
  EXPECT_EQ(read_file(file(kChartFile)), "{\"label\": \"mío\"}");
}

TEST_F(ChartWatcher, NoFolderOrAFolderThatCannotBeMadeGivesNoWatcher) {
  // The configuration folder's parent is a file: nothing can be created or watched there.
  fs::create_directories(dir_.parent_path().parent_path());
  std::ofstream(dir_.parent_path()) << "x";
  std::vector<std::string> err = stderr_of([&] { EXPECT_FALSE(spawn_chart_watcher(glimra_ui::Handle<Msg>::inert())); });
  ASSERT_EQ(err.size(), 1u);
  EXPECT_EQ(err[0].rfind("quorin · chart-watcher: ", 0), 0u) << err[0];

  xdg_config_.unset();
  app_test::EnvVar home("HOME");
  home.unset();
  err = stderr_of([&] { EXPECT_FALSE(spawn_chart_watcher(glimra_ui::Handle<Msg>::inert())); });
  EXPECT_TRUE(err.empty());
}

}  // namespace chart_watcher_test
