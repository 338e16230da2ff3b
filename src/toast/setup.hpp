#pragma once
// The reminders part of start-up (main thread, once the main and popover windows exist).
// In a packaged app: the notification delegate and the two categories, the hidden toast
// window, the taken-over flag and the watcher. Without a bundle identifier: none of it, so
// there are no toasts and the notification commands take their no-bundle paths.
#include "reminders.hpp"
#include "shell/app.hpp"
#include "shell/result.hpp"

namespace toast {

// Gives the reminders side its platform services. Call before setup.
void configure(Services services);

// Sets the centre's delegate and categories (lib::SetupInputs::install_notifications).
void install_notifications(shell::App& app);
// Sets the taken-over flag, then starts the watcher thread (lib::SetupInputs::start_toasts).
shell::Result<void> start_toasts(shell::App& app);

// The whole reminders step at once: configure, then in a packaged app install the delegate
// and categories, build the toast window and start the watcher. Fails only when the toast
// window or the watcher thread cannot be made; start-up then stops.
shell::Result<void> setup_notifications(shell::App& app, Services services);

}  // namespace toast
