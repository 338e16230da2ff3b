/*
 * Shows a tray icon by exporting a StatusNotifierItem object on the session bus, with its menu
 * served by libdbusmenu. start() decodes the icon, exports the object, builds the menu and then
 * claims a bus name; registration with the panel's watcher follows once both the name and a
 * watcher are there. Setters change the stored config and emit a signal, after which the panel
 * reads the properties again. Clicks and menu choices come back as bus calls and end in the
 * TrayCallbacks. The bus callbacks run on the main context that was the thread's default when
 * start() was called.
 */
#include "platform/linux/tray-sni.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gdk/gdk.h>
#include <libdbusmenu-glib/menuitem.h>
#include <libdbusmenu-glib/server.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>

#include "shell/log.hpp"

namespace platform {

namespace {

constexpr const char* item_path = "/StatusNotifierItem";
// Used twice, and both must agree: the menu server is created at this path and the item's Menu
// property points to it.
constexpr const char* menu_path = "/MenuBar";
constexpr const char* item_iface = "org.kde.StatusNotifierItem";
constexpr const char* watcher_name = "org.kde.StatusNotifierWatcher";

// The contract with the panel. GDBus checks calls and property types against it, so a property
// added here needs an answer of the same type in on_get_property, and signals sent through emit()
// should match their declaration.
constexpr const char* item_xml = R"xml(
<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <property name="XAyatanaLabel" type="s" access="read"/>
    <property name="XAyatanaLabelGuide" type="s" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
    <signal name="XAyatanaNewLabel"><arg name="label" type="s"/><arg name="guide" type="s"/></signal>
  </interface>
</node>)xml";

// The element type is given outright because it can't be inferred from an array without elements.
GVariant* empty_pixmaps() { return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0); }

GVariant* pixmaps_variant(const std::vector<SniPixmap>& pixmaps) {
  GVariantBuilder b;
  g_variant_builder_init(&b, G_VARIANT_TYPE("a(iiay)"));
  for (const auto& p : pixmaps) {
    // The pixel bytes are copied into the variant, so it doesn't depend on the vector afterwards.
    // The "@ay" below takes this ready-made variant and its floating reference.
    GVariant* bytes = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, p.argb.data(), p.argb.size(), 1);
    g_variant_builder_add(&b, "(ii@ay)", p.width, p.height, bytes);
  }
  return g_variant_builder_end(&b);
}

// Desktop coordinates from the panel are device pixels; the windows work in logical points.
double desktop_scale() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return 1;
  // Some displays have no primary monitor; the first one is used then, and a scale of 1 if there
  // is none at all.
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  int scale = monitor ? gdk_monitor_get_scale_factor(monitor) : 1;
  return scale > 0 ? scale : 1;
}

class SniTray : public Tray {
 public:
  // Takes its own reference to the connection. A null bus is allowed and gives a tray that keeps
  // its state but shows nothing.
  SniTray(const TrayConfig& config, TrayCallbacks callbacks, GDBusConnection* bus)
      : config_(config), callbacks_(std::move(callbacks)), bus_(bus ? G_DBUS_CONNECTION(g_object_ref(bus)) : nullptr) {}

  ~SniTray() override {
    // The watch, the name and the exported object go first, because their callbacks hold a raw
    // pointer to this object. Cancelling then makes a registration call still in flight end as
    // cancelled, which on_registered handles without touching the object. The bus goes last, since
    // the steps above use it. The checks allow for a start() that stopped halfway.
    if (watch_id_) g_bus_unwatch_name(watch_id_);
    if (own_id_) g_bus_unown_name(own_id_);
    if (bus_ && object_id_) g_dbus_connection_unregister_object(bus_, object_id_);
    if (cancel_) {
      g_cancellable_cancel(cancel_);
      g_object_unref(cancel_);
    }
    if (server_) g_object_unref(server_);
    if (root_) g_object_unref(root_);
    if (node_) g_dbus_node_info_unref(node_);
    if (bus_) g_object_unref(bus_);
  }

