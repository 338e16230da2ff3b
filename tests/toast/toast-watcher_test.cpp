/*
 * Drives the watcher one pass at a time against an in-memory notification centre and a clock the
 * test moves by hand. A pass takes reminders that are nearly due out of the centre into the held
 * list, moves held ones that have come due to the due list, merges in what the centre has
 * delivered, and returns an update if the visible list changed. The last tests run passes on other
 * threads, once in the watcher's own loop and once with a cancel arriving in the middle.
 */
#include "toast/toast-watcher.hpp"

#include <gtest/gtest.h>

#include <future>

#include "reminders-fixture.hpp"
#include "toast/notification-commands.hpp"

namespace {

using namespace toast_test;
using toast::ToastWatcher;

class ToastWatcherTest : public RemindersTest {
 protected:
  void SetUp() override {
    RemindersTest::SetUp();
    // Without this flag a pass leaves pending reminders in the centre, as
    // NothingIsTakenAfterTheHandBack shows.
    r().taken_over = true;
  }
  std::vector<std::string> ids(const std::vector<toast::ToastItem>& list) {
    std::vector<std::string> out;
    for (const auto& t : list) out.push_back(t.id);
    return out;
  }
  std::vector<std::string> pending_ids() {
    std::vector<std::string> out;
    for (const auto& p : centre->pending_now()) out.push_back(p.identifier);
    return out;
  }
  // Puts a notification straight among the delivered ones, with its delivery time in milliseconds,
  // so a test can choose its age without waiting for a trigger.
  void seed(const std::string& id, std::int64_t date, const std::string& title = "Call") {
    centre->seed_delivered({platform::NotificationRequest{id, {title, "", true, "reminder"}, std::nullopt}, date});
  }
};

TEST_F(ToastWatcherTest, TakesOverRemindersDueWithinFiveSeconds) {
  add(request("quorbel:a:1", kT0 + 5000));
  add(request("quorbel:b:1", kT0 + 6000));
  add(request("quorbel:past:1", kT0 - 60'000));
  add(request("other:c:1", kT0));
  add(request("quorbel-test", kT0));

  // The second argument is the time the watcher counts as its start. Delivered notifications are
  // left out until more than six seconds after it, so tests that need them at once pass an earlier
  // start.
  ToastWatcher watcher(r(), kT0);
  auto update = watcher.pass();
  ASSERT_TRUE(update);  // the one already past came due at once
  EXPECT_EQ(ids(update->list), std::vector<std::string>{"quorbel:past:1"});
  EXPECT_EQ(pending_ids(), (std::vector<std::string>{"quorbel:b:1", "other:c:1", "quorbel-test"}));
  EXPECT_EQ(ids(r().held.copy()), (std::vector<std::string>{"quorbel:a:1"}));
  EXPECT_EQ(ids(r().due.copy()), (std::vector<std::string>{"quorbel:past:1"}));

  // `pending` still lists the taken-over reminder after the centre's own.
  auto ctx = this->ctx();
  auto listed = toast::pending(ctx);
  ASSERT_TRUE(listed.ok());
  EXPECT_EQ(listed.value().dump(), R"(["quorbel:b:1","other:c:1","quorbel-test","quorbel:a:1"])");
}

TEST_F(ToastWatcherTest, HeldReminderComesDueAndIsShownFreshWithTheSound) {
  add(request("quorbel:a:1", kT0 + 3000, "Call Ann"));
  ToastWatcher watcher(r(), kT0);
  EXPECT_FALSE(watcher.pass());
  clock->advance_ms(2000);
  EXPECT_FALSE(watcher.pass());  // still 1 s to go
  clock->advance_ms(2000);
  auto update = watcher.pass();
  ASSERT_TRUE(update);
  EXPECT_TRUE(update->fresh);
  ASSERT_EQ(update->list.size(), 1u);
  EXPECT_EQ(update->list[0].title, "Call Ann");
  // The toast carries the time the reminder was due, not the later time of the pass that noticed
  // it, here one second after.
  EXPECT_EQ(update->list[0].at, static_cast<double>(kT0 + 3000));
  EXPECT_TRUE(r().held.copy().empty());

  // A pass returns the update without sending it; this call plays the sound for a fresh one and
  // emits the event to the toast window.
  toast::toast_update_on_main(r(), update->list, update->fresh);
  EXPECT_EQ(sound->played, std::vector<std::string>{"Glass"});
  auto sent = app.take_events();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].target, "toast");
  EXPECT_EQ(sent[0].event, "toasts");
  EXPECT_EQ(sent[0].payload[0]["todo"], "a");

  // Nothing changed: no new update, so the page is not re-rendered every 2 s.
  clock->advance_ms(2000);
  EXPECT_FALSE(watcher.pass());
}

TEST_F(ToastWatcherTest, AHeldIdKeepsItsTimeWhenTakenAgain) {
  add(request("quorbel:a:1", kT0 + 4000));
  ToastWatcher watcher(r(), kT0);
  watcher.pass();
  // Same id, three seconds earlier. The entry already held wins, so the list keeps one item at kT0
  // + 4000 and the new time is dropped.
  add(request("quorbel:a:1", kT0 + 1000));  // the page scheduled it again
  watcher.pass();
  auto held = r().held.copy();
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0].at, static_cast<double>(kT0 + 4000));
}

