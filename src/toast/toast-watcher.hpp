#pragma once
// The toast watcher: every 2 s it takes reminders about to fall due out of the notification
// centre, moves them into the due list when their time comes, merges recent delivered
// notifications, and hands the list to the main thread when it differs from what is shown.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "reminders.hpp"

namespace toast {

inline constexpr std::int64_t kTakeOverAheadMs = 5'000;
inline constexpr std::int64_t kDeliveredAfterStartMs = 6'000;
inline constexpr std::int64_t kDeliveredMaxAgeMs = 43'200'000;
inline constexpr std::int64_t kFreshMs = 90'000;
inline constexpr std::chrono::milliseconds kWatcherCycle{2000};

struct ToastUpdate {
  std::vector<ToastItem> list;
  bool fresh = false;
};

class ToastWatcher {
 public:
  ToastWatcher(Reminders& reminders, std::int64_t start_ms);
  // One pass. Answers the new list when the shown list changed (the caller posts it to the
  // main thread), nothing otherwise.
  std::optional<ToastUpdate> pass();

 private:
  void take_over(std::int64_t now);
  std::vector<ToastItem> come_due(std::int64_t now);

  Reminders& r_;
  std::int64_t start_ms_;
};

// On the main thread: the "Glass" sound for fresh reminders, then the list to the toast page.
void toast_update_on_main(Reminders& reminders, const std::vector<ToastItem>& list, bool fresh);

// The watcher's thread: a pass, then a 2 s sleep that stop() cuts short.
class ToastWatcherThread {
 public:
  ToastWatcherThread(Reminders& reminders, shell::App& app,
                     std::chrono::milliseconds cycle = kWatcherCycle);
  ~ToastWatcherThread();  // stops and joins
  void stop();
  void join();

 private:
  void run();

  Reminders& r_;
  shell::App& app_;
  std::chrono::milliseconds cycle_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace toast
