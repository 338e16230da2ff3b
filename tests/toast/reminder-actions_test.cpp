/*
 * Follows what happens when someone acts on a reminder: the action is queued as a response for the
 * page, the windows are told, and a snooze also schedules a copy. Most tests call the handler
 * directly; the last two install the notification delegate and let the in-memory centre drive it.
 * Scheduling runs on the centre's thread and window work is posted to the app, so a test must
 * flush the one and run the other before it looks at the results.
 */
#include "toast/reminder-actions.hpp"

#include <gtest/gtest.h>

#include "reminders-fixture.hpp"
#include "toast/notification-commands.hpp"
#include "toast/setup.hpp"

namespace {

using namespace toast_test;

class ReminderActionsTest : public RemindersTest {
 protected:
  // The marker tells a missing key apart from a stored empty list.
  std::string queue() { return defaults->string_for_key(toast::kResponsesKey).value_or("<absent>"); }
};

TEST_F(ReminderActionsTest, SnoozeSchedulesACopyAndQueuesTheNewTime) {
  // 23:30 local is irrelevant: tomorrow is exactly 24 hours later.
  toast::handle_reminder_action(r(), "quorbel:t1:2026-03-14T23:30:00Z", "tomorrow", "Call", "Work", "reminder-repeating");
  // Waits for the copy to be added on the centre's thread before the pending list is read.
  centre->flush();
  const std::int64_t until = kT0 + 86'400'000;
  auto pending = centre->pending_now();
  ASSERT_EQ(pending.size(), 1u);
  // The copy keeps quorbel:t1 and swaps the last part for the new time, giving
  // quorbel:t1:snooze-1773565200000, so it can't replace the original request.
  EXPECT_EQ(pending[0].identifier, "quorbel:t1:snooze-" + std::to_string(until));
  EXPECT_EQ(pending[0].content.category, "reminder-repeating");  // keeps the copied category
  EXPECT_EQ(pending[0].content.title, "Call");
  EXPECT_EQ(pending[0].trigger->next_trigger_ms(), until);
  // The response carries only the id between the first two colons. The time is stored as a
  // floating-point number, hence the .0 at its end.
  EXPECT_EQ(queue(), R"([{"id":"t1","kind":"snooze","until":)" + std::to_string(until) + R"(.0}])");
  auto sent = app.take_events();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].target, std::nullopt);  // every window
  EXPECT_EQ(sent[0].event, "reminder-response");
  EXPECT_TRUE(sent[0].payload.is_null());

  toast::handle_reminder_action(r(), "quorbel:t2:x", "hour", "T", "B", "reminder");
  centre->flush();
  // An hour is 3,600,000 ms, so this copy is due at 1773482400000.
  EXPECT_EQ(centre->pending_now().back().identifier, "quorbel:t2:snooze-" + std::to_string(kT0 + 3'600'000));
}

// The response is queued even if the centre refuses the copy, so the page still learns of the
// snooze.
TEST_F(ReminderActionsTest, RefusedSnoozeIsStillQueued) {
  centre->set_add_error("no");
  toast::handle_reminder_action(r(), "quorbel:t1:x", "hour", "T", "B", "reminder");
  centre->flush();
  EXPECT_EQ(toast::parse_responses(queue()).size(), 1u);
}

