#pragma once
// The toast window's commands and the hand-back of taken-over reminders at exit.
// The commands run on the main thread, so they call the window directly.
#include <string>
#include <vector>

#include "lib/command-context.hpp"
#include "reminders.hpp"

namespace toast {

inline constexpr double kToastWidth = 372;
inline constexpr double kToastMargin = 10;

lib::Answer toasts(lib::CommandContext& ctx);
lib::Answer toast_layout(lib::CommandContext& ctx, double height, const std::vector<Card>& cards, double radius);
lib::Answer toast_act(lib::CommandContext& ctx, const std::string& id, const std::string& kind);

// On the exit event (main thread): gives every reminder the watcher took over back to the
// notification centre, waiting up to 2 s for each answer and stopping at the first that does
// not come. Runs at most once; later calls do nothing.
void restore_toasts_on_exit();

}  // namespace toast
