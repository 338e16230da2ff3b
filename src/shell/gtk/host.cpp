#include "host.hpp"

#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <malloc.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>

#include "bridge-script.hpp"
#include "context-menu.hpp"
#include "cookie-script.hpp"
#include "main-context.hpp"
#include "platform/page-language.hpp"
#include "shell/assets.hpp"
#include "shell/focus-record.hpp"
#include "shell/log.hpp"
#include "shell/runtime.hpp"

namespace shell::gtk {
namespace {

constexpr const char* kScheme = "quorbel";
constexpr const char* kOrigin = "quorbel://app/";

// Set only by the test build's entry point, before the host exists.
bool automation_on = false;
// Variables the host set in its own environment, kept from programs it starts for the user.
std::vector<std::string> own_variables;

struct HostImpl;

// Runs a closure on the main loop; safe from any thread.
void post_to_main(std::function<void()> task) { invoke_on(nullptr, std::move(task)); }

// Answers a page's call. WebKit must be called on the main thread, so the answer travels there.
class ScriptReply final : public Responder {
 public:
  ScriptReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}
  ~ScriptReply() override {
    if (!answered()) answer(fail("the command ended without an answer"));
  }

 protected:
  void deliver(Result<Json> result) override {
    auto* reply = reply_;
    auto* context = context_;
    reply_ = nullptr;
    context_ = nullptr;
    std::string text = result.ok() ? result.value().dump(-1, ' ', false, Json::error_handler_t::replace) : std::string();
    std::string error = result.ok() ? std::string() : result.error();
    bool ok = result.ok();
    post_to_main([reply, context, text = std::move(text), error = std::move(error), ok] {
      if (ok) {
        JSCValue* value = jsc_value_new_string(context, text.c_str());
        webkit_script_message_reply_return_value(reply, value);
        g_object_unref(value);
      } else {
        webkit_script_message_reply_return_error_message(reply, error.c_str());
      }
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    });
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

class HostWindow final : public Window {
 public:
  HostWindow(HostImpl& host, WindowConfig config, GtkWidget* window, WebKitWebView* view)
      : host_(host), config_(std::move(config)), window_(window), view_(view) {}
  ~HostWindow() override {
    if (cookie_script_) webkit_user_script_unref(cookie_script_);
  }

  const std::string& label() const override { return config_.label; }
  const WindowConfig& config() const { return config_; }
  GtkWindow* gtk() const { return GTK_WINDOW(window_); }
  WebKitWebView* view() const { return view_; }
  HostImpl& host() const { return host_; }

  // The local files of the drag over the view, with the drag they came with.
  struct Dragged {
    GdkDragContext* drag = nullptr;
    std::vector<std::string> paths;
  };
  Dragged& dragged() { return dragged_; }

  void show() override {
    end_unseen_frame();
    gtk_window_set_focus_on_map(gtk(), config_.focusable);
    gtk_widget_show_all(window_);
    if (config_.focusable) gtk_window_present(gtk());
  }
  void show_without_focus() override {
    end_unseen_frame();
    gtk_window_set_focus_on_map(gtk(), FALSE);
    gtk_widget_show_all(window_);
  }
  void hide() override;
  void set_focus() override {
    if (!config_.focusable) return;
    gtk_window_present_with_time(gtk(), gtk_get_current_event_time());
  }
  void unminimize() override { gtk_window_deiconify(gtk()); }
  bool is_visible() const override { return gtk_widget_get_visible(window_) && unseen_ != Unseen::Mapped; }
  bool is_focused() const override { return gtk_window_is_active(gtk()); }
  bool is_minimized() const override {
    GdkWindow* w = gtk_widget_get_window(window_);
    return w && (gdk_window_get_state(w) & GDK_WINDOW_STATE_ICONIFIED);
  }
  void set_size(double width, double height) override {
    int w = std::max(1, static_cast<int>(width + 0.5)), h = std::max(1, static_cast<int>(height + 0.5));
    // A window manager keeps a maximised, tiled or full-screen window at its size and ignores
    // the request; leaving that state first lets the new size through.
    if (GdkWindow* gw = gtk_widget_get_window(window_)) {
      GdkWindowState state = gdk_window_get_state(gw);
      if (state & GDK_WINDOW_STATE_FULLSCREEN) gtk_window_unfullscreen(gtk());
      if (state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_TILED)) gtk_window_unmaximize(gtk());
    }
    gtk_window_resize(gtk(), w, h);
    if (!config_.resizable) gtk_widget_set_size_request(GTK_WIDGET(view_), w, h);
  }
  void set_position(double x, double y) override {
    if (unseen_ == Unseen::Mapped) {
      kept_x_ = static_cast<int>(x), kept_y_ = static_cast<int>(y);
      return;
    }
    gtk_window_move(gtk(), static_cast<int>(x), static_cast<int>(y));
  }
  Rect outer_frame() const override {
    GdkWindow* w = gtk_widget_get_window(window_);
    if (!w || !is_visible()) return inner_frame();
    GdkRectangle frame;
    gdk_window_get_frame_extents(w, &frame);
    return {double(frame.x), double(frame.y), double(frame.width), double(frame.height)};
  }
  Rect inner_frame() const override {
    int x = 0, y = 0, width = 0, height = 0;
    gtk_window_get_position(gtk(), &x, &y);
    if (unseen_ == Unseen::Mapped) x = kept_x_, y = kept_y_;
    gtk_window_get_size(gtk(), &width, &height);
    return {double(x), double(y), double(width), double(height)};
  }
  double scale_factor() const override { return gtk_widget_get_scale_factor(window_); }
  void set_always_on_top(bool on) override {
    on_top_ = on;
    gtk_window_set_keep_above(gtk(), on);
  }
  bool is_always_on_top() const override { return on_top_; }
  std::optional<Monitor> current_monitor() const override;
  void start_dragging() override {
    GdkDisplay* display = gtk_widget_get_display(window_);
    GdkSeat* seat = gdk_display_get_default_seat(display);
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (!pointer) return;
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(gtk(), 1, x, y, gtk_get_current_event_time());
  }
  void set_theme(Theme theme) override { theme_ = theme; }
  std::string title() const override {
    const char* t = gtk_window_get_title(gtk());
    return t ? t : "";
  }
  void prepare_first_show() override;
  void map_unseen();
  void end_unseen_frame();

  bool on_top_ = false;
  FocusRecord focus_;  // the focus state the window-event handler last heard
  WebKitUserScript* cookie_script_ = nullptr;  // the page's cookies as of its next load
  Theme theme_ = Theme::System;
  // The unseen first frame: not asked for, waiting for the page to settle, mapped off screen, over.
  enum class Unseen { No, Waiting, Mapped, Over };
  Unseen unseen_ = Unseen::No;
  int kept_x_ = 0, kept_y_ = 0;  // where the window stands once the unseen frame is over

 private:
  Dragged dragged_;
  HostImpl& host_;
  WindowConfig config_;
  GtkWidget* window_;
  WebKitWebView* view_;
};

// Whether the X server has the keyboard focus in this window (or in a child of it).
bool holds_x_focus(GtkWidget* widget) {
  GdkWindow* own = gtk_widget_get_window(widget);
  if (!own || !GDK_IS_X11_WINDOW(own) || !gtk_widget_get_mapped(widget)) return false;
  Display* display = GDK_WINDOW_XDISPLAY(own);
  ::Window focus = None, root = None, parent = None, *children = nullptr;
  int revert = 0;
  unsigned int count = 0;
  XGetInputFocus(display, &focus, &revert);
  while (focus != None && focus != PointerRoot) {
    if (focus == GDK_WINDOW_XID(own)) return true;
    if (!XQueryTree(display, focus, &root, &parent, &children, &count)) return false;
    if (children) XFree(children);
    if (focus == root) return false;
    focus = parent;
  }
  return false;
}

Monitor describe_monitor(GdkMonitor* monitor) {
  GdkRectangle geometry;
  gdk_monitor_get_geometry(monitor, &geometry);
  const char* model = gdk_monitor_get_model(monitor);
  return Monitor{model ? model : "", {double(geometry.x), double(geometry.y), double(geometry.width),
                                      double(geometry.height)},
                 double(gdk_monitor_get_scale_factor(monitor))};
}

std::optional<Monitor> HostWindow::current_monitor() const {
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkWindow* w = gtk_widget_get_window(window_);
  GdkMonitor* monitor = w ? gdk_display_get_monitor_at_window(display, w) : gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return std::nullopt;
  return describe_monitor(monitor);
}

struct HostImpl final : Host, App {
  HostConfig config;
  Services services_;
  Runtime runtime_;
  Dispatch dispatch_;
  WindowEventHandler window_events_;
  SetupHook setup_;
  WebKitWebContext* context_ = nullptr;
  WebKitWebView* first_view_ = nullptr;
  std::vector<std::unique_ptr<HostWindow>> windows_;
  std::map<WebKitUserContentManager*, HostWindow*> by_manager_;
  bool has_bus_name_ = false;
  bool first_page_loaded_ = false;
  std::vector<std::pair<std::string, std::string>> deferred_loads_;  // window label, address
  int exit_status_ = 0;
  bool exiting_ = false;

