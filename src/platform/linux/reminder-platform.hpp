#pragma once
// The Linux pieces the reminders side runs on: the notification centre (only for a packaged
// app, which owns its bus name), the user defaults file, the chime and the X11 front-app lookup.
#include <memory>

#include "platform/front-app.hpp"
#include "platform/notification-centre.hpp"
#include "platform/sound.hpp"
#include "platform/user-defaults.hpp"

namespace platform {

struct ReminderPlatform {
  std::shared_ptr<NotificationCentre> centre;  // null without a bundle identifier
  std::shared_ptr<UserDefaults> defaults;
  std::shared_ptr<Sound> sound;
  std::shared_ptr<FrontApp> front_app;
};

// Files: app_data_dir()/notifications.json, app_config_dir()/user-defaults.json, the chime in
// the cache folder.
ReminderPlatform make_reminder_platform(bool has_bundle_identifier);

}  // namespace platform