  shell::Result<void> start() {
    // Decoded before the bus is looked at, so a bad icon is an error even where no icon could be
    // shown.
    auto pixmaps = sni_pixmaps(config_.icon_png);
    if (!pixmaps) return shell::fail(pixmaps.error());
    pixmaps_ = std::move(pixmaps.value());
    // Running without a session bus counts as success: the app goes on and the setters still
    // update the config.
    if (!bus_) {
      shell::log("no session bus: the tray icon is not shown");
      return {};
    }
    GError* error = nullptr;
    node_ = g_dbus_node_info_new_for_xml(item_xml, &error);
    if (!node_) return take_error("couldn't describe the tray icon", error);
    static const GDBusInterfaceVTable vtable{&SniTray::on_method, &SniTray::on_get_property, nullptr, {}};
    // Exported before the name is claimed, so a watcher that reads the properties as soon as the
    // item registers finds them in place.
    object_id_ = g_dbus_connection_register_object(bus_, item_path, node_->interfaces[0], &vtable, this,
                                                   nullptr, &error);
    if (!object_id_) return take_error("couldn't export the tray icon", error);

    cancel_ = g_cancellable_new();
    // Has to exist before set_menu() is called, which otherwise stores the menu and builds
    // nothing.
    server_ = dbusmenu_server_new(menu_path);
    if (auto built = set_menu(config_.menu); !built) return built;

    // The watcher learns the item by a well-known name of its own.
    static std::atomic<int> counter{0};
    // The process id separates running apps and the counter separates trays within one: the second
    // tray of process 4321 gets "org.kde.StatusNotifierItem-4321-2".
    bus_name_ = "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
    own_id_ = g_bus_own_name_on_connection(bus_, bus_name_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
                                           &SniTray::on_name_acquired, &SniTray::on_name_lost, this, nullptr);
    // The panel may start after us (or restart): register whenever a watcher shows up.
    watch_id_ = g_bus_watch_name_on_connection(bus_, watcher_name, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                               &SniTray::on_watcher_appeared, &SniTray::on_watcher_vanished,
                                               this, nullptr);
    return {};
  }

  const std::string& id() const override { return config_.id; }

  void set_title(const std::string& title) override {
    if (title == config_.title) return;
    config_.title = title;
    // NewTitle carries no value and makes the panel read Title again, while the Ayatana signal
    // brings the new label with it.
    emit("NewTitle", nullptr);
    emit("XAyatanaNewLabel", g_variant_new("(ss)", title.c_str(), ""));
  }
  std::string title() const override { return config_.title; }

  void set_tooltip(const std::string& tooltip) override {
    config_.tooltip = tooltip;
    emit("NewToolTip", nullptr);
  }

  shell::Result<void> set_icon(const std::vector<std::uint8_t>& png) override {
    // The new image is decoded before anything is replaced, so a bad PNG leaves the current icon
    // as it was.
    auto pixmaps = sni_pixmaps(png);
    if (!pixmaps) return shell::fail(pixmaps.error());
    config_.icon_png = png;
    pixmaps_ = std::move(pixmaps.value());
    emit("NewIcon", nullptr);
    return {};
  }

