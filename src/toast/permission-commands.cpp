/*
 * Reports permission states as short words, asks for notification permission and opens the
 * settings panel. The microphone status is read directly, while notification answers arrive
 * through a callback that feeds a CentreWait with its own deadline. Of the commands here, only
 * reminders_authorize requests a permission.
 */
#include "permission-commands.hpp"

#include "reminders.hpp"

namespace toast {

std::string microphone_state(std::int32_t status) {
  if (status == 0) return "ask";
  if (status == 3) return "allowed";
  return "denied";  // restricted (1), refused (2) and anything unknown
}

// Only two statuses are singled out, so one added later would read as "allowed", unlike unknown
// microphone values, which read as "denied".
std::string notification_state(platform::AuthorizationStatus status) {
  using S = platform::AuthorizationStatus;
  if (status == S::NotDetermined) return "ask";
  if (status == S::Denied) return "denied";
  return "allowed";
}

namespace {
platform::NotificationCentre* usable_centre(lib::CommandContext& ctx) {
  if (!ctx.app.has_bundle_identifier()) return nullptr;
  return reminders().centre();
}
}  // namespace

lib::Answer permissions(lib::CommandContext& ctx) {
  auto& r = reminders();
  shell::Json out = shell::Json::object();
  out["microphone"] = microphone_state(r.mic_status());
  std::string notifications = "unavailable";
  if (auto* centre = usable_centre(ctx)) {
    platform::CentreWait<platform::AuthorizationStatus> wait(r.deadlines().permissions);
    centre->authorization_status(
        [sender = wait.take_sender()](platform::AuthorizationStatus status) { sender.send(status); });
    // A failed wait leaves "unavailable", the same word as without a centre, so the microphone
    // state still gets through.
    if (auto answer = wait.wait(); answer.ok()) notifications = notification_state(answer.value());
  }
  out["notifications"] = notifications;
  return out;
}

lib::Answer reminders_authorize(lib::CommandContext& ctx) {
  auto* centre = usable_centre(ctx);
  if (!centre) return shell::Json(false);
  using namespace platform::authorization;
  platform::CentreWait<bool> wait(reminders().deadlines().authorize);
  centre->request_authorization(kAlert | kSound, [sender = wait.take_sender()](bool granted, std::optional<std::string>) {
    sender.send(granted);
  });
  auto answer = wait.wait();
  // A refusal and a failed wait both answer false, so the caller can't tell them apart.
  return shell::Json(answer.ok() && answer.value());
}

lib::Answer open_privacy_settings(lib::CommandContext&, const std::string& pane) {
  if (pane != "notifications" && pane != "microphone") return shell::fail("No settings page for " + pane);
  if (auto opened = reminders().settings_panel().open(pane); !opened) return shell::fail(opened.error());
  return shell::Json(nullptr);
}

}  // namespace toast
