/*
 * Keeps JSON objects in memory, each backed by a file in the data folder, and serves them to pages
 * by handle. Loading goes through StoreRegistry::open, which shares one Store per name between
 * windows; the page gets a resource id, and later commands turn it back into the Store. Changing
 * methods return a list of what changed, which drives the events to windows and the auto-save. A
 * store's data is guarded by its own mutex, and the page commands leave file work to spawned
 * tasks. In the registry, load_mutex_ is taken before mutex_.
 */
#include "store.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

#include "args.hpp"
#include "atomic-file.hpp"
#include "resources.hpp"
#include "shell/app.hpp"
#include "shell/log.hpp"
#include "shell/runtime.hpp"
#include "shell/services.hpp"

namespace platform {

namespace fs = std::filesystem;
using shell::Json;

namespace {

// A stamp without colons or slashes, so it can be part of a file name. It is exact to the second
// only, which is why the caller has to deal with a name already taken. gmtime_r fills the local
// tm, so threads don't share a buffer.
std::string utc_stamp() {
  auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &tm);
  return buffer;
}

// Indented by two, with non-ASCII text left as it is. Invalid UTF-8 is replaced; the default would
// throw, and one bad string would then stop the whole store from being saved.
std::string dump(const Json& value) { return value.dump(2, ' ', false, Json::error_handler_t::replace); }

}  // namespace

// The name is joined to the data folder, so it must not lead out of it. ".." is refused anywhere,
// which also rules out a name like "a..b". A NUL would cut the path short where it is passed as a
// C string.
shell::Result<void> check_store_name(const std::string& name) {
  if (name.empty()) return shell::fail("a store needs a file name");
  if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
      name.find('\0') != std::string::npos || name.find("..") != std::string::npos || name == ".") {
    return shell::fail("the store name " + name + " is not a plain file name");
  }
  return {};
}

// Defaults that are not an object become an empty one, since the other methods look things up by
// key. They only come into the data through load, reload or reset.
Store::Store(std::string name, fs::path file, Json defaults)
    : name_(std::move(name)), file_(std::move(file)), defaults_(defaults.is_object() ? std::move(defaults) : Json::object()) {}

// Gives the file's object, or the defaults when there is no file or when a bad file was moved
// away; `set_aside` is filled in that last case only. It fails when the file can't be looked at or
// can't be moved. Defaults are not merged in: a file with {"a": 1} and defaults {"b": 2} give
// {"a": 1}.
shell::Result<Json> Store::read_or_set_aside(std::optional<std::string>& set_aside) {
  std::error_code ec;
  // The link itself is looked at, so a dangling one counts as a file that can't be read and not as
  // a new store. An unknown status also counts as not existing, hence the look at `ec`: an error
  // other than "no such file" must not lead to the defaults, or a later save could replace a file
  // that is there.
  if (!fs::exists(fs::symlink_status(file_, ec))) {
    if (ec && ec != std::errc::no_such_file_or_directory) {
      return shell::fail("couldn't look at " + file_.string() + ": " + ec.message());
    }
    return defaults_;
  }
  std::string reason;
  auto text = read_whole_file(file_);
  if (text) {
    try {
      auto parsed = Json::parse(text.value());
      // Valid JSON of another kind, such as [1, 2], is treated like a broken file, because a store
      // needs keys.
      if (parsed.is_object()) return parsed;
      reason = "it does not hold a JSON object";
    } catch (const std::exception& e) {
      reason = std::string("it is not valid JSON (") + e.what() + ")";
    }
  } else {
    reason = text.error();
  }
  // Never write over what we could not read: move it aside under a name that says why.
  auto aside = file_;
  aside += ".unreadable-" + utc_stamp();
  // rename would replace an existing file, so a free name is looked for first: the plain stamp,
  // then the stamp with "-2", "-3" and so on. Each round starts again from file_ so that the
  // endings don't pile up.
  for (int n = 2; fs::exists(fs::symlink_status(aside, ec)); ++n) {
    aside = file_;
    aside += ".unreadable-" + utc_stamp() + "-" + std::to_string(n);
  }
  // Without a rename the bad file is still in place, so this has to fail: going on with the
  // defaults would let the next save overwrite it. The log gets the path and the cause, the caller
  // a shorter message.
  if (std::rename(file_.c_str(), aside.c_str()) != 0) {
    std::string error = std::strerror(errno);
    shell::log("load failed: " + file_.string() + " can't be used (" + reason + ") and couldn't be set aside: " + error);
    return shell::fail("the store " + name_ + " can't be read and was left untouched");
  }
  shell::log("load failed: " + file_.string() + " can't be used (" + reason + "); kept as " + aside.string());
  set_aside = aside.filename().string();
  return defaults_;
}

