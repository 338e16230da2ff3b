/*
 * Puts together the services the reminders need, choosing the Linux implementation and storage
 * place for them.
 */
#include "reminder-platform.hpp"

#include "front-app-x11.hpp"
#include "notification-centre-linux.hpp"
#include "sound-canberra.hpp"

namespace platform {

ReminderPlatform make_reminder_platform(bool has_bundle_identifier) {
  ReminderPlatform p;
  if (has_bundle_identifier) {
    LinuxCentreOptions options;
    // The other options keep their defaults, which mean the system clock and the session bus.
    options.file = app_data_dir() / "notifications.json";
    p.centre = std::make_shared<LinuxNotificationCentre>(std::move(options));
  }
  p.defaults = std::make_shared<FileUserDefaults>(default_user_defaults_file());
  p.sound = std::make_shared<CanberraSound>(app_cache_dir());
  p.front_app = std::make_shared<X11FrontApp>();
  return p;
}

}  // namespace platform
