#pragma once
// File access for pages ("plugin:fs|..."): every path must pass the file scope (the home
// folder and everything under it), or lie in a folder the user picked in the open dialog
// during this run. Reads and writes run on worker threads; whole-file writes are atomic.
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "shell/result.hpp"

namespace shell {
class App;
class Services;
}  // namespace shell

namespace platform {

class FileWatcher;
class Resources;

// Event "fs://watch" to the window that asked, payload {rid, kind, paths}.
inline constexpr const char* kFileWatchEvent = "fs://watch";

class FileScope {
 public:
  explicit FileScope(std::filesystem::path home) : home_(std::move(home)) {}
  shell::Result<std::filesystem::path> check(std::string_view path) const;
  // Every path checked; the first that fails answers the error.
  shell::Result<std::vector<std::filesystem::path>> check_all(const std::vector<std::string>& paths) const;
  // What the user chose in the open dialog (a file, or a folder with everything under it).
  void admit(const std::filesystem::path& picked);

 private:
  std::filesystem::path home_;
  mutable std::mutex mutex_;
  std::vector<std::filesystem::path> admitted_;
};

// "exists", "mkdir", "read_text_file", "read_file", "stat", "write_text_file", "write_file", "watch".
// `watcher` may be null: then "watch" is not offered.
void register_file_service(shell::Services& services, shell::App& app, std::shared_ptr<FileScope> scope,
                           std::shared_ptr<Resources> resources, std::shared_ptr<FileWatcher> watcher);

}  // namespace platform
