#pragma once
// The desktop facilities behind the GUI-free services: GIO file monitors, the open dialog,
// the clipboard and the system opener. The Linux implementations live in linux/; tests use
// fakes. Unless said otherwise, methods are called on the main thread and their callbacks
// run on the main thread.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/result.hpp"

namespace platform {

struct WatchEvent {
  std::string kind;                // "create", "modify", "remove", "rename", "attributes", "other"
  std::vector<std::string> paths;  // the path the event is about; a rename adds the new path
};

class FileWatcher {
 public:
  virtual ~FileWatcher() = default;
  // Watches each path (a file, or a folder and its direct entries; the path need not exist yet).
  virtual shell::Result<void> watch(std::uint64_t id, const std::vector<std::filesystem::path>& paths,
                                    std::function<void(const WatchEvent&)> on_event) = 0;
  virtual void unwatch(std::uint64_t id) = 0;
};

struct DialogFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
};

struct OpenDialogOptions {
  bool directory = false;
  bool multiple = false;
  bool save = false;  // a save dialog: one new or existing path, `default_path` its suggested name
  std::string title;
  std::optional<std::string> default_path;
  std::vector<DialogFilter> filters;
};

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // Never blocks: `done` gets the chosen paths, none when cancelled.
  virtual void open(const std::string& window, const OpenDialogOptions& options,
                    std::function<void(shell::Result<std::vector<std::string>>)> done) = 0;
};

struct ClipboardImage {
  bool png = false;       // `bytes` is a PNG file, else RGBA pixels of width × height
  std::string bytes;
  std::uint32_t width = 0, height = 0;
};

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual void write_image(ClipboardImage image, std::function<void(shell::Result<void>)> done) = 0;
};

class Opener {
 public:
  virtual ~Opener() = default;
  // Opens an address or a file:// URI with the desktop's default application.
  virtual void open_uri(const std::string& uri, std::function<void(shell::Result<void>)> done) = 0;
  // Shows the items selected in the file manager, or opens their folder.
  virtual void reveal(const std::vector<std::filesystem::path>& paths, std::function<void(shell::Result<void>)> done) = 0;
};

}  // namespace platform
