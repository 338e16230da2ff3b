/*
 * Connects the dispatcher's table to the functions of this namespace: each slot set here gets a
 * small lambda that passes the command context and its arguments straight on and returns the
 * answer unchanged. Slots not assigned here keep whatever they held.
 */
#include "command-bodies.hpp"

#include "notification-commands.hpp"
#include "permission-commands.hpp"
#include "toast-window.hpp"

namespace toast {

void install_command_bodies(lib::CommandBodies& b) {
  // The lambda owns its arguments and notify gets references to them. They live only until it
  // returns, so work that finishes later needs its own copy; the same goes for the other functions
  // that take references.
  b.notify = [](lib::CommandContext& c, std::string title, std::string body) { return notify(c, title, body); };
  b.schedule = [](lib::CommandContext& c, std::string id, std::string title, std::string body, double at,
                  bool repeating) { return schedule(c, id, title, body, at, repeating); };
  b.cancel = [](lib::CommandContext& c, std::vector<std::string> ids) { return cancel(c, ids); };
  b.withdraw = [](lib::CommandContext& c, std::vector<std::string> ids) { return withdraw(c, ids); };
  b.pending = [](lib::CommandContext& c) { return pending(c); };
  b.delivered = [](lib::CommandContext& c) { return delivered(c); };
  b.reminder_responses = [](lib::CommandContext& c) { return reminder_responses(c); };
  b.toasts = [](lib::CommandContext& c) { return toasts(c); };
  b.toast_layout = [](lib::CommandContext& c, double height, std::vector<lib::Card> cards, double radius) {
    return toast_layout(c, height, cards, radius);
  };
  b.toast_act = [](lib::CommandContext& c, std::string id, std::string kind) { return toast_act(c, id, kind); };
  b.permissions = [](lib::CommandContext& c) { return permissions(c); };
  b.reminders_authorize = [](lib::CommandContext& c) { return reminders_authorize(c); };
  b.open_privacy_settings = [](lib::CommandContext& c, std::string pane) { return open_privacy_settings(c, pane); };
}

}  // namespace toast
