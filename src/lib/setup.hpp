#pragma once
// The setup hook: runs once on the main thread when the loop is ready and the windows "main"
// and "popover" exist.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/hotkey-constants.hpp"
#include "platform/autostart.hpp"
#include "platform/hotkey.hpp"
#include "platform/tray.hpp"
#include "shell/app.hpp"
#include "shell/result.hpp"

namespace lib {

struct SetupInputs {
  // Packaged application only, before the toast window: the notification delegate and the
  // two notification categories.
  std::function<void(shell::App&)> install_notifications;
  // Packaged application only, after the toast window: set the taken-over flag and start the
  // toast watcher. An error (the thread could not start) stops start-up.
  std::function<shell::Result<void>(shell::App&)> start_toasts;
  // Keeps a web view running at full speed while its window is hidden; nothing by default.
  std::function<void(shell::Window&)> keep_webview_active;

  // Launch at login; nothing is refreshed without one.
  platform::Autostart* autostart = nullptr;
  std::function<std::optional<std::filesystem::path>()> executable_path = platform::current_executable;
  std::filesystem::path home;  // for the ~/.local prefix; empty means $HOME

  platform::HotkeyFactory make_hotkeys;
  platform::Shortcut hotkey = QUICK_ADD_HOTKEY;

  platform::TrayFactory make_tray;
  std::vector<std::uint8_t> tray_icon_png;  // empty means the built-in icon
};

// What setup made that lives until the process ends.
struct Installed {
  std::unique_ptr<platform::HotkeyRegistrar> hotkeys;
  std::unique_ptr<platform::Tray> tray;
};

// The process's installed pieces (the tray commands find the icon here).
Installed& installed();
// The tray icon with this id, or null.
platform::Tray* find_tray(const std::string& id);

// The toast window: hidden, frameless, transparent, above others, never focused, on every
// workspace and out of the taskbar.
shell::WindowConfig toast_window_config();

// The tray menu: "Open Quorbel", a separator, "Quit Quorbel" (Ctrl+Q).
std::vector<platform::MenuItem> tray_menu();

// Runs the steps in order and stops at the first error: the toast window, the shortcut, the
// menu and the icon can fail; launch at login and web-view tuning never do.
shell::Result<void> setup_app(shell::App& app, SetupInputs inputs);

}  // namespace lib
