#pragma once
// The reminders part of start-up, run by the setup hook (lib::setup_app) on the main thread.
// In a packaged app: the notification delegate and the two categories, then (after the hook
// builds the toast window) the taken-over flag and the watcher. Without a bundle identifier
// none of it runs, so there are no toasts and the notification commands take their no-bundle
// paths.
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

}  // namespace toast
