// The StatusNotifierItem against the fake watcher (tests/e2e/fakes/sni-watcher.py) on a
// private bus that this test starts and stops.
#include "platform/linux/tray-sni.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <thread>

#include "desktop/support.hpp"
#include "platform/tray-icon-png.hpp"

namespace {

using nlohmann::json;
using desktop_test::Child;
using desktop_test::pump_for;
using desktop_test::pump_until;
using namespace std::chrono_literals;

// One private bus for the suite. The session-bus connection is a process singleton, so the
// address is set before anything asks for it, and every tray is gone before the bus stops.
class SniBus : public ::testing::Test {
 public:
  // When the daemon cannot start, the address stays empty and the environment is left alone; the
  // bus test then skips itself, and restore() at the end has nothing to undo.
  static void SetUpTestSuite() {
    address = desktop_test::start_session_bus(daemon());
    if (!address.empty()) env.set("DBUS_SESSION_BUS_ADDRESS", address);
  }
  static void TearDownTestSuite() {
    daemon().stop();
    env.restore();
  }
  // A function-local static, so the process handle is built on first use; stopping it at suite end
  // and again in its destructor is harmless, because stop() resets the pid.
  static Child& daemon() {
    static Child child;
    return child;
  }
  static inline desktop_test::EnvOverride env;
  static inline std::string address;
};

// Runs the fake watcher as a child process and talks to it over a bus connection of its own,
// separate from the shared session-bus connection.
struct Watcher {
  Child process;
  GDBusConnection* control = nullptr;

