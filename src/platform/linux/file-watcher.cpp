/*
 * Watches paths with GIO file monitors and translates their signals into WatchEvents. watch()
 * opens one monitor per path and keeps them under the caller's id until unwatch() or the
 * destructor releases them. GIO delivers the signals in the thread-default main context of the
 * thread that called watch(), so that context has to be running for events to arrive.
 */
#include <gio/gio.h>

#include <map>

#include "desktop-parts.hpp"
#include "platform/base64.hpp"
#include "shell/log.hpp"

namespace platform::linux_desktop {

namespace {

struct Target {
  std::function<void(const WatchEvent&)> on_event;
};

// Gives an empty string for a null file or one with no local path.
std::string path_of(GFile* file) {
  if (!file) return {};
  char* p = g_file_get_path(file);
  std::string out = p ? p : "";
  g_free(p);
  return to_valid_utf8(out);
}

void on_changed(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent event, gpointer data) {
  auto* target = static_cast<Target*>(data);
  WatchEvent e;
  switch (event) {
    case G_FILE_MONITOR_EVENT_CHANGED: e.kind = "modify"; break;
    case G_FILE_MONITOR_EVENT_CREATED:
    case G_FILE_MONITOR_EVENT_MOVED_IN: e.kind = "create"; break;
    case G_FILE_MONITOR_EVENT_DELETED:
    case G_FILE_MONITOR_EVENT_MOVED_OUT: e.kind = "remove"; break;
    case G_FILE_MONITOR_EVENT_RENAMED: e.kind = "rename"; break;
    case G_FILE_MONITOR_EVENT_ATTRIBUTE_CHANGED: e.kind = "attributes"; break;
    case G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT: return;  // a CHANGED came before it
    default: e.kind = "other"; break;
  }
  e.paths.push_back(path_of(file));
  // A rename from a.txt to b.txt arrives as one event with paths {a.txt, b.txt}, old name first.
  if (other) e.paths.push_back(path_of(other));
  target->on_event(e);
}

class GioFileWatcher : public FileWatcher {
 public:
  ~GioFileWatcher() override {
    for (auto& [id, monitors] : watches_) release(monitors);
  }

  shell::Result<void> watch(std::uint64_t id, const std::vector<std::filesystem::path>& paths,
                            std::function<void(const WatchEvent&)> on_event) override {
    std::vector<GFileMonitor*> monitors;
    for (const auto& path : paths) {
      GFile* file = g_file_new_for_path(path.c_str());
      GError* error = nullptr;
      // Without this flag GIO doesn't report the RENAMED, MOVED_IN and MOVED_OUT events that
      // on_changed maps.
      auto flags = static_cast<GFileMonitorFlags>(G_FILE_MONITOR_WATCH_MOVES);
      GFileMonitor* monitor =
          g_file_query_file_type(file, G_FILE_QUERY_INFO_NONE, nullptr) == G_FILE_TYPE_DIRECTORY
              ? g_file_monitor_directory(file, flags, nullptr, &error)
              : g_file_monitor_file(file, flags, nullptr, &error);
      g_object_unref(file);
      if (!monitor) {
        std::string message = error ? error->message : "unknown error";
        g_clear_error(&error);
        // All or nothing: if the second of three paths fails, the first monitor is released, the
        // third is never tried, and no entry is made for the id.
        release(monitors);
        return shell::fail("couldn't watch " + path.string() + ": " + message);
      }
      auto* target = new Target{on_event};
      // The Target belongs to the signal connection, whose destroy callback deletes it, so it
      // lives as long as the handler can fire.
      g_signal_connect_data(monitor, "changed", G_CALLBACK(on_changed), target,
                            [](gpointer data, GClosure*) { delete static_cast<Target*>(data); },
                            GConnectFlags(0));
      monitors.push_back(monitor);
    }
    watches_[id] = std::move(monitors);
    return {};
  }

  void unwatch(std::uint64_t id) override {
    auto it = watches_.find(id);
    if (it == watches_.end()) return;
    release(it->second);
    watches_.erase(it);
  }

 private:
  // Cancels before dropping the reference, so events stop even if something else still holds the
  // monitor.
  static void release(std::vector<GFileMonitor*>& monitors) {
    for (auto* m : monitors) {
      g_file_monitor_cancel(m);
      g_object_unref(m);
    }
    monitors.clear();
  }
  std::map<std::uint64_t, std::vector<GFileMonitor*>> watches_;
};

}  // namespace

std::shared_ptr<FileWatcher> make_file_watcher() { return std::make_shared<GioFileWatcher>(); }

}  // namespace platform::linux_desktop
