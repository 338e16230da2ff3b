#pragma once
// The desktop's own settings panel for notifications and for the microphone. A panel starts as
// a child process the caller does not wait for.
#include <filesystem>
#include <string>
#include <vector>

#include "shell/result.hpp"

namespace platform {

class SettingsPanel {
 public:
  virtual ~SettingsPanel() = default;
  // pane: "notifications" or "microphone". Answers the system's error text when no panel
  // could be started.
  virtual shell::Result<void> open(const std::string& pane) = 0;
};

// GNOME Settings: its notifications panel, and its microphone panel where that is installed
// (its desktop entry is in one of the data folders), else its sound panel.
class GnomeSettingsPanel final : public SettingsPanel {
 public:
  GnomeSettingsPanel(std::vector<std::filesystem::path> data_dirs, std::string program = "gnome-control-center");
  shell::Result<void> open(const std::string& pane) override;

  // The panel name the program is started with for a pane ("microphone" or "sound", ...).
  std::string panel_for(const std::string& pane) const;

 private:
  std::vector<std::filesystem::path> data_dirs_;
  std::string program_;
};

// $XDG_DATA_HOME (or ~/.local/share) followed by $XDG_DATA_DIRS (or /usr/local/share:/usr/share).
std::vector<std::filesystem::path> xdg_data_dirs(const char* (*get_env)(const char*));

// Starts `argv[0]` (looked up on PATH) with `argv` in a session of its own, stdin from
// /dev/null; nobody waits for it, and a small thread reaps it when it ends. The system's error
// text when it cannot be started.
shell::Result<void> spawn_detached(const std::vector<std::string>& argv);

}  // namespace platform
