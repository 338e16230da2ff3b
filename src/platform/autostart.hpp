#pragma once
// Launch at login through an XDG autostart entry of the user's own
// ($XDG_CONFIG_HOME/autostart/com.quorbel.app.desktop).
#include <filesystem>
#include <optional>
#include <string>

#include "shell/result.hpp"

namespace platform {

class Autostart {
 public:
  virtual ~Autostart() = default;
  // Writes (or rewrites) the entry for the executable's present location.
  virtual shell::Result<void> enable() = 0;
  virtual shell::Result<void> disable() = 0;
  virtual shell::Result<bool> is_enabled() const = 0;
};

class XdgAutostart : public Autostart {
 public:
  XdgAutostart(std::filesystem::path entry_file, std::filesystem::path executable);
  // Entry at $XDG_CONFIG_HOME/autostart (or ~/.config/autostart), for the running executable.
  static shell::Result<std::filesystem::path> default_entry_file();

  shell::Result<void> enable() override;
  shell::Result<void> disable() override;
  shell::Result<bool> is_enabled() const override;

 private:
  std::filesystem::path entry_file_;
  std::filesystem::path executable_;
};

// The entry's text for an executable, started with no arguments.
shell::Result<std::string> autostart_entry(const std::filesystem::path& executable);

// One argument of an Exec line, quoted and escaped for the desktop-entry file.
std::string exec_argument(const std::string& argument);

// True when the executable sits in an installed location: under /usr, /usr/local or ~/.local
// in bin, lib, lib64, libexec or games, or anywhere under /opt; compared component by
// component, so /usr/localfoo or /optional do not count, and neither does a build tree.
bool is_installed_executable(const std::filesystem::path& executable,
                             const std::filesystem::path& home);

// The running program's path, or nothing when it cannot be had.
std::optional<std::filesystem::path> current_executable();

}  // namespace platform
