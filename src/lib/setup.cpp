#include "lib/setup.hpp"

#include <cstdlib>

#include "lib/app-handle.hpp"
#include "lib/window-events.hpp"
#include "platform/tray-icon-png.hpp"
#include "shell/log.hpp"

namespace lib {

Installed& installed() {
  static Installed pieces;
  return pieces;
}

platform::Tray* find_tray(const std::string& id) {
  platform::Tray* tray = installed().tray.get();
  return tray && tray->id() == id ? tray : nullptr;
}

shell::WindowConfig toast_window_config() {
  shell::WindowConfig c;
  c.label = "toast";
  c.page = "toast.html";
  c.title = "Quorbel reminders";
  c.width = 372;
  c.height = 160;
  c.visible = false;
  c.resizable = false;
  c.maximizable = false;
  c.minimizable = false;
  c.decorations = false;
  c.transparent = true;
  c.shadow = false;
  c.always_on_top = true;
  c.focus = false;
  c.focusable = false;
  c.all_workspaces = true;
  c.skip_taskbar = true;  // out of the window cycle, like the popover
  return c;
}

std::vector<platform::MenuItem> tray_menu() {
  return {
      platform::MenuItem{"open", "Open Quorbel", "", false, true},
      platform::MenuItem::make_separator(),
      platform::MenuItem{"quit", "Quit Quorbel", "Ctrl+Q", false, true},
  };
}

namespace {

void refresh_launch_at_login(const SetupInputs& in) {
  if (!in.autostart || !in.executable_path) return;
  auto exe = in.executable_path();
  if (!exe) return;
  std::filesystem::path home = in.home;
  if (home.empty())
    if (const char* h = std::getenv("HOME")) home = h;
  // A build tree or a copy run from elsewhere must not take over the login entry.
  if (!platform::is_installed_executable(*exe, home)) return;
  auto enabled = in.autostart->is_enabled();
  if (!enabled || !enabled.value()) return;
  if (auto rewritten = in.autostart->enable(); !rewritten)
    shell::log("launch at login refresh failed: " + rewritten.error());
}

shell::Result<void> build_menu(const std::vector<platform::MenuItem>& menu) {
  for (std::size_t i = 0; i < menu.size(); ++i) {
    const auto& item = menu[i];
    if (item.separator) continue;
    if (item.id.empty() || item.label.empty()) return shell::fail("a tray menu item has no id or title");
    for (std::size_t j = 0; j < i; ++j)
      if (!menu[j].separator && menu[j].id == item.id)
        return shell::fail("the tray menu has the item id " + item.id + " twice");
  }
  return {};
}

}  // namespace

shell::Result<void> setup_app(shell::App& app, SetupInputs in) {
  // 1. Code outside any call finds the application here.
  set_app_handle(app);

  // 2. Reminders come as toasts only in a packaged application.
  if (app.has_bundle_identifier()) {
    if (in.install_notifications) in.install_notifications(app);
    auto toast = app.create_window(toast_window_config());
    if (!toast) return shell::fail(toast.error());
    if (in.keep_webview_active && toast.value()) in.keep_webview_active(*toast.value());
    if (in.start_toasts)
      if (auto started = in.start_toasts(app); !started) return started;
  }

  // 3.
  if (in.keep_webview_active)
    if (shell::Window* main = app.window("main")) in.keep_webview_active(*main);

  // 4. Never fails start-up.
  refresh_launch_at_login(in);

  // 5. The global shortcut; its handler owns its own copy of the record.
  if (!in.make_hotkeys) return shell::fail("no global-shortcut service");
  const platform::Shortcut expected = QUICK_ADD_HOTKEY;
  auto hotkeys = in.make_hotkeys([&app, expected](const platform::Shortcut& s, platform::ShortcutState st) {
    handle_global_shortcut(app, s, st, expected);
  });
  if (!hotkeys) return shell::fail(hotkeys.error());
  if (auto registered = hotkeys.value()->register_shortcut(in.hotkey); !registered)
    return registered;
  installed().hotkeys = std::move(hotkeys.value());

  // 6. The menu.
  platform::TrayConfig tray;
  tray.id = "quorbel";
  tray.menu = tray_menu();
  if (auto menu = build_menu(tray.menu); !menu) return menu;

  // 7. The icon image.
  tray.icon_png = in.tray_icon_png.empty() ? platform::tray_icon_png() : in.tray_icon_png;
  tray.icon_as_template = true;
  if (auto size = platform::png_size(tray.icon_png); !size) return shell::fail(size.error());

  // 8. The tray icon: a left click toggles Quick Add instead of opening the menu.
  tray.tooltip = "Quorbel";
  tray.menu_on_left_click = false;
  if (!in.make_tray) return shell::fail("no tray service");
  platform::TrayCallbacks callbacks;
  callbacks.on_event = [&app](const platform::TrayEvent& e) { handle_tray_event(app, e); };
  callbacks.on_menu = [&app](const std::string& id) { handle_menu_event(app, id); };
  auto icon = in.make_tray(tray, std::move(callbacks));
  if (!icon) return shell::fail(icon.error());
  installed().tray = std::move(icon.value());

  // 9. Quick Add's first show finds its page laid out and painted.
  if (shell::Window* popover = app.window("popover")) popover->prepare_first_show();
  return {};
}

}  // namespace lib
