/*
 * Calls the notification commands directly and checks both their answers and what they leave in
 * the in-memory centre, the reminder lists and the store. Reminders can sit in the centre or in
 * the app's own held and due lists, so the reading and removing commands have to cover both
 * places. The tests seed those places, call a command with a context for the main window, then
 * look at each side. The centre works on its own thread, so tests flush it where a command doesn't
 * wait for the result itself.
 */
#include "toast/notification-commands.hpp"

#include <gtest/gtest.h>

#include "reminders-fixture.hpp"

namespace {

using namespace toast_test;

class NotificationCommandsTest : public RemindersTest {};

TEST_F(NotificationCommandsTest, ScheduleAddsACalendarRequestAtTheWholeSecond) {
  auto c = ctx();
  // The time carries 789 extra milliseconds, which are cut off rather than rounded: 1773482400789
  // is due at 1773482400000, not a second later.
  auto answer = toast::schedule(c, "quorbel:t1:2026-03-14T10:00:00.000Z", "Call", "Work", 1773482400789.0, false);
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_TRUE(answer.value().is_null());
  auto pending = centre->pending_now();
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].identifier, "quorbel:t1:2026-03-14T10:00:00.000Z");
  EXPECT_EQ(pending[0].content.category, "reminder");
  EXPECT_TRUE(pending[0].content.default_sound);
  EXPECT_EQ(pending[0].trigger->next_trigger_ms(), 1773482400000);

  // Only the repeating flag differs in effect, and it picks the other category.
  ASSERT_TRUE(toast::schedule(c, "quorbel:t1:2026-03-14T10:00:00.000Z", "Call", "Work", 1773482400000.0, true).ok());
  pending = centre->pending_now();
  ASSERT_EQ(pending.size(), 1u);  // same identifier replaces
  EXPECT_EQ(pending[0].content.category, "reminder-repeating");
}

TEST_F(NotificationCommandsTest, ScheduleReportsRefusalAndSilence) {
  auto c = ctx();
  centre->set_add_error("The request was refused.");
  // The time 1.0 is one millisecond after the epoch and long past, yet the error is the centre's
  // own: schedule passes the request on regardless.
  auto refused = toast::schedule(c, "quorbel:a:1", "T", "B", 1.0, false);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "The request was refused.");
  centre->set_add_error(std::nullopt);

  // The centre now stays silent, so the commands can end only by giving up on it.
  centre->set_answering(false);
  auto start = std::chrono::steady_clock::now();
  auto silent = toast::schedule(c, "quorbel:a:1", "T", "B", 1.0, false);
  auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(silent.ok());
  EXPECT_EQ(silent.error(), "the notification centre never answered");
  // The fixture's deadlines are 300 ms each; a bound of one second leaves slack for a slow machine
  // and still catches a wait without a deadline.
  EXPECT_LT(took, std::chrono::seconds(1));
  EXPECT_FALSE(toast::pending(c).ok());
  EXPECT_EQ(toast::delivered(c).error(), "the notification centre never answered");
  centre->set_answering(true);
}

TEST_F(NotificationCommandsTest, NotifyDeliversATestNotificationAtOnce) {
  clock->set_ms(kT0 + 7);
  auto c = ctx();
  auto answer = toast::notify(c, "This is a Quorbel reminder", "Yours will look like this.");
  ASSERT_TRUE(answer.ok());
  // The notification is delivered on the centre's thread, so it has to be flushed before the list
  // is read.
  centre->flush();
  auto delivered = centre->delivered_now();
  ASSERT_EQ(delivered.size(), 1u);
  // The clock's milliseconds are turned into nanoseconds: kT0 + 7 gives
  // quorbel-1773478800007000000. With a hyphen and no colons, the identifier names no reminder.
  EXPECT_EQ(delivered[0].request.identifier, "quorbel-" + std::to_string((kT0 + 7) * 1'000'000));
  EXPECT_EQ(delivered[0].request.content.category, "");
  EXPECT_EQ(centre->authorization_requests(), 1);
}