// The file is read without the lock, and only the swap of the data is guarded. The result is the
// name of the file set aside, or nothing.
shell::Result<std::optional<std::string>> Store::load() {
  std::optional<std::string> set_aside;
  auto data = read_or_set_aside(set_aside);
  if (!data) return shell::fail(data.error());
  std::lock_guard lock(mutex_);
  data_ = std::move(data.value());
  return set_aside;
}

// Unlike load, a file that had to be set aside is an error here, and the data in memory stays as
// it was. A missing file is no error: the store then goes back to its defaults.
shell::Result<std::vector<StoreChange>> Store::reload() {
  std::optional<std::string> set_aside;
  auto data = read_or_set_aside(set_aside);
  if (!data) return shell::fail(data.error());
  if (set_aside) return shell::fail("the store file couldn't be read; it was kept as " + *set_aside);
  return replace(std::move(data.value()));
}

// save_mutex_ is held from the snapshot to the end of the write; otherwise an older snapshot could
// be written after a newer one. mutex_ is held for the snapshot only, so readers and writers don't
// wait for the disk.
shell::Result<void> Store::save() {
  std::lock_guard save_lock(save_mutex_);
  std::string text;
  {
    std::lock_guard lock(mutex_);
    text = dump(data_);
  }
  std::error_code ec;
  fs::create_directories(file_.parent_path(), ec);
  if (ec) return shell::fail("couldn't create " + file_.parent_path().string() + ": " + ec.message());
  // Mode 0600: readable and writable by the owner alone.
  return write_file_atomic(file_, text, 0600);
}

// Returns a copy. No value means the key is absent; a stored null comes back as a Json null.
std::optional<Json> Store::get(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = data_.find(key);
  if (it == data_.end()) return std::nullopt;
  return *it;
}

// Reports a change even when the value is the same as before, so setting an equal value still
// sends events and auto-saves. replace, by contrast, compares.
std::vector<StoreChange> Store::set(const std::string& key, Json value) {
  std::lock_guard lock(mutex_);
  data_[key] = value;
  return {StoreChange{key, std::move(value), true}};
}

// The empty list for an absent key matters to the caller: it means no event, no save and the
// answer false.
std::vector<StoreChange> Store::remove(const std::string& key) {
  std::lock_guard lock(mutex_);
  if (data_.erase(key) == 0) return {};
  return {StoreChange{key, nullptr, false}};
}

bool Store::has(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return data_.contains(key);
}

// keys, values and entries walk the object in the same order, so as long as nothing changes
// between two calls, the first key belongs to the first value.
Json Store::keys() const {
  std::lock_guard lock(mutex_);
  Json out = Json::array();
  for (const auto& [k, v] : data_.items()) out.push_back(k);
  return out;
}

Json Store::values() const {
  std::lock_guard lock(mutex_);
  Json out = Json::array();
  for (const auto& [k, v] : data_.items()) out.push_back(v);
  return out;
}

Json Store::entries() const {
  std::lock_guard lock(mutex_);
  Json out = Json::array();
  for (const auto& [k, v] : data_.items()) out.push_back(Json::array({k, v}));
  return out;
}

std::size_t Store::length() const {
  std::lock_guard lock(mutex_);
  return data_.size();
}

// Both report real differences only: clearing an empty store, or resetting one that already equals
// its defaults, gives no changes.
std::vector<StoreChange> Store::clear() { return replace(Json::object()); }
std::vector<StoreChange> Store::reset() { return replace(defaults_); }

// Swaps in `next` and lists what differs, removed keys first. From {a: 1, b: 2, d: 5} to {b: 3, c:
// 4, d: 5} the list is a gone, b = 3, c = 4; d is equal and left out. The comparison and the swap
// share one lock, so no other change can slip in between and be lost unreported.
std::vector<StoreChange> Store::replace(Json next) {
  std::lock_guard lock(mutex_);
  std::vector<StoreChange> changes;
  for (const auto& [k, v] : data_.items()) {
    if (!next.contains(k)) changes.push_back({k, nullptr, false});
  }
  for (const auto& [k, v] : next.items()) {
    auto it = data_.find(k);
    if (it == data_.end() || *it != v) changes.push_back({k, v, true});
  }
  data_ = std::move(next);
  return changes;
}

StoreRegistry::StoreRegistry(fs::path data_dir, Notify notify) : data_dir_(std::move(data_dir)), notify_(std::move(notify)) {}

