/*
 * Runs lib::setup_app against fakes and reads from one shared log which steps ran, in what order
 * and where setup stopped. inputs() supplies working replacements that log their step and keep
 * what setup hands them, so a test can inspect the tray configuration or fire the callbacks later.
 * To cause a failure or leave out a step, a test changes a field before calling setup_app. What
 * setup installs lives in lib::installed(), outside the fixture, and is cleared around each test.
 */
#include "lib/setup.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "lib/app-handle.hpp"
#include "lib/tray-positioner.hpp"
#include "fakes/fake-app.hpp"
#include "fakes/fake-desktop.hpp"
#include "platform/tray-icon-png.hpp"

namespace {

using FakeApp = fakes::DesktopApp;
using fakes::Log;
namespace fs = std::filesystem;

using fakes::FakeHotkeys;
using fakes::FakeTray;

// Logs both the query and the enabling, so a test can tell an entry that was only looked at from
// one that was written. Tests set the two public fields before setup runs.
class FakeAutostart : public platform::Autostart {
 public:
  explicit FakeAutostart(Log& log) : log_(log) {}
  shell::Result<void> enable() override {
    log_.entries.push_back("autostart.enable");
    return {};
  }
  shell::Result<void> disable() override { return {}; }
  shell::Result<bool> is_enabled() const override {
    log_.entries.push_back("autostart.is_enabled");
    // A query error takes precedence over enabled, whatever its value.
    if (!query_error.empty()) return shell::fail(query_error);
    return enabled;
  }
  bool enabled = true;
  std::string query_error;

 private:
  Log& log_;
};

struct Setup : ::testing::Test {
  FakeApp app;
  // Declared after app, because it binds to the app's log when it is constructed.
  FakeAutostart autostart{app.log};
  std::string hotkey_error, tray_error;
  platform::TrayConfig tray_config;
  platform::TrayCallbacks tray_callbacks;
  // This and the two tray members above are filled by the lambdas in inputs(). They stay empty if
  // setup stops before the step concerned.
  platform::ShortcutHandler shortcut_handler;

  void SetUp() override { lib::installed() = {}; }
  // Cleared afterwards as well, because the installed hot keys hold a reference to app.log, which
  // dies with the fixture.
  void TearDown() override { lib::installed() = {}; }

