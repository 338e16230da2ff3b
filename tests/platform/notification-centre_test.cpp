/*
 * Checks the one-shot wait that turns a notification centre's callback into a blocking answer,
 * then the JSON form of stored requests, then the in-memory centre's threading. In the wait tests
 * a sender is taken from the wait and either used, held or destroyed, which gives a value, a
 * timeout or an early failure. The last test uses the same wait to carry a result out of a centre
 * callback.
 */
#include "platform/notification-centre.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "platform/memory-notification-centre.hpp"

namespace {

using namespace std::chrono_literals;

TEST(CentreWait, AnswerArrivesFromAnotherThread) {
  platform::CentreWait<int> wait(2s);
  std::thread t([s = wait.take_sender()] { s.send(7); });
  auto answer = wait.wait();
  t.join();
  ASSERT_TRUE(answer.ok());
  EXPECT_EQ(answer.value(), 7);
}

TEST(CentreWait, NoAnswerGivesTheTimeoutTextWithinTheDeadline) {
  platform::CentreWait<int> wait(150ms);
  // Keeping the sender alive matters: destroying it would end the wait early and the timeout would
  // go untested.
  auto keep = wait.take_sender();  // held but never used, as by a centre that hangs
  auto start = std::chrono::steady_clock::now();
  auto answer = wait.wait();
  auto took = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "the notification centre never answered");
  // Slightly under 150 ms, because the deadline was already running before `start` was read.
  EXPECT_GE(took, 140ms);
  EXPECT_LT(took, 1s);
}

TEST(CentreWait, DroppedHandlerEndsTheWaitAtOnce) {
  // The 10 s timeout is far above the 1 s bound below, so running into the deadline cannot pass
  // for an early end.
  platform::CentreWait<int> wait(10s);
  { auto gone = wait.take_sender(); }
  auto start = std::chrono::steady_clock::now();
  auto answer = wait.wait();
  EXPECT_FALSE(answer.ok());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

TEST(CentreWait, DeadlineCountsFromTheRequest) {
  platform::CentreWait<int> wait(200ms);
  auto keep = wait.take_sender();
  std::this_thread::sleep_for(150ms);
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(wait.wait().ok());
  // About 50 ms of the 200 remain here; a deadline counted from wait() would take 200 and fail.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 150ms);
}

TEST(StoredRequests, RoundTripAndRefuseDamage) {
  platform::NotificationRequest r{"quorbel:a:b", {"T", "B", true, "reminder"}, platform::CalendarTrigger{1773478800}};
  auto back = platform::request_from_json(platform::to_json(r));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->identifier, r.identifier);
  EXPECT_EQ(back->content.category, "reminder");
  EXPECT_TRUE(back->content.default_sound);
  EXPECT_EQ(back->trigger->at_seconds, 1773478800);

  platform::DeliveredNotification d{r, 42};
  auto delivered = platform::delivered_from_json(platform::to_json(d));
  ASSERT_TRUE(delivered);
  EXPECT_EQ(delivered->date_ms, 42);

  // Each text is valid JSON, so the refusal comes from request_from_json and not from the parser.
  for (const char* bad : {R"(null)", R"({})", R"({"identifier":""})", R"({"identifier":"x","at":"soon"})",
                          R"({"identifier":"x","title":5})"}) {
    EXPECT_FALSE(platform::request_from_json(shell::Json::parse(bad))) << bad;
  }
}

TEST(MemoryCentre, HandlersRunOnItsOwnThread) {
  auto clock = std::make_shared<platform::ManualClock>(1000);
  platform::MemoryNotificationCentre centre(clock);
  platform::CentreWait<std::thread::id> wait(2s);
  centre.pending_requests([s = wait.take_sender()](auto) { s.send(std::this_thread::get_id()); });
  auto answer = wait.wait();
  ASSERT_TRUE(answer.ok());
  EXPECT_NE(answer.value(), std::this_thread::get_id());
}

}  // namespace
