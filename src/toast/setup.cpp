#include "setup.hpp"

#include <system_error>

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

}  // namespace toast