  // The lambdas capture the fixture and read hotkey_error and tray_error only when they are
  // called. A test may therefore set those before or after inputs(), as long as it does so before
  // setup_app.
  lib::SetupInputs inputs() {
    lib::SetupInputs in;
    in.install_notifications = [this](shell::App&) { app.log.entries.push_back("install_notifications"); };
    in.start_toasts = [this](shell::App&) -> shell::Result<void> {
      app.log.entries.push_back("start_toasts");
      return {};
    };
    in.autostart = &autostart;
    in.executable_path = [] { return std::optional<fs::path>("/usr/bin/quorbel"); };
    in.home = "/home/someone";
    in.make_hotkeys = [this](platform::ShortcutHandler handler)
        -> shell::Result<std::unique_ptr<platform::HotkeyRegistrar>> {
      shortcut_handler = std::move(handler);
      // Converted to the base pointer by hand, which leaves a single implicit conversion, to
      // Result, for the return.
      return std::unique_ptr<platform::HotkeyRegistrar>(std::make_unique<FakeHotkeys>(app.log, hotkey_error));
    };
    in.make_tray = [this](const platform::TrayConfig& c, platform::TrayCallbacks cb)
        -> shell::Result<std::unique_ptr<platform::Tray>> {
      // Logged before the error check, so a failed attempt can be told from a step that was never
      // reached.
      app.log.entries.push_back("make_tray " + c.id);
      if (!tray_error.empty()) return shell::fail(tray_error);
      tray_config = c;
      tray_callbacks = std::move(cb);
      return std::unique_ptr<platform::Tray>(std::make_unique<FakeTray>(c));
    };
    return in;
  }
};

using Entries = std::vector<std::string>;

// Compares the whole log, so an extra or repeated step fails as well as a wrong order. Login start
// is enabled again although the fake already reports it as enabled.
TEST_F(Setup, RunsTheStepsInOrder) {
  ASSERT_TRUE(lib::setup_app(app, inputs()));
  EXPECT_EQ(app.log.entries, (Entries{"install_notifications", "create_window toast", "start_toasts",
                                      "autostart.is_enabled", "autostart.enable", "register_shortcut 589886",
                                      "make_tray quorbel"}));
  EXPECT_EQ(lib::APP_HANDLE.load(), &app);
  ASSERT_NE(lib::find_tray("quorbel"), nullptr);
  EXPECT_EQ(lib::find_tray("other"), nullptr);
  EXPECT_TRUE(lib::installed().hotkeys->is_registered(lib::QUICK_ADD_HOTKEY));
}

TEST_F(Setup, BuildsTheHiddenToastWindow) {
  ASSERT_TRUE(lib::setup_app(app, inputs()));
  ASSERT_EQ(app.created.size(), 1u);
  const auto& t = app.created[0];
  EXPECT_EQ(t.label, "toast");
  EXPECT_EQ(t.page, "toast.html");
  EXPECT_EQ(t.title, "Quorbel reminders");
  EXPECT_EQ(t.width, 372);
  EXPECT_EQ(t.height, 160);
  // Six flags in one expectation: a failure says that at least one is set, but not which.
  EXPECT_FALSE(t.visible || t.resizable || t.decorations || t.focus || t.focusable || t.shadow);
  EXPECT_TRUE(t.transparent && t.always_on_top && t.all_workspaces && t.skip_taskbar);
}

TEST_F(Setup, TheMenuAndIcon) {
  ASSERT_TRUE(lib::setup_app(app, inputs()));
  ASSERT_EQ(tray_config.menu.size(), 3u);
  EXPECT_EQ(tray_config.menu[0].id, "open");
  EXPECT_EQ(tray_config.menu[0].label, "Open Quorbel");
  EXPECT_TRUE(tray_config.menu[1].separator);
  EXPECT_EQ(tray_config.menu[2].id, "quit");
  EXPECT_EQ(tray_config.menu[2].label, "Quit Quorbel");
  EXPECT_EQ(tray_config.menu[2].accelerator, "Ctrl+Q");
  EXPECT_TRUE(tray_config.menu[0].enabled && tray_config.menu[2].enabled);
  EXPECT_FALSE(tray_config.menu_on_left_click);
  // inputs() does not touch tray_icon_png, so this measures the default icon by parsing its bytes.
  auto size = platform::png_size(tray_config.icon_png);
  ASSERT_TRUE(size);
  EXPECT_EQ(size.value().width, 44u);
  EXPECT_EQ(size.value().height, 44u);
}

TEST_F(Setup, HandlersReachTheWindows) {
  ASSERT_TRUE(lib::setup_app(app, inputs()));
  // The positioner is not part of the fixture and is not reset by SetUp, so it is emptied by hand
  // before the popover is shown.
  lib::tray_positioner().clear();
  app.log.entries.clear();
  // Fires the handler that setup passed to make_hotkeys, as a real key press would.
  shortcut_handler(lib::QUICK_ADD_HOTKEY, platform::ShortcutState::Pressed);
  EXPECT_TRUE(app.fake("popover").visible);
  tray_callbacks.on_menu("quit");
  EXPECT_EQ(app.exit_status, 0);
}

// Without the identifier the notification step, the toast window and the toast watcher all drop
// out together, while the remaining steps run as usual.
TEST_F(Setup, WithoutBundleIdentifierNoToasts) {
  app.bundle = false;
  ASSERT_TRUE(lib::setup_app(app, inputs()));
  EXPECT_TRUE(app.created.empty());
  EXPECT_EQ(app.log.entries, (Entries{"autostart.is_enabled", "autostart.enable", "register_shortcut 589886",
                                      "make_tray quorbel"}));
}

// The log ends with the failed window, so neither the watcher nor any later step was tried.
TEST_F(Setup, ToastWindowFailureStops) {
  app.create_error = "no display";
  auto r = lib::setup_app(app, inputs());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "no display");
  EXPECT_EQ(app.log.entries, (Entries{"install_notifications", "create_window toast"}));
}

