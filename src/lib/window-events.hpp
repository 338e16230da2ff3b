#pragma once
// What the event loop does with tray, menu, shortcut and window events. All of it runs on the
// main thread; every window operation ignores its own failure, and a missing window makes the
// operation do nothing.
#include <string>

#include "lib/tray-positioner.hpp"
#include "platform/hotkey.hpp"
#include "platform/tray.hpp"
#include "shell/app.hpp"

namespace lib {

// Shows the Quick Add window under the tray icon with the focus, or hides it when shown.
void toggle_popover(shell::App& app, const TrayPositioner& positioner = tray_positioner());

// Shows, un-minimises and focuses the main window.
void show_main_window(shell::App& app);

// Records the icon's place for the positioner; a left-button release toggles Quick Add.
void handle_tray_event(shell::App& app, const platform::TrayEvent& event,
                       TrayPositioner& positioner = tray_positioner());

// "open" shows the main window, "quit" ends the program with status 0.
void handle_menu_event(shell::App& app, const std::string& item_id);

// Only a press of `expected` (all three fields equal) toggles Quick Add.
void handle_global_shortcut(shell::App& app, const platform::Shortcut& shortcut,
                            platform::ShortcutState state, const platform::Shortcut& expected,
                            const TrayPositioner& positioner = tray_positioner());

enum class WindowEventKind {
  CloseRequested,
  Destroyed,
  Focused,
  FocusLost,
  Moved,
  Resized,
  ScaleChanged,
  ThemeChanged,
};

struct WindowEvent {
  WindowEventKind kind;
};

// Returns true when the host must prevent the close (the main window hides instead).
bool handle_window_event(shell::App& app, const std::string& label, const WindowEvent& event);

}  // namespace lib
