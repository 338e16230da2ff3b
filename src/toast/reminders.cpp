/*
 * Holds the state that the commands, the notification delegate and the watcher share: the
 * services, the store, and the held, due and shown lists, each under its own mutex. A dismissal
 * passes through the store, then due, then shown, and ends in an event to the toast window if that
 * window's list changed.
 */
#include "reminders.hpp"

#include <algorithm>
#include <cstdlib>

#include "lib/app-handle.hpp"
#include "speech-engine/quorbel-speech.h"
#include "toast-watcher.hpp"

namespace toast {

namespace {
// No notification centre is filled in, so callers of centre() must be ready for null.
Services with_defaults(Services s) {
  if (!s.defaults) s.defaults = std::make_shared<platform::MemoryUserDefaults>();
  if (!s.clock) s.clock = std::make_shared<platform::SystemClock>();
  if (!s.settings_panel)
    s.settings_panel = std::make_shared<platform::GnomeSettingsPanel>(
        platform::xdg_data_dirs([](const char* name) -> const char* { return std::getenv(name); }));
  if (!s.mic_status) s.mic_status = [] { return quorbel_mic_status(); };
  return s;
}
}  // namespace

// store_ is built from services_.defaults, so services_ must stay declared before it in the class.
Reminders::Reminders()
    : services_(with_defaults({})), store_(std::make_unique<ReminderStore>(services_.defaults)) {}

Reminders::~Reminders() { watcher_.reset(); }

void Reminders::reset(Services services) {
  // The watcher was given this object, so it goes before the services and lists it could be using
  // are replaced.
  watcher_.reset();
  services_ = with_defaults(std::move(services));
  store_ = std::make_unique<ReminderStore>(services_.defaults);
  for (auto* list : {&held, &due, &shown}) {
    std::lock_guard lock(list->mutex);
    list->items.clear();
  }
  taken_over = false;
  front_app_pid = 0;
  {
    std::lock_guard lock(handoff);
    cancelled_during_take_over.clear();
  }
}

void Reminders::start_watcher(shell::App& application) {
  watcher_ = std::make_unique<ToastWatcherThread>(*this, application);
}

void Reminders::stop_watcher() {
  if (watcher_) watcher_->stop();
}

void Reminders::join_watcher() {
  if (watcher_) watcher_->join();
}

Reminders& reminders() {
  // Never destroyed: the watcher and late completion handlers may outlive static teardown.
  static Reminders* instance = new Reminders();
  return *instance;
}

void emit_toasts(Reminders& r, const std::vector<ToastItem>& list) {
  if (auto* app = lib::APP_HANDLE.load()) app->emit_to("toast", "toasts", to_json(list));
}

void record_toasts_dismissed(Reminders& r, const std::vector<std::string>& ids) {
  r.store().add_dismissed(ids);
  auto listed = [&](const ToastItem& t) { return std::find(ids.begin(), ids.end(), t.id) != ids.end(); };
  {
    std::lock_guard lock(r.due.mutex);
    std::erase_if(r.due.items, listed);
  }
  std::vector<ToastItem> remaining;
  {
    std::lock_guard lock(r.shown.mutex);
    // With none of the ids shown, the page's list is still right. Otherwise the rest is copied
    // under the lock and sent after its release, so the event doesn't hold up other users of the
    // list.
    if (std::erase_if(r.shown.items, listed) == 0) return;
    remaining = r.shown.items;
  }
  emit_toasts(r, remaining);
}

}  // namespace toast