TEST_F(Setup, ShortcutFailureStopsBeforeTheIcon) {
  hotkey_error = "Control+Alt+Space is taken by another program";
  auto r = lib::setup_app(app, inputs());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), hotkey_error);
  // The refused registration is the last entry, which shows that make_tray was not even called.
  EXPECT_EQ(app.log.entries.back(), "register_shortcut 589886");
  EXPECT_EQ(lib::find_tray("quorbel"), nullptr);
}

TEST_F(Setup, IconFailuresStop) {
  auto in = inputs();
  // Three bytes are no PNG. Setup refuses them before it asks for a tray, so make_tray is missing
  // from the log.
  in.tray_icon_png = {1, 2, 3};
  auto r = lib::setup_app(app, std::move(in));
  ASSERT_FALSE(r);
  EXPECT_NE(app.log.entries.back(), "make_tray quorbel");

  // Gives the second run the same blank start that SetUp gives the first.
  lib::installed() = {};
  app.log.entries.clear();
  tray_error = "the tray could not be built";
  r = lib::setup_app(app, inputs());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), tray_error);
}

TEST_F(Setup, ToastWatcherFailureStops) {
  auto in = inputs();
  in.start_toasts = [](shell::App&) -> shell::Result<void> { return shell::fail("no thread"); };
  auto r = lib::setup_app(app, std::move(in));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "no thread");
}

// An empty function or a null pointer means that the step is skipped without an error. The toast
// window is still created when there is no start_toasts.
TEST_F(Setup, NoSeamsIsFine) {
  auto in = inputs();
  in.install_notifications = nullptr;
  in.start_toasts = nullptr;
  in.autostart = nullptr;
  ASSERT_TRUE(lib::setup_app(app, std::move(in)));
  EXPECT_EQ(app.log.entries, (Entries{"create_window toast", "register_shortcut 589886", "make_tray quorbel"}));
}

// One launch-at-login situation, with the autostart calls it should lead to, in order.
struct LoginCase {
  const char* exe;  // empty: the path cannot be had
  bool enabled;
  const char* query_error;
  Entries expected;
};

class LaunchAtLogin : public Setup, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(LaunchAtLogin, RefreshedOnlyWhenInstalledAndEnabled) {
  const auto& c = GetParam();
  autostart.enabled = c.enabled;
  autostart.query_error = c.query_error;
  // Keeps the toast steps out of these cases.
  app.bundle = false;
  auto in = inputs();
  // Copied into a string that the lambda then owns.
  std::string exe = c.exe;
  in.executable_path = [exe]() -> std::optional<fs::path> {
    if (exe.empty()) return std::nullopt;
    return fs::path(exe);
  };
  ASSERT_TRUE(lib::setup_app(app, std::move(in)));  // never a reason to stop
  Entries login;
  // rfind with position 0 only matches at the start, so this keeps the autostart entries and drops
  // those of other steps.
  for (const auto& e : app.log.entries)
    if (e.rfind("autostart.", 0) == 0) login.push_back(e);
  EXPECT_EQ(login, c.expected) << c.exe;
}

// The two installed places are /usr/bin and .local/bin under the home folder set in inputs(). From
// there the state is queried, and enable follows only if the query succeeds and says true. With a
// build folder or no path at all, autostart is not even asked.
INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchAtLogin,
    ::testing::Values(
        LoginCase{"/usr/bin/quorbel", true, "", {"autostart.is_enabled", "autostart.enable"}},
        LoginCase{"/home/someone/.local/bin/quorbel", true, "", {"autostart.is_enabled", "autostart.enable"}},
        LoginCase{"/usr/bin/quorbel", false, "", {"autostart.is_enabled"}},
        LoginCase{"/usr/bin/quorbel", true, "cannot read", {"autostart.is_enabled"}},
        LoginCase{"/work/main/build/quorbel", true, "", {}},
        LoginCase{"", true, "", {}}));

}  // namespace