  explicit HostImpl(HostConfig c) : config(std::move(c)) {}

  // ---- Host ----
  App& app() override { return *this; }
  Services& services() override { return services_; }
  void set_dispatch(Dispatch d) override { dispatch_ = std::move(d); }
  void set_window_event_handler(WindowEventHandler h) override { window_events_ = std::move(h); }
  void set_setup_hook(SetupHook h) override { setup_ = std::move(h); }
  void* native_window(const std::string& label) override {
    auto* w = static_cast<HostWindow*>(window(label));
    return w ? static_cast<void*>(w->gtk()) : nullptr;
  }
  int run(RunEventHandler on_event) override;
  void close_pages() override;

  // ---- App ----
  Window* window(const std::string& label) override {
    for (auto& w : windows_) {
      if (w->label() == label) return w.get();
    }
    return nullptr;
  }
  std::vector<Window*> windows() override {
    std::vector<Window*> out;
    for (auto& w : windows_) out.push_back(w.get());
    return out;
  }
  Result<Window*> create_window(const WindowConfig& config) override;
  void emit(const std::string& event, const Json& payload) override { emit_impl(nullptr, event, payload); }
  void emit_to(const std::string& label, const std::string& event, const Json& payload) override {
    emit_impl(&label, event, payload);
  }
  void post(std::function<void()> task) override { post_to_main(std::move(task)); }
  void exit(int status) override {
    post_to_main([this, status] {
      if (exiting_) return;
      exiting_ = true;
      exit_status_ = status;
      let_pages_finish();
    });
  }

  // Quitting never unloads the pages, so each is asked to finish what it must (a pending
  // save) first; the loop ends when all have answered, or after two seconds.
  static constexpr guint kQuitWaitMs = 2000;
  int pages_finishing_ = 0;
  bool loop_ended_ = false;

