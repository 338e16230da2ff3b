/*
 * Covers the toast window's commands, the hand-back of reminders on exit, and app setup. Layout
 * and the user's actions work from the shown list, which tests fill directly instead of running a
 * watcher. The hand-back empties the held and due lists into the notification centre and clears
 * the taken-over flag, so a repeated call has nothing to do. Setup goes the other way: it
 * registers the categories, creates the window and starts the watcher that sets the flag.
 */
#include "toast/toast-window.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "reminders-fixture.hpp"
#include "fakes/fake-desktop.hpp"
#include "lib/setup.hpp"
#include "toast/setup.hpp"

namespace {

using namespace toast_test;

class ToastWindowTest : public RemindersTest {
 protected:
  void SetUp() override {
    RemindersTest::SetUp();
    auto& w = app.add_window("toast");
    // A second screen, to the right of a 1920-wide one, so a position that ignored the monitor's
    // origin would show up in the layout test.
    w.monitor = shell::Monitor{"right", {1920, 0, 2560, 1440}, 2};
  }
  fakes::FakeWindow& toast_window() { return app.fake("toast"); }
  void show(std::vector<toast::ToastItem> items) {
    // The list is shared with the watcher thread, so it is changed under its mutex.
    std::lock_guard lock(r().shown.mutex);
    r().shown.items = std::move(items);
  }
};

TEST_F(ToastWindowTest, ToastsAnswersTheShownList) {
  show({item("quorbel:a:1", 5)});
  auto c = ctx("toast");
  EXPECT_EQ(toast::toasts(c).value().dump(),
            R"([{"id":"quorbel:a:1","todo":"a","title":"Call","body":"Work","at":5.0,"repeating":false}])");
}

TEST_F(ToastWindowTest, LayoutSizesPlacesAndShowsWithoutFocus) {
  show({item("quorbel:a:1", kT0)});
  front->front = 4242;
  std::vector<std::pair<std::size_t, double>> glassed;
  // Records how many cards each layout passes on and with what corner radius, in place of drawing
  // anything.
  auto services_glass = [&](shell::Window&, const std::vector<toast::Card>& cards, double radius) {
    glassed.emplace_back(cards.size(), radius);
  };
  {
    toast::Services s;
    s.centre = centre;
    s.defaults = defaults;
    s.clock = clock;
    s.front_app = front;
    s.glass = services_glass;
    r().reset(std::move(s));
    // Shown again after the reset, because a layout with an empty list hides the window.
    show({item("quorbel:a:1", kT0)});
  }
  auto c = ctx("toast");
  toast::toast_layout(c, 120.4, {{10, 10, 352, 100}}, 18);
  // The window sits 10 from the top right corner of its monitor: 1920 + 2560 - 372 - 10 = 4098.
  // Size and position are set before it is shown, so it does not appear in the old place first.
  EXPECT_EQ(app.log.entries, (std::vector<std::string>{"toast.set_size 372x120.4", "toast.set_position 4098,10",
                                                      "toast.is_visible", "toast.show_without_focus"}));
  // The app in front is remembered when the window goes from hidden to visible, so it can be
  // activated again after the last toast.
  EXPECT_EQ(r().front_app_pid.load(), 4242u);
  EXPECT_EQ(glassed, (std::vector<std::pair<std::size_t, double>>{{1, 18}}));

  // Already visible: re-placed and raised, the remembered app stays.
  front->front = 7;
  app.log.entries.clear();
  toast::toast_layout(c, 200, {}, 18);
  EXPECT_EQ(app.log.entries.back(), "toast.show_without_focus");
  EXPECT_EQ(r().front_app_pid.load(), 4242u);

  app.log.entries.clear();
  // A height of 0 hides the window, and the card passed with it is dropped, so the glass callback
  // gets an empty list.
  toast::toast_layout(c, 0, {{1, 2, 3, 4}}, 18);
  EXPECT_EQ(app.log.entries, std::vector<std::string>{"toast.hide"});
  EXPECT_EQ(glassed.back(), (std::pair<std::size_t, double>{0, 18}));
}

TEST_F(ToastWindowTest, LayoutHidesWhenNothingIsShown) {
  auto c = ctx("toast");
  toast_window().visible = true;
  // A usable height and a card are not enough: the shown list is empty, so the window is hidden
  // anyway. This covers a page that lays out just after its last toast went.
  toast::toast_layout(c, 300, {{0, 0, 1, 1}}, 12);
  EXPECT_EQ(app.log.entries, std::vector<std::string>{"toast.hide"});
}

TEST_F(ToastWindowTest, ActOnAnUnknownIdChangesNothing) {
  show({item("quorbel:a:1", kT0)});
  auto c = ctx("toast");
  // The id is looked up in the shown list first, so a stale click stores no response and records
  // no dismissal.
  toast::toast_act(c, "quorbel:zzz:1", "done");
  EXPECT_FALSE(defaults->string_for_key(toast::kResponsesKey));
  EXPECT_TRUE(r().store().read_dismissed().empty());
  EXPECT_EQ(r().shown.copy().size(), 1u);
}

TEST_F(ToastWindowTest, DoneOnTheLastToastReactivatesThePreviousApp) {
  show({item("quorbel:a:1", kT0)});
  r().front_app_pid = 4242;
  auto c = ctx("toast");
  toast::toast_act(c, "quorbel:a:1", "done");
  EXPECT_EQ(toast::parse_responses(*defaults->string_for_key(toast::kResponsesKey)).at(0).kind, "done");
  EXPECT_EQ(centre->remove_delivered_calls().back(), std::vector<std::string>{"quorbel:a:1"});
  EXPECT_TRUE(r().shown.copy().empty());
  EXPECT_EQ(front->activated, std::vector<std::uint32_t>{4242});
  // Cleared once used, so the next time the window appears it remembers whichever app is in front
  // then.
  EXPECT_EQ(r().front_app_pid.load(), 0u);
  auto sent = app.take_events();
  ASSERT_EQ(sent.size(), 2u);
  // The response goes out before the shortened list.
  EXPECT_EQ(sent[0].event, "reminder-response");
  EXPECT_EQ(sent[1].event, "toasts");
  EXPECT_EQ(sent[1].payload, shell::Json::array());
}

TEST_F(ToastWindowTest, OpenAndDismissAndOwnPid) {
  auto c = ctx("toast");
  show({item("quorbel:a:1", kT0)});
  r().front_app_pid = 4242;
  toast::toast_act(c, "quorbel:a:1", "open");
  EXPECT_TRUE(front->activated.empty());  // open shows the main window instead
  // The remembered app is left in place here, unlike after done, since nothing was activated.
  EXPECT_EQ(r().front_app_pid.load(), 4242u);

  show({item("quorbel:b:1", kT0), item("quorbel:c:1", kT0)});
  toast::toast_act(c, "quorbel:b:1", "dismiss");
  EXPECT_TRUE(front->activated.empty());  // a toast remains
  // Dismissing adds no stored response, so there is at most the one from open.
  EXPECT_FALSE(toast::parse_responses(*defaults->string_for_key(toast::kResponsesKey)).size() > 1);
  EXPECT_EQ(centre->remove_delivered_calls().size(), 1u);  // dismiss leaves the centre alone

  // The app itself was in front when the toasts appeared, so removing the last one has no other
  // app to return to.
  r().front_app_pid = static_cast<std::uint32_t>(::getpid());
  toast::toast_act(c, "quorbel:c:1", "dismiss");
  EXPECT_TRUE(front->activated.empty());  // never ourselves
}

TEST_F(ToastWindowTest, HandBackSchedulesLaterOnesAndDeliversTheRest) {
  r().taken_over = true;
  {
    std::lock_guard lock(r().held.mutex);
    // One millisecond either side of the limit: more than 1000 ms ahead is scheduled again,
    // exactly 1000 ms is delivered at once with the overdue ones.
    r().held.items = {item("quorbel:later:1", kT0 + 1001), item("quorbel:soon:1", kT0 + 1000)};
  }
  {
    std::lock_guard lock(r().due.mutex);
    r().due.items = {item("quorbel:due:1", kT0 - 5000)};
  }
  toast::restore_toasts_on_exit();
  centre->flush();
  auto pending = centre->pending_now();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].identifier, "quorbel:later:1");
  // Items keep no category, just the repeating flag, so the category is rebuilt from it; false
  // gives the plain one.
  EXPECT_EQ(pending[0].content.category, "reminder");
  auto delivered = centre->delivered_now();
  ASSERT_EQ(delivered.size(), 2u);
  // Held reminders are handed over before due ones, which fixes this order.
  EXPECT_EQ(delivered[0].request.identifier, "quorbel:soon:1");
  EXPECT_EQ(delivered[1].request.identifier, "quorbel:due:1");
  EXPECT_FALSE(r().taken_over.load());
  EXPECT_TRUE(r().held.copy().empty());
  EXPECT_TRUE(r().due.copy().empty());

  // Only once.
  std::lock_guard lock(r().held.mutex);
  r().held.items = {item("quorbel:x:1", kT0 + 60'000)};
}

TEST_F(ToastWindowTest, SecondHandBackDoesNothing) {
  toast::restore_toasts_on_exit();  // flag clear: no centre call
  EXPECT_TRUE(centre->pending_now().empty());
  EXPECT_TRUE(centre->delivered_now().empty());
}

TEST_F(ToastWindowTest, HandBackToASilentCentreWaitsOnce) {
  r().taken_over = true;
  {
    std::lock_guard lock(r().held.mutex);
    r().held.items = {item("quorbel:a:1", kT0 + 60'000), item("quorbel:b:1", kT0 + 60'000),
                      item("quorbel:c:1", kT0 + 60'000)};
  }
  // The centre still accepts requests but does not confirm them, so each add could cost a full
  // wait.
  centre->set_answering(false);
  auto start = std::chrono::steady_clock::now();
  toast::restore_toasts_on_exit();
  auto took = std::chrono::steady_clock::now() - start;
  // Slightly under 300 ms to allow for timer rounding. Waiting for each of the three in turn would
  // take about 900 ms.
  EXPECT_GE(took, std::chrono::milliseconds(290));
  EXPECT_LT(took, std::chrono::milliseconds(600));  // one 300 ms wait, not three
  EXPECT_EQ(centre->pending_now().size(), 3u);  // accepted all the same
  centre->set_answering(true);
}

// The reminders step of the real setup hook, with a fake tray and hot key.
lib::SetupInputs reminder_setup(fakes::Log& log) {
  lib::SetupInputs in;
  // These two are the real steps under test; the hot keys and tray below are fakes, so setup
  // touches no system service for them.
  in.install_notifications = toast::install_notifications;
  in.start_toasts = toast::start_toasts;
  in.make_hotkeys = [&log](platform::ShortcutHandler) -> shell::Result<std::unique_ptr<platform::HotkeyRegistrar>> {
    return std::unique_ptr<platform::HotkeyRegistrar>(std::make_unique<fakes::FakeHotkeys>(log, ""));
  };
  in.make_tray = [](const platform::TrayConfig& c,
                    platform::TrayCallbacks) -> shell::Result<std::unique_ptr<platform::Tray>> {
    return std::unique_ptr<platform::Tray>(std::make_unique<fakes::FakeTray>(c));
  };
  return in;
}

TEST_F(ToastWindowTest, SetupWithBundleStartsTheWatcherAndWithoutDoesNothing) {
  toast::Services s;
  s.centre = centre;
  s.defaults = defaults;
  s.clock = clock;
  toast::configure(s);
  app.bundle = false;
  // A missing bundle is not an error: setup succeeds, but no categories are registered and the
  // reminders stay with the centre.
  ASSERT_TRUE(lib::setup_app(app, reminder_setup(app.log)).ok());
  EXPECT_FALSE(r().taken_over.load());
  EXPECT_TRUE(centre->categories_now().empty());

  app.bundle = true;
  // The window cannot be created. The flag must stay clear after this, or reminders would be taken
  // from the centre with nowhere to show them.
  app.create_error = "no toast window";
  auto failed = lib::setup_app(app, reminder_setup(app.log));
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "no toast window");
  EXPECT_FALSE(r().taken_over.load());

  app.create_error.clear();
  ASSERT_TRUE(lib::setup_app(app, reminder_setup(app.log)).ok());
  EXPECT_TRUE(r().taken_over.load());
  EXPECT_EQ(centre->categories_now().size(), 2u);
  // Stop comes before join, because joining a thread that has not been told to stop would wait on
  // its loop.
  r().stop_watcher();
  r().join_watcher();
  // What setup installed is kept globally and would outlive this test, so it is cleared while the
  // fixture still exists.
  lib::installed() = {};
}

}  // namespace
