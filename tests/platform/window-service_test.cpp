/*
 * Checks the arithmetic that places a window on a monitor or beside the tray icon, and the window
 * commands that pages call. The placement test calls the function directly with plain rectangles.
 * The other tests use fake windows that record what was done to them, so a command is judged by
 * its answer and by the call it left behind.
 */
#include "platform/positioner.hpp"
#include "platform/window-service.hpp"
#include "services-fixture.hpp"

namespace platform_test {
namespace {

using shell::Json;

TEST(PlaceWindow, NamedPositionsOnTheMonitorAndUnderTheTray) {
  shell::Rect monitor{0, 0, 1920, 1080}, window{0, 0, 340, 460};
  shell::Rect top_tray{1700, 0, 24, 24}, bottom_tray{1700, 1056, 24, 24}, edge_tray{1900, 0, 20, 24};
  struct Case {
    const char* position;
    std::optional<shell::Rect> tray;
    double x, y;
  };
  // The centred tray case takes the middle of the icon, 1700 + 12 = 1712, less half the window's
  // width, 170, giving x = 1542 just below the icon at y = 24. Under the edge icon the same sum
  // gives 1910 - 170 = 1740, which would overhang, so x is held at 1920 - 340 = 1580. Center
  // halves the free space: (1920 - 340) / 2 = 790 and (1080 - 460) / 2 = 310.
  for (const auto& c : std::vector<Case>{
           {"TrayBottomCenter", top_tray, 1712 - 170, 24},
           {"TrayBottomCenter", bottom_tray, 1712 - 170, 1056 - 460},  // a bottom panel opens upwards
           {"TrayBottomCenter", edge_tray, 1920 - 340, 24},            // kept on the monitor
           {"TrayBottomLeft", shell::Rect{1000, 0, 24, 24}, 1000, 24},
           {"TrayBottomLeft", top_tray, 1920 - 340, 24},
           {"Center", std::nullopt, 790, 310},
           {"TopRight", std::nullopt, 1580, 0},
           {"BottomLeft", std::nullopt, 0, 620},
       }) {
    auto p = platform::place_window(c.position, window, monitor, c.tray);
    ASSERT_TRUE(p) << c.position;
    EXPECT_DOUBLE_EQ(p.value().x, c.x) << c.position;
    EXPECT_DOUBLE_EQ(p.value().y, c.y) << c.position;
  }
  // A tray position without a tray rectangle gives no place at all, not a fallback, and so does an
  // unknown name.
  EXPECT_FALSE(platform::place_window("TrayBottomCenter", window, monitor, std::nullopt));
  EXPECT_FALSE(platform::place_window("Somewhere", window, monitor, std::nullopt));
}

// Unlike the store's fixture this one does not call start(), so a test can fill in inputs and
// monitors first.
class WindowServiceTest : public ServicesTest {};

TEST_F(WindowServiceTest, CommandsActOnTheNamedWindowOrTheCaller) {
  start();
  auto& main = app.fake("main");
  main.scale = 2;
  main.frame = {100, 50, 708, 720};
  // Sizes and positions are answered in physical pixels, the frame times the scale: 708 x 2 = 1416
  // and 720 x 2 = 1440. The label decides which window is meant, although the popover is calling.
  EXPECT_EQ(call("plugin:window|inner_size", {{"label", "main"}}, "popover")->value(), (Json{{"width", 1416}, {"height", 1440}}));
  // Without a label the calling window is used.
  EXPECT_EQ(call("plugin:window|outer_position", Json::object(), "main")->value(), (Json{{"x", 200}, {"y", 100}}));
  EXPECT_EQ(call("plugin:window|scale_factor")->value(), 2.0);
  ASSERT_TRUE(call("plugin:window|set_size", {{"label", "main"}, {"width", 455}, {"height", 340}})->ok());
  // The size is passed on as given, not divided by the scale of 2.
  EXPECT_TRUE(main.called("set_size 455x340"));
  EXPECT_FALSE(call("plugin:window|set_size", {{"width", -1}, {"height", 340}})->ok());
  ASSERT_TRUE(call("plugin:window|set_always_on_top", {{"value", true}})->ok());
  EXPECT_TRUE(main.always_on_top);
  ASSERT_TRUE(call("plugin:window|hide", Json::object(), "popover")->ok());
  EXPECT_TRUE(app.fake("popover").called("hide"));
  EXPECT_EQ(call("plugin:window|get_all_windows")->value(), (Json{"main", "popover", "toast"}));
  EXPECT_FALSE(call("plugin:window|show", {{"label", "nope"}})->ok());
  EXPECT_FALSE(call("plugin:window|set_theme", {{"theme", "blue"}})->ok());
  // When no monitor is found the answer is null and not an error.
  EXPECT_EQ(call("plugin:window|current_monitor")->value(), nullptr);
}

TEST_F(WindowServiceTest, FocusChangesGoToTheirWindow) {
  platform::emit_focus_changed(app, "popover", false);
  auto events = app.events_named(platform::kWindowFocusEvent);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].target, "popover");
  EXPECT_EQ(events[0].payload, (Json{{"label", "popover"}, {"focused", false}}));
}

TEST_F(WindowServiceTest, TheQuickAddWindowMovesUnderTheTrayIcon) {
  std::optional<shell::Rect> tray;
  // The callback holds a reference to tray, so assigning it later in the test changes what the
  // service sees. It must be in place before start().
  inputs.tray_rect = [&tray] { return tray; };
  app.monitor_list = {shell::Monitor{"one", {0, 0, 1920, 1080}, 1}};
  start();
  auto& popover = app.fake("popover");
  popover.frame = {0, 0, 340, 460};
  EXPECT_FALSE(call("plugin:positioner|move_window", {{"position", "TrayBottomCenter"}}, "popover")->ok())
      << "no icon event yet";
  ASSERT_TRUE(call("plugin:positioner|set_tray_icon_state",
                   {{"position", {{"x", 1000}, {"y", 0}}}, {"size", {{"width", 24}, {"height", 24}}}})->ok());
  ASSERT_TRUE(call("plugin:positioner|move_window", {{"position", "TrayBottomCenter"}}, "popover")->ok());
  // 1000 + 12 - 170 = 842 across, and the icon's lower edge at 24 down.
  EXPECT_TRUE(popover.called("set_position 842,24"));
  tray = shell::Rect{500, 0, 20, 20};  // the tray's own report wins
  // Both sources now have a rectangle. The result 500 + 10 - 170 = 340 and 20 can only come from
  // the callback's, as the icon event's would give 842,24 again.
  ASSERT_TRUE(registered.positioner->move(app, popover, "TrayBottomCenter"));
  EXPECT_TRUE(popover.called("set_position 340,20"));
}

}  // namespace
}  // namespace platform_test
