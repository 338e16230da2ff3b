/*
 * Keeps texts by key in a JSON object, either in memory alone or mirrored to a file. The file
 * variant reads its file once, in the constructor, and answers from memory afterwards; a set, or a
 * remove that erased something, rewrites the whole object. Lookups and changes hold the mutex,
 * while load and save take no lock and rely on the constructor or their caller.
 */
#include "user-defaults.hpp"

#include "platform/atomic-file.hpp"
#include "shell/log.hpp"

namespace platform {

namespace fs = std::filesystem;

namespace {

// A key holding anything but a text reads as absent.
std::optional<std::string> text_at(const shell::Json& values, const std::string& key) {
  auto it = values.find(key);
  if (it == values.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

// ---- in memory ----

std::optional<std::string> MemoryUserDefaults::string_for_key(const std::string& key) {
  std::lock_guard lock(mutex_);
  return text_at(values_, key);
}

void MemoryUserDefaults::set_string(const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex_);
  values_[key] = value;
}

void MemoryUserDefaults::remove(const std::string& key) {
  std::lock_guard lock(mutex_);
  values_.erase(key);
}

void MemoryUserDefaults::set_raw(const std::string& key, shell::Json value) {
  std::lock_guard lock(mutex_);
  values_[key] = std::move(value);
}

// ---- folders ----

fs::path default_user_defaults_file() { return app_config_dir() / "user-defaults.json"; }

// ---- file ----

FileUserDefaults::FileUserDefaults(fs::path file) : file_(std::move(file)) { load(); }

void FileUserDefaults::load() {
  auto text = read_whole_file(file_);
  if (!text) return;  // no file yet
  // With exceptions turned off, bad text comes back as a discarded value instead of throwing out
  // of the constructor.
  auto parsed = shell::Json::parse(text.value(), nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    shell::log("user defaults file does not parse; keeping it aside: " + file_.string());
    damaged_ = true;
    return;
  }
  values_ = std::move(parsed);
}

void FileUserDefaults::save() {
  // The rename has to precede the write, which would replace the old contents. Clearing the flag
  // keeps later saves from moving a good file.
  if (damaged_) {
    std::error_code ec;
    fs::rename(file_, fs::path(file_.string() + ".damaged"), ec);
    damaged_ = false;
  }
  std::error_code ec;
  fs::create_directories(file_.parent_path(), ec);
  if (auto written = write_file_atomic(file_, values_.dump(2) + "\n", 0600); !written)
    shell::log("cannot save user defaults: " + written.error());
}

std::optional<std::string> FileUserDefaults::string_for_key(const std::string& key) {
  std::lock_guard lock(mutex_);
  return text_at(values_, key);
}

void FileUserDefaults::set_string(const std::string& key, const std::string& value) {
  std::lock_guard lock(mutex_);
  values_[key] = value;
  save();
}

void FileUserDefaults::remove(const std::string& key) {
  std::lock_guard lock(mutex_);
  // Erasing an absent key changes nothing, so the file is not rewritten.
  if (values_.erase(key) == 0) return;
  save();
}

}  // namespace platform
