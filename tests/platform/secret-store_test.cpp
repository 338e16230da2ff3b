// The keyring store's queue, deadline and UTF-8 check, and the secret commands, over a fake
// keyring (the real one is tested in tests/desktop/platform/secret-service_test.cpp).
#include "platform/secret-store.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <map>
#include <mutex>

#include "fakes/fake-app.hpp"
#include "fakes/recording-responder.hpp"
#include "lib/dispatcher.hpp"
#include "lib/secret-commands.hpp"

namespace {

using namespace std::chrono_literals;
using platform::SecretFault;
using platform::SecretOutcome;

class FakeKeyring : public platform::SecretBackend {
 public:
  SecretOutcome lookup(const std::string& account, platform::SecretCancel& cancel) override {
    enter("get " + account, cancel);
    std::lock_guard lock(mutex);
    if (fault) return {fault, "fake fault", std::nullopt};
    auto it = items.find(account);
    if (it == items.end()) return {};
    return {std::nullopt, {}, it->second};
  }
  SecretOutcome store(const std::string& account, const std::string& value, platform::SecretCancel& cancel) override {
    enter("set " + account, cancel);
    std::lock_guard lock(mutex);
    if (fault) return {fault, "fake fault", std::nullopt};
    items[account] = value;
    return {};
  }
  SecretOutcome clear(const std::string& account, platform::SecretCancel& cancel) override {
    enter("delete " + account, cancel);
    std::lock_guard lock(mutex);
    if (fault) return {fault, "fake fault", std::nullopt};
    items.erase(account);
    return {};
  }

  // Calls hang until released (or cancelled) while `hang` is set.
  void enter(const std::string& what, platform::SecretCancel& cancel) {
    auto stop = std::make_shared<std::atomic<bool>>(false);
    cancel.on_cancel([this, stop] {
      std::lock_guard l(mutex);
      *stop = true;
      cv.notify_all();
    });
    std::unique_lock lock(mutex);
    calls.push_back(what);
    ++running;
    max_running = std::max(max_running, running);
    cv.wait(lock, [&] { return !hang || *stop; });
    --running;
  }
  void release() {
    std::lock_guard lock(mutex);
    hang = false;
    cv.notify_all();
  }
  std::vector<std::string> calls_now() {
    std::lock_guard lock(mutex);
    return calls;
  }

  std::mutex mutex;
  std::condition_variable cv;
  std::map<std::string, std::string> items;
  std::vector<std::string> calls;
  std::optional<SecretFault> fault;
  bool hang = false;
  int running = 0, max_running = 0;
};

struct Waiter {
  std::promise<SecretOutcome> promise;
  std::future<SecretOutcome> future = promise.get_future();
  std::atomic<int> answers{0};
  platform::SecretStore::Done done() {
    return [this](SecretOutcome o) {
      if (answers.fetch_add(1) == 0) promise.set_value(std::move(o));
    };
  }
};

TEST(SecretStore, CallsRunOneAfterAnotherInTheOrderMade) {
  auto keyring = std::make_shared<FakeKeyring>();
  keyring->hang = true;
  platform::SecretStore store(keyring, 10s);
  Waiter a, b, c;
  store.set("jira", "one", a.done());
  store.get("jira", b.done());
  store.remove("jira", c.done());
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(keyring->calls_now(), std::vector<std::string>{"set jira"});  // the others wait their turn
  keyring->release();
  ASSERT_EQ(c.future.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(b.future.get().value, "one");
  EXPECT_EQ(keyring->calls_now(), (std::vector<std::string>{"set jira", "get jira", "delete jira"}));
  EXPECT_EQ(keyring->max_running, 1);
}

TEST(SecretStore, AHungKeyringIsAnsweredAtTheDeadlineOnceAndTheQueueBehindItToo) {
  auto keyring = std::make_shared<FakeKeyring>();
  keyring->hang = true;
  platform::SecretStore store(keyring, 300ms);
  Waiter first, queued;
  auto start = std::chrono::steady_clock::now();
  store.get("openai", first.done());
  store.get("linear", queued.done());
  ASSERT_EQ(first.future.wait_for(5s), std::future_status::ready);
  ASSERT_EQ(queued.future.wait_for(5s), std::future_status::ready);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_EQ(first.future.get().fault, SecretFault::timed_out);
  EXPECT_EQ(queued.future.get().fault, SecretFault::timed_out);
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(first.answers.load(), 1);
  EXPECT_EQ(queued.answers.load(), 1);
  // The hung call was cancelled; the one that timed out in the queue never reached the keyring.
  EXPECT_EQ(keyring->calls_now(), std::vector<std::string>{"get openai"});
}

TEST(SecretStore, Utf8ProblemsAreDescribedLikeADecoder) {
  struct Case {
    std::string bytes;
    std::optional<std::string> problem;
  };
  for (const auto& c : std::vector<Case>{
           {"", std::nullopt},
           {"sk-ant-\xC3\xA9\xE2\x82\xAC\xF0\x9F\x94\x91", std::nullopt},
           {std::string("a\0b", 3), std::nullopt},
           {"ab\xFF", "invalid utf-8 sequence of 1 bytes from index 2"},
           {"\xC0\x80", "invalid utf-8 sequence of 1 bytes from index 0"},          // overlong
           {"x\xED\xA0\x80", "invalid utf-8 sequence of 1 bytes from index 1"},     // surrogate
           {"\xE2\x82x", "invalid utf-8 sequence of 2 bytes from index 0"},
           {"ok\xE2\x82", "incomplete utf-8 byte sequence from index 2"},
           {"\xF4\x90\x80\x80", "invalid utf-8 sequence of 1 bytes from index 0"},  // past U+10FFFF
       }) {
    EXPECT_EQ(platform::utf8_problem(c.bytes), c.problem) << c.bytes;
  }
}

// ---- the commands ----

class SecretCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = lib::command_bodies();
    keyring = std::make_shared<FakeKeyring>();
    store = std::make_shared<platform::SecretStore>(keyring, 2s);
    lib::install_secret_commands(lib::command_bodies(), store);
  }
  void TearDown() override {
    lib::command_bodies() = saved;
    store.reset();
  }
  std::shared_ptr<fakes::RecordingResponder> run(const std::string& command, shell::Json args) {
    std::shared_ptr<fakes::RecordingResponder> r;
    auto call = make_call(command, std::move(args), "main", &r);
    EXPECT_TRUE(lib::invoke_handler(call, app));
    EXPECT_TRUE(r->wait());
    return r;
  }

