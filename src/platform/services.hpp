#pragma once
// The platform services that pages call as "plugin:<service>|<command>". The bridge checks the
// window's grants first; the handlers here apply the scopes (files under the home folder,
// opened addresses, the HTTP list, the attachments folder for opened paths).
//
// Events sent to pages:
//   "store://change"  {path, key, value, exists}  to every window that loaded the store
//   "fs://watch"      {rid, kind, paths}          to the window that made the watch
//   "window://focus"  {label, focused}            to the window whose focus changed
//                                                 (the host calls platform::emit_focus_changed)
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/app.hpp"
#include "shell/result.hpp"
#include "shell/scope.hpp"

namespace shell {
class Services;
}

namespace platform {

class Clipboard;
class FileDialogs;
class FileWatcher;
class HttpTransport;
class Opener;
class Positioner;

struct ServiceInputs {
  std::filesystem::path home;
  std::filesystem::path data_dir;    // $XDG_DATA_HOME/com.quorbel.app
  std::filesystem::path cache_dir;   // $XDG_CACHE_HOME/com.quorbel.app
  std::filesystem::path config_dir;  // $XDG_CONFIG_HOME/com.quorbel.app
  std::vector<shell::HttpAllow> http_allow;
  // Stores read as the app starts, before their pages ask (pages that open them without defaults).
  std::vector<std::string> early_stores;

  std::string name = "Quorbel";
  std::string version = "0.5.1";
  std::string identifier = "com.quorbel.app";

  // The tray item ("plugin:tray|get_by_id", "set_title"). Unset means no tray.
  std::function<bool(const std::string& id)> tray_exists;
  std::function<shell::Result<void>(const std::string& id, const std::string& title)> tray_set_title;
  // Where the tray icon was last seen, for the positioner.
  std::function<std::optional<shell::Rect>()> tray_rect;

  // Launch at login. Called on a worker thread.
  std::function<shell::Result<void>()> autostart_enable;
  std::function<shell::Result<void>()> autostart_disable;
  std::function<shell::Result<bool>()> autostart_is_enabled;

  // The GtkWindow* of a window label, to keep the open dialog above the page that asked.
  std::function<void*(const std::string& label)> gtk_window_for;

  // Tests only: a CA bundle to trust instead of the system's, and "host:port:address:port"
  // connect overrides, so the HTTP client can reach a local fake.
  std::string http_ca_file;
  std::vector<std::string> http_connect_to;
};

// The GTK/GIO/libcurl parts; any member may be null, and its commands are then not offered.
struct DesktopParts {
  std::shared_ptr<FileWatcher> watcher;
  std::shared_ptr<FileDialogs> dialogs;
  std::shared_ptr<Clipboard> clipboard;
  std::shared_ptr<Opener> opener;
  std::shared_ptr<HttpTransport> http;
};

// What the registration made that the host may need later (the positioner for the tray click).
struct RegisteredServices {
  std::shared_ptr<Positioner> positioner;
};

// Registers every service with the given desktop parts (tests pass fakes).
RegisteredServices register_core_services(shell::Services& services, shell::App& app, const ServiceInputs& inputs,
                                          DesktopParts parts);

// The Linux entry point (src/platform/linux/): builds the GTK/GIO/libcurl parts, then registers
// everything. Call on the main thread after GTK is initialised, before the first page loads.
RegisteredServices register_services(shell::Services& services, shell::App& app, const ServiceInputs& inputs);

}  // namespace platform
