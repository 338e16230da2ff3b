/*
 * Checks how tray clicks, the global shortcut, menu choices and window events become window
 * operations on a fake desktop app. Most tests hand an event to a handler in lib and then compare
 * the app's log, window flags or exit status. Tray events also give a TrayPositioner the icon's
 * rectangle, and a later toggle, by click or by shortcut, places the popover from it. The
 * placement arithmetic is tested separately on plain rectangles and monitors.
 */
#include "lib/window-events.hpp"

#include <gtest/gtest.h>

#include "lib/hotkey-constants.hpp"
#include "fakes/fake-app.hpp"

namespace {

using platform::ButtonState;
using platform::MouseButton;
using platform::ShortcutState;
using platform::TrayEvent;
using FakeApp = fakes::DesktopApp;
using Entries = std::vector<std::string>;

// The icon rectangle has no size and sits at the pointer. The defaults, left button and release,
// form the one combination that toggles the popover.
TrayEvent click(double x, double y, MouseButton button = MouseButton::Left, ButtonState state = ButtonState::Up) {
  TrayEvent e;
  e.kind = TrayEvent::Kind::Click;
  e.button = button;
  e.state = state;
  e.x = x;
  e.y = y;
  e.icon_rect = {x, y, 0, 0};
  return e;
}

TEST(TogglePopover, ShowsUnderTheIconThenHides) {
  FakeApp app;
  lib::TrayPositioner positioner;
  lib::handle_tray_event(app, click(1000, 12), positioner);
  auto& popover = app.fake("popover");
  EXPECT_TRUE(popover.visible);
  EXPECT_EQ(popover.outer_frame().x, 1000 - 170);
  EXPECT_EQ(popover.outer_frame().y, 12);
  // The position is set before the window is shown, so the popover does not first appear at its
  // old place. 830 is 1000 minus 170, half of the 340 width used in the placement cases below.
  EXPECT_EQ(app.log.entries, (Entries{"popover.is_visible", "popover.set_position 830,12", "popover.show", "popover.set_focus"}));

  app.log.entries.clear();
  // The same click now finds the popover visible, so it hides it without placing it again.
  lib::handle_tray_event(app, click(1000, 12), positioner);
  EXPECT_FALSE(popover.visible);
  EXPECT_EQ(app.log.entries, (Entries{"popover.is_visible", "popover.hide"}));
}

// An ignored click must not even ask whether the popover is visible, hence the check for an empty
// log.
TEST(TogglePopover, OnlyTheLeftReleaseToggles) {
  FakeApp app;
  lib::TrayPositioner positioner;
  lib::handle_tray_event(app, click(50, 10, MouseButton::Left, ButtonState::Down), positioner);
  lib::handle_tray_event(app, click(50, 10, MouseButton::Right), positioner);
  lib::handle_tray_event(app, click(50, 10, MouseButton::Middle), positioner);
  TrayEvent twice = click(50, 10);
  twice.kind = TrayEvent::Kind::DoubleClick;
  lib::handle_tray_event(app, twice, positioner);
  EXPECT_TRUE(app.log.entries.empty());
  // Every kind but the double click tells the positioner where the icon is.
  ASSERT_TRUE(positioner.tray_rect());
  EXPECT_EQ(positioner.tray_rect()->x, 50);
}

// With no icon rectangle the toggle skips set_position and still shows the popover, which keeps
// its x of 300.
TEST(TogglePopover, WithoutAnIconPlaceShowsWhereItWas) {
  FakeApp app;
  lib::TrayPositioner positioner;  // no icon event yet
  app.fake("popover").set_position(300, 200);
  // The call above logged an entry of its own, which would spoil the comparison.
  app.log.entries.clear();
  lib::toggle_popover(app, positioner);
  EXPECT_EQ(app.log.entries, (Entries{"popover.is_visible", "popover.show", "popover.set_focus"}));
  EXPECT_EQ(app.fake("popover").outer_frame().x, 300);
}

// An error in one step must not stop the later ones, so set_focus is still reached. The place
// comes from the icon: its centre is 500 + 12 = 512, less 170 gives 342, and its bottom edge is
// 24.
TEST(TogglePopover, EachFailedStepIsPassedOver) {
  FakeApp app;
  lib::TrayPositioner positioner;
  positioner.set_tray_rect({500, 0, 24, 24});
  app.log.failing = {"popover.is_visible", "popover.set_position", "popover.show"};
  lib::toggle_popover(app, positioner);  // a failed visibility answer counts as hidden
  EXPECT_EQ(app.log.entries,
            (Entries{"popover.is_visible", "popover.set_position 342,24", "popover.show", "popover.set_focus"}));
}

TEST(TogglePopover, MissingWindowDoesNothing) {
  lib::TrayPositioner positioner;
  // Answers nullptr for the popover alone and leaves other labels to the base class. The toggle
  // must cope with that without logging anything.
  struct NoPopover : FakeApp {
    shell::Window* window(const std::string& label) override {
      return label == "popover" ? nullptr : FakeApp::window(label);
    }
  } bare;
  lib::toggle_popover(bare, positioner);
  EXPECT_TRUE(bare.log.entries.empty());
}

// One placement: the icon's rectangle and the top left corner expected for a window of 340 by 460.
// The text in what is printed when a check fails.
struct PlaceCase {
  const char* what;
  shell::Rect icon;
  double x, y;
};

class TrayBottomCenter : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(TrayBottomCenter, KeepsTheWindowOnTheMonitor) {
  const auto& c = GetParam();
  // The monitors stand side by side, so x from 1440 to 3360 belongs to the second one.
  std::vector<shell::Monitor> monitors{{"left", {0, 0, 1440, 900}, 1}, {"right", {1440, 0, 1920, 1080}, 1}};
  auto at = lib::tray_bottom_center(c.icon, 340, 460, monitors);
  ASSERT_TRUE(at) << c.what;
  EXPECT_EQ(*at, (lib::Point{c.x, c.y})) << c.what;
}

// The window is centred under the icon and then kept inside the monitor. Near the right edge the
// centre 1435 would give 1265, but 1440 - 340 = 1100 is the furthest x that fits. Near the left
// edge 12 - 170 is negative and becomes 0. At the bottom the icon ends at 900, leaving no room
// below, so the window goes above it at 876 - 460 = 416.
INSTANTIATE_TEST_SUITE_P(
    Places, TrayBottomCenter,
    ::testing::Values(PlaceCase{"icon rectangle in a top panel", {700, 0, 24, 24}, 712 - 170, 24},
                      PlaceCase{"pointer only", {700, 12, 0, 0}, 530, 12},
                      PlaceCase{"near the right edge", {1430, 0, 10, 24}, 1440 - 340, 24},
                      PlaceCase{"near the left edge", {2, 0, 20, 24}, 0, 24},
                      PlaceCase{"panel at the bottom: above the icon", {700, 876, 24, 24}, 542, 876 - 460},
                      PlaceCase{"second monitor", {3000, 5, 0, 0}, 3000 - 170, 5}));

// An icon that lies on no monitor, or an empty monitor list, gives no position instead of a
// guessed one.
TEST(TrayBottomCenterNoMonitor, Fails) {
  std::vector<shell::Monitor> monitors{{"only", {0, 0, 1440, 900}, 1}};
  EXPECT_FALSE(lib::tray_bottom_center({5000, 5000, 10, 10}, 340, 460, monitors));
  EXPECT_FALSE(lib::tray_bottom_center({10, 10, 10, 10}, 340, 460, {}));
}

// The first shortcut argument is the one that fired and the second is the one to match. A press
// shows the popover, its release leaves it open, and the next press hides it.
TEST(GlobalShortcut, PressTogglesReleaseDoesNothing) {
  FakeApp app;
  lib::TrayPositioner positioner;
  positioner.set_tray_rect({700, 0, 24, 24});
  auto& popover = app.fake("popover");
  lib::handle_global_shortcut(app, lib::QUICK_ADD_HOTKEY, ShortcutState::Pressed, lib::QUICK_ADD_HOTKEY, positioner);
  EXPECT_TRUE(popover.visible);
  lib::handle_global_shortcut(app, lib::QUICK_ADD_HOTKEY, ShortcutState::Released, lib::QUICK_ADD_HOTKEY, positioner);
  EXPECT_TRUE(popover.visible);
  lib::handle_global_shortcut(app, lib::QUICK_ADD_HOTKEY, ShortcutState::Pressed, lib::QUICK_ADD_HOTKEY, positioner);
  EXPECT_FALSE(popover.visible);
}

TEST(GlobalShortcut, AnotherShortcutIsIgnored) {
  FakeApp app;
  lib::TrayPositioner positioner;
  auto other_id = lib::QUICK_ADD_HOTKEY;
  // Equal keys are not enough for a match, since the identifier is compared too.
  other_id.id += 1;  // same keys, different identifier
  for (auto s : {platform::make_shortcut(platform::mod::Control, platform::key::Space), other_id})
    lib::handle_global_shortcut(app, s, ShortcutState::Pressed, lib::QUICK_ADD_HOTKEY, positioner);
  EXPECT_TRUE(app.log.entries.empty());
}

// Starts from the hardest state, hidden and minimised, so all three steps are needed, with focus
// last.
TEST(Menu, OpenShowsUnminimisesAndFocusesMain) {
  FakeApp app;
  auto& main = app.fake("main");
  main.visible = false;
  main.minimized = true;
  lib::handle_menu_event(app, "open");
  EXPECT_EQ(app.log.entries, (Entries{"main.show", "main.unminimize", "main.set_focus"}));
  EXPECT_TRUE(main.visible && !main.minimized && main.focused);
}

// Ids are matched with their case, so "Quit" does nothing. The status is optional, which lets the
// test tell an exit with 0 from no exit at all.
TEST(Menu, QuitExitsWithZeroAndOtherIdsDoNothing) {
  FakeApp app;
  lib::handle_menu_event(app, "Quit");
  lib::handle_menu_event(app, "");
  EXPECT_FALSE(app.exit_status);
  lib::handle_menu_event(app, "quit");
  EXPECT_EQ(app.exit_status, 0);
}

TEST(WindowEvents, ClosingMainHidesItInstead) {
  FakeApp app;
  // A true result means that the close is prevented; the window is hidden and the app keeps
  // running.
  EXPECT_TRUE(lib::handle_window_event(app, "main", {lib::WindowEventKind::CloseRequested}));
  EXPECT_FALSE(app.fake("main").visible);
  EXPECT_FALSE(app.exit_status);
  // Even when hiding fails the close stays prevented.
  app.log.failing = {"main.hide"};
  EXPECT_TRUE(lib::handle_window_event(app, "main", {lib::WindowEventKind::CloseRequested}));
}

// The popover hides on its own loss of focus. Gaining focus, a close request, another window's
// focus loss and an unknown label leave it visible. The result is false even when it hides,
// because true is kept for a prevented close.
TEST(WindowEvents, PopoverHidesOnFocusLossOnly) {
  FakeApp app;
  auto& popover = app.fake("popover");
  popover.visible = true;
  EXPECT_FALSE(lib::handle_window_event(app, "popover", {lib::WindowEventKind::Focused}));
  EXPECT_FALSE(lib::handle_window_event(app, "popover", {lib::WindowEventKind::CloseRequested}));
  EXPECT_FALSE(lib::handle_window_event(app, "main", {lib::WindowEventKind::FocusLost}));
  EXPECT_FALSE(lib::handle_window_event(app, "toast", {lib::WindowEventKind::FocusLost}));
  EXPECT_TRUE(popover.visible);
  EXPECT_FALSE(lib::handle_window_event(app, "popover", {lib::WindowEventKind::FocusLost}));
  EXPECT_FALSE(popover.visible);
}

}  // namespace
