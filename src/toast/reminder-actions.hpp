#pragma once
// What the user does with a reminder (an action on the system notification, a click on it,
// or a toast button) ends in handle_reminder_action: it may show the main window, schedule a
// snoozed copy, and queues a response for the main window's page.
#include <memory>
#include <string>
#include <vector>

#include "platform/notification-centre.hpp"
#include "reminders.hpp"

namespace toast {

inline constexpr std::int64_t kHourMs = 3'600'000;
inline constexpr std::int64_t kDayMs = 86'400'000;

platform::NotificationCategory make_notification_category(std::string identifier,
                                                          std::vector<platform::NotificationAction> actions);
// "reminder" with done, hour and tomorrow; "reminder-repeating" with done alone.
std::vector<platform::NotificationCategory> reminder_categories();

// Adds a one-off request that fires at the whole second of `at_ms`.
void schedule_calendar_request(platform::NotificationCentre& centre, std::string identifier,
                               platform::NotificationContent content,
                               platform::NotificationCentre::AddCompletion completion, double at_ms);

void handle_reminder_action(Reminders& r, const std::string& identifier, const std::string& action,
                            const std::string& title, const std::string& body, const std::string& category);

// Shows, un-minimises and focuses the main window, posted to the main thread.
void show_main_window(shell::App& app);

class ReminderDelegate final : public platform::NotificationDelegate {
 public:
  explicit ReminderDelegate(Reminders& reminders) : r_(reminders) {}
  // List only while the toasts have taken over, so the toast window is the one visible alert.
  void will_present(const platform::DeliveredNotification& notification,
                    std::function<void(unsigned)> completion) override;
  void did_receive_response(const platform::NotificationResponse& response,
                            std::function<void()> completion) override;

 private:
  Reminders& r_;
};

}  // namespace toast
