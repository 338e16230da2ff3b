#include "platform/autostart.hpp"

#include "platform/app-folders.hpp"
#include "platform/atomic-file.hpp"
#include "platform/paths.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr const char* entry_name = "com.quorbel.app.desktop";

shell::Error io_error(const std::string& what, const fs::path& path, int err) {
  return shell::fail(what + " " + path.string() + ": " + std::strerror(err));
}

std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

}  // namespace

std::string exec_argument(const std::string& argument) {
  // Inside double quotes the Exec rules want ", `, $ and \ escaped by a backslash; the value as
  // a whole is a desktop-entry string, which escapes every backslash once more. A lone % would
  // start a field code.
  std::string quoted = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$') {
      quoted += "\\\\";  // the Exec escape, itself escaped as a string
      quoted += c;
    } else if (c == '\\') {
      quoted += "\\\\\\\\";
    } else if (c == '%') {
      quoted += "%%";
    } else {
      quoted += c;
    }
  }
  quoted += '"';
  return quoted;
}

shell::Result<std::string> autostart_entry(const fs::path& executable) {
  const std::string path = executable.string();
  if (path.empty() || !executable.is_absolute())
    return shell::fail("launch at login needs the program's full path");
  for (unsigned char c : path)
    if (c < 0x20 || c == 0x7f)
      return shell::fail("the program's path holds a control character; launch at login can't use it");
  std::ostringstream out;
  out << "[Desktop Entry]\n"
      << "Type=Application\n"
      << "Name=Quorbel\n"
      << "Comment=To-dos and reminders\n"
      << "Exec=" << exec_argument(path) << "\n"
      << "Terminal=false\n"
      << "X-GNOME-Autostart-enabled=true\n";
  return out.str();
}

XdgAutostart::XdgAutostart(fs::path entry_file, fs::path executable)
    : entry_file_(std::move(entry_file)), executable_(std::move(executable)) {}

shell::Result<fs::path> XdgAutostart::default_entry_file() {
  if (auto config = xdg_base_dir("XDG_CONFIG_HOME")) return *config / "autostart" / entry_name;
  // Unlike the app's own folders, no stand-in home: the entry must be where the session looks.
  const char* home = std::getenv("HOME");
  if (!home || !*home) return shell::fail("no home folder for the launch-at-login entry");
  return fs::path(home) / ".config" / "autostart" / entry_name;
}

shell::Result<void> XdgAutostart::enable() {
  auto text = autostart_entry(executable_);
  if (!text) return shell::fail(text.error());
  std::error_code ec;
  fs::create_directories(entry_file_.parent_path(), ec);
  if (ec) return shell::fail("couldn't create " + entry_file_.parent_path().string() + ": " + ec.message());

  // A crash mid-write must never leave half an entry for the session to start.
  return write_file_atomic(entry_file_, text.value(), 0644);
}

shell::Result<void> XdgAutostart::disable() {
  std::error_code ec;
  fs::remove(entry_file_, ec);  // an absent entry is already disabled
  if (ec) return shell::fail("couldn't remove " + entry_file_.string() + ": " + ec.message());
  return {};
}

shell::Result<bool> XdgAutostart::is_enabled() const {
  std::error_code ec;
  if (!fs::exists(entry_file_, ec)) {
    if (ec) return shell::fail("couldn't read " + entry_file_.string() + ": " + ec.message());
    return false;
  }
  std::ifstream in(entry_file_);
  if (!in) return io_error("couldn't read", entry_file_, errno);
  // Desktop session settings turn an entry off without deleting it.
  std::string line;
  bool in_main_group = false;
  while (std::getline(in, line)) {
    line = trim(line);
    if (!line.empty() && line.front() == '[') {
      in_main_group = line == "[Desktop Entry]";
      continue;
    }
    if (!in_main_group) continue;
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
    if (key == "Hidden" && value == "true") return false;
    if (key == "X-GNOME-Autostart-enabled" && value == "false") return false;
  }
  return true;
}

bool is_installed_executable(const fs::path& executable, const fs::path& home) {
  if (executable.empty() || !executable.is_absolute()) return false;
  const fs::path exe = executable.lexically_normal();
  if (paths::within(exe, "/opt")) return std::distance(exe.begin(), exe.end()) > 2;  // not /opt itself
  std::vector<fs::path> prefixes{"/usr", "/usr/local"};
  if (!home.empty() && home.is_absolute()) prefixes.push_back(home.lexically_normal() / ".local");
  for (const auto& prefix : prefixes)
    for (const char* dir : {"bin", "lib", "lib64", "libexec", "games"})
      if (paths::within(exe, prefix / dir) && exe != (prefix / dir)) return true;
  return false;
}

std::optional<fs::path> current_executable() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return std::nullopt;
  // After an update replaced the file, the kernel marks the old inode; the path still names
  // the program's location.
  std::string s = exe.string();
  static constexpr std::string_view deleted = " (deleted)";
  if (s.size() > deleted.size() && s.ends_with(deleted)) s.resize(s.size() - deleted.size());
  return fs::path(s);
}

}  // namespace platform
