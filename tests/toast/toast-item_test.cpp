#include "toast/toast-item.hpp"

#include <gtest/gtest.h>

namespace {

TEST(ReminderIdentifier, TodoIdIsTheTextBetweenPrefixAndNextColon) {
  struct Case {
    const char* identifier;
    std::optional<std::string> todo;
  } cases[] = {
      {"quorbel:abc:2026-03-14T09:00:00.000Z", "abc"},
      {"quorbel:abc:snooze-1773482400000", "abc"},
      {"quorbel:abc:", "abc"},
      {"quorbel::x", ""},
      {"quorbel:abc", std::nullopt},  // no further colon
      {"quorbel:", std::nullopt},
      {"quorbel-1773478800000000000", std::nullopt},  // a test notification
      {"Quorbel:abc:x", std::nullopt},
      {"xquorbel:abc:x", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(toast::todo_id_of(c.identifier), c.todo) << c.identifier;
}

TEST(ReminderIdentifier, SnoozeAndTestFormats) {
  EXPECT_EQ(toast::snooze_identifier("abc", 1'773'482'400'000), "quorbel:abc:snooze-1773482400000");
  EXPECT_EQ(toast::snooze_identifier("abc", 0), "quorbel:abc:snooze-0");
  EXPECT_EQ(toast::test_identifier(1'773'478'800'123'456'789), "quorbel-1773478800123456789");
  // A negative number is clamped to 0 instead of putting a second dash in the identifier.
  EXPECT_EQ(toast::test_identifier(-5), "quorbel-0");
}

TEST(ToastItem, JsonHasFixedKeysAndNoCategory) {
  platform::NotificationRequest request{"quorbel:t1:2026-03-14T09:00:00Z", {"Call", "Work", true, "reminder-repeating"}, std::nullopt};
  auto item = toast::toast_item_from(request, 1773478800000.0);
  EXPECT_TRUE(item.repeating);
  EXPECT_EQ(toast::to_json(item).dump(),
            R"({"id":"quorbel:t1:2026-03-14T09:00:00Z","todo":"t1","title":"Call","body":"Work","at":1773478800000.0,"repeating":true})");

  request.identifier = "quorbel-17";
  // The repeating flag follows the category, so clearing it turns true into false.
  request.content.category = "";
  auto test = toast::toast_item_from(request, 5);
  EXPECT_EQ(toast::to_json(test).dump(), R"({"id":"quorbel-17","todo":null,"title":"Call","body":"Work","at":5.0,"repeating":false})");
}

TEST(CalendarTrigger, FiresAtTheWholeSecond) {
  EXPECT_EQ(platform::CalendarTrigger::at_ms(1773478800999.0).at_seconds, 1773478800);
  EXPECT_EQ(platform::CalendarTrigger::at_ms(1773478800000.0).next_trigger_ms(), 1773478800000);
  // Rounding goes down, not towards zero: -1 ms is -0.001 s and gives second -1, where plain
  // integer division would give 0.
  EXPECT_EQ(platform::CalendarTrigger::at_ms(-1.0).at_seconds, -1);
}

}  // namespace
