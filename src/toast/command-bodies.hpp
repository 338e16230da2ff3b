#pragma once
// Puts the reminders side's command bodies into the dispatcher's table.
#include "lib/dispatcher.hpp"

namespace toast {

// notify, schedule, cancel, withdraw, pending, delivered, reminder_responses, toasts,
// toast_layout, toast_act, permissions, reminders_authorize and open_privacy_settings.
void install_command_bodies(lib::CommandBodies& bodies);

}  // namespace toast