  void let_pages_finish() {
    for (auto& w : windows_) {
      ++pages_finishing_;
      webkit_web_view_call_async_javascript_function(
          w->view(), "return window.__QUORBEL__ ? window.__QUORBEL__.__quit() : null;", -1, nullptr, nullptr,
          nullptr, nullptr,
          +[](GObject* view, GAsyncResult* result, gpointer data) {
            GError* error = nullptr;
            if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view),
                                                                                         result, &error)) {
              g_object_unref(value);
            }
            g_clear_error(&error);
            auto* host = static_cast<HostImpl*>(data);
            if (--host->pages_finishing_ == 0) host->end_loop();
          },
          this);
    }
    if (pages_finishing_ == 0) return end_loop();
    g_timeout_add(kQuitWaitMs, +[](gpointer data) -> gboolean {
      static_cast<HostImpl*>(data)->end_loop();
      return G_SOURCE_REMOVE;
    }, this);
  }

  void end_loop() {
    if (loop_ended_) return;
    loop_ended_ = true;
    gtk_main_quit();
  }
  bool has_bundle_identifier() const override { return has_bus_name_; }
  Runtime& runtime() override { return runtime_; }
  std::vector<Monitor> monitors() const override {
    std::vector<Monitor> out;
    GdkDisplay* display = gdk_display_get_default();
    for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
      out.push_back(describe_monitor(gdk_display_get_monitor(display, i)));
    }
    return out;
  }

  void emit_impl(const std::string* label, const std::string& event, const Json& payload) {
    std::string json = payload.dump(-1, ' ', false, Json::error_handler_t::replace);
    std::string target = label ? *label : std::string();
    bool all = label == nullptr;
    post_to_main([this, event, json = std::move(json), target, all] {
      for (auto& w : windows_) {
        if (!all && w->label() != target) continue;
        send_event(w->view(), event, json);
      }
    });
  }

  static void send_event(WebKitWebView* view, const std::string& event, const std::string& json) {
    GVariantDict dict;
    g_variant_dict_init(&dict, nullptr);
    g_variant_dict_insert(&dict, "name", "s", event.c_str());
    g_variant_dict_insert(&dict, "json", "s", json.c_str());
    // Arguments travel as values, never pasted into the script text.
    webkit_web_view_call_async_javascript_function(
        view, "if (window.__QUORBEL__) window.__QUORBEL__.__emit(name, json);", -1, g_variant_dict_end(&dict),
        nullptr, nullptr, nullptr, nullptr, nullptr);
  }

  void load_deferred_pages() {
    if (first_page_loaded_) return;
    first_page_loaded_ = true;
    for (auto& [label, uri] : deferred_loads_) {
      if (auto* w = static_cast<HostWindow*>(window(label))) webkit_web_view_load_uri(w->view(), uri.c_str());
    }
    deferred_loads_.clear();
    // Start-up frees much more than it keeps (the context, decompressed pages, first calls);
    // once the pages have settled, give the freed heap back instead of holding it all day.
    g_timeout_add_seconds(3, +[](gpointer) -> gboolean {
      malloc_trim(0);
      return G_SOURCE_REMOVE;
    }, nullptr);
  }

  bool own_bus_name();
  void build_context();
  void on_message(WebKitUserContentManager* manager, JSCValue* value, WebKitScriptMessageReply* reply);
  WebKitUserScript* make_cookie_script() const;
  void on_cookie(WebKitUserContentManager* manager, JSCValue* value, WebKitScriptMessageReply* reply);

  // Every window is checked, since a focus that moves during a grab tells GTK nothing.
  void sync_focus() {
    std::vector<HostWindow*> all;
    for (auto& w : windows_) all.push_back(w.get());
    for (HostWindow* w : all) {
      GtkWidget* widget = GTK_WIDGET(w->gtk());
      auto change = w->focus_.update(
          holds_focus(gtk_widget_get_mapped(widget), gtk_window_is_active(w->gtk()), holds_x_focus(widget)));
      if (change && window_events_)
        window_events_(*this, w->label(), WindowEvent{*change ? WindowEventKind::Focused : WindowEventKind::Blurred});
    }
  }
};

// A window hidden while a grab holds the focus (the shortcut's own press) gets no focus-out from
// GTK, so the hide itself is the loss; without it the next gain would go unreported.
void HostWindow::hide() {
  if (unseen_ == Unseen::Mapped) end_unseen_frame();
  gtk_widget_hide(window_);
  host_.sync_focus();
}

// Until a hidden view has been mapped once, WebKit has neither laid its page out at the window's
// size nor painted it; the first show then waits for both (a few hundred milliseconds with a
// long list). So once the page has settled, the window is mapped once where nothing can see it:
// off every monitor, left alone by the window manager (so no focus, no taskbar entry, no
// placement of its own), fully transparent. After one painted frame it is unmapped and its own
// settings come back. A show or hide asked for meanwhile ends it first.
constexpr const char* kSettleScript = R"JS(
await new Promise((resolve) => {
  let quiet = 0;
  const done = () => { observer.disconnect(); clearTimeout(quiet); clearTimeout(limit); resolve(null); };
  const observer = new MutationObserver(() => { clearTimeout(quiet); quiet = setTimeout(done, 300); });
  const limit = setTimeout(done, 5000);
  observer.observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
  quiet = setTimeout(done, 300);
});
return null;
)JS";
// Two frames, then a task after the second: by then it has been painted.
constexpr const char* kPaintedScript = R"JS(
await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => {
  const channel = new MessageChannel();
  channel.port1.onmessage = () => resolve(null);
  channel.port2.postMessage(0);
})));
return null;
)JS";
constexpr guint kUnseenFrameLimitMs = 2000;

bool is_own_page(WebKitWebView* view);

// Runs `script` in the window's page, then `then` on the window if it still exists.
void run_then(HostWindow& w, const char* script, void (HostWindow::*then)()) {
  struct After {
    HostImpl* host;
    std::string label;
    void (HostWindow::*then)();
  };
  webkit_web_view_call_async_javascript_function(
      w.view(), script, -1, nullptr, nullptr, nullptr, nullptr,
      +[](GObject* view, GAsyncResult* result, gpointer data) {
        std::unique_ptr<After> after(static_cast<After*>(data));
        if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result,
                                                                                     nullptr)) {
          g_object_unref(value);
        }
        if (auto* w = static_cast<HostWindow*>(after->host->window(after->label))) (w->*after->then)();
      },
      new After{&w.host(), w.label(), then});
}

