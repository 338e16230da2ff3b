#pragma once
// Where the notification and microphone permissions stand, the one request for notifications,
// and the desktop's settings panel for either. `permissions` and `reminders_authorize` wait on
// the centre and run on the async runtime; `open_privacy_settings` runs on the main thread.
#include <cstdint>
#include <string>

#include "lib/command-context.hpp"
#include "platform/notification-centre.hpp"

namespace toast {

lib::Answer permissions(lib::CommandContext& ctx);
lib::Answer reminders_authorize(lib::CommandContext& ctx);
lib::Answer open_privacy_settings(lib::CommandContext& ctx, const std::string& pane);

// "ask", "allowed" or "denied" for the capture-device status (0 not asked, 3 granted).
std::string microphone_state(std::int32_t status);
// "ask", "denied" or "allowed" (authorised, provisional and ephemeral alike).
std::string notification_state(platform::AuthorizationStatus status);

}  // namespace toast
