/*
 * Routes a page's call to a platform service or to the application's commands, and turns refusals
 * and exceptions into rejections. The checks run in a fixed order: responder, grant, service
 * lookup, argument shape, then the handler. A plugin command without a grant is thus refused
 * before the lookup, and the answer does not tell the page whether such a service exists.
 */
#include "bridge.hpp"

#include <algorithm>
#include <exception>

#include "lib/dispatcher.hpp"
#include "log.hpp"

namespace shell {
namespace {

constexpr std::string_view kPluginPrefix = "plugin:";

}  // namespace

Bridge::Bridge(App& app, Grants grants, Services& services, CommandHandler commands)
    : app_(app), grants_(std::move(grants)), services_(services), commands_(std::move(commands)) {
  if (!commands_) commands_ = lib::invoke_handler;
}

void Bridge::handle(Call call) {
  if (!call.responder) {
    log("a call of " + call.command + " came without a way to answer it");
    return;
  }
  // Kept apart from the call, which a handler may take over, so a failure can still answer.
  ResponderPtr responder = call.responder;
  const bool plugin = call.command.starts_with(kPluginPrefix);

  const ServiceHandler* service = nullptr;
  if (plugin) {
    if (!grants_.allows(call.window, call.command)) {
      responder->reject(call.command + " not allowed on window \"" + call.window + "\"");
      return;
    }
    service = services_.find(call.command);
    if (!service) {
      responder->reject(call.command + " is not supported");
      return;
    }
  }

  // Null counts as no arguments, so handlers can rely on getting an object.
  if (call.args.is_null()) call.args = Json::object();
  if (!call.args.is_object()) {
    // An unknown name is refused as such, whatever came with it.
    const auto& names = lib::command_names();
    if (!plugin && std::find(names.begin(), names.end(), call.command) == names.end()) {
      responder->reject("Command " + call.command + " not found");
    } else {
      responder->reject(lib::args_not_object_error(call.command, call.args));
    }
    return;
  }

  // The service branch moves the call away, and the messages below still need its name.
  std::string command = call.command;
  try {
    if (service) {
      (*service)(ServiceCall{std::move(call), app_});
    } else if (!commands_(call, app_)) {
      responder->reject("Command " + command + " not found");
    }
  } catch (const std::exception& e) {
    // The exception's text goes to the log, while the page gets a general message. If the handler
    // had already answered before it threw, the responder drops this rejection.
    log(command + " failed: " + e.what());
    responder->reject("Something went wrong running " + command + ".");
  } catch (...) {
    log(command + " failed");
    responder->reject("Something went wrong running " + command + ".");
  }
}

}  // namespace shell
