/*
 * Opens URIs and reveals files in the desktop's file manager through GIO, reporting the end of the
 * work through a Done callback instead of blocking. A reveal first asks the file manager over the
 * session bus; if the bus or the file manager doesn't answer, it goes down the same launch path as
 * a plain URI, with the containing folder as target. The state for these asynchronous steps lives
 * on the heap and travels as the user-data pointer, so whichever callback comes last has to free
 * it.
 */
#include <gio/gio.h>

#include "desktop-parts.hpp"
#include "shell/gtk/host.hpp"

namespace platform::linux_desktop {

namespace {

using Done = std::function<void(shell::Result<void>)>;

void launch(const std::string& uri, Done done) {
  GAppLaunchContext* context = g_app_launch_context_new();
  // Removes the names listed by own_environment() from the child's environment, so the launched
  // program doesn't inherit them.
  for (const std::string& name : shell::gtk::own_environment()) g_app_launch_context_unsetenv(context, name.c_str());
  g_app_info_launch_default_for_uri_async(
      uri.c_str(), context, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        // Takes back the Done allocated at the end of the call, so it is freed on success and on
        // failure alike.
        std::unique_ptr<Done> done(static_cast<Done*>(data));
        GError* error = nullptr;
        if (g_app_info_launch_default_for_uri_finish(result, &error)) return (*done)({});
        std::string message = error ? error->message : "no application opens it";
        g_clear_error(&error);
        (*done)(shell::fail("couldn't open it: " + message));
      },
      new Done(std::move(done)));
  g_object_unref(context);
}

std::string uri_of(const std::filesystem::path& path) {
  GFile* file = g_file_new_for_path(path.c_str());
  char* uri = g_file_get_uri(file);
  std::string out = uri;
  g_free(uri);
  g_object_unref(file);
  return out;
}

class GioOpener : public Opener {
 public:
  void open_uri(const std::string& uri, Done done) override { launch(uri, std::move(done)); }

  void reveal(const std::vector<std::filesystem::path>& paths, Done done) override {
    struct Pending {
      Done done;
      std::vector<std::string> uris;
      std::filesystem::path folder;  // opened instead when no file manager answers
    };
    // The list must not be empty, since the fallback folder is the parent of its first path: for
    // /a/x and /b/y it is /a.
    auto* pending = new Pending{std::move(done), {}, paths.front().parent_path()};
    for (const auto& p : paths) pending->uris.push_back(uri_of(p));
    g_bus_get(
        G_BUS_TYPE_SESSION, nullptr,
        [](GObject*, GAsyncResult* result, gpointer data) {
          auto* pending = static_cast<Pending*>(data);
          GDBusConnection* bus = g_bus_get_finish(result, nullptr);
          if (!bus) {
            launch(uri_of(pending->folder), std::move(pending->done));
            delete pending;
            return;
          }
          GVariantBuilder uris;
          g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
          for (const auto& u : pending->uris) g_variant_builder_add(&uris, "s", u.c_str());
          // The "as" in the format string consumes the builder, so it needs no clearing. The call
          // waits at most 5000 ms for an answer.
          g_dbus_connection_call(
              bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
              "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
              [](GObject* source, GAsyncResult* result, gpointer data) {
                std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
                GError* error = nullptr;
                GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
                g_clear_error(&error);
                // A reply of its own is the success signal; its contents aren't read.
                if (reply) {
                  g_variant_unref(reply);
                  return pending->done({});
                }
                launch(uri_of(pending->folder), std::move(pending->done));
              },
              pending);
          // The call in flight holds its own reference to the connection.
          g_object_unref(bus);
        },
        pending);
  }
};

}  // namespace

std::shared_ptr<Opener> make_opener() { return std::make_shared<GioOpener>(); }

}  // namespace platform::linux_desktop