  shell::Result<void> set_menu(const std::vector<MenuItem>& menu) override {
    // start() passes config_.menu itself, which makes this a self-assignment; std::vector allows
    // that and the loop below still sees the entries.
    config_.menu = menu;
    if (!server_) return {};
    DbusmenuMenuitem* root = dbusmenu_menuitem_new();
    for (const auto& entry : menu) {
      DbusmenuMenuitem* item = dbusmenu_menuitem_new();
      // Separators get no id and no handler, so they can't reach on_menu.
      if (entry.separator) {
        dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_TYPE, "separator");
      } else {
        dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_LABEL, entry.label.c_str());
        dbusmenu_menuitem_property_set_bool(item, DBUSMENU_MENUITEM_PROP_ENABLED, entry.enabled);
        // An accelerator that can't be translated gives an empty list, and the entry then appears
        // without a shortcut.
        auto keys = dbusmenu_shortcut(entry.accelerator);
        if (!keys.empty()) {
          GVariantBuilder one;
          g_variant_builder_init(&one, G_VARIANT_TYPE("as"));
          for (const auto& k : keys) g_variant_builder_add(&one, "s", k.c_str());
          // The property is a list of key combinations, each a list of keys. One combination is
          // given here, so "Ctrl+S" becomes [["Control", "s"]].
          GVariantBuilder all;
          g_variant_builder_init(&all, G_VARIANT_TYPE("aas"));
          g_variant_builder_add_value(&all, g_variant_builder_end(&one));
          dbusmenu_menuitem_property_set_variant(item, DBUSMENU_MENUITEM_PROP_SHORTCUT, g_variant_builder_end(&all));
        }
        // The item owns this copy of the id and frees it when it dies; on_item_activated reads it
        // back under the same key.
        g_object_set_data_full(G_OBJECT(item), "quorbel-id", g_strdup(entry.id.c_str()), g_free);
        g_signal_connect(item, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED, G_CALLBACK(&SniTray::on_item_activated), this);
      }
      dbusmenu_menuitem_child_append(root, item);
      // The root took its own reference when the child was appended.
      g_object_unref(item);
    }
    // The tree is replaced whole. The server gets the new root before our reference to the old one
    // is dropped, so it isn't left pointing at a freed tree.
    dbusmenu_server_set_root(server_, root);
    if (root_) g_object_unref(root_);
    root_ = root;
    return {};
  }

  // Hiding changes the status and leaves the item registered; what a passive item looks like is up
  // to the panel.
  void set_visible(bool visible) override {
    if (visible == visible_) return;
    visible_ = visible;
    emit("NewStatus", g_variant_new("(s)", status()));
  }

  // Empty until the first click, as the position is learned from clicks.
  std::optional<shell::Rect> icon_rect() const override { return rect_; }

 private:
  const char* status() const { return visible_ ? "Active" : "Passive"; }

  // Takes ownership of the error and frees it; a null error is allowed.
  static shell::Error take_error(const std::string& what, GError* error) {
    std::string message = what + ": " + (error ? error->message : "unknown error");
    if (error) g_error_free(error);
    return shell::fail(message);
  }

  void emit(const char* signal, GVariant* args) {
    if (!bus_ || !object_id_) {
      // The args arrive as a floating reference that sending would have consumed. With nothing to
      // send them on, they are sunk and released here so they don't leak.
      if (args) g_variant_unref(g_variant_ref_sink(args));
      return;
    }
    g_dbus_connection_emit_signal(bus_, nullptr, item_path, item_iface, signal, args, nullptr);
  }

  // Called when the name is acquired and when a watcher appears, in whichever order these happen;
  // the call that finds both flags set sends the registration.
  void try_register() {
    if (!name_owned_ || !watcher_present_ || registered_) return;
    // Set before the reply arrives, so another event in the meantime doesn't register the item
    // twice.
    registered_ = true;
    g_dbus_connection_call(bus_, watcher_name, "/StatusNotifierWatcher", watcher_name,
                           "RegisterStatusNotifierItem", g_variant_new("(s)", bus_name_.c_str()), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, 5000, cancel_, &SniTray::on_registered, this);
  }

  static void on_registered(GObject* source, GAsyncResult* result, gpointer data) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (reply) {
      g_variant_unref(reply);
      return;
    }
    // Cancelled means the destructor ran and data may point to a dead tray, so it is used only for
    // the other errors.
    if (!g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
      shell::log(std::string("tray icon registration failed: ") + error->message);
      static_cast<SniTray*>(data)->registered_ = false;  // try again when a watcher next appears
    }
    g_error_free(error);
  }

  static void on_name_acquired(GDBusConnection*, const gchar*, gpointer data) {
    auto* self = static_cast<SniTray*>(data);
    self->name_owned_ = true;
    self->try_register();
  }
  // GDBus also calls this when the name couldn't be acquired in the first place; try_register()
  // then holds back.
  static void on_name_lost(GDBusConnection*, const gchar* name, gpointer data) {
    static_cast<SniTray*>(data)->name_owned_ = false;
  }
  static void on_watcher_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
    auto* self = static_cast<SniTray*>(data);
    self->watcher_present_ = true;
    self->try_register();
  }
  static void on_watcher_vanished(GDBusConnection*, const gchar*, gpointer data) {
    auto* self = static_cast<SniTray*>(data);
    self->watcher_present_ = false;
    // A watcher that comes back knows nothing of earlier items, so the next appearance has to
    // register again.
    self->registered_ = false;
  }

  static void on_item_activated(DbusmenuMenuitem* item, guint, gpointer data) {
    auto* self = static_cast<SniTray*>(data);
    const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "quorbel-id"));
    // The id is null for an item that was given none, and the callback may be unset; both are
    // checked.
    if (id && self->callbacks_.on_menu) self->callbacks_.on_menu(id);
  }

  // Turns a point from the panel into a click event in logical points: at scale 2, (3000, 20)
  // becomes (1500, 10). The panel reports finished clicks, so the state is Up and there is no
  // matching Down.
  void deliver(MouseButton button, int x, int y) {
    const double scale = desktop_scale();
    TrayEvent event;
    event.kind = TrayEvent::Kind::Click;
    event.button = button;
    event.state = ButtonState::Up;
    event.x = x / scale;
    event.y = y / scale;
    // The panel reports a point, not the icon's rectangle.
    event.icon_rect = {event.x, event.y, 0, 0};
    // Kept for icon_rect(), with zero width and height.
    rect_ = event.icon_rect;
    if (callbacks_.on_event) callbacks_.on_event(event);
  }

  static void on_method(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                        GVariant* params, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<SniTray*>(data);
    // Answer first: a handler may take a while or end the loop.
    std::string name = method;
    gint x = 0, y = 0;
    // Scroll's arguments are a number and a string, so they don't fit this format and must not be
    // unpacked with it. Scroll is answered below and otherwise ignored.
    if (name != "Scroll") g_variant_get(params, "(ii)", &x, &y);
    // A null value is an empty reply, which fits these methods because they declare no output. It
    // also uses up the invocation, which must not be touched afterwards.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    if (name == "Activate")
      self->deliver(MouseButton::Left, x, y);
    else if (name == "SecondaryActivate")
      self->deliver(MouseButton::Middle, x, y);
    else if (name == "ContextMenu")
      self->deliver(MouseButton::Right, x, y);
  }

  // Answers property reads from the current state, so a setter needs no more than to update the
  // config and emit its signal. GDBus takes over the returned variant; a null return must come
  // with the error set.
  static GVariant* on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                   const gchar* property, GError** error, gpointer data) {
    auto* self = static_cast<SniTray*>(data);
    std::string p = property;
    // A fixed category; the panel may use it to group or order its items.
    if (p == "Category") return g_variant_new_string("ApplicationStatus");
    if (p == "Id") return g_variant_new_string(self->config_.id.c_str());
    if (p == "Title" || p == "XAyatanaLabel") return g_variant_new_string(self->config_.title.c_str());
    if (p == "Status") return g_variant_new_string(self->status());
    if (p == "WindowId") return g_variant_new_int32(0);
    // The image is sent as pixels, and IconName is answered with an empty string further down.
    if (p == "IconPixmap") return pixmaps_variant(self->pixmaps_);
    if (p == "OverlayIconPixmap" || p == "AttentionIconPixmap") return empty_pixmaps();
    if (p == "ToolTip")
      return g_variant_new("(s@a(iiay)ss)", "", empty_pixmaps(), self->config_.tooltip.c_str(), "");
    // True asks the panel to open the menu on a left click instead of calling Activate.
    if (p == "ItemIsMenu") return g_variant_new_boolean(self->config_.menu_on_left_click);
    if (p == "Menu") return g_variant_new_object_path(menu_path);
    if (p == "IconThemePath" || p == "IconName" || p == "OverlayIconName" || p == "AttentionIconName" ||
        p == "AttentionMovieName" || p == "XAyatanaLabelGuide")
      return g_variant_new_string("");
    g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", property);
    return nullptr;
  }

  TrayConfig config_;
  TrayCallbacks callbacks_;
  GDBusConnection* bus_ = nullptr;
  GDBusNodeInfo* node_ = nullptr;
  GCancellable* cancel_ = nullptr;
  DbusmenuServer* server_ = nullptr;
  DbusmenuMenuitem* root_ = nullptr;
  // The decoded icon, kept so that a property read doesn't decode the PNG again.
  std::vector<SniPixmap> pixmaps_;
  std::string bus_name_;
  // Zero means not set up; the destructor and emit() rely on it.
  guint object_id_ = 0, own_id_ = 0, watch_id_ = 0;
  // The first three drive try_register(): ready to register, someone to register with, and already
  // done or under way.
  bool name_owned_ = false, watcher_present_ = false, registered_ = false, visible_ = true;
  std::optional<shell::Rect> rect_;
};

