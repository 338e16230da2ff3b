#pragma once
// The tray icon as a StatusNotifierItem on the session bus, its menu exported with dbusmenu.
// The item registers with the StatusNotifierWatcher whenever one is (or later comes) on the bus;
// without a session bus it quietly does nothing.
#include <gio/gio.h>

#include "platform/tray.hpp"

namespace platform {

// Uses the session bus (g_bus_get_sync); none at all gives an inert tray, not an error.
TrayFactory sni_tray_factory();

// `bus` may be null (no session bus). The menu is exported on the session bus singleton, so
// `bus` must be that connection when given.
shell::Result<std::unique_ptr<Tray>> make_sni_tray(const TrayConfig& config, TrayCallbacks callbacks,
                                                   GDBusConnection* bus);

// ARGB32 in network byte order, as IconPixmap carries it; for tests.
struct SniPixmap {
  int width = 0, height = 0;
  std::vector<std::uint8_t> argb;
};
shell::Result<std::vector<SniPixmap>> sni_pixmaps(const std::vector<std::uint8_t>& png);

// "Ctrl+Q" as a dbusmenu shortcut: {"Control", "q"}. Empty for an empty or unknown text.
std::vector<std::string> dbusmenu_shortcut(const std::string& accelerator);

}  // namespace platform