// Only the call that really loads the store uses its `defaults`; a later opener shares the store
// as it is, with the first one's defaults.
shell::Result<StoreRegistry::Opened> StoreRegistry::open(const std::string& name, const std::string& window,
                                                         const Json& defaults) {
  if (auto ok = check_store_name(name); !ok) return shell::fail(ok.error());
  // One load per name at a time, so two pages starting together read the file once.
  std::lock_guard load_lock(load_mutex_);
  {
    // Held just for the lookup and not during the load below, so notify and close don't wait for
    // the disk.
    std::lock_guard lock(mutex_);
    if (auto it = stores_.find(name); it != stores_.end()) {
      // Counted per window because a page may load the same store more than once; it goes on
      // getting events until each of these is closed.
      ++openers_[name][window];
      std::optional<std::string> set_aside;
      if (auto aside = unreported_set_aside_.find(name); aside != unreported_set_aside_.end()) {
        // A file set aside during warm-up had no page to tell, so the first opener gets the name.
        // It is then erased, so later openers don't hear of it again.
        set_aside = std::move(aside->second);
        unreported_set_aside_.erase(aside);
      }
      return Opened{it->second, std::move(set_aside)};
    }
  }
  auto store = std::make_shared<Store>(name, data_dir_ / name, defaults);
  auto loaded = store->load();
  // Nothing was registered yet, so a failed load leaves no trace and the next open tries again.
  if (!loaded) return shell::fail(loaded.error());
  std::lock_guard lock(mutex_);
  stores_[name] = store;
  ++openers_[name][window];
  return Opened{store, loaded.value()};
}

// Loads ahead of the pages and counts no opener. Failures are not reported from here: the store
// stays unregistered, and the page's own open tries again and gets the error.
void StoreRegistry::warm(const std::string& name) {
  if (!check_store_name(name)) return;
  std::lock_guard load_lock(load_mutex_);
  {
    std::lock_guard lock(mutex_);
    if (stores_.count(name)) return;
  }
  std::error_code ec;
  // With no file, loading is left to open, which knows the page's defaults; a store registered
  // here has empty ones.
  if (!fs::exists(fs::symlink_status(data_dir_ / name, ec))) return;
  auto store = std::make_shared<Store>(name, data_dir_ / name, Json::object());
  auto loaded = store->load();
  if (!loaded) return;
  std::lock_guard lock(mutex_);
  stores_[name] = store;
  if (loaded.value()) unreported_set_aside_[name] = *loaded.value();
}

// Undoes one open. At zero the window is removed, so notify no longer lists it. The store itself
// stays in memory, and a later open finds it without reading the file.
void StoreRegistry::close(const std::string& name, const std::string& window) {
  std::lock_guard lock(mutex_);
  auto& windows = openers_[name];
  if (auto it = windows.find(window); it != windows.end() && --it->second <= 0) windows.erase(it);
}

// The labels are copied under the lock and the callback runs after it is released, so the callback
// may use the registry without a deadlock.
void StoreRegistry::notify(const std::string& name, const std::vector<StoreChange>& changes,
                           const StoreOrigin* origin) const {
  if (changes.empty() || !notify_) return;
  std::vector<std::string> windows;
  {
    std::lock_guard lock(mutex_);
    if (auto it = openers_.find(name); it != openers_.end()) {
      for (const auto& [label, count] : it->second) windows.push_back(label);
    }
  }
  if (!windows.empty()) notify_(windows, name, changes, origin);
}

namespace {

// One per load call, not per store: two windows can share a store while only one of them has
// auto-save on.
struct Handle {
  std::shared_ptr<Store> store;
  bool auto_save = false;
};

// `mutex` guards `handles` only; the registry and the stores have locks of their own.
struct StoreService {
  std::shared_ptr<StoreRegistry> registry;
  std::shared_ptr<Resources> resources;
  std::mutex mutex;
  std::map<std::uint64_t, Handle> handles;

  std::uint64_t add_handle(const std::string& window, std::shared_ptr<Store> store, bool auto_save,
                           const std::shared_ptr<StoreService>& self) {
    // The closer is kept by `resources`, which the service owns. A strong pointer in it would be a
    // circle that keeps both alive.
    std::weak_ptr<StoreService> weak = self;
    auto name = store->name();
    // The id is needed inside the closer, which runs only after `add` returned it.
    auto id_slot = std::make_shared<std::uint64_t>(0);
    auto id = resources->add(window, "store", [weak, name, window, id_slot] {
      if (auto service = weak.lock()) {
        // The service's mutex is taken before the registry's, inside close; other code that needs
        // both must keep this order.
        std::lock_guard lock(service->mutex);
        service->handles.erase(*id_slot);
        service->registry->close(name, window);
      }
    });
    *id_slot = id;
    std::lock_guard lock(mutex);
    handles[id] = Handle{std::move(store), auto_save};
    return id;
  }

