#pragma once
// Small named values that outlive the process (the reminder-response queue, the dismissed
// toasts). Values are texts; a key holding anything else reads as absent.
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/app-folders.hpp"
#include "shell/json.hpp"

namespace platform {

class UserDefaults {
 public:
  virtual ~UserDefaults() = default;
  virtual std::optional<std::string> string_for_key(const std::string& key) = 0;
  virtual void set_string(const std::string& key, const std::string& value) = 0;
  virtual void remove(const std::string& key) = 0;
};

// Kept in memory only: for tests, and for runs without a writable config folder.
class MemoryUserDefaults final : public UserDefaults {
 public:
  std::optional<std::string> string_for_key(const std::string& key) override;
  void set_string(const std::string& key, const std::string& value) override;
  void remove(const std::string& key) override;
  // Stores a raw JSON value, so tests can plant values of the wrong kind.
  void set_raw(const std::string& key, shell::Json value);

 private:
  std::mutex mutex_;
  shell::Json values_ = shell::Json::object();
};

// One JSON object of keys in a file, rewritten whole through a temporary file and a rename,
// so a crash mid-write leaves the previous version. A file that does not parse is set
// aside as "<name>.damaged" on the first write instead of being silently overwritten.
class FileUserDefaults final : public UserDefaults {
 public:
  explicit FileUserDefaults(std::filesystem::path file);
  std::optional<std::string> string_for_key(const std::string& key) override;
  void set_string(const std::string& key, const std::string& value) override;
  void remove(const std::string& key) override;
  const std::filesystem::path& file() const { return file_; }

 private:
  void load();
  void save();

  std::mutex mutex_;
  std::filesystem::path file_;
  shell::Json values_ = shell::Json::object();
  bool damaged_ = false;
};

// The app's defaults file inside app_config_dir().
std::filesystem::path default_user_defaults_file();

}  // namespace platform