  bool start() {
    std::string ready;
    // Blocks until the script prints a whole line, so a successful start means the fake has
    // announced itself and not merely been forked.
    if (!process.start({"/usr/bin/python3", desktop_test::e2e_fake("sni-watcher.py").string()}, &ready)) return false;
    if (ready != "ready") return false;
    // The message-bus flag makes GLib register with the daemon, without which the fake could not
    // be addressed by name. Errors are not collected: a failure shows only as a null connection.
    control = g_dbus_connection_new_for_address_sync(
        SniBus::address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    return control != nullptr;
  }
  // May run twice, as it does when a test stops the watcher before the destructor does; the
  // cleared pointer prevents a second unref.
  void stop() {
    process.stop();
    if (control) g_object_unref(control);
    control = nullptr;
  }
  ~Watcher() { stop(); }

  // Asynchronous, with this thread's loop running: the fake calls back into our item meanwhile.
  GVariant* call(const char* method, GVariant* args) {
    struct Reply {
      GVariant* value = nullptr;
      bool done = false;
    } reply;
    // The callback writes into `reply` on this stack frame, so the frame has to outlive the call.
    // The call gives up after 10 s and the loop is pumped for up to 12 s, so even a timeout is
    // delivered while the frame exists.
    g_dbus_connection_call(
        control, "com.quorbel.Test.SniWatcher", "/Control", "com.quorbel.Test.SniWatcher", method, args, nullptr,
        G_DBUS_CALL_FLAGS_NONE, 10000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* r = static_cast<Reply*>(data);
          GError* error = nullptr;
          r->value = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
          if (error) {
            ADD_FAILURE() << error->message;
            g_error_free(error);
          }
          // Set on failure too, so the wait ends at once and the caller gets null along with the
          // recorded test failure.
          r->done = true;
        },
        &reply);
    pump_until([&] { return reply.done; }, 12s);
    return reply.value;
  }
  std::vector<std::string> items() { return strings(call("Items", nullptr)); }
  json text_call(const char* method, const std::string& item) {
    GVariant* v = call(method, g_variant_new("(s)", item.c_str()));
    if (!v) return nullptr;
    const char* s;
    // "&s" borrows the text from the variant, so it is parsed before the variant is released. The
    // argument tuple needs no release here, since the call consumes its floating reference.
    g_variant_get(v, "(&s)", &s);
    json out = json::parse(s);
    g_variant_unref(v);
    return out;
  }
  std::vector<std::string> signals(const std::string& item) {
    std::vector<std::string> out;
    for (auto& s : text_call_list("Signals", item)) out.push_back(s);
    return out;
  }
  std::vector<std::string> text_call_list(const char* method, const std::string& item) {
    return strings(call(method, g_variant_new("(s)", item.c_str())));
  }
  // An "(as)" reply as texts (none without a reply); the reply is released.
  static std::vector<std::string> strings(GVariant* v) {
    std::vector<std::string> out;
    if (!v) return out;
    GVariantIter* iter;
    const char* s;
    // The iterator is allocated by this call and must be freed; the strings it yields are
    // borrowed, and push_back copies them before the reply goes.
    g_variant_get(v, "(as)", &iter);
    while (g_variant_iter_next(iter, "&s", &s)) out.push_back(s);
    g_variant_iter_free(iter);
    g_variant_unref(v);
    return out;
  }
};

// The order matters to the layout checks below: child 0 is "open", child 1 the separator, child 2
// "quit".
platform::TrayConfig config() {
  platform::TrayConfig c;
  c.id = "quorbel";
  c.icon_png = platform::tray_icon_png();
  c.tooltip = "Quorbel";
  c.menu = {platform::MenuItem{"open", "Open Quorbel", "", false, true}, platform::MenuItem::make_separator(),
            platform::MenuItem{"quit", "Quit Quorbel", "Ctrl+Q", false, true}};
  return c;
}

TEST_F(SniBus, RegistersWhenTheWatcherAppearsAndServesTheHost) {
  if (SniBus::address.empty()) GTEST_SKIP() << "no dbus-daemon";
  // The callbacks hold references to these two vectors, so they are declared before the tray and
  // outlive it.
  std::vector<platform::TrayEvent> events;
  std::vector<std::string> chosen;
  platform::TrayCallbacks callbacks;
  callbacks.on_event = [&](const platform::TrayEvent& e) { events.push_back(e); };
  callbacks.on_menu = [&](const std::string& id) { chosen.push_back(id); };

  // No watcher yet: start-up still completes.
  auto tray = platform::sni_tray_factory()(config(), callbacks);
  ASSERT_TRUE(tray) << tray.error();
  pump_for(200ms);

  Watcher watcher;
  ASSERT_TRUE(watcher.start());
  std::vector<std::string> items;
  // Registration is asynchronous, so this polls; each Items call also runs the main loop that the
  // item needs to make progress. The last answer stays in `items` for the checks that follow.
  ASSERT_TRUE(pump_until([&] { return !(items = watcher.items()).empty(); }));
  ASSERT_EQ(items.size(), 1u);
  const std::string item = items[0];
  // Searching backwards from position 0 can only match at the start, so this is a prefix test.
  EXPECT_EQ(item.rfind("org.kde.StatusNotifierItem-", 0), 0u) << item;

  json props = watcher.text_call("Properties", item);
  EXPECT_EQ(props["Id"], "quorbel");
  EXPECT_EQ(props["Category"], "ApplicationStatus");
  EXPECT_EQ(props["Status"], "Active");
  EXPECT_EQ(props["Title"], "");
  EXPECT_EQ(props["Menu"], "/MenuBar");
  EXPECT_EQ(props["ItemIsMenu"], false);
  // Each entry is width, height and base64 pixels, with the 44-pixel image ahead of the 22-pixel
  // one.
  ASSERT_EQ(props["IconPixmap"].size(), 2u);
  EXPECT_EQ(props["IconPixmap"][0][0], 44);
  EXPECT_EQ(props["IconPixmap"][0][1], 44);
  EXPECT_EQ(props["IconPixmap"][1][0], 22);
  {
    gsize n = 0;
    guchar* argb = g_base64_decode(props["IconPixmap"][0][2].get<std::string>().c_str(), &n);
    ASSERT_EQ(n, 44u * 44 * 4);
    EXPECT_EQ(argb[0], 0);  // a clear corner
    // Row 3, column 22 at four bytes a pixel: (3 * 44 + 22) * 4 = 616, so byte 616 is alpha and
    // byte 617 is red. Swapped byte order would fail here.
    const std::size_t ring = (3 * 44 + 22) * 4;  // on the ring: opaque, light, alpha first
    EXPECT_EQ(argb[ring], 0xff);
    EXPECT_EQ(argb[ring + 1], 0xf4);
    g_free(argb);
  }

  json layout = watcher.text_call("Layout", item);
  ASSERT_EQ(layout["children"].size(), 3u);
  EXPECT_EQ(layout["children"][0]["props"]["label"], "Open Quorbel");
  EXPECT_EQ(layout["children"][1]["props"]["type"], "separator");
  EXPECT_EQ(layout["children"][2]["props"]["label"], "Quit Quorbel");
  EXPECT_EQ(layout["children"][2]["props"]["shortcut"], json::parse(R"([["Control","q"]])"));

  // An activation at 640,12 has to arrive as a left-button release at that point, and the reported
  // position then also feeds icon_rect().
  ASSERT_TRUE(watcher.call("Activate", g_variant_new("(sii)", item.c_str(), 640, 12)));
  ASSERT_TRUE(pump_until([&] { return !events.empty(); }));
  EXPECT_EQ(events[0].kind, platform::TrayEvent::Kind::Click);
  EXPECT_EQ(events[0].button, platform::MouseButton::Left);
  EXPECT_EQ(events[0].state, platform::ButtonState::Up);
  EXPECT_EQ(events[0].x, 640);
  EXPECT_EQ(events[0].y, 12);
  ASSERT_TRUE(tray.value()->icon_rect());
  EXPECT_EQ(tray.value()->icon_rect()->x, 640);

  // Clicked in the reverse of menu order, so the ids received must follow the chosen item and not
  // its position.
  for (const char* label : {"Quit Quorbel", "Open Quorbel"}) {
    GVariant* found = watcher.call("ClickMenu", g_variant_new("(ss)", item.c_str(), label));
    ASSERT_TRUE(found);
    g_variant_unref(found);
  }
  ASSERT_TRUE(pump_until([&] { return chosen.size() == 2; }));
  EXPECT_EQ(chosen, (std::vector<std::string>{"quit", "open"}));

  tray.value()->set_title("3");
  // The signal is awaited before the property is read again, which checks both the announcement
  // and the new value.
  ASSERT_TRUE(pump_until([&] {
    auto s = watcher.signals(item);
    return std::find(s.begin(), s.end(), "NewTitle") != s.end();
  }));
  EXPECT_EQ(watcher.text_call("Properties", item)["Title"], "3");

  // The panel restarts: the item registers again with the new watcher.
  watcher.stop();
  // Lets the tray's loop run while no watcher is present, before the replacement starts.
  pump_for(100ms);
  Watcher again;
  ASSERT_TRUE(again.start());
  // Comparing the whole list demands the same item name as before and exactly one registration.
  EXPECT_TRUE(pump_until([&] { return again.items() == std::vector<std::string>{item}; }));
}

// With a null connection the tray is still created and keeps its title, but it has no icon
// position to report.
TEST(SniTray, WithoutASessionBusDoesNothingQuietly) {
  auto tray = platform::make_sni_tray(config(), {}, nullptr);
  ASSERT_TRUE(tray) << tray.error();
  tray.value()->set_title("2");
  EXPECT_EQ(tray.value()->title(), "2");
  EXPECT_TRUE(tray.value()->set_menu(config().menu));
  EXPECT_FALSE(tray.value()->icon_rect());
}

TEST(SniTray, RefusesAnIconItCannotDecode) {
  auto c = config();
  // A PNG signature takes 8 bytes and the header chunk 25, so 40 bytes leave 7 of the next chunk,
  // too few for even its length and type.
  c.icon_png.resize(40);  // a header with no image data
  EXPECT_FALSE(platform::make_sni_tray(c, {}, nullptr));
  c.icon_png = {1, 2, 3};
  EXPECT_FALSE(platform::make_sni_tray(c, {}, nullptr));
}

// Four bytes a pixel give 7744 and 1936 bytes. Only sizes are checked here; the byte order is
// checked on the pixels served over the bus above.
TEST(SniTray, PixmapsAreArgbInNetworkOrder) {
  auto pixmaps = platform::sni_pixmaps(platform::tray_icon_png());
  ASSERT_TRUE(pixmaps);
  ASSERT_EQ(pixmaps.value().size(), 2u);
  EXPECT_EQ(pixmaps.value()[0].argb.size(), 44u * 44 * 4);
  EXPECT_EQ(pixmaps.value()[1].argb.size(), 22u * 22 * 4);
}

// Ctrl and Cmd both become "Control", a letter key is lowercased, and modifiers keep their written
// order. An unknown modifier or a missing key yields an empty list, not a partial shortcut.
TEST(SniTray, MenuShortcuts) {
  using V = std::vector<std::string>;
  EXPECT_EQ(platform::dbusmenu_shortcut("Ctrl+Q"), (V{"Control", "q"}));
  EXPECT_EQ(platform::dbusmenu_shortcut("Cmd+Q"), (V{"Control", "q"}));
  EXPECT_EQ(platform::dbusmenu_shortcut("Shift+Alt+F4"), (V{"Shift", "Alt", "F4"}));
  EXPECT_EQ(platform::dbusmenu_shortcut(""), V{});
  EXPECT_EQ(platform::dbusmenu_shortcut("Hyper+Q"), V{});
  EXPECT_EQ(platform::dbusmenu_shortcut("Ctrl+"), V{});
}

}  // namespace
