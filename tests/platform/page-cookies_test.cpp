#include "platform/page-cookies.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "fakes/test-files.hpp"

namespace {

namespace fs = std::filesystem;
using shell::Json;

constexpr std::int64_t kNow = 1'700'000'000'000;
constexpr std::int64_t kWeek = 604'800'000;

Json cookie(const std::string& name, const std::string& value, Json expires, const std::string& path = "/") {
  return Json{{"name", name}, {"value", value}, {"path", path}, {"expires", std::move(expires)}};
}

// "name=value" of each cookie in the list, in its order.
std::vector<std::string> pairs(const Json& list) {
  std::vector<std::string> out;
  for (const Json& c : list) out.push_back(c["name"].get<std::string>() + "=" + c["value"].get<std::string>());
  return out;
}

class PageCookiesTest : public ::testing::Test {
 protected:
  void SetUp() override { file = fakes::test_dir("cookies") / "data" / "cookies.json"; }
  void TearDown() override { fs::remove_all(file.parent_path().parent_path()); }
  fs::path file;
};

TEST_F(PageCookiesTest, WhatThePagesSeeNowAndAfterARestart) {
  struct Case {
    const char* what;
    std::vector<Json> sets;
    std::vector<std::string> now, after_restart;
  };
  const Case cases[] = {
      {"a cookie with an expiry outlives the process",
       {cookie("sidebar_state", "true", kNow + kWeek)}, {"sidebar_state=true"}, {"sidebar_state=true"}},
      {"a session cookie does not", {cookie("draft", "1", nullptr)}, {"draft=1"}, {}},
      {"a new value keeps the cookie's place",
       {cookie("a", "1", kNow + kWeek), cookie("b", "2", kNow + kWeek), cookie("a", "3", kNow + kWeek)},
       {"a=3", "b=2"}, {"a=3", "b=2"}},
      {"an expiry not after now removes it",
       {cookie("a", "1", kNow + kWeek), cookie("b", "2", kNow + kWeek), cookie("a", "", kNow)}, {"b=2"}, {"b=2"}},
      {"the same name on another path is another cookie",
       {cookie("a", "root", kNow + kWeek), cookie("a", "deep", kNow + kWeek, "/deep")}, {"a=root", "a=deep"},
       {"a=root", "a=deep"}},
      {"turning a kept cookie into a session one takes it out of the file",
       {cookie("a", "1", kNow + kWeek), cookie("a", "2", nullptr)}, {"a=2"}, {}},
      {"removing an unknown cookie changes nothing", {cookie("a", "", 0)}, {}, {}},
  };
  for (const Case& c : cases) {
    fs::remove_all(file.parent_path());
    {
      platform::PageCookies jar(file, kNow);
      for (const Json& set : c.sets) EXPECT_TRUE(jar.set(set, kNow).ok()) << c.what << ": " << set.dump();
      EXPECT_EQ(pairs(jar.list(kNow)), c.now) << c.what;
    }
    EXPECT_EQ(pairs(platform::PageCookies(file, kNow + 1).list(kNow + 1)), c.after_restart) << c.what;
  }
}

TEST_F(PageCookiesTest, ACookiePastItsExpiryIsGoneFromTheListAndTheNextStart) {
  platform::PageCookies jar(file, kNow);
  ASSERT_TRUE(jar.set(cookie("short", "1", kNow + 1000), kNow).ok());
  ASSERT_TRUE(jar.set(cookie("long", "2", kNow + kWeek), kNow).ok());
  EXPECT_EQ(pairs(jar.list(kNow + 999)), (std::vector<std::string>{"short=1", "long=2"}));
  // Only the user's account reads what the pages keep.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(pairs(jar.list(kNow + 1000)), std::vector<std::string>{"long=2"});
  EXPECT_EQ(pairs(platform::PageCookies(file, kNow + 1000).list(kNow + 1000)), std::vector<std::string>{"long=2"});
}

TEST_F(PageCookiesTest, RecordsItCannotReadAreRefusedAndLeaveTheJarAlone) {
  platform::PageCookies jar(file, kNow);
  ASSERT_TRUE(jar.set(cookie("kept", "1", kNow + kWeek), kNow).ok());
  const Json bad[] = {
      Json("sidebar_state=true"),
      Json{{"name", "a"}, {"value", "1"}, {"path", "/"}},  // no expiry at all
      cookie("a", "1", "tomorrow"),
      cookie("a", "1", kNow + kWeek, "relative"),
      Json{{"name", 5}, {"value", "1"}, {"path", "/"}, {"expires", nullptr}},
  };
  for (const Json& record : bad) EXPECT_FALSE(jar.set(record, kNow).ok()) << record.dump();
  EXPECT_EQ(pairs(jar.list(kNow)), std::vector<std::string>{"kept=1"});
}

TEST_F(PageCookiesTest, AnUnreadableFileIsAnEmptyJarAndIsReplacedOnTheNextChange) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "[{\"name\": \"half";
  platform::PageCookies jar(file, kNow);
  EXPECT_TRUE(jar.list(kNow).empty());
  ASSERT_TRUE(jar.set(cookie("a", "1", kNow + kWeek), kNow).ok());
  EXPECT_EQ(pairs(platform::PageCookies(file, kNow).list(kNow)), std::vector<std::string>{"a=1"});
}

}  // namespace