TEST_F(ToastWatcherTest, DeliveredAreMergedOnlyAfterSixSeconds) {
  seed("quorbel:old:1", kT0 - 10'000);
  ToastWatcher watcher(r(), kT0);
  // The delivered reminder is there from the start, but no update comes out because the merge has
  // not begun.
  EXPECT_FALSE(watcher.pass());
  clock->advance_ms(6000);
  EXPECT_FALSE(watcher.pass());  // exactly 6 s is not more than 6 s
  clock->advance_ms(1);
  auto update = watcher.pass();
  ASSERT_TRUE(update);
  EXPECT_EQ(ids(update->list), std::vector<std::string>{"quorbel:old:1"});
  EXPECT_TRUE(update->fresh);  // delivered 16 s ago, under 90 s
}

TEST_F(ToastWatcherTest, VisibleListRulesAgeDismissedSortAndDuplicates) {
  // Ten seconds past the watcher's start, so delivered notifications are merged on the first pass.
  const std::int64_t now = kT0 + 10'000;
  seed("quorbel:twelve:1", now - 43'200'000);      // 12 hours old: out
  seed("quorbel:almost:1", now - 43'199'999);      // in
  seed("quorbel:gone:1", now - 1000);              // dismissed: out
  seed("quorbel-test1", now - 5000);               // test notifications show too
  seed("quorbel:same-a:1", now - 7000);
  seed("quorbel:same-b:1", now - 7000);
  seed("quorbel:due:1", now - 100);                // also in the due list: listed once
  r().store().add_dismissed({"quorbel:gone:1", "quorbel:due-old:1"});
  {
    std::lock_guard lock(r().due.mutex);
    r().due.items.push_back(item("quorbel:due:1", static_cast<double>(now - 50'000'000)));  // due items are never aged out
    r().due.items.push_back(item("quorbel:due-old:1", static_cast<double>(now - 60'000'000)));  // nor filtered by dismissal
  }
  clock->set_ms(now);
  ToastWatcher watcher(r(), kT0);
  auto update = watcher.pass();
  ASSERT_TRUE(update);
  // Newest first, and the two with equal times keep the order they were seeded in. The due
  // reminder sorts by its due entry, 50,000 s old, and not by its delivered copy, 0.1 s old, which
  // would have put it at the front.
  EXPECT_EQ(ids(update->list), (std::vector<std::string>{"quorbel-test1", "quorbel:same-a:1", "quorbel:same-b:1",
                                                        "quorbel:almost:1", "quorbel:due:1", "quorbel:due-old:1"}));
  // The pass stores the same list it returns, and the next pass compares against it.
  EXPECT_EQ(ids(r().shown.copy()), ids(update->list));
}

TEST_F(ToastWatcherTest, FreshOnlyForNewYoungToasts) {
  // Started a minute ago, so the six-second wait is over and delivered notifications count from
  // the first pass.
  ToastWatcher watcher(r(), kT0 - 60'000);
  seed("quorbel:old:1", kT0 - 200'000);
  auto first = watcher.pass();
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->fresh);  // nothing under 90 s

  seed("quorbel:young:1", kT0 - 1000);
  auto second = watcher.pass();
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->fresh);

  // Freshness needs both a new id and an age under 90 s. This one is new but 100 s old, and the
  // young one beside it was already shown, so the list changes without a sound.
  seed("quorbel:old2:1", kT0 - 100'000);  // new, but not young
  auto third = watcher.pass();
  ASSERT_TRUE(third);
  EXPECT_FALSE(third->fresh);

  // Emptying the list is a change too, so an update with no items is sent and the page can clear
  // itself.
  centre->remove_delivered({"quorbel:old:1", "quorbel:old2:1", "quorbel:young:1"});
  auto emptied = watcher.pass();
  ASSERT_TRUE(emptied);
  EXPECT_TRUE(emptied->list.empty());
  EXPECT_FALSE(emptied->fresh);
}

TEST_F(ToastWatcherTest, ChangedFieldOfADeliveredNotificationSendsAgain) {
  ToastWatcher watcher(r(), kT0 - 60'000);
  seed("quorbel:a:1", kT0 - 1000, "Call");
  ASSERT_TRUE(watcher.pass());
  // Removed and seeded again under the same id and time, so the title is the sole difference the
  // pass can notice.
  centre->remove_delivered({"quorbel:a:1"});
  seed("quorbel:a:1", kT0 - 1000, "Call Ann");
  auto update = watcher.pass();
  ASSERT_TRUE(update);
  EXPECT_FALSE(update->fresh);  // same id was shown already
  EXPECT_EQ(update->list[0].title, "Call Ann");
}

TEST_F(ToastWatcherTest, UnansweredDeliveredQueryKeepsWhatIsShown) {
  ToastWatcher watcher(r(), kT0 - 60'000);
  seed("quorbel:a:1", kT0 - 1000);
  ASSERT_TRUE(watcher.pass());
  // The centre is now empty but cannot say so. Treating silence as an empty answer would clear the
  // toast; the pass keeps the old list instead.
  centre->remove_delivered({"quorbel:a:1"});
  centre->set_answering(false);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(watcher.pass());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));  // two 300 ms waits at most
  EXPECT_EQ(r().shown.copy().size(), 1u);
  centre->set_answering(true);
}

TEST_F(ToastWatcherTest, UnansweredPendingQuerySkipsOnlyTheTakeOver) {
  add(request("quorbel:a:1", kT0 + 1000));
  ToastWatcher watcher(r(), kT0);
  // This pass must run while the centre still answers, because it moves the reminder into the held
  // list. The later one then needs no answer to make it due at exactly kT0 + 1000.
  watcher.pass();
  centre->set_answering(false);
  clock->advance_ms(1000);
  auto update = watcher.pass();  // held item still comes due
  ASSERT_TRUE(update);
  EXPECT_TRUE(update->fresh);
  centre->set_answering(true);
}

TEST_F(ToastWatcherTest, NothingIsTakenAfterTheHandBack) {
  r().taken_over = false;
  add(request("quorbel:a:1", kT0 + 1000));
  ToastWatcher watcher(r(), kT0);
  watcher.pass();
  EXPECT_EQ(pending_ids(), std::vector<std::string>{"quorbel:a:1"});
  EXPECT_TRUE(r().held.copy().empty());
}

TEST_F(ToastWatcherTest, ThreadPostsUpdatesAndStopsPromptly) {
  add(request("quorbel:a:1", kT0));
  auto thread = std::make_unique<toast::ToastWatcherThread>(r(), app, std::chrono::milliseconds(2000));
  // Waits up to two seconds (200 times 10 ms) for the first pass to post. The reminder is due at
  // once, so one pass is enough.
  for (int i = 0; i < 200; ++i) {
    if (app.posted_count() > 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The thread only posts its update; the event is emitted when the posted work runs here.
  app.run_posted();
  auto sent = app.take_events();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].payload[0]["id"], "quorbel:a:1");
  auto start = std::chrono::steady_clock::now();
  thread.reset();  // wakes the 2 s sleep
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

}  // namespace

namespace {

using namespace toast_test;

// Answers the pending query with what the centre held when asked, but only once released,
// so a test can act while the answer is on its way.
class SlowPendingCentre : public platform::NotificationCentre {
 public:
  explicit SlowPendingCentre(std::shared_ptr<platform::MemoryNotificationCentre> inner) : inner(std::move(inner)) {}
  void add(platform::NotificationRequest r, AddCompletion c) override { inner->add(std::move(r), std::move(c)); }
  void pending_requests(PendingCompletion c) override {
    // Copied before the signal below, so whoever waits on it knows the answer is already fixed and
    // later removals cannot change it.
    auto snapshot = inner->pending_now();
    // A promise can be set once, so one object serves a single pending query; a second would
    // throw.
    asked.set_value();
    answering = std::thread([this, c = std::move(c), snapshot] {
      release.get_future().wait();
      c(snapshot);
    });
  }
  void delivered_notifications(DeliveredCompletion c) override { inner->delivered_notifications(std::move(c)); }
  void remove_pending(const std::vector<std::string>& ids) override { inner->remove_pending(ids); }
  void remove_delivered(const std::vector<std::string>& ids) override { inner->remove_delivered(ids); }
  void set_categories(std::vector<platform::NotificationCategory> c) override { inner->set_categories(std::move(c)); }
  void set_delegate(std::shared_ptr<platform::NotificationDelegate> d) override { inner->set_delegate(std::move(d)); }
  void authorization_status(std::function<void(platform::AuthorizationStatus)> c) override {
    inner->authorization_status(std::move(c));
  }
  void request_authorization(unsigned o, std::function<void(bool, std::optional<std::string>)> c) override {
    inner->request_authorization(o, std::move(c));
  }
  ~SlowPendingCentre() override {
    // Destroying a thread that is still joinable ends the process. The join returns only if the
    // test has released the answer.
    if (answering.joinable()) answering.join();
  }

  std::shared_ptr<platform::MemoryNotificationCentre> inner;
  std::promise<void> asked, release;
  std::thread answering;
};

TEST_F(RemindersTest, ACancelWhileTheTakeOverAnswerIsOnItsWayIsNotUndone) {
  auto slow = std::make_shared<SlowPendingCentre>(centre);
  toast::Services s;
  s.centre = slow;
  s.defaults = defaults;
  s.clock = clock;
  // Longer than the usual 300 ms, so the pass does not give up on the answer while the cancel is
  // running.
  s.deadlines.query = std::chrono::milliseconds(2000);
  r().reset(s);
  // Set by hand because this test uses RemindersTest directly, without the SetUp of
  // ToastWatcherTest.
  r().taken_over = true;
  add(request("quorbel:a:1", kT0 + 1000));
  add(request("quorbel:b:1", kT0 + 1000));

  toast::ToastWatcher watcher(r(), kT0);
  // The pass blocks until its query is answered, so it needs its own thread while this one
  // cancels.
  auto pass = std::async(std::launch::async, [&] { return watcher.pass(); });
  slow->asked.get_future().wait();
  auto c = ctx();
  // The answer on its way still lists both reminders. If the pass trusted it alone, the cancelled
  // one would be put in the held list and shown a second later.
  toast::cancel(c, {"quorbel:a:1"});
  slow->release.set_value();
  pass.get();

  auto held = r().held.copy();
  ASSERT_EQ(held.size(), 1u);
  // The untouched reminder was taken over as usual, so the cancel dropped one id and not the whole
  // answer.
  EXPECT_EQ(held[0].id, "quorbel:b:1");
  EXPECT_TRUE(centre->pending_now().empty());
  r().reset({});
}

}  // namespace
