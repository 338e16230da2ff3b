#pragma once
// Window operations for pages ("plugin:window|..."), the positioner ("plugin:positioner|...")
// and the focus-change event.
//
// Every window command takes {label}, the target window ("main", "popover", "toast"); without
// it the calling window is meant. Sizes and positions in answers are physical pixels
// (logical points × the window's scale factor); "set_size" takes logical points.
#include <memory>
#include <string>

namespace shell {
class App;
class Services;
}  // namespace shell

namespace platform {

class Positioner;

// Event "window://focus", payload {label, focused}, sent to the window whose focus changed.
inline constexpr const char* kWindowFocusEvent = "window://focus";

// The host calls this on the main thread whenever a window gains or loses the focus.
void emit_focus_changed(shell::App& app, const std::string& label, bool focused);

void register_window_service(shell::Services& services);
// "move_window" {position, label?} and "set_tray_icon_state" {position: {x, y}, size: {width, height}}.
void register_positioner_service(shell::Services& services, std::shared_ptr<Positioner> positioner);

}  // namespace platform