// Held items count as pending and due items as delivered. The centre's ids come first and the
// app's own are appended, so quorbel:a:1, present in both places, is listed twice.
TEST_F(NotificationCommandsTest, PendingAndDeliveredAppendTakenOverIdsWithoutDedup) {
  add(request("quorbel:a:1", kT0 + 60'000));
  centre->seed_delivered({request("quorbel:b:1", kT0), kT0});
  {
    // The guard has a block of its own so that the list is unlocked again before the commands read
    // it.
    std::lock_guard lock(r().held.mutex);
    r().held.items.push_back(item("quorbel:a:1", kT0 + 1000));
  }
  {
    std::lock_guard lock(r().due.mutex);
    r().due.items.push_back(item("quorbel:c:1", kT0));
  }
  auto c = ctx();
  EXPECT_EQ(toast::pending(c).value().dump(), R"(["quorbel:a:1","quorbel:a:1"])");
  EXPECT_EQ(toast::delivered(c).value().dump(), R"(["quorbel:b:1","quorbel:c:1"])");
}

TEST_F(NotificationCommandsTest, CancelDropsHeldAndPending) {
  add(request("quorbel:a:1", kT0 + 60'000));
  {
    std::lock_guard lock(r().held.mutex);
    r().held.items.push_back(item("quorbel:b:1", kT0 + 1000));
    r().held.items.push_back(item("quorbel:c:1", kT0 + 1000));
  }
  auto c = ctx();
  // One id is in the centre and the other in the held list, and a single call has to remove both.
  // The unlisted quorbel:c:1 must stay.
  EXPECT_TRUE(toast::cancel(c, {"quorbel:a:1", "quorbel:b:1"}).value().is_null());
  EXPECT_TRUE(centre->pending_now().empty());
  ASSERT_EQ(r().held.copy().size(), 1u);
  EXPECT_EQ(r().held.copy()[0].id, "quorbel:c:1");
  EXPECT_EQ(toast::pending(c).value().dump(), R"(["quorbel:c:1"])");

  toast::cancel(c, {});
  EXPECT_EQ(centre->remove_pending_calls().size(), 1u);  // an empty list does nothing
}

TEST_F(NotificationCommandsTest, WithdrawRecordsDismissalEvenForUndeliveredIds) {
  {
    std::lock_guard lock(r().shown.mutex);
    r().shown.items = {item("quorbel:a:1", kT0), item("quorbel:b:1", kT0)};
  }
  {
    std::lock_guard lock(r().due.mutex);
    r().due.items = {item("quorbel:a:1", kT0)};
  }
  auto c = ctx();
  // The first id is both shown and due, the second is known nowhere. Both are recorded as
  // dismissed, in the order given.
  toast::withdraw(c, {"quorbel:a:1", "quorbel:never:1"});
  EXPECT_EQ(r().store().read_dismissed(), (std::vector<std::string>{"quorbel:a:1", "quorbel:never:1"}));
  EXPECT_TRUE(r().due.copy().empty());
  auto sent = app.take_events();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].target, "toast");
  // Of the two shown cards only quorbel:b:1 is left, so the toast window is sent one entry.
  EXPECT_EQ(sent[0].payload.size(), 1u);
  EXPECT_EQ(centre->remove_delivered_calls().back(), (std::vector<std::string>{"quorbel:a:1", "quorbel:never:1"}));

  // The whole identifier has to match: quorbel:b:1 is on show, but quorbel:b:9 is another
  // occurrence.
  toast::withdraw(c, {"quorbel:b:9"});  // not shown: nothing sent
  EXPECT_TRUE(app.take_events().empty());
}

// Without a bundle identifier, schedule and notify fail with a message, the reading commands
// answer an empty list, and cancel and withdraw answer null as if they had worked.
TEST_F(NotificationCommandsTest, WithoutABundleIdentifier) {
  app.bundle = false;
  auto c = ctx();
  auto scheduled = toast::schedule(c, "quorbel:a:1", "T", "B", 1.0, false);
  ASSERT_FALSE(scheduled.ok());
  EXPECT_EQ(scheduled.error(), toast::kNeedsInstalledApp);
  EXPECT_EQ(toast::notify(c, "T", "B").error(), toast::kNeedsInstalledApp);
  EXPECT_EQ(toast::pending(c).value(), shell::Json::array());
  EXPECT_EQ(toast::delivered(c).value(), shell::Json::array());
  EXPECT_TRUE(toast::cancel(c, {"quorbel:a:1"}).value().is_null());
  EXPECT_TRUE(toast::withdraw(c, {"quorbel:a:1"}).value().is_null());
  // A response is queued first, so the empty answer below comes from the missing bundle and not
  // from an empty queue.
  r().store().append_response({"x", "done", std::nullopt});
  EXPECT_EQ(toast::reminder_responses(c).value(), shell::Json::array());
  // The commands that answered null did nothing: no dismissal was stored and the centre got no
  // removal call.
  EXPECT_TRUE(r().store().read_dismissed().empty());
  EXPECT_TRUE(centre->pending_now().empty());
  EXPECT_TRUE(centre->remove_pending_calls().empty());
  EXPECT_TRUE(centre->remove_delivered_calls().empty());
}

TEST_F(NotificationCommandsTest, ReminderResponsesDrainsTheQueue) {
  r().store().append_response({"a", "snooze", 1773482400000.0});
  auto c = ctx();
  EXPECT_EQ(toast::reminder_responses(c).value().dump(), R"([{"id":"a","kind":"snooze","until":1773482400000.0}])");
  // Reading empties the queue, so each response is handed over once.
  EXPECT_EQ(toast::reminder_responses(c).value().dump(), "[]");
}

}  // namespace
