/*
 * Checks how queued responses and dismissed ids are kept as JSON text in the user defaults, one
 * key for each. Responses are appended until a drain hands them all over and removes the key;
 * dismissed ids stay, up to a limit of 300. Damaged text in either key reads as empty and is
 * replaced by the next write. The tests look at the stored text as well as the parsed result,
 * because its exact form is part of what is promised.
 */
#include "toast/reminder-store.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace {

using toast::ReminderResponse;

// Counts the writes on their way to the in-memory defaults, so a test can tell a skipped write
// from one that stores the same text again. Removals aren't counted.
class CountingDefaults : public platform::UserDefaults {
 public:
  std::optional<std::string> string_for_key(const std::string& key) override { return inner.string_for_key(key); }
  void set_string(const std::string& key, const std::string& value) override {
    ++writes;
    inner.set_string(key, value);
  }
  void remove(const std::string& key) override { inner.remove(key); }
  platform::MemoryUserDefaults inner;
  int writes = 0;
};

// Unknown keys are ignored, and a missing "until" reads the same as null, as the first entry
// shows.
TEST(ReminderResponses, ParseAcceptsAnyKeyOrderAndSkipsOthers) {
  auto parsed = toast::parse_responses(
      R"([{"kind":"done","id":"a","extra":1},{"id":"b","kind":"snooze","until":1773482400000.0},{"id":"c","kind":"open","until":null}])");
  ASSERT_EQ(parsed.size(), 3u);
  EXPECT_EQ(parsed[0], (ReminderResponse{"a", "done", std::nullopt}));
  EXPECT_EQ(parsed[1], (ReminderResponse{"b", "snooze", 1773482400000.0}));
  EXPECT_EQ(parsed[2], (ReminderResponse{"c", "open", std::nullopt}));
}

// Reading is all or nothing: one bad entry, or text after the closing bracket, discards the good
// entries beside it.
TEST(ReminderResponses, AnyDamageReadsAsEmpty) {
  for (const char* text : {"", "not json", "{}", "[1]", R"([{"id":"a"}])", R"([{"kind":"done"}])",
                           R"([{"id":1,"kind":"done"}])", R"([{"id":"a","kind":"snooze","until":"soon"}])",
                           R"([{"id":"a","kind":"done"},null])", R"([{"id":"a","kind":"done"}] trailing)"}) {
    EXPECT_TRUE(toast::parse_responses(text).empty()) << text;
  }
  EXPECT_TRUE(toast::parse_responses("[]").empty());
}

TEST(ReminderResponses, AppendWritesCompactJsonAndDrainEmpties) {
  auto defaults = std::make_shared<platform::MemoryUserDefaults>();
  toast::ReminderStore store(defaults);
  store.append_response({"a", "done", std::nullopt});
  store.append_response({"b", "snooze", 1773482400000.0});
  EXPECT_EQ(*defaults->string_for_key(toast::kResponsesKey),
            R"([{"id":"a","kind":"done","until":null},{"id":"b","kind":"snooze","until":1773482400000.0}])");
  EXPECT_EQ(store.drain_responses().size(), 2u);
  // Draining removes the key itself and doesn't leave an empty list behind.
  EXPECT_FALSE(defaults->string_for_key(toast::kResponsesKey));
  EXPECT_TRUE(store.drain_responses().empty());
}

TEST(ReminderResponses, DamagedQueueIsReplacedAndOtherKeysSurvive) {
  auto defaults = std::make_shared<platform::MemoryUserDefaults>();
  defaults->set_string(toast::kResponsesKey, "[{broken");
  defaults->set_string(toast::kDismissedKey, R"(["x"])");
  toast::ReminderStore store(defaults);
  // The broken text can't be added to, so the queue starts afresh with this one response.
  store.append_response({"a", "open", std::nullopt});
  EXPECT_EQ(*defaults->string_for_key(toast::kResponsesKey), R"([{"id":"a","kind":"open","until":null}])");
  EXPECT_EQ(store.read_dismissed(), std::vector<std::string>{"x"});

  // A value of the wrong kind (not a text) reads as absent and is drained away.
  defaults->set_raw(toast::kResponsesKey, shell::Json::array({1, 2}));
  EXPECT_TRUE(store.drain_responses().empty());
  EXPECT_FALSE(defaults->string_for_key(toast::kResponsesKey));
}

// The queue is a single text that every append reads, extends and writes back. Without a lock
// around all of that, two threads could start from the same text and one response would be lost.
TEST(ReminderResponses, AppendsFromManyThreadsLoseNothing) {
  auto defaults = std::make_shared<platform::MemoryUserDefaults>();
  toast::ReminderStore store(defaults);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      // Ids don't clash between threads: thread 0 uses 0 to 24 and thread 7 uses 700 to 724, so 8
      // times 25 gives 200 responses.
      for (int i = 0; i < 25; ++i) store.append_response({std::to_string(t * 100 + i), "done", std::nullopt});
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(store.drain_responses().size(), 200u);
}

TEST(DismissedStore, KeepsTheLast300AndNeverMovesKnownIds) {
  auto defaults = std::make_shared<CountingDefaults>();
  toast::ReminderStore store(defaults);
  // Fills the list exactly to its limit, with one write for each new id.
  for (int i = 0; i < 300; ++i) store.add_dismissed({"id" + std::to_string(i)});
  EXPECT_EQ(defaults->writes, 300);
  store.add_dismissed({"id0"});  // known: not moved, not rewritten
  EXPECT_EQ(defaults->writes, 300);
  // Still in front, so id0 remains the next to be dropped even though it was dismissed again just
  // now.
  EXPECT_EQ(store.read_dismissed().front(), "id0");

  store.add_dismissed({"id300"});  // the 301st drops the oldest
  auto list = store.read_dismissed();
  ASSERT_EQ(list.size(), 300u);
  EXPECT_EQ(list.front(), "id1");
  EXPECT_EQ(list.back(), "id300");
  // The stored text runs from oldest to newest too; its first 13 characters cover the bracket and
  // two ids with their commas.
  EXPECT_EQ(defaults->inner.string_for_key(toast::kDismissedKey)->substr(0, 13), R"(["id1","id2",)");
}

TEST(DismissedStore, DamagedValueReadsEmptyAndIsOverwritten) {
  auto defaults = std::make_shared<platform::MemoryUserDefaults>();
  toast::ReminderStore store(defaults);
  // The last text shows that one entry of the wrong type spoils the whole list, including the good
  // "a".
  for (const char* text : {"nope", R"({"a":1})", R"(["a",2])"}) {
    defaults->set_string(toast::kDismissedKey, text);
    EXPECT_TRUE(store.read_dismissed().empty()) << text;
  }
  // A repeat within one call is dropped as well, and the first place is kept: a, b, a is stored as
  // a, b.
  store.add_dismissed({"a", "b", "a"});
  EXPECT_EQ(*defaults->string_for_key(toast::kDismissedKey), R"(["a","b"])");
}

}  // namespace