// Converts to the protocol's layout: four bytes a pixel in the order alpha, red, green, blue, rows
// without padding. The source is RGB or RGBA, and pixels without an alpha channel are made opaque.
SniPixmap to_argb(GdkPixbuf* pixbuf) {
  SniPixmap out;
  out.width = gdk_pixbuf_get_width(pixbuf);
  out.height = gdk_pixbuf_get_height(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf), channels = gdk_pixbuf_get_n_channels(pixbuf);
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  out.argb.reserve(static_cast<std::size_t>(out.width) * out.height * 4);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      // Rows are stepped by the stride because they may be padded: a row of 5 RGB pixels holds 15
      // bytes but may take up 16.
      const guchar* p = pixels + y * stride + x * channels;
      out.argb.push_back(alpha ? p[3] : 0xff);
      out.argb.push_back(p[0]);
      out.argb.push_back(p[1]);
      out.argb.push_back(p[2]);
    }
  return out;
}

}  // namespace

// Gives the icon at full size and, if it is large enough, at half size too. Data that png_size()
// turns down doesn't get as far as the decoder.
shell::Result<std::vector<SniPixmap>> sni_pixmaps(const std::vector<std::uint8_t>& png) {
  if (auto size = png_size(png); !size) return shell::fail(size.error());
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  if (!loader) return shell::fail("no PNG decoder for the tray icon");
  GError* error = nullptr;
  bool ok = gdk_pixbuf_loader_write(loader, png.data(), png.size(), &error);
  // The loader has to be closed even after a failed write, which is why the close stands before
  // "&& ok". It gets the error pointer only if the write succeeded, since GLib wants it unset and
  // the first message should be kept.
  ok = gdk_pixbuf_loader_close(loader, ok ? &error : nullptr) && ok;
  // The image belongs to the loader, so the loader is released only after the pixels have been
  // copied.
  GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (!pixbuf) {
    std::string message = std::string("couldn't decode the tray icon: ") + (error ? error->message : "no image");
    if (error) g_error_free(error);
    g_object_unref(loader);
    return shell::fail(message);
  }
  std::vector<SniPixmap> out{to_argb(pixbuf)};
  // A half-size copy for panels that draw small icons, so they need not scale down badly.
  const int w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
  // The limit keeps the copy at 16 pixels or more a side: a 44x44 icon gives 44x44 and 22x22, a
  // 24x24 icon just itself.
  if (w >= 32 && h >= 32) {
    if (GdkPixbuf* small = gdk_pixbuf_scale_simple(pixbuf, w / 2, h / 2, GDK_INTERP_BILINEAR)) {
      out.push_back(to_argb(small));
      g_object_unref(small);
    }
  }
  g_object_unref(loader);
  return out;
}