// End-to-end tests wait for this mark before they look at the window's map state.
void mark_unseen_frame_over(WebKitWebView* view) {
  if (!automation_on) return;
  webkit_web_view_call_async_javascript_function(view, "window.__quorbelUnseenFrameOver = true;", -1, nullptr,
                                                 nullptr, nullptr, nullptr, nullptr, nullptr);
}

void HostWindow::prepare_first_show() {
  if (unseen_ != Unseen::No || gtk_widget_get_visible(window_)) return;
  unseen_ = Unseen::Waiting;
  if (is_own_page(view_) && !webkit_web_view_is_loading(view_)) run_then(*this, kSettleScript, &HostWindow::map_unseen);
  g_signal_connect(view_, "load-changed", G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
                     auto* w = static_cast<HostWindow*>(data);
                     if (event != WEBKIT_LOAD_FINISHED) return;
                     if (w->unseen_ == Unseen::Waiting) run_then(*w, kSettleScript, &HostWindow::map_unseen);
                     if (w->unseen_ == Unseen::Over) mark_unseen_frame_over(view);
                   }),
                   this);
}

void HostWindow::map_unseen() {
  GdkWindow* own = gtk_widget_get_window(window_);
  if (unseen_ != Unseen::Waiting) return;
  if (gtk_widget_get_visible(window_) || !own || !GDK_IS_X11_WINDOW(own)) return end_unseen_frame();
  gtk_window_get_position(gtk(), &kept_x_, &kept_y_);
  unseen_ = Unseen::Mapped;
  gdk_window_set_override_redirect(own, TRUE);
  gtk_window_set_accept_focus(gtk(), FALSE);
  gtk_window_set_focus_on_map(gtk(), FALSE);
  gtk_widget_set_opacity(window_, 0);
  // Above and left of every monitor, by its own size: far enough, and well inside X's 16-bit
  // coordinates at any scale.
  GdkDisplay* display = gtk_widget_get_display(window_);
  int left = 0, top = 0, width = 0, height = 0;
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    GdkRectangle area;
    gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &area);
    left = std::min(left, area.x), top = std::min(top, area.y);
  }
  gtk_window_get_size(gtk(), &width, &height);
  gtk_window_move(gtk(), left - width - 100, top - height - 100);
  gtk_widget_show_all(window_);
  run_then(*this, kPaintedScript, &HostWindow::end_unseen_frame);
  // A page that never paints (a stopped web process) does not keep the window mapped.
  struct Limit {
    HostImpl* host;
    std::string label;
  };
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, kUnseenFrameLimitMs,
      +[](gpointer data) -> gboolean {
        auto* limit = static_cast<Limit*>(data);
        if (auto* w = static_cast<HostWindow*>(limit->host->window(limit->label))) w->end_unseen_frame();
        return G_SOURCE_REMOVE;
      },
      new Limit{&host_, config_.label}, +[](gpointer data) { delete static_cast<Limit*>(data); });
}

void HostWindow::end_unseen_frame() {
  if (unseen_ == Unseen::Mapped) {
    gtk_widget_hide(window_);
    if (GdkWindow* own = gtk_widget_get_window(window_)) gdk_window_set_override_redirect(own, FALSE);
    gtk_widget_set_opacity(window_, 1);
    gtk_window_set_accept_focus(gtk(), config_.focusable);
    gtk_window_set_focus_on_map(gtk(), config_.focus && config_.focusable);
    gtk_window_move(gtk(), kept_x_, kept_y_);
  }
  if (unseen_ == Unseen::No || unseen_ == Unseen::Over) return;
  unseen_ = Unseen::Over;
  if (is_own_page(view_)) mark_unseen_frame_over(view_);
}

// ---- the asset scheme ----

void serve_asset(WebKitURISchemeRequest* request, gpointer) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  const Asset* asset = find_asset(path ? path : "/");
  if (!asset) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such page: %s", path ? path : "");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  auto bytes = decompress(*asset);
  if (!bytes) {
    log(bytes.error());
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_FAILED, "%s", bytes.error().c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  auto* owned = new std::string(std::move(bytes.value()));
  GBytes* data = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                            [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, g_bytes_get_size(data));
  std::string type(asset->content_type);
  if (type.starts_with("text/") || type == "application/json") type += "; charset=utf-8";
  webkit_uri_scheme_response_set_content_type(response, type.c_str());
  // fetch() only sees a Content-Type set as a header.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(data);
}

void HostImpl::build_context() {
  // The pages' storage (local storage, the file store's IndexedDB) lives in the app's own data
  // folder, not in one named after whichever binary runs.
  std::string web_data = std::string(g_get_user_data_dir()) + "/" + config.identifier + "/web";
  std::string web_cache = std::string(g_get_user_cache_dir()) + "/" + config.identifier + "/web";
  WebKitWebsiteDataManager* data = WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(
      WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", web_data.c_str(), "base-cache-directory",
      web_cache.c_str(), nullptr));
  context_ = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data, nullptr));
  g_object_unref(data);
  if (automation_on) {
  webkit_web_context_set_automation_allowed(context_, TRUE);
  g_signal_connect(context_, "automation-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
                     auto* host = static_cast<HostImpl*>(data);
                     WebKitApplicationInfo* info = webkit_application_info_new();
                     webkit_application_info_set_name(info, "Quorbel");
                     webkit_automation_session_set_application_info(session, info);
                     webkit_application_info_unref(info);
                     g_signal_connect(session, "create-web-view",
                                      G_CALLBACK(+[](WebKitAutomationSession*, gpointer d) -> WebKitWebView* {
                                        return static_cast<HostImpl*>(d)->first_view_;
                                      }),
                                      host);
                   }),
                   this);
  } else {
    webkit_web_context_set_sandbox_enabled(context_, TRUE);
  }
  webkit_web_context_register_uri_scheme(context_, kScheme, serve_asset, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
  webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  if (!config.languages.empty()) {
    std::vector<const char*> languages;
    for (const std::string& tag : config.languages) languages.push_back(tag.c_str());
    languages.push_back(nullptr);
    webkit_web_context_set_preferred_languages(context_, languages.data());
  }
  // The note editor's text is spell checked, with the dictionaries of the user's languages.
  std::vector<std::string> names;
  for (const char* const* name = g_get_language_names(); *name; ++name) names.emplace_back(*name);
  const std::vector<std::string> spelling = platform::spelling_languages(names);
  std::vector<const char*> dictionaries;
  for (const std::string& language : spelling) dictionaries.push_back(language.c_str());
  dictionaries.push_back(nullptr);
  webkit_web_context_set_spell_checking_languages(context_, dictionaries.data());
  webkit_web_context_set_spell_checking_enabled(context_, TRUE);
}

