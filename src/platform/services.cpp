/*
 * Registers the handlers behind the page commands and wires them to the platform parts. A handler
 * reads its arguments, rejects on the first bad one, then answers through the call's responder,
 * either at once or later from a callback or a spawned task. register_core_services makes the
 * shared objects (resource table, file scope, store registry, positioner) and passes them on, and
 * the handlers keep them alive through shared pointers. Dialogs and the reveal command work on one
 * file scope, so a path picked in the first becomes acceptable to the second.
 */
#include "services.hpp"
#include <cctype>

#include "args.hpp"
#include "base64.hpp"
#include "desktop.hpp"
#include "files.hpp"
#include "http-client.hpp"
#include "paths.hpp"
#include "positioner.hpp"
#include "resources.hpp"
#include "shell/log.hpp"
#include "shell/runtime.hpp"
#include "shell/services.hpp"
#include "store.hpp"
#include "window-service.hpp"

namespace platform {

using shell::Json;

namespace {

// Success carries no value, so the page gets null for it; a failure passes its error on unchanged.
void answer_void(const shell::ResponderPtr& responder, const shell::Result<void>& r) {
  if (r) responder->resolve(nullptr);
  else responder->reject(r.error());
}

void register_app_service(shell::Services& services, const ServiceInputs& in) {
  // The value is copied into the handler at registration, so `in` need not outlive this function
  // and a later change to it is not seen by pages.
  auto constant = [](Json value) {
    return [value](shell::ServiceCall sc) { sc.call.responder->resolve(value); };
  };
  services.add("plugin:app|name", constant(in.name));
  services.add("plugin:app|version", constant(in.version));
  services.add("plugin:app|identifier", constant(in.identifier));
}

void register_event_service(shell::Services& services) {
  services.add("plugin:event|emit", [](shell::ServiceCall sc) {
    auto event = args::text(sc.call.args, "event");
    if (!event) return sc.call.responder->reject(event.error());
    // A missing payload is not an error: listeners then get null.
    auto it = sc.call.args.find("payload");
    sc.app.emit(event.value(), it == sc.call.args.end() ? Json(nullptr) : *it);
    sc.call.responder->resolve(nullptr);
  });
  services.add("plugin:event|emit_to", [](shell::ServiceCall sc) {
    auto event = args::text(sc.call.args, "event");
    auto target = args::text(sc.call.args, "target");
    if (!event) return sc.call.responder->reject(event.error());
    if (!target) return sc.call.responder->reject(target.error());
    // Both names are checked before anything is sent, so a bad target leaves no half-done emit. A
    // missing payload goes out as null here too.
    auto it = sc.call.args.find("payload");
    sc.app.emit_to(target.value(), event.value(), it == sc.call.args.end() ? Json(nullptr) : *it);
    sc.call.responder->resolve(nullptr);
  });
  // Events reach every page's bridge; listening only hands out ids the page can give back.
  auto next = std::make_shared<std::uint64_t>(1);
  // The counter sits behind a shared pointer so that copies of the handler go on with one
  // sequence: ids run 1, 2, 3 and so on across all windows. The event name has to be valid text,
  // but it is not remembered.
  services.add("plugin:event|listen", [next](shell::ServiceCall sc) {
    auto event = args::text(sc.call.args, "event");
    if (!event) return sc.call.responder->reject(event.error());
    sc.call.responder->resolve((*next)++);
  });
  // Listening recorded nothing, so there is nothing to undo; the id is not even read.
  services.add("plugin:event|unlisten", [](shell::ServiceCall sc) { sc.call.responder->resolve(nullptr); });
}

void register_tray_service(shell::Services& services, const ServiceInputs& in) {
  // Both hooks are needed: with just one of them set, neither command is registered.
  if (!in.tray_exists || !in.tray_set_title) return;
  services.add("plugin:tray|get_by_id", [exists = in.tray_exists](shell::ServiceCall sc) {
    auto id = args::text(sc.call.args, "id");
    if (!id) return sc.call.responder->reject(id.error());
    // The id doubles as the page's handle, to be given back to set_title; null says there is no
    // such tray item.
    sc.call.responder->resolve(exists(id.value()) ? Json(id.value()) : Json(nullptr));
  });
  services.add("plugin:tray|set_title", [set = in.tray_set_title](shell::ServiceCall sc) {
    auto id = args::text(sc.call.args, "id");
    if (!id) return sc.call.responder->reject(id.error());
    auto title = args::optional_text(sc.call.args, "title");
    if (!title) return sc.call.responder->reject(title.error());
    // An absent title reaches the hook as an empty string, so leaving it out and sending "" come
    // to the same.
    answer_void(sc.call.responder, set(id.value(), title.value().value_or("")));
  });
}

void register_autostart_service(shell::Services& services, const ServiceInputs& in) {
  // All or nothing: one unset hook leaves out all three commands.
  if (!in.autostart_enable || !in.autostart_disable || !in.autostart_is_enabled) return;
  // The entry is a small file, but still disk: off the main thread.
  auto run = [](std::function<shell::Result<Json>()> body) {
    // The task runs after the handler has returned, so it takes its own copies of the body and the
    // responder and nothing else from `sc`.
    return [body](shell::ServiceCall sc) {
      sc.app.runtime().spawn([body, responder = sc.call.responder] { responder->answer(body()); });
    };
  };
  // `run` takes bodies that give a Json, so a hook without a value is wrapped: its success becomes
  // null and its error is passed on.
  services.add("plugin:autostart|enable", run([f = in.autostart_enable]() -> shell::Result<Json> {
                 auto r = f();
                 if (!r) return shell::fail(r.error());
                 return Json(nullptr);
               }));
  services.add("plugin:autostart|disable", run([f = in.autostart_disable]() -> shell::Result<Json> {
                 auto r = f();
                 if (!r) return shell::fail(r.error());
                 return Json(nullptr);
               }));
  services.add("plugin:autostart|is_enabled", run([f = in.autostart_is_enabled]() -> shell::Result<Json> {
                 auto r = f();
                 if (!r) return shell::fail(r.error());
                 return Json(r.value());
               }));
}

void register_dialog_service(shell::Services& services, std::shared_ptr<FileDialogs> dialogs,
                             std::shared_ptr<FileScope> scope) {
  // {options: {title?, defaultPath?: a suggested file name}} -> null (cancelled) | path
  services.add("plugin:dialog|save", [dialogs, scope](shell::ServiceCall sc) {
    const auto& o = args::options(sc.call.args);
    auto title = args::optional_text(o, "title");
    auto default_path = args::optional_text(o, "defaultPath");
    if (!title) return sc.call.responder->reject(title.error());
    if (!default_path) return sc.call.responder->reject(default_path.error());
    OpenDialogOptions options;
    // The same dialog options serve both commands; this flag is what turns the dialog into one for
    // saving.
    options.save = true;
    options.title = title.value().value_or("");
    options.default_path = default_path.value();
    auto responder = sc.call.responder;
    // The answer comes when the user is done with the dialog, so the callback holds the responder
    // and the scope itself. An empty list means the dialog was cancelled, which resolves to null
    // and is not an error.
    dialogs->open(sc.call.window, options, [responder, scope](shell::Result<std::vector<std::string>> r) {
      if (!r) return responder->reject(r.error());
      if (r.value().empty()) return responder->resolve(nullptr);
      // The path the user named may be written in this run, even outside the home folder.
      scope->admit(r.value().front());
      // Answered only after the path was admitted: the page may write to it as soon as it has the
      // answer, and the scope has to know the path by then.
      responder->resolve(r.value().front());
    });
  });
  services.add("plugin:dialog|open", [dialogs, scope](shell::ServiceCall sc) {
    const auto& o = args::options(sc.call.args);
    OpenDialogOptions options;
    auto directory = args::flag(o, "directory", false);
    auto multiple = args::flag(o, "multiple", false);
    auto title = args::optional_text(o, "title");
    auto default_path = args::optional_text(o, "defaultPath");
    // The arguments are all read first and then checked in this order, so with several bad ones
    // the page hears about the first in this list.
    if (!directory) return sc.call.responder->reject(directory.error());
    if (!multiple) return sc.call.responder->reject(multiple.error());
    if (!title) return sc.call.responder->reject(title.error());
    if (!default_path) return sc.call.responder->reject(default_path.error());
    options.directory = directory.value();
    options.multiple = multiple.value();
    options.title = title.value().value_or("");
    options.default_path = default_path.value();
    // Filters are read leniently, unlike the arguments above: what has the wrong type is dropped
    // without an error. With {"name": "Images", "extensions": ["png", 5]} the name and "png" are
    // kept and the 5 is skipped. An entry that is not an object still adds a filter, with nothing
    // filled in.
    if (const auto* filters = args::find(o, "filters"); filters && filters->is_array()) {
      for (const auto& f : *filters) {
        DialogFilter filter;
        if (f.contains("name") && f["name"].is_string()) filter.name = f["name"];
        if (f.contains("extensions") && f["extensions"].is_array()) {
          for (const auto& e : f["extensions"]) {
            if (e.is_string()) filter.extensions.push_back(e);
          }
        }
        options.filters.push_back(std::move(filter));
      }
    }
    auto responder = sc.call.responder;
    // Copied out because the callback does not hold `options`. The shape of the answer follows
    // what was asked for, not how many files were picked: one file gives ["/a"] with `multiple`
    // and "/a" without it.
    bool multiple_answer = options.multiple;
    dialogs->open(sc.call.window, options, [responder, scope, multiple_answer](shell::Result<std::vector<std::string>> r) {
      if (!r) return responder->reject(r.error());
      const auto& chosen = r.value();
      // What the user picked may be read and written in this run, even outside the home folder.
      for (const auto& p : chosen) scope->admit(p);
      // Cancelled gives null in both modes, so a page that asked for several gets null and not an
      // empty list. This test also has to come before front(), which needs at least one element.
      if (chosen.empty()) return responder->resolve(nullptr);
      if (!multiple_answer) return responder->resolve(chosen.front());
      responder->resolve(Json(chosen));
    });
  });
}

// Each command has its own gate: addresses go through url_allowed, opened paths through
// check_open_path with the attachments folder, and revealed paths through the file scope. Picking
// a file in a dialog therefore lets a page reveal it, but open_path does not ask that scope.
void register_opener_service(shell::Services& services, std::shared_ptr<Opener> opener,
                             std::shared_ptr<FileScope> scope, std::filesystem::path attachments) {
  services.add("plugin:opener|open_url", [opener](shell::ServiceCall sc) {
    auto url = args::text(sc.call.args, "url");
    if (!url) return sc.call.responder->reject(url.error());
    if (!shell::scope::url_allowed(url.value())) return sc.call.responder->reject("that address can't be opened");
    auto responder = sc.call.responder;
    opener->open_uri(url.value(), [responder](shell::Result<void> r) { answer_void(responder, r); });
  });
  services.add("plugin:opener|open_path", [opener, attachments](shell::ServiceCall sc) {
    auto path = args::text(sc.call.args, "path");
    if (!path) return sc.call.responder->reject(path.error());
    // The URI below is built from the path this check returns, not from the page's own text.
    auto checked = shell::scope::check_open_path(path.value(), attachments);
    if (!checked) return sc.call.responder->reject(checked.error());
    auto responder = sc.call.responder;
    // A file:// URI with every unsafe byte escaped.
    std::string uri = "file://";
    // Read as unsigned so that c >> 4 stays within 0 to 15 and isalnum gets a value it accepts.
    // "/" is kept as the separator. A space (0x20) has the halves 2 and 0 and becomes "%20"; a "%"
    // in a file name becomes "%25", so it can't be taken for the start of an escape.
    for (unsigned char c : checked.value().string()) {
      if (std::isalnum(c) || std::string_view("/-._~").find(static_cast<char>(c)) != std::string_view::npos) {
        uri += static_cast<char>(c);
      } else {
        static const char* hex = "0123456789ABCDEF";
        uri += '%';
        uri += hex[c >> 4];
        uri += hex[c & 15];
      }
    }
    opener->open_uri(uri, [responder](shell::Result<void> r) { answer_void(responder, r); });
  });
  services.add("plugin:opener|reveal_item_in_dir", [opener, scope](shell::ServiceCall sc) {
    // `paths` wins when both are given; `path` is looked at only when `paths` isn't found.
    auto paths = args::find(sc.call.args, "paths") ? args::texts(sc.call.args, "paths") : args::texts(sc.call.args, "path");
    if (!paths) return sc.call.responder->reject(paths.error());
    if (paths.value().empty()) return sc.call.responder->reject("paths is empty");
    // The list passes or fails as a whole: on an error nothing is revealed, and on success the
    // opener gets the paths the check returned.
    auto checked = scope->check_all(paths.value());
    if (!checked) return sc.call.responder->reject(checked.error());
    auto responder = sc.call.responder;
    opener->reveal(checked.value(), [responder](shell::Result<void> r) { answer_void(responder, r); });
  });
}

void register_clipboard_service(shell::Services& services, std::shared_ptr<Clipboard> clipboard) {
  // {png: base64} or {rgba: base64, width, height}
  services.add("plugin:clipboard-manager|write_image", [clipboard](shell::ServiceCall sc) {
    const auto& a = sc.call.args;
    ClipboardImage image;
    auto png = args::optional_text(a, "png");
    auto rgba = args::optional_text(a, "rgba");
    if (!png) return sc.call.responder->reject(png.error());
    if (!rgba) return sc.call.responder->reject(rgba.error());
    // `png` wins when both are sent. Its bytes go on still encoded as PNG, so width and height are
    // not asked for.
    if (png.value()) {
      auto bytes = base64_decode(*png.value());
      if (!bytes) return sc.call.responder->reject(bytes.error());
      image.png = true;
      image.bytes = std::move(bytes.value());
    } else if (rgba.value()) {
      // Raw pixels say nothing about their own shape, so both sides must come with them; an
      // unreadable number gets the same answer as a missing one.
      auto width = args::id(a, "width"), height = args::id(a, "height");
      if (!width || !height) return sc.call.responder->reject("width and height are needed for RGBA pixels");
      auto bytes = base64_decode(*rgba.value());
      if (!bytes) return sc.call.responder->reject(bytes.error());
      // Four bytes a pixel and no padding between rows: a 2 by 3 image must have exactly 24 bytes.
      // The limits on the sides are tested before the product, which so stays at or below 32768 *
      // 32768 * 4 = 2^32, and they make the narrowing to 32 bits below lossless.
      if (width.value() == 0 || height.value() == 0 || width.value() > 32768 || height.value() > 32768 ||
          bytes.value().size() != width.value() * height.value() * 4) {
        return sc.call.responder->reject("the pixels don't match the image's size");
      }
      image.width = static_cast<std::uint32_t>(width.value());
      image.height = static_cast<std::uint32_t>(height.value());
      image.bytes = std::move(bytes.value());
    } else {
      return sc.call.responder->reject("an image needs png or rgba bytes");
    }
    auto responder = sc.call.responder;
    clipboard->write_image(std::move(image), [responder](shell::Result<void> r) { answer_void(responder, r); });
  });
}

}  // namespace

// `in` is needed only during this call, as the handlers hold copies of what they use. `app` is
// different: the store notifier keeps a reference to it, so it has to outlive the registry and the
// handlers that share it.
RegisteredServices register_core_services(shell::Services& services, shell::App& app, const ServiceInputs& in,
                                          DesktopParts parts) {
  // One table for the store and file services, so their ids come from one place and the single
  // close command below works for both.
  auto resources = std::make_shared<Resources>();
  auto scope = std::make_shared<FileScope>(in.home);

  // Closing runs the closer that was given when the resource was added; for a store, that drops
  // its handle and lowers the window's open count.
  services.add("plugin:resources|close", [resources](shell::ServiceCall sc) {
    auto rid = args::id(sc.call.args, "rid");
    if (!rid) return sc.call.responder->reject(rid.error());
    answer_void(sc.call.responder, resources->close(rid.value(), sc.call.window));
  });

  // Sends one event for each change and window, in the order of the changes. The window that made
  // a change already has the value, so it gets its tag back instead: after "main" sets "theme"
  // with tag 7, "main" receives own: 7 and no value, while other windows with the store open
  // receive the value. Without an origin every listed window gets the value.
  auto registry = std::make_shared<StoreRegistry>(
      in.data_dir, [&app](const std::vector<std::string>& windows, const std::string& name,
                          const std::vector<StoreChange>& changes, const StoreOrigin* origin) {
        for (const auto& change : changes) {
          Json payload{{"path", name}, {"key", change.key}, {"value", change.value}, {"exists", change.exists}};
          for (const auto& w : windows) {
            if (origin && w == origin->window) {
              app.emit_to(w, kStoreChangeEvent,
                          Json{{"path", name}, {"key", change.key}, {"exists", change.exists}, {"own", origin->tag}});
            } else {
              app.emit_to(w, kStoreChangeEvent, payload);
            }
          }
        }
      });
  register_store_service(services, app, registry, resources);
  // Reading ahead can't clash with a page that opens the same store: the registry loads under one
  // lock, so whichever comes second finds the store in memory and does not read the file.
  for (const std::string& name : in.early_stores) app.runtime().spawn([registry, name] { registry->warm(name); });
  if (parts.opener) register_opener_service(services, parts.opener, scope, in.cache_dir / "attachments");
  if (parts.clipboard) register_clipboard_service(services, parts.clipboard);
  if (parts.http) {
    register_http_service(services, std::make_shared<HttpClient>(app.runtime(), parts.http, in.http_allow));
  }
  if (parts.dialogs) register_dialog_service(services, parts.dialogs, scope);
  register_file_service(services, app, scope, resources, parts.watcher);
  register_autostart_service(services, in);
  // Page commands and the host work on this same object: it is registered here and also returned
  // below.
  auto positioner = std::make_shared<Positioner>(in.tray_rect);
  register_positioner_service(services, positioner);
  register_window_service(services);
  register_app_service(services, in);
  register_event_service(services);
  register_tray_service(services, in);
  // The folders are settled once, here. "AppData" and "AppLocalData" name the same folder.
  register_path_service(services, NamedFolders{{"AppData", in.data_dir},
                                               {"AppLocalData", in.data_dir},
                                               {"AppCache", in.cache_dir},
                                               {"AppConfig", in.config_dir},
                                               {"Home", in.home},
                                               {"Temp", std::filesystem::temp_directory_path()}});
  return RegisteredServices{positioner};
}

}  // namespace platform
