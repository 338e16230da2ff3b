#include "setup.hpp"

#include <system_error>

#include "lib/app-handle.hpp"
#include "lib/setup.hpp"
#include "reminder-actions.hpp"
#include "shell/log.hpp"

namespace toast {

void configure(Services services) { reminders().reset(std::move(services)); }

void install_notifications(shell::App&) {
  auto& r = reminders();
  auto* centre = r.centre();
  if (!centre) {
    shell::log("no notification centre: reminders cannot be delivered");
    return;
  }
  // Categories first: setting the delegate may deliver reminders that fell due while the app
  // was closed, and their popups need the actions.
  centre->set_categories(reminder_categories());
  centre->set_delegate(std::make_shared<ReminderDelegate>(r));
}

shell::Result<void> start_toasts(shell::App& app) {
  auto& r = reminders();
  if (!r.centre()) return {};  // nothing to take over from
  r.taken_over = true;         // before the watcher exists, so it never runs with the flag clear
  try {
    r.start_watcher(app);
  } catch (const std::system_error& e) {
    r.taken_over = false;
    return shell::fail(std::string("the toast watcher could not start: ") + e.what());
  }
  return {};
}

shell::Result<void> setup_notifications(shell::App& app, Services services) {
  lib::set_app_handle(app);
  configure(std::move(services));
  if (!app.has_bundle_identifier()) return {};
  install_notifications(app);
  auto window = app.create_window(lib::toast_window_config());
  if (!window) return shell::fail(window.error());
  return start_toasts(app);
}

}  // namespace toast