// Splits at the plus signs, takes the last part as the key and the parts before it as modifiers:
// "CmdOrCtrl+Shift+S" gives "Control", "Shift", "s". An unknown modifier makes the whole result
// empty, so a shortcut isn't shown with a part missing.
std::vector<std::string> dbusmenu_shortcut(const std::string& accelerator) {
  std::vector<std::string> keys;
  if (accelerator.empty()) return keys;
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    auto plus = accelerator.find('+', start);
    // For the last part, plus is npos and the length becomes huge; substr cuts it off at the end
    // of the string.
    parts.push_back(accelerator.substr(start, plus - start));
    if (plus == std::string::npos) break;
    start = plus + 1;
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string part = parts[i], lower = part;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // Modifiers are compared in lower case, so "CTRL" and "Ctrl" are the same. Cmd maps to Control
    // here, while Super and Meta map to Super.
    if (i + 1 < parts.size()) {
      if (lower == "ctrl" || lower == "control" || lower == "cmd" || lower == "command" ||
          lower == "cmdorctrl" || lower == "commandorcontrol")
        keys.push_back("Control");
      else if (lower == "alt" || lower == "option")
        keys.push_back("Alt");
      else if (lower == "shift")
        keys.push_back("Shift");
      else if (lower == "super" || lower == "meta")
        keys.push_back("Super");
      else
        return {};
    } else {
      // "Ctrl+" ends in an empty key and gives no shortcut.
      if (part.empty()) return {};
      // A single character is lowered, so "S" becomes "s"; longer names such as "F5" keep their
      // spelling.
      keys.push_back(part.size() == 1 ? lower : part);
    }
  }
  return keys;
}

shell::Result<std::unique_ptr<Tray>> make_sni_tray(const TrayConfig& config, TrayCallbacks callbacks,
                                                   GDBusConnection* bus) {
  auto tray = std::make_unique<SniTray>(config, std::move(callbacks), bus);
  // If starting fails, the half-built tray is destroyed on return and undoes the steps that were
  // done.
  if (auto started = tray->start(); !started) return shell::fail(started.error());
  return std::unique_ptr<Tray>(std::move(tray));
}

// The returned factory connects to the session bus when it is called, blocking until the
// connection is there or has failed. A failure is logged and the tray is made without a bus.
TrayFactory sni_tray_factory() {
  return [](const TrayConfig& config, TrayCallbacks callbacks) -> shell::Result<std::unique_ptr<Tray>> {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
      shell::log(std::string("no session bus for the tray icon: ") + (error ? error->message : "unknown"));
      if (error) g_error_free(error);
    }
    auto tray = make_sni_tray(config, std::move(callbacks), bus);
    // The tray took its own reference, so this one is released whether or not the tray was made.
    if (bus) g_object_unref(bus);
    return tray;
  };
}

}  // namespace platform
