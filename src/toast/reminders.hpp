#pragma once
// The process-wide reminders side: the toast lists, the flags, the platform services it talks
// to and the dismissed and response stores. Command bodies reach it through reminders().
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "lib/dispatcher.hpp"
#include "platform/clock.hpp"
#include "platform/front-app.hpp"
#include "platform/notification-centre.hpp"
#include "platform/settings-panel.hpp"
#include "platform/sound.hpp"
#include "platform/user-defaults.hpp"
#include "reminder-store.hpp"
#include "shell/app.hpp"
#include "toast-item.hpp"

namespace toast {

using Card = lib::Card;

// Puts one glass plate behind each card of the toast window (none: removes them). Optional.
using GlassInstaller = std::function<void(shell::Window&, const std::vector<Card>&, double radius)>;

struct Deadlines {
  std::chrono::milliseconds schedule{5000};
  std::chrono::milliseconds query{3000};  // pending, delivered, each watcher query
  std::chrono::milliseconds hand_back{2000};
  std::chrono::milliseconds permissions{10000};
  std::chrono::milliseconds authorize{300000};  // the prompt waits for the user
};

// What the reminders side needs from the platform. Null members fall back to harmless
// defaults (system clock, in-memory defaults, no sound, no front-app tracking, GNOME Settings,
// the dictation engine's microphone status).
struct Services {
  std::shared_ptr<platform::NotificationCentre> centre;
  std::shared_ptr<platform::UserDefaults> defaults;
  std::shared_ptr<platform::Clock> clock;
  std::shared_ptr<platform::Sound> sound;
  std::shared_ptr<platform::FrontApp> front_app;
  GlassInstaller glass;
  Deadlines deadlines;
  std::shared_ptr<platform::SettingsPanel> settings_panel{};  // null: GNOME Settings
  std::function<std::int32_t()> mic_status{};                 // null: the dictation engine's
};

struct ToastList {
  std::mutex mutex;
  std::vector<ToastItem> items;

  std::vector<ToastItem> copy() {
    std::lock_guard lock(mutex);
    return items;
  }
};

class ToastWatcherThread;

class Reminders {
 public:
  Reminders();
  ~Reminders();

  // Replaces the services and empties every list and flag (not the stored queues, not the
  // application handle).
  // Stops a running watcher first.
  void reset(Services services);

  // Lists, none of which is ever locked together with another.
  ToastList held;   // taken out of the centre, not yet due
  ToastList due;    // taken over and due; shown until dismissed
  ToastList shown;  // what the toast window was last sent, newest first
  std::atomic<bool> taken_over{false};
  std::atomic<std::uint32_t> front_app_pid{0};
  // Taken (outside any list lock) by the watcher while it moves reminders out of the centre
  // and between lists, and by the exit hand-back while it takes them back, so no reminder is
  // ever in flight between the two.
  std::mutex handoff;
  // Ids cancelled while a take-over query was out, so the watcher does not revive them from
  // its stale answer. Guarded by `handoff`.
  std::vector<std::string> cancelled_during_take_over;

  platform::NotificationCentre* centre() const { return services_.centre.get(); }
  platform::Clock& clock() const { return *services_.clock; }
  platform::Sound* sound() const { return services_.sound.get(); }
  platform::FrontApp* front_app() const { return services_.front_app.get(); }
  const GlassInstaller& glass() const { return services_.glass; }
  const Deadlines& deadlines() const { return services_.deadlines; }
  platform::SettingsPanel& settings_panel() const { return *services_.settings_panel; }
  std::int32_t mic_status() const { return services_.mic_status(); }
  ReminderStore& store() { return *store_; }

  void start_watcher(shell::App& app);
  void stop_watcher();  // wakes the watcher and lets it end; does not wait
  void join_watcher();  // for tests and clean shutdown

 private:
  Services services_;
  std::unique_ptr<ReminderStore> store_;
  std::unique_ptr<ToastWatcherThread> watcher_;
};

// The process's instance.
Reminders& reminders();

// The packaged-application error of `schedule` and `notify`.
inline constexpr const char* kNeedsInstalledApp =
    "Reminders need the installed Quorbel app. Install Quorbel and open it from there, then try again.";

// record_toasts_dismissed: remembers the ids as dismissed and drops them from the due and shown
// lists, sending the shorter list to the toast window when it changed.
void record_toasts_dismissed(Reminders& r, const std::vector<std::string>& ids);
// Sends "toasts" with the list to the window labelled "toast" (skipped without an app handle).
void emit_toasts(Reminders& r, const std::vector<ToastItem>& list);

}  // namespace toast
