/*
 * Works out the user's folders from the environment on each call, without creating them.
 */
#include "platform/app-folders.hpp"

#include <cstdlib>

namespace platform {
namespace fs = std::filesystem;

std::optional<fs::path> xdg_base_dir(const char* variable) {
  const char* set = std::getenv(variable);
  // Unset, empty and relative values give nothing: "cache" is ignored, "/var/cache" is used.
  if (set && *set && fs::path(set).is_absolute()) return fs::path(set);
  return std::nullopt;
}

namespace {
fs::path xdg_dir(const char* variable, const char* fallback_under_home) {
  // The home fallback is computed even when the variable is usable, because value_or takes a
  // finished argument.
  return xdg_base_dir(variable).value_or(home_dir() / fallback_under_home) / "com.quorbel.app";
}
}  // namespace

fs::path home_dir() {
  const char* home = std::getenv("HOME");
  return (home && *home) ? fs::path(home) : fs::temp_directory_path();
}

fs::path app_config_dir() { return xdg_dir("XDG_CONFIG_HOME", ".config"); }
fs::path app_data_dir() { return xdg_dir("XDG_DATA_HOME", ".local/share"); }
fs::path app_cache_dir() { return xdg_dir("XDG_CACHE_HOME", ".cache"); }

}  // namespace platform
