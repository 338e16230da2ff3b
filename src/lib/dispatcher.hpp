#pragma once
// The application's own 26 commands: name matching, argument reading, and the hand-off to
// the bodies that the subsystems install at start-up.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "command-context.hpp"
#include "shell/app.hpp"
#include "shell/call.hpp"

namespace lib {

// One toast card's rectangle as the page measured it, relative to the window's content.
struct Card {
  double x = 0, y = 0, w = 0, h = 0;
};

// The sync room's credentials handed to a companion watch.
struct WatchConnection {
  std::string server;
  std::string room;
  std::string key;
};

// One body per command, each taking its arguments already read and typed. Fill these at
// start-up, before the event loop runs: they are read from the main thread and the runtime's
// workers without a lock.
struct CommandBodies {
  std::function<Answer(CommandContext&, std::string title, std::string body)> notify;
  std::function<Answer(CommandContext&, std::string id, std::string title, std::string body, double at,
                       bool repeating)>
      schedule;
  std::function<Answer(CommandContext&, std::vector<std::string> ids)> cancel;
  std::function<Answer(CommandContext&, std::vector<std::string> ids)> withdraw;
  std::function<Answer(CommandContext&)> pending;
  std::function<Answer(CommandContext&)> delivered;
  std::function<Answer(CommandContext&)> reminder_responses;
  std::function<Answer(CommandContext&)> toasts;
  std::function<Answer(CommandContext&, double height, std::vector<Card> cards, double radius)> toast_layout;
  std::function<Answer(CommandContext&, std::string id, std::string kind)> toast_act;
  std::function<Answer(CommandContext&)> toast_glass;
  std::function<Answer(CommandContext&, std::array<double, 3> frame, bool show)> frame_glass;
  std::function<Answer(CommandContext&)> permissions;
  std::function<Answer(CommandContext&)> reminders_authorize;
  std::function<Answer(CommandContext&, std::string pane)> open_privacy_settings;
  // The keyring answers on its own time: these bodies reply through `Deferred`.
  std::function<void(CommandContext&, Deferred reply, std::string name)> secret_get;
  std::function<void(CommandContext&, Deferred reply, std::string name, std::string value)> secret_set;
  std::function<void(CommandContext&, Deferred reply, std::string name)> secret_delete;
  std::function<Answer(CommandContext&)> speech_available;
  std::function<Answer(CommandContext&, std::string locale)> speech_start;  // window in the context
  std::function<Answer(CommandContext&, bool keep)> speech_stop;
  std::function<Answer(CommandContext&)> microphone_allow;
  std::function<Answer(CommandContext&, std::optional<WatchConnection> connection)> watch_connect;
  std::function<Answer(CommandContext&)> check_for_update;
  std::function<Answer(CommandContext&)> install_update;
  std::function<Answer(CommandContext&, std::string kind)> haptic;
};

// The bodies as this build has them: a feature not yet built answers an error saying so;
// `haptic`, `toast_glass`, `frame_glass` and `watch_connect` have their full Linux behaviour.
CommandBodies default_command_bodies();

// The process-wide table the dispatcher calls into.
CommandBodies& command_bodies();

// The 26 names, in table order.
const std::vector<std::string>& command_names();

// The refusal of a call whose arguments are not a JSON object (null counts as no arguments).
std::string args_not_object_error(const std::string& command, const shell::Json& args);

// True when `call.command` is one of the 26 (exact, case-sensitive); the call is then answered
// now (synchronous commands) or later from a runtime task (asynchronous ones, which take the
// call over). False leaves the call unanswered for the caller to refuse.
bool invoke_handler(shell::Call& call, shell::App& app);

}  // namespace lib
