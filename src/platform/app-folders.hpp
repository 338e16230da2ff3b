#pragma once
// The app's own folders, after the XDG base-directory rules.
#include <filesystem>
#include <optional>

namespace platform {

// The folder named by a base-directory variable (XDG_CONFIG_HOME...), when it holds an
// absolute path; the rules say any other value is ignored.
std::optional<std::filesystem::path> xdg_base_dir(const char* variable);
// The user's home folder ($HOME, else the temporary folder).
std::filesystem::path home_dir();
// $XDG_CONFIG_HOME/com.quorbel.app (or ~/.config/com.quorbel.app).
std::filesystem::path app_config_dir();
// $XDG_DATA_HOME/com.quorbel.app (or ~/.local/share/com.quorbel.app).
std::filesystem::path app_data_dir();
// $XDG_CACHE_HOME/com.quorbel.app (or ~/.cache/com.quorbel.app).
std::filesystem::path app_cache_dir();

}  // namespace platform
