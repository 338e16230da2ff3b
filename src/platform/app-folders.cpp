#include "platform/app-folders.hpp"

#include <cstdlib>

namespace platform {
namespace fs = std::filesystem;

namespace {
fs::path xdg_dir(const char* variable, const char* fallback_under_home) {
  const char* set = std::getenv(variable);
  // A relative value is invalid by the base-directory rules and is ignored.
  if (set && *set && fs::path(set).is_absolute()) return fs::path(set) / "com.quorbel.app";
  return home_dir() / fallback_under_home / "com.quorbel.app";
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
