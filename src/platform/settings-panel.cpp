/*
 * Opens a desktop settings panel by starting the settings program with a panel name. open() has
 * panel_for turn the pane into a name, checking the data folders for the microphone panel's
 * desktop entry, and passes both to spawn_detached. xdg_data_dirs builds such a folder list from
 * the environment, through a getter the caller supplies.
 */
#include "settings-panel.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <thread>

// Handed to the child below, so it starts with this process's environment.
extern char** environ;

namespace platform {

namespace fs = std::filesystem;

GnomeSettingsPanel::GnomeSettingsPanel(std::vector<fs::path> data_dirs, std::string program)
    : data_dirs_(std::move(data_dirs)), program_(std::move(program)) {}

std::string GnomeSettingsPanel::panel_for(const std::string& pane) const {
  if (pane != "microphone") return pane;
  // The privacy panel for the microphone comes and goes between GNOME versions; the sound
  // panel, where the input device is chosen, is always there.
  for (const auto& dir : data_dirs_) {
    // With an error code the check does not throw: a folder that can't be looked at counts as one
    // without the entry, and the search goes on.
    std::error_code ec;
    if (fs::exists(dir / "applications" / "gnome-microphone-panel.desktop", ec)) return "microphone";
  }
  return "sound";
}

shell::Result<void> GnomeSettingsPanel::open(const std::string& pane) {
  return spawn_detached({program_, panel_for(pane)});
}

std::vector<fs::path> xdg_data_dirs(const char* (*get_env)(const char*)) {
  std::vector<fs::path> out;
  auto set = [&](const char* name) -> std::string {
    const char* value = get_env(name);
    return value ? std::string(value) : std::string();
  };
  // The user's folder comes first. A relative XDG_DATA_HOME is ignored as if unset, and HOME is
  // tried instead.
  if (auto home = set("XDG_DATA_HOME"); !home.empty() && home.front() == '/') {
    out.emplace_back(home);
  } else if (auto user = set("HOME"); !user.empty()) {
    out.push_back(fs::path(user) / ".local/share");
  }
  std::string dirs = set("XDG_DATA_DIRS");
  if (dirs.empty()) dirs = "/usr/local/share:/usr/share";
  std::stringstream list(dirs);
  for (std::string dir; std::getline(list, dir, ':');) {
    // Empty and relative entries are dropped: "/a::b:/c" gives /a and /c.
    if (!dir.empty() && dir.front() == '/') out.emplace_back(dir);
  }
  return out;
}

shell::Result<void> spawn_detached(const std::vector<std::string>& argv) {
  if (argv.empty() || argv.front().empty()) return shell::fail(std::strerror(EINVAL));
  std::vector<char*> args;
  // These point into argv's own strings, which must stay unchanged until the spawn call returns.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t files;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawnattr_init(&attr);
  // Its own session, so it outlives us and our signals; a clean signal mask, whatever
  // thread we were called on.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  // The error is the return value here, not errno.
  int error = posix_spawnp(&pid, args.front(), &files, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&files);
  if (error != 0) return shell::fail(std::strerror(error));
  // Without a wait the ended child would stay a zombie. A signal can interrupt waitpid, hence the
  // retry.
  std::thread([pid] {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return {};
}

}  // namespace platform