// WebKit paints without compositing when told to by its policy or by the variable users set
// to work around broken GL drivers.
bool paints_composited(WebKitSettings* settings) {
  if (webkit_settings_get_hardware_acceleration_policy(settings) == WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER) {
    return false;
  }
  const char* off = g_getenv("WEBKIT_DISABLE_COMPOSITING_MODE");
  return !off || std::string_view(off) == "0";
}

bool is_own_page(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  return uri && g_str_has_prefix(uri, kOrigin);
}

void HostImpl::on_message(WebKitUserContentManager* manager, JSCValue* value, WebKitScriptMessageReply* reply) {
  auto it = by_manager_.find(manager);
  auto responder = std::make_shared<ScriptReply>(reply, jsc_value_get_context(value));
  if (it == by_manager_.end() || !is_own_page(it->second->view())) {
    responder->reject("the bridge only answers the app's own pages");
    return;
  }
  if (!jsc_value_is_string(value)) {
    responder->reject("the bridge expects a JSON text");
    return;
  }
  char* text = jsc_value_to_string(value);
  Json message = Json::parse(text, text + std::strlen(text), nullptr, false);
  g_free(text);
  if (message.is_discarded() || !message.is_object() || !message.contains("cmd") || !message["cmd"].is_string()) {
    responder->reject("the bridge received a call it could not read");
    return;
  }
  Call call;
  call.command = message["cmd"].get<std::string>();
  call.args = message.contains("args") ? message["args"] : Json::object();
  call.window = it->second->label();
  call.responder = responder;
  if (!dispatch_) {
    responder->reject("Command " + call.command + " not found");
    return;
  }
  dispatch_(std::move(call));
}

WebKitUserScript* HostImpl::make_cookie_script() const {
  std::string text = cookie_script(config.cookies ? config.cookies() : Json::array());
  return webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
}

void HostImpl::on_cookie(WebKitUserContentManager* manager, JSCValue* value, WebKitScriptMessageReply* reply) {
  // The page has already changed its own copy; nothing waits for the answer.
  JSCValue* none = jsc_value_new_null(jsc_value_get_context(value));
  webkit_script_message_reply_return_value(reply, none);
  g_object_unref(none);
  auto it = by_manager_.find(manager);
  if (it == by_manager_.end() || !is_own_page(it->second->view()) || !jsc_value_is_string(value) ||
      !config.set_cookie) {
    return;
  }
  char* text = jsc_value_to_string(value);
  Json cookie = Json::parse(text, text + std::strlen(text), nullptr, false);
  g_free(text);
  if (auto kept = config.set_cookie(cookie); !kept) return log("a page's cookie was not kept: " + kept.error());
  std::string list = (config.cookies ? config.cookies() : Json::array()).dump(-1, ' ', false,
                                                                             Json::error_handler_t::replace);
  for (auto& w : windows_) {
    WebKitUserContentManager* own = webkit_web_view_get_user_content_manager(w->view());
    if (w->cookie_script_) {
      webkit_user_content_manager_remove_script(own, w->cookie_script_);
      webkit_user_script_unref(w->cookie_script_);
    }
    w->cookie_script_ = make_cookie_script();
    webkit_user_content_manager_add_script(own, w->cookie_script_);
    if (w.get() != it->second) send_event(w->view(), "quorbel:cookies", list);
  }
}

