#pragma once
// Puts the reminders side's command bodies into the dispatcher's table.
#include "lib/dispatcher.hpp"

namespace toast {

// notify, schedule, cancel, withdraw, pending, delivered, reminder_responses, toasts,
// toast_layout and toast_act.
void install_command_bodies(lib::CommandBodies& bodies);

}  // namespace toast
