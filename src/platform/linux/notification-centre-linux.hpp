#pragma once
// The notification centre on Linux. Pending requests and delivered notifications live in a
// JSON file in the app's data folder, so a reminder scheduled before a restart is delivered
// after it (at once when its time passed while the app was not running). Delivery asks the
// delegate how to present: "list only" records the notification as delivered without a popup;
// otherwise it is shown through org.freedesktop.Notifications with its category's actions.
// Everything runs on the centre's own thread (a GMainContext of its own); completion handlers
// and delegate callbacks are called there, never on the GTK main thread.
#include <filesystem>
#include <memory>
#include <string>

#include "platform/clock.hpp"
#include "platform/notification-centre.hpp"

namespace platform {

struct LinuxCentreOptions {
  std::filesystem::path file;   // e.g. app_data_dir() / "notifications.json"
  std::shared_ptr<Clock> clock;  // null: the system clock
  std::string bus_address;       // empty: the session bus
  std::string app_name = "Quorbel";
  std::string desktop_entry = "com.quorbel.app";
};

class LinuxNotificationCentre final : public NotificationCentre {
 public:
  explicit LinuxNotificationCentre(LinuxCentreOptions options);
  ~LinuxNotificationCentre() override;

  void add(NotificationRequest request, AddCompletion completion) override;
  void pending_requests(PendingCompletion completion) override;
  void delivered_notifications(DeliveredCompletion completion) override;
  void remove_pending(const std::vector<std::string>& identifiers) override;
  void remove_delivered(const std::vector<std::string>& identifiers) override;
  void set_categories(std::vector<NotificationCategory> categories) override;
  // Delivery of due requests starts once the delegate is set (or a request is added). Those
  // that fell due while the app was closed pop up as the system would have shown them then,
  // without asking the delegate; the others are presented as the delegate says.
  void set_delegate(std::shared_ptr<NotificationDelegate> delegate) override;
  void authorization_status(std::function<void(AuthorizationStatus)> completion) override;
  void request_authorization(
      unsigned options, std::function<void(bool, std::optional<std::string>)> completion) override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