Result<Window*> HostImpl::create_window(const WindowConfig& wc) {
  if (window(wc.label)) return fail("a window labelled \"" + wc.label + "\" already exists");

  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  std::string bridge = bridge_script(wc.label);
  for (const std::string& script : config.page_scripts) bridge += "\n;" + script;
  WebKitUserScript* script = webkit_user_script_new(bridge.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  WebKitUserScript* cookies = make_cookie_script();
  webkit_user_content_manager_add_script(manager, cookies);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "quorbel", nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, "quorbelCookie", nullptr);
  g_signal_connect(manager, "script-message-with-reply-received::quorbelCookie",
                   G_CALLBACK(+[](WebKitUserContentManager* m, JSCValue* value, WebKitScriptMessageReply* reply,
                                  gpointer data) -> gboolean {
                     static_cast<HostImpl*>(data)->on_cookie(m, value, reply);
                     return TRUE;
                   }),
                   this);
  g_signal_connect(manager, "script-message-with-reply-received::quorbel",
                   G_CALLBACK(+[](WebKitUserContentManager* m, JSCValue* value, WebKitScriptMessageReply* reply,
                                  gpointer data) -> gboolean {
                     static_cast<HostImpl*>(data)->on_message(m, value, reply);
                     return TRUE;
                   }),
                   this);

  // The popover and toast share the main view's web process: one process for all pages.
  GObject* view_object;
  gboolean automated = automation_on ? TRUE : FALSE;
  if (first_view_) {
    // A related view takes its automation setting from the view it is related to.
    view_object = G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", first_view_, "user-content-manager",
                                        manager, nullptr));
  } else {
    view_object = G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager",
                                        manager, "is-controlled-by-automation", automated, nullptr));
  }
  g_object_unref(manager);
  WebKitWebView* view = WEBKIT_WEB_VIEW(view_object);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_access_clipboard(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  // The test build runs under Xvfb, where software GL only costs memory and CPU.
  if (automation_on) {
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  // Without compositing, this WebKit hangs the page for good at its first view transition.
  // Turned off, the page's own check finds none and its changes simply run.
  if (!paints_composited(settings)) {
    WebKitFeatureList* features = webkit_settings_get_all_features();
    for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
      WebKitFeature* feature = webkit_feature_list_get(features, i);
      const std::string id = webkit_feature_get_identifier(feature);
      if (id == "ViewTransitions" || id == "CrossDocumentViewTransitions") {
        webkit_settings_set_feature_enabled(settings, feature, FALSE);
      }
    }
    webkit_feature_list_unref(features);
  }

  GtkWidget* gwindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* win = GTK_WINDOW(gwindow);
  gtk_window_set_title(win, wc.title.c_str());
  gtk_window_set_default_size(win, static_cast<int>(wc.width), static_cast<int>(wc.height));
  if (wc.min_width || wc.min_height) {
    GdkGeometry hints{};
    hints.min_width = static_cast<int>(wc.min_width.value_or(1));
    hints.min_height = static_cast<int>(wc.min_height.value_or(1));
    gtk_window_set_geometry_hints(win, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  if (!wc.resizable) {
    // A fixed window keeps its size even before it is first shown.
    gtk_widget_set_size_request(GTK_WIDGET(view), static_cast<int>(wc.width), static_cast<int>(wc.height));
  }
  gtk_window_set_resizable(win, wc.resizable);
  gtk_window_set_decorated(win, wc.decorations);
  gtk_window_set_deletable(win, wc.closable);
  gtk_window_set_keep_above(win, wc.always_on_top);
  gtk_window_set_skip_taskbar_hint(win, wc.skip_taskbar);
  gtk_window_set_skip_pager_hint(win, wc.skip_taskbar);
  gtk_window_set_accept_focus(win, wc.focusable);
  gtk_window_set_focus_on_map(win, wc.focus && wc.focusable);
  if (!wc.focusable) gtk_window_set_type_hint(win, GDK_WINDOW_TYPE_HINT_NOTIFICATION);
  if (wc.all_workspaces) gtk_window_stick(win);
  if (wc.centred) gtk_window_set_position(win, GTK_WIN_POS_CENTER);
  if (wc.transparent) {
    GdkScreen* screen = gtk_widget_get_screen(gwindow);
    if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(gwindow, visual);
    gtk_widget_set_app_paintable(gwindow, TRUE);
    GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &clear);
  }
  gtk_container_add(GTK_CONTAINER(gwindow), GTK_WIDGET(view));

  auto owned = std::make_unique<HostWindow>(*this, wc, gwindow, view);
  HostWindow* hw = owned.get();
  hw->on_top_ = wc.always_on_top;
  hw->cookie_script_ = cookies;
  windows_.push_back(std::move(owned));
  by_manager_[webkit_web_view_get_user_content_manager(view)] = hw;
  if (!first_view_) first_view_ = view;

  g_signal_connect(gwindow, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                     auto* w = static_cast<HostWindow*>(data);
                     HostImpl& host = w->host();
                     return host.window_events_ &&
                            host.window_events_(host, w->label(), WindowEvent{WindowEventKind::CloseRequested});
                   }),
                   hw);
  g_signal_connect(gwindow, "notify::is-active", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer data) {
                     static_cast<HostWindow*>(data)->host().sync_focus();
                   }),
                   hw);
  // "Quit Quorbel" is Ctrl+Q wherever one of the app's windows has the keyboard.
  g_signal_connect(gwindow, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* key, gpointer data) -> gboolean {
                     GdkModifierType mods = GdkModifierType(key->state & gtk_accelerator_get_default_mod_mask());
                     if (mods != GDK_CONTROL_MASK || gdk_keyval_to_lower(key->keyval) != GDK_KEY_q) return FALSE;
                     static_cast<HostWindow*>(data)->host().exit(0);
                     return TRUE;
                   }),
                   hw);
  // A window closed for good (never by the user: closing only hides) leaves the table.
  g_signal_connect(gwindow, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     auto* w = static_cast<HostWindow*>(data);
                     HostImpl& host = w->host();
                     std::erase_if(host.by_manager_, [w](auto& entry) { return entry.second == w; });
                     if (host.first_view_ == w->view()) host.first_view_ = nullptr;
                     std::erase_if(host.windows_, [w](auto& owned) { return owned.get() == w; });
                   }),
                   hw);
  // Only the app's own pages may load in its views; anything else is refused (links meant for
  // the system browser go there through the opener's page script).
  g_signal_connect(view, "decide-policy",
                   G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                  gpointer) -> gboolean {
                     if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
                         type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
                       return FALSE;
                     }
                     auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
                     WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
                     WebKitURIRequest* request = webkit_navigation_action_get_request(action);
                     const char* uri = webkit_uri_request_get_uri(request);
                     if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && uri &&
                         (g_str_has_prefix(uri, kOrigin) || g_str_equal(uri, "about:blank"))) {
                       return FALSE;
                     }
                     webkit_policy_decision_ignore(decision);
                     return TRUE;
                   }),
                   nullptr);
  // A file manager's drop reaches the page as an address WebKit keeps from it, with no file.
  // The shell reads the drag's local files as they arrive (these handlers run before
  // WebKit's own) and, on the drop itself, tells the window's page which they were.
  g_signal_connect(view, "drag-data-received",
                   G_CALLBACK(+[](GtkWidget*, GdkDragContext* drag, gint, gint, GtkSelectionData* data, guint, guint,
                                  gpointer user) {
                     gchar** uris = gtk_selection_data_get_uris(data);
                     if (!uris) return;
                     HostWindow::Dragged dragged;
                     dragged.drag = drag;
                     for (gchar** uri = uris; *uri; ++uri) {
                       if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
                         dragged.paths.emplace_back(path);
                         g_free(path);
                       }
                     }
                     g_strfreev(uris);
                     static_cast<HostWindow*>(user)->dragged() = std::move(dragged);
                   }),
                   hw);
  g_signal_connect(view, "drag-drop",
                   G_CALLBACK(+[](GtkWidget*, GdkDragContext* drag, gint, gint, guint, gpointer user) -> gboolean {
                     auto* w = static_cast<HostWindow*>(user);
                     HostWindow::Dragged dragged = std::move(w->dragged());
                     w->dragged() = {};
                     if (dragged.drag == drag && !dragged.paths.empty()) {
                       Json payload = Json::object();
                       payload["paths"] = dragged.paths;
                       w->host().emit_to(w->label(), "drop://files", payload);
                     }
                     return FALSE;
                   }),
                   hw);
  // WebKit's own menu only inside editable fields; elsewhere the page's menus rule.
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
  // alert() and confirm() become native dialogs over the page's window; the page waits.
  g_signal_connect(view, "script-dialog", G_CALLBACK(+[](WebKitWebView* v, WebKitScriptDialog* dialog,
                                                          gpointer data) -> gboolean {
                     auto kind = webkit_script_dialog_get_dialog_type(dialog);
                     if (kind != WEBKIT_SCRIPT_DIALOG_ALERT && kind != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
                     auto* w = static_cast<HostWindow*>(data);
                     GtkWidget* box = gtk_message_dialog_new(
                         w->gtk(), GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                         kind == WEBKIT_SCRIPT_DIALOG_ALERT ? GTK_MESSAGE_INFO : GTK_MESSAGE_QUESTION,
                         kind == WEBKIT_SCRIPT_DIALOG_ALERT ? GTK_BUTTONS_OK : GTK_BUTTONS_OK_CANCEL, "%s",
                         webkit_script_dialog_get_message(dialog));
                     gtk_window_set_title(GTK_WINDOW(box), w->title().c_str());
                     webkit_script_dialog_ref(dialog);
                     g_signal_connect(box, "response", G_CALLBACK(+[](GtkDialog* d, int response, gpointer sd) {
                                        auto* script = static_cast<WebKitScriptDialog*>(sd);
                                        if (webkit_script_dialog_get_dialog_type(script) ==
                                            WEBKIT_SCRIPT_DIALOG_CONFIRM) {
                                          webkit_script_dialog_confirm_set_confirmed(script,
                                                                                     response == GTK_RESPONSE_OK);
                                        }
                                        webkit_script_dialog_close(script);
                                        webkit_script_dialog_unref(script);
                                        gtk_widget_destroy(GTK_WIDGET(d));
                                      }),
                                      dialog);
                     gtk_widget_show(box);
                     (void)v;
                     return TRUE;
                   }),
                   hw);
  // The automation driver closes its windows through the view.
  g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer data) {
                     gtk_widget_destroy(GTK_WIDGET(static_cast<HostWindow*>(data)->gtk()));
                   }),
                   hw);
  g_signal_connect(view, "web-process-terminated",
                   G_CALLBACK(+[](WebKitWebView* v, WebKitWebProcessTerminationReason reason, gpointer data) {
                     log("the page of window \"" + static_cast<HostWindow*>(data)->label() + "\" stopped (" +
                         std::to_string(int(reason)) + "), reloading");
                     webkit_web_view_reload(v);
                   }),
                   hw);

  std::string page = wc.page;
  while (!page.empty() && page.front() == '/') page.erase(page.begin());
  std::string uri = std::string(kOrigin) + page;
  if (view == first_view_) {
    webkit_web_view_load_uri(view, uri.c_str());
    // The pages share one web process: the others load once the first has, so it paints sooner.
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                       if (event == WEBKIT_LOAD_FINISHED) static_cast<HostImpl*>(data)->load_deferred_pages();
                     }),
                     this);
  } else if (first_page_loaded_) {
    webkit_web_view_load_uri(view, uri.c_str());
  } else {
    deferred_loads_.emplace_back(hw->label(), uri);
  }
  gtk_widget_show(GTK_WIDGET(view));
  if (wc.visible) {
    hw->show();
  } else {
    // Hidden windows are realised so their pages load and they can be placed before showing.
    gtk_widget_realize(gwindow);
  }
  return static_cast<Window*>(hw);
}

