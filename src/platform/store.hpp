#pragma once
// The key-value store files of the app's data folder ("quorbel.json" and any other bare
// name a page loads). One in-memory store per file, shared by every page that loads it;
// a change of a key is reported to every window that has the store open, its own included.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/json.hpp"
#include "shell/result.hpp"

namespace shell {
class App;
class Services;
}  // namespace shell

namespace platform {

class Resources;

// Event "store://change", payload {path, key, value, exists}: `path` is the store's name as
// loaded, `value` null when `exists` is false (the key was deleted). A "set" that carried a
// `tag` is told to its own window as {path, key, exists, own: tag} instead: that page still
// holds the value, and a stored document is megabytes to send back and parse.
inline constexpr const char* kStoreChangeEvent = "store://change";

struct StoreChange {
  std::string key;
  shell::Json value;
  bool exists = true;
};

// The window whose "set" made a change, and the tag it gave the value.
struct StoreOrigin {
  std::string window;
  std::uint64_t tag = 0;
};

// A bare file name: no separators, no "..", not empty.
shell::Result<void> check_store_name(const std::string& name);

class Store {
 public:
  Store(std::string name, std::filesystem::path file, shell::Json defaults);

  const std::string& name() const { return name_; }
  const std::filesystem::path& file() const { return file_; }

  // Reads the file (blocking: call off the main thread). A missing file gives the defaults.
  // A file that cannot be read or parsed is renamed aside first ("<name>.unreadable-<UTC time>")
  // and the store starts from the defaults; the answer then names the set-aside file.
  shell::Result<std::optional<std::string>> load();
  // Reads the file again and answers the keys that changed; an unreadable file is set aside
  // and the contents in memory are kept.
  shell::Result<std::vector<StoreChange>> reload();
  // Writes the whole store atomically (blocking). Saves run one at a time and each writes the
  // contents as they are when it starts, so a later save never loses to an earlier one.
  shell::Result<void> save();

  std::optional<shell::Json> get(const std::string& key) const;
  std::vector<StoreChange> set(const std::string& key, shell::Json value);
  std::vector<StoreChange> remove(const std::string& key);
  bool has(const std::string& key) const;
  shell::Json keys() const;
  shell::Json values() const;
  shell::Json entries() const;
  std::size_t length() const;
  std::vector<StoreChange> clear();
  std::vector<StoreChange> reset();

 private:
  std::vector<StoreChange> replace(shell::Json next);
  shell::Result<shell::Json> read_or_set_aside(std::optional<std::string>& set_aside);

  std::string name_;
  std::filesystem::path file_;
  shell::Json defaults_;
  mutable std::mutex mutex_;
  std::mutex save_mutex_;
  shell::Json data_ = shell::Json::object();
};

// Stores by name, and which windows have each one open.
class StoreRegistry {
 public:
  using Notify = std::function<void(const std::vector<std::string>& windows, const std::string& name,
                                    const std::vector<StoreChange>& changes, const StoreOrigin* origin)>;
  StoreRegistry(std::filesystem::path data_dir, Notify notify);

  struct Opened {
    std::shared_ptr<Store> store;
    std::optional<std::string> set_aside;
  };
  // Blocking on the first load of a name: call off the main thread.
  shell::Result<Opened> open(const std::string& name, const std::string& window, const shell::Json& defaults);
  // Reads a stored file before any page opens it, so the page's open finds it parsed. A file
  // set aside here is reported to the first open. Nothing is made for a file not there (its
  // page's defaults make it then); a failure is left to the page's own open to report.
  // Blocking: call off the main thread.
  void warm(const std::string& name);
  void close(const std::string& name, const std::string& window);
  void notify(const std::string& name, const std::vector<StoreChange>& changes,
              const StoreOrigin* origin = nullptr) const;
  const std::filesystem::path& data_dir() const { return data_dir_; }

 private:
  std::filesystem::path data_dir_;
  Notify notify_;
  mutable std::mutex mutex_;
  std::mutex load_mutex_;
  std::map<std::string, std::shared_ptr<Store>> stores_;
  std::map<std::string, std::string> unreported_set_aside_;  // warmed name -> file kept aside
  std::map<std::string, std::map<std::string, int>> openers_;  // name -> window -> count
};

// "plugin:store|load", "get", "set", "delete", "has", "keys", "values", "entries",
// "length", "clear", "reset", "reload", "save".
void register_store_service(shell::Services& services, shell::App& app, std::shared_ptr<StoreRegistry> registry,
                            std::shared_ptr<Resources> resources);

}  // namespace platform
