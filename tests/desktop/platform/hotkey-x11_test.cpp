// The X11 global shortcut on a private Xvfb that this test starts and stops; key presses come
// from xdotool (XTEST), which real passive grabs see like a keyboard.
#include "platform/linux/hotkey-x11.hpp"

// gtest first: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdk.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "lib/hotkey-constants.hpp"

namespace {

bool pump_until(const std::function<bool()>& done, int timeout_ms = 5000) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A private X server for the suite; GDK's display is closed again before the server stops.
class X11Hotkey : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    if (const char* old = std::getenv("DISPLAY")) saved = old;
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::setsid();
      std::string fd = std::to_string(fds[1]);
      ::close(fds[0]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    ::close(fds[1]);
    std::string number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) return;
    display = ":" + number;
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("GDK_BACKEND", "x11", 1);
    if (!gdk_init_check(nullptr, nullptr)) display.clear();
  }
  static void TearDownTestSuite() {
    if (!display.empty())
      if (GdkDisplay* d = gdk_display_get_default()) gdk_display_close(d);
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
    if (saved.empty())
      ::unsetenv("DISPLAY");
    else
      ::setenv("DISPLAY", saved.c_str(), 1);
  }
  static inline pid_t pid = -1;
  static inline std::string display, saved;
};

int run(const std::vector<std::string>& argv) {
  pid_t child = ::fork();
  if (child == 0) {
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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
  pump_until([] { return false; }, 200);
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