constexpr const char* kObjectPath = "/com/quorbel/app";
constexpr const char* kInterfaceXml =
    "<node><interface name='com.quorbel.App'><method name='Activate'/></interface></node>";

// Owns the application id; a second start hands over to the running one and leaves.
bool HostImpl::own_bus_name() {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    log(std::string("no session bus, running without an application id: ") + (error ? error->message : ""));
    g_clear_error(&error);
    return false;
  }
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterfaceXml, nullptr);
  static const GDBusInterfaceVTable vtable = {
      +[](GDBusConnection*, const char*, const char*, const char*, const char* method, GVariant*,
          GDBusMethodInvocation* invocation, gpointer data) {
        auto* host = static_cast<HostImpl*>(data);
        if (g_strcmp0(method, "Activate") == 0 && host->config.on_activate) host->config.on_activate(*host);
        g_dbus_method_invocation_return_value(invocation, nullptr);
      },
      nullptr, nullptr, {}};
  g_dbus_connection_register_object(bus, kObjectPath, node->interfaces[0], &vtable, this, nullptr, nullptr);

  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", config.identifier.c_str(), 4u /* DBUS_NAME_FLAG_DO_NOT_QUEUE */), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
  if (!reply) {
    log(std::string("could not own the application id: ") + (error ? error->message : ""));
    g_clear_error(&error);
    return false;
  }
  guint32 result = 0;
  g_variant_get(reply, "(u)", &result);
  g_variant_unref(reply);
  if (result == 3 /* exists */) {
    GVariant* done = g_dbus_connection_call_sync(bus, config.identifier.c_str(), kObjectPath, "com.quorbel.App",
                                                 "Activate", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
                                                 nullptr);
    if (done) g_variant_unref(done);
    std::fflush(stderr);
    std::_Exit(0);
  }
  return result == 1 /* primary owner */ || result == 4 /* already owner */;
}