  // Returns a copy, so the store stays alive for the command even when the handle is closed
  // meanwhile. The id is looked up together with the asking window.
  shell::Result<Handle> handle(const shell::Call& call) {
    auto rid = args::id(call.args, "rid");
    if (!rid) return shell::fail(rid.error());
    auto kind = resources->kind_of(rid.value(), call.window);
    // Other services put their resources in the same table, so an id can be known and still not be
    // a store. Both cases get the same message.
    if (!kind || kind.value() != "store") return shell::fail("there is no open store " + std::to_string(rid.value()));
    std::lock_guard lock(mutex);
    auto it = handles.find(rid.value());
    if (it == handles.end()) return shell::fail("there is no open store " + std::to_string(rid.value()));
    return it->second;
  }
};

// `responder` is null for auto-saves, where nobody waits and a failure shows up in the log only.
// The data is read when the task runs, not when it is queued, so one write can already hold
// several quick changes.
void save_in_background(shell::App& app, std::shared_ptr<Store> store, shell::ResponderPtr responder) {
  app.runtime().spawn([store = std::move(store), responder = std::move(responder)] {
    auto saved = store->save();
    if (!saved) shell::log("save failed: " + saved.error());
    if (responder) {
      if (saved) responder->resolve(nullptr);
      else responder->reject(saved.error());
    }
  });
}

// Only an explicit false turns saving off. Absent, null and any number give true, so even 0 means
// saving after each change.
bool wants_auto_save(const Json& options) {
  auto it = options.find("autoSave");
  if (it == options.end() || it->is_null()) return true;
  if (it->is_boolean()) return it->get<bool>();
  return true;  // a debounce in milliseconds: saved after each change here
}

}  // namespace

