#pragma once
// The built-in context: identity, the windows that exist from the start, packaging and update
// settings, the embedded assets and the capability grants. Built once at start; never changes.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shell/assets.hpp"
#include "shell/scope.hpp"
#include "shell/window-config.hpp"

namespace config {

struct Identity {
  std::string product_name;
  std::string version;
  std::string identifier;
};

// The main window's backdrop material. Nothing draws it on Linux; `frame_glass` removes it
// where a glass layer exists.
struct WindowEffect {
  std::string window;
  std::vector<std::string> materials;
  std::string state;  // "active": always drawn as active
  bool interactive = false;
  std::optional<double> radius;
  std::optional<std::string> tint;
};

struct DevServer {
  std::string url;  // loopback, used by development builds instead of the embedded assets
};

struct BuildSettings {
  DevServer dev_server;
  std::string frontend_dist;  // where release builds take the pages from
};

struct Point {
  double x = 0, y = 0;
};

struct DiskImage {
  double width = 0, height = 0;
  Point app_position;
  Point applications_link_position;
};

struct Packaging {
  std::vector<std::string> icons;
  std::string macos_minimum_system_version;
  DiskImage disk_image;
  std::string phone_minimum_system_version;  // packaging only; unused at run time
};

struct UpdaterSettings {
  std::vector<std::string> endpoints;
  std::string pubkey;  // Base64 of a minisign public key in its text form
};

struct PackageInfo {
  std::string name;
  std::string version;
  std::string authors;
  std::string description;
};

// One capability grant: the windows it covers and the full "plugin:<service>|<command>" names.
struct Grant {
  std::string name;
  std::vector<std::string> windows;
  std::vector<std::string> commands;
};

struct Scopes {
  std::vector<std::string> fs;          // "$HOME", "$HOME/**"
  std::vector<std::string> opener_urls;  // "mailto:*", "tel:*", "http://*", "https://*"
  std::vector<std::string> open_path;   // "$APPCACHE/attachments/*"
  std::vector<shell::HttpAllow> http;
};

struct Context {
  Identity identity;
  std::vector<shell::WindowConfig> windows;  // built on the ready event, in this order
  std::vector<WindowEffect> window_effects;
  BuildSettings build;
  Packaging packaging;
  UpdaterSettings updater;
  PackageInfo package;
  std::vector<Grant> grants;
  Scopes scopes;
  std::span<const shell::Asset> assets;

  const shell::WindowConfig* window(const std::string& label) const;
};

// Builds the whole context around the given asset table. Takes no other input.
Context generated_context(std::span<const shell::Asset> assets);

// The HTTP client's address list, from the hosts chosen at build time.
std::vector<shell::HttpAllow> http_allow_list();

}  // namespace config