// A response needs a known action and an identifier with two colons. Showing the main window
// depends on the action alone, so "open" does it even when there is no reminder id to queue.
TEST_F(ReminderActionsTest, WhatGetsQueued) {
  struct Case {
    const char* identifier;
    const char* action;
    bool queued;
    bool shows_main;
  } cases[] = {
      {"quorbel:t1:x", "done", true, false},
      {"quorbel:t1:x", "open", true, true},
      {"quorbel:t1", "done", false, false},         // no further colon
      {"quorbel-123", "open", false, true},         // a test notification shows the window only
      {"quorbel:t1:x", "dismiss", false, false},    // not an action of ours
  };
  for (const auto& c : cases) {
    // The queue and the log are emptied for each case, or an earlier one could make a later one
    // pass.
    defaults->remove(toast::kResponsesKey);
    app.log.entries.clear();
    toast::handle_reminder_action(r(), c.identifier, c.action, "T", "B", "reminder");
    // Showing the window is posted to the app, so nothing is logged until the posted work has run.
    app.run_posted();
    EXPECT_EQ(defaults->string_for_key(toast::kResponsesKey).has_value(), c.queued) << c.identifier << " " << c.action;
    bool shown = std::find(app.log.entries.begin(), app.log.entries.end(), "main.show") != app.log.entries.end();
    EXPECT_EQ(shown, c.shows_main) << c.identifier << " " << c.action;
  }
  // Only the snooze actions schedule anything.
  EXPECT_TRUE(centre->pending_now().empty());
}

TEST_F(ReminderActionsTest, ShowMainWindowShowsUnminimisesFocuses) {
  toast::show_main_window(app);
  app.run_posted();
  EXPECT_EQ(app.log.entries, (std::vector<std::string>{"main.show", "main.unminimize", "main.set_focus"}));
}

TEST_F(ReminderActionsTest, CategoriesCarryTheirActionsInOrder) {
  auto categories = toast::reminder_categories();
  ASSERT_EQ(categories.size(), 2u);
  EXPECT_EQ(categories[0].identifier, "reminder");
  ASSERT_EQ(categories[0].actions.size(), 3u);
  EXPECT_EQ(categories[0].actions[0].identifier, "done");
  EXPECT_EQ(categories[0].actions[0].title, "Mark done");
  EXPECT_EQ(categories[0].actions[1].title, "Remind me in 1 hour");
  EXPECT_EQ(categories[0].actions[2].identifier, "tomorrow");
  EXPECT_EQ(categories[0].actions[2].title, "Remind me tomorrow");
  EXPECT_EQ(categories[1].identifier, "reminder-repeating");
  // A repeating reminder offers no snooze, only "done".
  ASSERT_EQ(categories[1].actions.size(), 1u);
  EXPECT_EQ(categories[1].actions[0].identifier, "done");
}

TEST_F(ReminderActionsTest, DelegatePresentsInTheListOnlyWhileTakenOver) {
  toast::install_notifications(app);
  EXPECT_EQ(centre->categories_now().size(), 2u);
  auto c = ctx();
  toast::notify(c, "T", "B");
  // The first notification must be presented before the flag changes, or both would be judged as
  // taken over.
  centre->flush();
  r().taken_over = true;
  toast::notify(c, "T", "B");
  centre->flush();
  // One entry for each notification: 26 is 16 + 8 + 2, and after the take-over only the 8 is left.
  EXPECT_EQ(centre->presented_options(), (std::vector<unsigned>{26, 8}));
}

TEST_F(ReminderActionsTest, ResponseFromTheCentreIsHandledAndDismissed) {
  toast::install_notifications(app);
  centre->seed_delivered({request("quorbel:t1:x", kT0), kT0});
  {
    std::lock_guard lock(r().shown.mutex);
    r().shown.items = {item("quorbel:t1:x", kT0)};
  }
  // Pressing the notification itself, not one of its buttons, is handled as "open".
  ASSERT_TRUE(centre->respond("quorbel:t1:x", platform::kDefaultActionIdentifier));
  app.run_posted();
  EXPECT_EQ(queue(), R"([{"id":"t1","kind":"open","until":null}])");
  // Acting on the notification also takes its card off the shown list and records it as dismissed.
  EXPECT_EQ(r().store().read_dismissed(), std::vector<std::string>{"quorbel:t1:x"});
  EXPECT_TRUE(r().shown.copy().empty());
  EXPECT_NE(std::find(app.log.entries.begin(), app.log.entries.end(), "main.show"), app.log.entries.end());
}

}  // namespace
