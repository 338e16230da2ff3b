/*
 * Handles what the user chose on a reminder, whether a button or a click on the notification. The
 * delegate normalises the action name and passes the request's fields to handle_reminder_action,
 * which may add a snoozed request, then stores a response and signals the page. Storing comes
 * first, since the event carries no data and the response itself has to be drained from the store.
 */
#include "reminder-actions.hpp"

#include "lib/app-handle.hpp"
#include "lib/window-events.hpp"
#include "shell/log.hpp"

namespace toast {

platform::NotificationCategory make_notification_category(std::string identifier,
                                                          std::vector<platform::NotificationAction> actions) {
  return platform::NotificationCategory{std::move(identifier), std::move(actions)};
}

// The action ids are the strings handle_reminder_action compares, so change both together.
std::vector<platform::NotificationCategory> reminder_categories() {
  platform::NotificationAction done{"done", "Mark done"};
  platform::NotificationAction hour{"hour", "Remind me in 1 hour"};
  platform::NotificationAction tomorrow{"tomorrow", "Remind me tomorrow"};
  return {make_notification_category(kCategoryReminder, {done, hour, tomorrow}),
          make_notification_category(kCategoryRepeating, {done})};
}

void schedule_calendar_request(platform::NotificationCentre& centre, std::string identifier,
                               platform::NotificationContent content,
                               platform::NotificationCentre::AddCompletion completion, double at_ms) {
  centre.add(platform::NotificationRequest{std::move(identifier), std::move(content),
                                           platform::CalendarTrigger::at_ms(at_ms)},
             std::move(completion));
}

void show_main_window(shell::App& app) {
  // The centre's thread may be the caller: window calls belong to the main thread.
  app.post([&app] { lib::show_main_window(app); });
}

void handle_reminder_action(Reminders& r, const std::string& identifier, const std::string& action,
                            const std::string& title, const std::string& body, const std::string& category) {
  auto* app = lib::APP_HANDLE.load();
  // Opening comes before the id check: a notification without a to-do id still brings the window
  // up but queues nothing.
  if (action == "open" && app) show_main_window(*app);

  auto todo = todo_id_of(identifier);
  if (!todo) return;
  const std::int64_t now = platform::now_ms(r.clock());

  ReminderResponse response{*todo, "", std::nullopt};
  if (action == "hour" || action == "tomorrow") {
    // Snoozing counts from now, not from the old due time: with now at 1,000,000, "hour" gives
    // 4,600,000.
    const std::int64_t until = now + (action == "hour" ? kHourMs : kDayMs);
    if (auto* centre = r.centre()) {
      // The copy keeps the title, text and category, so it offers the same buttons; its identifier
      // is built from the to-do id and the new time.
      schedule_calendar_request(*centre, snooze_identifier(*todo, until),
                                platform::NotificationContent{title, body, true, category},
                                [](std::optional<std::string> error) {
                                  if (error) shell::log("snooze rejected: " + *error);
                                },
                                static_cast<double>(until));
    } else {
      shell::log("snooze rejected: no notification centre");
    }
    response.kind = "snooze";
    response.until = static_cast<double>(until);
  } else if (action == "done" || action == "open") {
    response.kind = action;
  } else {
    return;
  }

  // Without an app no event goes out, but the response stays in the store until it is drained.
  r.store().append_response(response);
  if (app) app->emit("reminder-response", nullptr);
}

void ReminderDelegate::will_present(const platform::DeliveredNotification&, std::function<void(unsigned)> completion) {
  using namespace platform::presentation;
  completion(r_.taken_over.load() ? kList : (kBanner | kList | kSound));
}

void ReminderDelegate::did_receive_response(const platform::NotificationResponse& response,
                                            std::function<void()> completion) {
  // A click on the notification itself arrives under the platform's default identifier.
  std::string action = response.action_identifier == platform::kDefaultActionIdentifier
                           ? std::string("open")
                           : response.action_identifier;
  const auto& request = response.notification.request;
  handle_reminder_action(r_, request.identifier, action, request.content.title, request.content.body,
                         request.content.category);
  // Done for every response, even an action that was ignored above; completion follows once the
  // store and the toast lists are updated.
  record_toasts_dismissed(r_, {request.identifier});
  completion();
}

}  // namespace toast