int HostImpl::run(RunEventHandler on_event) {
  has_bus_name_ = own_bus_name();
  build_context();

  bool setup_failed = false;
  post_to_main([this, &on_event, &setup_failed] {
    for (const WindowConfig& wc : config.windows) {
      auto made = create_window(wc);
      if (!made) {
        log("building the window \"" + wc.label + "\" failed: " + made.error());
        setup_failed = true;
        exit_status_ = 1;
        gtk_main_quit();
        return;
      }
    }
    if (setup_) {
      auto done = setup_(*this);
      if (!done) {
        log("setting up the application failed: " + done.error());
        setup_failed = true;
        exit_status_ = 1;
        gtk_main_quit();
        return;
      }
    }
    if (on_event) on_event(*this, RunEvent::Ready);
  });
  gtk_main();
  if (on_event && !setup_failed) on_event(*this, RunEvent::Exit);
  return exit_status_;
}

// WebKit's network processes among this process's descendants, each as a pidfd (readable once
// it has ended). WebKit tells no one their ids; they go by the name of their program.
std::vector<int> network_processes() {
  std::vector<int> found;
  std::vector<long> parents{long(getpid())};
  while (!parents.empty()) {
    std::string tasks_dir = "/proc/" + std::to_string(parents.back()) + "/task";
    parents.pop_back();
    GDir* tasks = g_dir_open(tasks_dir.c_str(), 0, nullptr);
    if (!tasks) continue;
    while (const char* task = g_dir_read_name(tasks)) {
      gchar* children = nullptr;
      if (!g_file_get_contents((tasks_dir + "/" + task + "/children").c_str(), &children, nullptr, nullptr)) continue;
      char* end = children;
      for (long child; (child = std::strtol(end, &end, 10)) > 0;) {
        parents.push_back(child);
        gchar* name = nullptr;
        if (!g_file_get_contents(("/proc/" + std::to_string(child) + "/comm").c_str(), &name, nullptr, nullptr)) continue;
        // The kernel keeps 15 characters of the name: "WebKitNetworkPr".
        if (g_str_has_prefix(name, "WebKitNetwork")) {
          if (int fd = int(syscall(SYS_pidfd_open, pid_t(child), 0)); fd >= 0) found.push_back(fd);
        }
        g_free(name);
      }
      g_free(children);
    }
    g_dir_close(tasks);
  }
  return found;
}

// WebKit's network process keeps the pages' storage and writes its last changes (localStorage
// holds them for half a second) only as it closes, which it does once the views and context are
// gone. Ending before it has done so lets whoever ends this process's group once it is gone (a
// service manager, a test harness) cut those writes off.
void HostImpl::close_pages() {
  std::vector<int> network = network_processes();
  std::vector<GtkWidget*> all;
  for (auto& w : windows_) all.push_back(GTK_WIDGET(w->gtk()));
  for (GtkWidget* w : all) gtk_widget_destroy(w);
  g_clear_object(&context_);
  if (network.empty()) return;

  struct Wait {
    GMainLoop* loop;
    size_t running;
  } wait{g_main_loop_new(nullptr, FALSE), network.size()};
  std::vector<GSource*> sources;
  for (int fd : network) {
    GSource* ended = g_unix_fd_source_new(fd, G_IO_IN);
    g_source_set_callback(ended, G_SOURCE_FUNC(+[](int, GIOCondition, gpointer data) -> gboolean {
      auto* w = static_cast<Wait*>(data);
      if (--w->running == 0) g_main_loop_quit(w->loop);
      return G_SOURCE_REMOVE;
    }), &wait, nullptr);
    sources.push_back(ended);
  }
  sources.push_back(g_timeout_source_new(kQuitWaitMs));
  g_source_set_callback(sources.back(), +[](gpointer data) -> gboolean {
    g_main_loop_quit(static_cast<Wait*>(data)->loop);
    return G_SOURCE_REMOVE;
  }, &wait, nullptr);
  for (GSource* source : sources) g_source_attach(source, nullptr);
  g_main_loop_run(wait.loop);
  for (GSource* source : sources) {
    g_source_destroy(source);
    g_source_unref(source);
  }
  g_main_loop_unref(wait.loop);
  for (int fd : network) close(fd);
}

}  // namespace

void allow_automation() { automation_on = true; }
const std::vector<std::string>& own_environment() { return own_variables; }
bool automation_allowed() { return automation_on; }

Result<std::unique_ptr<Host>> make_host(HostConfig config) {
  // The global shortcut, window placement and the front-app lookup all speak X11.
  gdk_set_allowed_backends("x11");
  if (automation_on) {
    // Set before the display opens and any thread exists. With pages painted without GL
    // (above), GDK's GL probe at display open is wasted, and WebKit's DMA-BUF page buffers
    // cost more in both processes than plain shared memory. With both left on, the window
    // stays black unless compositing is off too. The web process reads its own copy.
    for (const auto& [name, value] : {std::pair{"GDK_GL", "disable"}, {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}}) {
      if (g_getenv(name)) continue;
      g_setenv(name, value, TRUE);
      own_variables.push_back(name);
    }
  }
  if (!gtk_init_check(nullptr, nullptr)) return fail("no display to show the windows on");
  return std::unique_ptr<Host>(new HostImpl(std::move(config)));
}

}  // namespace shell::gtk