  fakes::FakeApp app;
  lib::CommandBodies saved;
  std::shared_ptr<FakeKeyring> keyring;
  std::shared_ptr<platform::SecretStore> store;
};

TEST_F(SecretCommands, AnUnknownNameFailsWithoutAskingTheKeyring) {
  for (const char* name : {"Anthropic", "", "jira ", "github", "grok\n"}) {
    EXPECT_EQ(run("secret_get", {{"name", name}})->error(), "Unknown key.") << name;
    EXPECT_EQ(run("secret_set", {{"name", name}, {"value", "v"}})->error(), "Unknown key.") << name;
    EXPECT_EQ(run("secret_delete", {{"name", name}})->error(), "Unknown key.") << name;
  }
  EXPECT_TRUE(keyring->calls_now().empty());
}

TEST_F(SecretCommands, RoundTripsAndNone) {
  EXPECT_EQ(run("secret_get", {{"name", "grok"}})->value(), shell::Json(nullptr));
  EXPECT_TRUE(run("secret_set", {{"name", "grok"}, {"value", ""}})->ok());
  EXPECT_EQ(run("secret_get", {{"name", "grok"}})->value(), shell::Json(""));
  EXPECT_EQ(run("secret_delete", {{"name", "grok"}})->value(), shell::Json(nullptr));
  EXPECT_EQ(run("secret_delete", {{"name", "grok"}})->value(), shell::Json(nullptr));
  EXPECT_EQ(run("secret_get", {{"name", "grok"}})->value(), shell::Json(nullptr));
}

TEST_F(SecretCommands, EachFaultHasItsOwnSentenceAndTheKeyringsWordsGoToTheLogOnly) {
  keyring->items["jira"] = "canary-7f3a91";
  struct Case {
    SecretFault fault;
    const char* text;
  };
  for (const auto& c : {Case{SecretFault::locked, "The keyring is locked. Unlock it and try again."},
                        Case{SecretFault::no_keyring,
                             "There's no keyring to keep keys in. Start your desktop's keyring and try again."},
                        Case{SecretFault::timed_out, "The keyring didn't answer in time. Try again."},
                        Case{SecretFault::refused, "The keyring couldn't do that just now. Try again."}}) {
    keyring->fault = c.fault;
    testing::internal::CaptureStderr();
    EXPECT_EQ(run("secret_get", {{"name", "jira"}})->error(), c.text);
    EXPECT_EQ(run("secret_set", {{"name", "jira"}, {"value", "canary-7f3a91"}})->error(), c.text);
    EXPECT_EQ(run("secret_delete", {{"name", "jira"}})->error(), c.text);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[quorbel] secret_get: fake fault"), std::string::npos) << log;
    EXPECT_EQ(log.find("canary"), std::string::npos) << log;
  }
}

TEST_F(SecretCommands, InvalidBytesGiveTheDecodersErrorNotNone) {
  keyring->items["openai"] = "sk-\x80-canary";
  testing::internal::CaptureStderr();
  EXPECT_EQ(run("secret_get", {{"name", "openai"}})->error(), "invalid utf-8 sequence of 1 bytes from index 3");
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("canary"), std::string::npos);
}

}  // namespace
