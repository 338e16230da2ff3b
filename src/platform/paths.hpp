#pragma once
// Path helpers for pages ("plugin:path|..."), with the semantics of POSIX paths as pages know
// them from Node's `path.posix`, and the app's own folders by name.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.hpp"

namespace shell {
class Services;
}

namespace platform {

namespace paths {
std::string normalize(std::string_view path);
std::string join(const std::vector<std::string>& parts);
// Resolves from the right until a part is absolute; `base` stands in front of relative results.
std::string resolve(const std::vector<std::string>& parts, const std::string& base);
std::string dirname(std::string_view path);
std::string basename(std::string_view path, std::string_view ext = {});
std::string extname(std::string_view path);
bool is_absolute(std::string_view path);
// True when `path` is `root` or lies under it, compared component by component (no I/O).
bool within(const std::filesystem::path& path, const std::filesystem::path& root);
}  // namespace paths

// Folder names a page may ask for: "AppData", "AppLocalData", "AppCache", "AppConfig", "Home",
// "Temp" (and the numbers of that list's order, 0 to 5).
using NamedFolders = std::map<std::string, std::filesystem::path>;

// "join", "dirname", "basename", "extname", "normalize", "resolve", "is_absolute", "resolve_directory".
void register_path_service(shell::Services& services, NamedFolders folders);

}  // namespace platform
