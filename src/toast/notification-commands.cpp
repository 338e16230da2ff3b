/*
 * Carries out the reminder commands against the system's notification centre and the shared
 * reminders state. Commands that need the centre's answer put the sender of a CentreWait into its
 * callback and block until it reports or the wait fails; notify, cancel and withdraw hand their
 * work over without such a wait. The held and due lists add reminders to what the centre itself
 * reports, so cancel and withdraw clear those lists as well as the centre.
 */
#include "notification-commands.hpp"

#include <algorithm>

#include "reminder-actions.hpp"
#include "reminders.hpp"
#include "shell/log.hpp"

namespace toast {

namespace {

// Null when the app has no bundle identifier or there is no centre. schedule and notify turn that
// into an error; the other callers answer null or an empty array.
platform::NotificationCentre* usable_centre(lib::CommandContext& ctx) {
  if (!ctx.app.has_bundle_identifier()) return nullptr;
  return reminders().centre();
}

shell::Json ids_json(std::vector<std::string> ids, ToastList& extra) {
  for (const auto& item : extra.copy()) ids.push_back(item.id);
  return shell::Json(ids);
}

}  // namespace

lib::Answer schedule(lib::CommandContext& ctx, const std::string& id, const std::string& title,
                     const std::string& body, double at, bool repeating) {
  auto* centre = usable_centre(ctx);
  if (!centre) return shell::fail(kNeedsInstalledApp);
  auto& r = reminders();
  platform::CentreWait<std::optional<std::string>> wait(r.deadlines().schedule);
  // The repeating flag only selects the category, and so the buttons; the request still gets a
  // single calendar trigger.
  schedule_calendar_request(*centre, id,
                            platform::NotificationContent{title, body, true,
                                                          repeating ? kCategoryRepeating : kCategoryReminder},
                            [sender = wait.take_sender()](std::optional<std::string> error) { sender.send(error); },
                            at);
  auto answer = wait.wait();
  // Two failures are possible: the wait itself, or the centre's rejection carried inside an answer
  // that did arrive.
  if (!answer.ok()) return shell::fail(answer.error());
  if (answer.value()) return shell::fail(*answer.value());
  return shell::Json(nullptr);
}

lib::Answer notify(lib::CommandContext& ctx, const std::string& title, const std::string& body) {
  auto* centre = usable_centre(ctx);
  if (!centre) return shell::fail(kNeedsInstalledApp);
  using namespace platform::authorization;
  // The permission answer is neither awaited nor used; the request goes to the centre right after,
  // and a rejection only reaches the log.
  centre->request_authorization(kAlert | kSound, [](bool, std::optional<std::string>) {});
  platform::NotificationRequest request{test_identifier(platform::now_ns_clamped(reminders().clock())),
                                        platform::NotificationContent{title, body, true, ""}, std::nullopt};
  centre->add(std::move(request), [](std::optional<std::string> error) {
    if (error) shell::log("notification rejected: " + *error);
  });
  return shell::Json(nullptr);
}

lib::Answer cancel(lib::CommandContext& ctx, const std::vector<std::string>& ids) {
  auto* centre = usable_centre(ctx);
  if (!centre || ids.empty()) return shell::Json(nullptr);
  auto& r = reminders();
  // handoff stays locked through the flag check, the held list and the removal, so code that takes
  // the same lock sees the cancellation whole. held.mutex is taken inside it, an order other code
  // must keep to avoid deadlock.
  std::lock_guard handoff(r.handoff);
  if (r.taken_over.load())
    r.cancelled_during_take_over.insert(r.cancelled_during_take_over.end(), ids.begin(), ids.end());
  {
    std::lock_guard lock(r.held.mutex);
    std::erase_if(r.held.items,
                  [&](const ToastItem& t) { return std::find(ids.begin(), ids.end(), t.id) != ids.end(); });
  }
  centre->remove_pending(ids);
  return shell::Json(nullptr);
}

lib::Answer withdraw(lib::CommandContext& ctx, const std::vector<std::string>& ids) {
  auto* centre = usable_centre(ctx);
  if (!centre || ids.empty()) return shell::Json(nullptr);
  // This also takes the ids out of due, which delivered would otherwise go on reporting after the
  // centre has dropped them.
  record_toasts_dismissed(reminders(), ids);
  centre->remove_delivered(ids);
  return shell::Json(nullptr);
}

lib::Answer pending(lib::CommandContext& ctx) {
  auto* centre = usable_centre(ctx);
  if (!centre) return shell::Json::array();
  auto& r = reminders();
  platform::CentreWait<std::vector<std::string>> wait(r.deadlines().query);
  centre->pending_requests([sender = wait.take_sender()](std::vector<platform::NotificationRequest> requests) {
    std::vector<std::string> ids;
    for (const auto& request : requests) ids.push_back(request.identifier);
    sender.send(std::move(ids));
  });
  auto answer = wait.wait();
  if (!answer.ok()) return shell::fail(answer.error());
  return ids_json(std::move(answer.value()), r.held);
}

lib::Answer delivered(lib::CommandContext& ctx) {
  auto* centre = usable_centre(ctx);
  if (!centre) return shell::Json::array();
  auto& r = reminders();
  platform::CentreWait<std::vector<std::string>> wait(r.deadlines().query);
  centre->delivered_notifications([sender = wait.take_sender()](std::vector<platform::DeliveredNotification> list) {
    std::vector<std::string> ids;
    for (const auto& d : list) ids.push_back(d.request.identifier);
    sender.send(std::move(ids));
  });
  auto answer = wait.wait();
  if (!answer.ok()) return shell::fail(answer.error());
  return ids_json(std::move(answer.value()), r.due);
}

lib::Answer reminder_responses(lib::CommandContext& ctx) {
  if (!ctx.app.has_bundle_identifier()) return shell::Json::array();
  shell::Json out = shell::Json::array();
  // Draining empties the queue, so a response is handed out once. The store is enough here; no
  // centre is needed.
  for (const auto& response : reminders().store().drain_responses()) out.push_back(to_json(response));
  return out;
}

}  // namespace toast
