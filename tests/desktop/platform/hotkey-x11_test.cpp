// The X11 global shortcut on a private Xvfb that this test starts and stops; key presses come
// from xdotool (XTEST), which real passive grabs see like a keyboard.
#include "platform/linux/hotkey-x11.hpp"

// gtest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdk.h>

#include <chrono>

#include "desktop/support.hpp"
#include "lib/hotkey-constants.hpp"

namespace {

using desktop_test::pump_for;
using desktop_test::pump_until;
using desktop_test::run;
using namespace std::chrono_literals;

// A private X server for the suite; GDK's display is closed again before the server stops.
class X11Hotkey : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    display = desktop_test::start_xvfb(server);
    if (display.empty()) return;
    env.set("DISPLAY", display);
    ::setenv("GDK_BACKEND", "x11", 1);
    if (!gdk_init_check(nullptr, nullptr)) display.clear();
  }
  static void TearDownTestSuite() {
    if (!display.empty())
      if (GdkDisplay* d = gdk_display_get_default()) gdk_display_close(d);
    server.stop();
    env.restore();
  }
  static inline desktop_test::Child server;
  static inline desktop_test::EnvOverride env;
  static inline std::string display;
};

TEST_F(X11Hotkey, PressThenReleaseOfControlAltSpace) {
  if (display.empty()) GTEST_SKIP() << "no Xvfb";
  std::vector<platform::ShortcutState> states;
  auto made = platform::x11_hotkey_factory()([&](const platform::Shortcut& s, platform::ShortcutState st) {
    EXPECT_EQ(s, lib::QUICK_ADD_HOTKEY);
    states.push_back(st);
  });
  ASSERT_TRUE(made) << made.error();
  auto& hotkeys = *made.value();
  ASSERT_TRUE(hotkeys.register_shortcut(lib::QUICK_ADD_HOTKEY));
  EXPECT_TRUE(hotkeys.is_registered(lib::QUICK_ADD_HOTKEY));

  // With NumLock on the grab still matches.
  for (const char* keys : {"ctrl+alt+space", "Num_Lock ctrl+alt+space Num_Lock"}) {
    states.clear();
    std::vector<std::string> argv{"xdotool", "key", "--delay", "20"};
    for (const char* k = keys; *k;) {
      const char* end = k;
      while (*end && *end != ' ') ++end;
      argv.emplace_back(k, end);
      k = *end ? end + 1 : end;
    }
    ASSERT_EQ(run(argv), 0);
    ASSERT_TRUE(pump_until([&] { return states.size() >= 2; })) << keys;
    EXPECT_EQ(states, (std::vector<platform::ShortcutState>{platform::ShortcutState::Pressed,
                                                           platform::ShortcutState::Released}))
        << keys;
  }

  // Another key with the same modifiers is not ours.
  states.clear();
  ASSERT_EQ(run({"xdotool", "key", "ctrl+alt+a"}), 0);
  pump_for(200ms);
  EXPECT_TRUE(states.empty());

  ASSERT_TRUE(hotkeys.unregister_shortcut(lib::QUICK_ADD_HOTKEY));
  EXPECT_FALSE(hotkeys.is_registered(lib::QUICK_ADD_HOTKEY));
}

TEST_F(X11Hotkey, AKeyHeldByAnotherClientIsARegistrationError) {
  if (display.empty()) GTEST_SKIP() << "no Xvfb";
  Display* other = XOpenDisplay(display.c_str());
  ASSERT_NE(other, nullptr);
  XGrabKey(other, XKeysymToKeycode(other, XK_space), ControlMask | Mod1Mask, DefaultRootWindow(other), False,
           GrabModeAsync, GrabModeAsync);
  XSync(other, False);

  auto made = platform::x11_hotkey_factory()([](const platform::Shortcut&, platform::ShortcutState) {});
  ASSERT_TRUE(made);
  auto registered = made.value()->register_shortcut(lib::QUICK_ADD_HOTKEY);
  ASSERT_FALSE(registered);
  EXPECT_EQ(registered.error(),
            "couldn't register the shortcut Control+Alt+Space: another program already uses it");
  EXPECT_FALSE(made.value()->is_registered(lib::QUICK_ADD_HOTKEY));

  // Once the other client lets go, the same key can be had.
  XUngrabKey(other, XKeysymToKeycode(other, XK_space), ControlMask | Mod1Mask, DefaultRootWindow(other));
  XSync(other, False);
  XCloseDisplay(other);
  EXPECT_TRUE(made.value()->register_shortcut(lib::QUICK_ADD_HOTKEY));
}

TEST_F(X11Hotkey, UnknownKeyIsAnError) {
  if (display.empty()) GTEST_SKIP() << "no Xvfb";
  auto made = platform::x11_hotkey_factory()(nullptr);
  ASSERT_TRUE(made);
  EXPECT_FALSE(made.value()->register_shortcut(platform::make_shortcut(platform::mod::Control, 200)));
}

}  // namespace
