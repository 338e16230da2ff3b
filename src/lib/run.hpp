#pragma once
// The native process from its entry to its end.
#include "shell/app.hpp"
#include "shell/gtk/host.hpp"

namespace lib {

// The program's main function: calls `run`.
int app_main();

// Assembles and runs the application; the process ends with the loop's exit status.
[[noreturn]] void run();

// Acts on the exit event alone: reminders the toast watcher took over go back to the
// notification centre.
void on_run_event(shell::App& app, shell::gtk::RunEvent event);

}  // namespace lib
