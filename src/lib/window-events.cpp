/*
 * Turns tray, menu, shortcut and window events into showing, hiding and focusing the two windows.
 * The tray click and the shortcut meet in one toggle, which decides by asking the window whether
 * it is visible and keeps no flag of its own. Windows are looked up by label on each event, so one
 * that doesn't exist is skipped.
 */
#include "lib/window-events.hpp"

#include <exception>

#include "shell/log.hpp"

namespace lib {

namespace {

// A window operation that fails has nobody to tell; the next step still runs.
template <class F>
void attempt(F&& step) {
  // Exceptions end here, so a show that throws is logged and the focus call after it still runs.
  try {
    step();
  } catch (const std::exception& e) {
    shell::log(std::string("window operation failed: ") + e.what());
  } catch (...) {
    shell::log("window operation failed");
  }
}

bool visible(const shell::Window& window) {
  try {
    return window.is_visible();
  } catch (...) {
    return false;  // a failed answer counts as hidden
  }
}

}  // namespace

void toggle_popover(shell::App& app, const TrayPositioner& positioner) {
  shell::Window* popover = app.window("popover");
  if (!popover) return;
  if (visible(*popover)) {
    attempt([&] { popover->hide(); });
    return;
  }
  // Without a known icon place or monitor the window opens where it last was.
  attempt([&] { move_to_tray_bottom_center(app, *popover, positioner); });
  // The move comes first so that the window appears in its new place, and focus is asked for once
  // it is shown.
  attempt([&] { popover->show(); });
  attempt([&] { popover->set_focus(); });
}

void show_main_window(shell::App& app) {
  shell::Window* main = app.window("main");
  if (!main) return;
  attempt([&] { main->show(); });
  attempt([&] { main->unminimize(); });
  attempt([&] { main->set_focus(); });
}

void handle_tray_event(shell::App& app, const platform::TrayEvent& event,
                       TrayPositioner& positioner) {
  using Kind = platform::TrayEvent::Kind;
  // Recorded before the toggle below, which then places the window by this event's rectangle.
  if (event.kind != Kind::DoubleClick) positioner.record(event);
  // A click's press and release are separate states; acting on the release alone toggles once per
  // click.
  if (event.kind == Kind::Click && event.button == platform::MouseButton::Left &&
      event.state == platform::ButtonState::Up)
    toggle_popover(app, positioner);
}

void handle_menu_event(shell::App& app, const std::string& item_id) {
  if (item_id == "open")
    show_main_window(app);
  else if (item_id == "quit")
    app.exit(0);
}

void handle_global_shortcut(shell::App& app, const platform::Shortcut& shortcut,
                            platform::ShortcutState state, const platform::Shortcut& expected,
                            const TrayPositioner& positioner) {
  // Acting on the release as well would undo the toggle made by the press.
  if (shortcut == expected && state == platform::ShortcutState::Pressed)
    toggle_popover(app, positioner);
}

bool handle_window_event(shell::App& app, const std::string& label, const WindowEvent& event) {
  if (event.kind == WindowEventKind::CloseRequested && label == "main") {
    if (shell::Window* main = app.window("main")) attempt([&] { main->hide(); });
    // The close is prevented even when the window isn't found or hiding it fails.
    return true;
  }
  if (event.kind == WindowEventKind::FocusLost && label == "popover") {
    if (shell::Window* popover = app.window("popover")) attempt([&] { popover->hide(); });
  }
  return false;
}

}  // namespace lib
