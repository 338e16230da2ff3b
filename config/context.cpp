/*
 * Fills one Context with the application's fixed settings; the asset table is the caller's.
 * generated_context asks one private builder per section and stores each result. Window labels tie
 * the sections together: the effect and the grants name windows by the text that main_window and
 * popover_window put in label, and nothing here checks that they agree. Hosts, update endpoint and
 * update key come from the build namespace, so they can differ between builds.
 */
#include "context.hpp"

#include <initializer_list>

#include "build-settings.hpp"

namespace config {
namespace {

// The version is written again in package_info and the identifier again in Capture::open, so a
// change here has to be repeated there.
Identity identity() {
  return {"Quorbel", "0.5.1", "com.quorbel.app"};
}

shell::WindowConfig main_window() {
  shell::WindowConfig w;
  w.label = "main";
  w.page = "index.html";
  w.title = "Quorbel";
  w.width = 708;
  w.height = 720;
  w.min_width = 360;
  w.min_height = 320;
  w.centred = true;
  w.resizable = true;
  w.maximizable = true;
  w.minimizable = true;
  w.closable = true;
  w.visible = true;
  w.focus = true;
  w.focusable = true;
  w.decorations = true;
  w.title_bar_overlay = true;
  w.hidden_title = true;
  w.transparent = true;
  w.shadow = true;
  w.always_on_top = false;
  w.skip_taskbar = false;
  w.all_workspaces = false;
  w.drag_drop = true;
  w.theme = shell::Theme::Dark;
  return w;
}

// Starts hidden and unfocused, so building it together with the main window puts nothing on
// screen. The minimum size fields keep WindowConfig's defaults.
shell::WindowConfig popover_window() {
  shell::WindowConfig w;
  w.label = "popover";
  w.page = "popover.html";
  w.title = "Quorbel Quick Add";
  w.width = 340;
  w.height = 460;
  w.centred = false;  // placed under the tray icon when shown
  w.resizable = false;
  w.maximizable = true;
  w.minimizable = true;
  w.closable = true;
  w.visible = false;
  w.focus = false;
  w.focusable = true;
  w.decorations = false;
  w.title_bar_overlay = false;
  w.hidden_title = false;
  w.transparent = true;
  w.shadow = true;
  w.always_on_top = true;
  w.skip_taskbar = true;
  w.all_workspaces = false;
  w.drag_drop = true;
  w.theme = shell::Theme::System;
  return w;
}

BuildSettings build_settings() {
  return {DevServer{"http://localhost:1420/"}, "../dist"};
}

Packaging packaging() {
  Packaging p;
  p.icons = {"icons/32x32.png", "icons/64x64.png", "icons/128x128.png", "icons/128x128@2x.png",
             "icons/icon.icns"};
  p.macos_minimum_system_version = "10.13";
  // Both icons share the row at y 170 and sit symmetrically: one is 180 from the left edge, the
  // other 660 - 480 = 180 from the right.
  p.disk_image = DiskImage{660, 400, Point{180, 170}, Point{480, 170}};
  p.phone_minimum_system_version = "15.0";
  return p;
}

UpdaterSettings updater_settings() {
  return {{build::update_endpoint}, build::update_pubkey};
}

PackageInfo package_info() {
  // Placeholders: nothing reads them.
  return {"quorbel", "0.5.1", "you", "A Quorbel App"};
}

// Expands {"service", {"a", "b"}} into "plugin:service|a", "plugin:service|b".
struct ServiceCommands {
  const char* service;
  // The list does not own its elements: they live only until the end of the full expression that
  // wrote them. Pass rows straight to expand, which copies the text, and never store them.
  std::initializer_list<const char*> commands;
};

std::vector<std::string> expand(std::initializer_list<ServiceCommands> table) {
  std::vector<std::string> out;
  for (const auto& row : table) {
    for (const char* command : row.commands) {
      // Starting from a std::string makes each + a string append; two plain char pointers cannot
      // be added.
      out.push_back(std::string("plugin:") + row.service + "|" + command);
    }
  }
  return out;
}

Grant every_window_grant() {
  return {
      "default",
      {"main", "popover", "toast"},
      expand({
          {"app",
           {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
            "supports_multiple_windows", "version", "shell_version"}},
          {"clipboard-manager", {"write_image"}},
          {"event", {"emit", "emit_to", "listen", "unlisten"}},
          {"http", {"fetch", "fetch_cancel", "fetch_cancel_body", "fetch_read_body", "fetch_send"}},
          {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
          {"menu",
           {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new",
            "popup", "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
            "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp",
            "set_checked", "set_enabled", "set_icon", "set_text", "text"}},
          {"opener", {"open_url", "reveal_item_in_dir"}},
          {"path",
           {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
            "resolve_directory"}},
          {"resources", {"close"}},
          {"store",
           {"clear", "delete", "entries", "get", "get_store", "has", "keys", "length", "load", "reload",
            "reset", "save", "set", "values"}},
          {"tray",
           {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
            "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
            "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
          {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
          {"window",
           {"activity_name", "available_monitors", "current_monitor", "cursor_position",
            "get_all_windows", "hide", "inner_position", "inner_size", "internal_toggle_maximize",
            "is_always_on_top", "is_closable", "is_decorated", "is_enabled", "is_focused",
            "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable", "is_minimized",
            "is_resizable", "is_visible", "monitor_from_point", "outer_position", "outer_size",
            "primary_monitor", "scale_factor", "scene_identifier", "set_always_on_top", "set_focus",
            "set_size", "set_theme", "show", "start_dragging", "theme", "title"}},
      }),
  };
}

// The toast page only shows reminders: no files, dialogs, paths or launch at login.
Grant main_and_popover_grant() {
  // Repeats nothing from every_window_grant, which also names these two windows, so their full set
  // is both lists together: "plugin:opener|open_url" comes from there, "plugin:opener|open_path"
  // from here.
  return {
      "desktop",
      {"main", "popover"},
      expand({
          {"autostart", {"disable", "enable", "is_enabled"}},
          {"dialog", {"open", "save"}},
          {"fs",
           {"exists", "mkdir", "open", "read_file", "read_text_file", "stat", "watch", "write",
            "write_file", "write_text_file"}},
          {"opener", {"open_path"}},
          {"positioner", {"move_window", "move_window_constrained", "set_tray_icon_state"}},
      }),
  };
}

// Values are matched to the fields of Scopes by position. The first three have the same type, so
// swapping two of them would still compile and apply the patterns to the wrong check.
Scopes scopes() {
  return {
      {"$HOME", "$HOME/**"},
      {"mailto:*", "tel:*", "http://*", "https://*"},
      {"$APPCACHE/attachments/*"},
      http_allow_list(),
  };
}

}  // namespace

// Stays outside the unnamed namespace because the header declares it; that declaration also lets
// scopes() call it before this definition.
std::vector<shell::HttpAllow> http_allow_list() {
  return {
      {build::host_anthropic, false, "/*"},
      {build::host_openai, false, "/*"},
      {build::host_xai, false, "/*"},
      {build::host_linear, false, "/*"},
      {build::host_asana, false, "/api/*"},
      {build::host_atlassian, true, "/rest/api/*"},
      {build::host_google, false, "/*"},
  };
}

// Compares the label exactly and returns the first match, or null: "toast" has a grant but no
// entry in windows, so it gives null. The pointer leads into this Context's own vector and dangles
// once the Context is destroyed or the vector reallocates.
const shell::WindowConfig* Context::window(const std::string& label) const {
  for (const auto& w : windows) {
    if (w.label == label) return &w;
  }
  return nullptr;
}

Context generated_context(std::span<const shell::Asset> assets) {
  Context c;
  // Configuration first, then the package, then the grants and their scopes.
  c.identity = identity();
  c.windows = {main_window(), popover_window()};
  c.window_effects = {WindowEffect{"main", {"sidebar"}, "active", false, std::nullopt, std::nullopt}};
  c.build = build_settings();
  c.packaging = packaging();
  c.updater = updater_settings();
  c.package = package_info();
  c.grants = {every_window_grant(), main_and_popover_grant()};
  c.scopes = scopes();
  // Copies only the span, not the assets, so the caller's table must outlive the Context and its
  // copies.
  c.assets = assets;
  return c;
}

}  // namespace config
