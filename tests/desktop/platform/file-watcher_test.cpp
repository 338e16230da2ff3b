// GIO file monitors behind the "plugin:fs|watch" service: a page watching its data-folder file
// hears an atomic replace and a removal.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "desktop/support.hpp"
#include "platform/atomic-file.hpp"
#include "platform/linux/desktop-parts.hpp"

namespace {

namespace fs = std::filesystem;

using desktop_test::pump_for;
using desktop_test::pump_until;

TEST(GioFileWatcher, AWatchedFileReportsReplaceAndRemoval) {
  auto dir = fs::temp_directory_path() / ("quorbel-watch-" + std::to_string(::getpid()));
  // Both tests put the process id in the folder name, so parallel runs don't share files.
  fs::create_directories(dir);
  auto file = dir / "quorbel.json";
  auto watcher = platform::linux_desktop::make_file_watcher();
  std::vector<platform::WatchEvent> events;
  // The callback writes to events by reference, and events is destroyed before watcher, so the
  // watch has to end before the test returns. The file does not exist yet when the watch starts.
  ASSERT_TRUE(watcher->watch(1, {file}, [&](const platform::WatchEvent& e) { events.push_back(e); }));

  ASSERT_TRUE(platform::write_file_atomic(file, "{\"version\":1}"));
  auto about_file = [&] {
    for (const auto& e : events) {
      for (const auto& p : e.paths) {
        // The full path must match and the kind must not be "remove", so an event about another
        // name in the folder can't end the wait.
        if (p == file.string() && e.kind != "remove") return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(pump_until(about_file)) << "no event for the replaced file";

  // Emptied so that events from the replace can't satisfy the wait for the removal.
  events.clear();
  fs::remove(file);
  EXPECT_TRUE(pump_until([&] {
    for (const auto& e : events) {
      if (e.kind == "remove") return true;
    }
    return false;
  }));

  watcher->unwatch(1);
  events.clear();
  ASSERT_TRUE(platform::write_file_atomic(file, "{}"));
  // Silence can't be waited for, so the loop is pumped for a fixed time to let a late event show
  // itself.
  pump_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(events.empty()) << "no events after unwatch";
  fs::remove_all(dir);
}

TEST(GioFileWatcher, AFolderWatchSeesNewEntries) {
  auto dir = fs::temp_directory_path() / ("quorbel-watch-dir-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  auto watcher = platform::linux_desktop::make_file_watcher();
  std::vector<platform::WatchEvent> events;
  ASSERT_TRUE(watcher->watch(7, {dir}, [&](const platform::WatchEvent& e) { events.push_back(e); }));
  ASSERT_TRUE(platform::write_file_atomic(dir / "new.txt", "x"));
  EXPECT_TRUE(pump_until([&] { return !events.empty(); }));
  watcher->unwatch(7);
  fs::remove_all(dir);
}

}  // namespace