void register_store_service(shell::Services& services, shell::App& app, std::shared_ptr<StoreRegistry> registry,
                            std::shared_ptr<Resources> resources) {
  auto service = std::make_shared<StoreService>();
  service->registry = std::move(registry);
  service->resources = std::move(resources);

  // After a change: tell every window that has the store open, then save when asked to.
  auto changed = [service, &app](const Handle& h, const std::vector<StoreChange>& changes,
                                 const StoreOrigin* origin = nullptr) {
    // Windows are told from memory before the save starts, so a slow or failed write does not hold
    // events back.
    service->registry->notify(h.store->name(), changes, origin);
    if (h.auto_save && !changes.empty()) save_in_background(app, h.store, nullptr);
  };

  services.add("plugin:store|load", [service](shell::ServiceCall sc) {
    auto& call = sc.call;
    auto name = args::text(call.args, "path");
    if (!name) return call.responder->reject(name.error());
    const auto& options = args::options(call.args);
    // The presence is tested first because [] on a const object needs the key to exist. An
    // explicit null is not an object and is refused below.
    Json defaults = options.contains("defaults") ? options["defaults"] : Json::object();
    if (!defaults.is_object()) return call.responder->reject("defaults must be an object");
    bool auto_save = wants_auto_save(options);
    // The file is read off the calling thread. The handler has returned by then, so the task holds
    // its own copies of the call and the checked arguments.
    sc.app.runtime().spawn([service, call, name = name.value(), defaults, auto_save] {
      auto opened = service->registry->open(name, call.window, defaults);
      if (!opened) return call.responder->reject(opened.error());
      // Each load gets a new id, even for a store the window already has open, and each has to be
      // closed on its own.
      auto rid = service->add_handle(call.window, opened.value().store, auto_save, service);
      Json answer = {{"rid", rid}, {"setAside", nullptr}};
      if (opened.value().set_aside) answer["setAside"] = *opened.value().set_aside;
      call.responder->resolve(std::move(answer));
    });
  });

  services.add("plugin:store|get", [service](shell::ServiceCall sc) {
    auto h = service->handle(sc.call);
    if (!h) return sc.call.responder->reject(h.error());
    auto key = args::text(sc.call.args, "key");
    if (!key) return sc.call.responder->reject(key.error());
    auto value = h.value().store->get(key.value());
    // Moved, not copied: a stored task list is megabytes of tree.
    Json answer = Json::object();
    // `exists` tells a stored null from an absent key, as `value` is null for both.
    answer["exists"] = value.has_value();
    answer["value"] = value ? std::move(*value) : Json(nullptr);
    sc.call.responder->resolve(std::move(answer));
  });

  services.add("plugin:store|set", [service, changed](shell::ServiceCall sc) {
    auto h = service->handle(sc.call);
    if (!h) return sc.call.responder->reject(h.error());
    auto key = args::text(sc.call.args, "key");
    if (!key) return sc.call.responder->reject(key.error());
    std::optional<StoreOrigin> origin;
    if (auto tag = sc.call.args.find("tag"); tag != sc.call.args.end() && !tag->is_null()) {
      // 7 passes; -1, 1.5 and "7" are refused. A number held as signed is fine when it isn't
      // negative, so it converts to the unsigned tag unchanged.
      bool whole = tag->is_number_unsigned() || (tag->is_number_integer() && tag->get<std::int64_t>() >= 0);
      if (!whole) return sc.call.responder->reject("tag must be a whole number");
      origin = StoreOrigin{sc.call.window, tag->get<std::uint64_t>()};
    }
    auto it = sc.call.args.find("value");
    Json value = it == sc.call.args.end() ? Json(nullptr) : *it;
    // The pointer to the local `origin` is good for this call only, which is enough because the
    // notifier uses it before `changed` returns; the background save does not get it.
    changed(h.value(), h.value().store->set(key.value(), std::move(value)), origin ? &*origin : nullptr);
    sc.call.responder->resolve(nullptr);
  });

  services.add("plugin:store|delete", [service, changed](shell::ServiceCall sc) {
    auto h = service->handle(sc.call);
    if (!h) return sc.call.responder->reject(h.error());
    auto key = args::text(sc.call.args, "key");
    if (!key) return sc.call.responder->reject(key.error());
    auto changes = h.value().store->remove(key.value());
    changed(h.value(), changes);
    // True when the key was there, false when there was nothing to delete.
    sc.call.responder->resolve(!changes.empty());
  });

  services.add("plugin:store|has", [service](shell::ServiceCall sc) {
    auto h = service->handle(sc.call);
    if (!h) return sc.call.responder->reject(h.error());
    auto key = args::text(sc.call.args, "key");
    if (!key) return sc.call.responder->reject(key.error());
    sc.call.responder->resolve(h.value().store->has(key.value()));
  });

  // Makes the handlers that only read: they differ in one function, which has no captures and so
  // passes as a plain pointer.
  auto reader = [service](Json (*read)(const Store&)) {
    return [service, read](shell::ServiceCall sc) {
      auto h = service->handle(sc.call);
      if (!h) return sc.call.responder->reject(h.error());
      sc.call.responder->resolve(read(*h.value().store));
    };
  };
  services.add("plugin:store|keys", reader([](const Store& s) { return s.keys(); }));
  services.add("plugin:store|values", reader([](const Store& s) { return s.values(); }));
  services.add("plugin:store|entries", reader([](const Store& s) { return s.entries(); }));
  services.add("plugin:store|length", reader([](const Store& s) { return Json(s.length()); }));

  services.add("plugin:store|clear", [service, changed](shell::ServiceCall sc) {
    auto h = service->handle(sc.call);
    if (!h) return sc.call.responder->reject(h.error());
    // Sent without an origin, so the window that asked gets the events like the others.
    changed(h.value(), h.value().store->clear());
    sc.call.responder->resolve(nullptr);
  });

  services.add("plugin:store|reset", [service, changed](shell::ServiceCall sc) {
    auto h = service->handle(sc.call);
    if (!h) return sc.call.responder->reject(h.error());
    changed(h.value(), h.value().store->reset());
    sc.call.responder->resolve(nullptr);
  });

  services.add("plugin:store|reload", [service](shell::ServiceCall sc) {
    auto h = service->handle(sc.call);
    if (!h) return sc.call.responder->reject(h.error());
    auto responder = sc.call.responder;
    // Does not go through `changed`: the data has just come from the file, so writing it back
    // would be pointless even with auto-save on. Windows are told before the answer goes out.
    sc.app.runtime().spawn([service, store = h.value().store, responder] {
      auto changes = store->reload();
      if (!changes) return responder->reject(changes.error());
      service->registry->notify(store->name(), changes.value());
      responder->resolve(nullptr);
    });
  });

  services.add("plugin:store|save", [service](shell::ServiceCall sc) {
    auto h = service->handle(sc.call);
    if (!h) return sc.call.responder->reject(h.error());
    // Works whatever the handle's auto-save setting, and answers once the write has ended.
    save_in_background(sc.app, h.value().store, sc.call.responder);
  });
}

}  // namespace platform
