/*
 * Runs the speech and microphone commands through the app's invoke handler with a scripted engine
 * behind them, then checks the answers, the calls that reached the engine and the events sent to
 * the page. The fake engine ignores the callbacks it is handed, so the tests play the engine's
 * replies by calling the speech callbacks themselves with a session token. The fixture installs
 * the commands into the shared command table and puts the old table back afterwards. The current
 * session is shared by the whole process too, so each test has to end with none left.
 */
#include "speech/speech-commands.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "fakes/fake-app.hpp"
#include "fakes/recording-responder.hpp"

namespace {

using fakes::make_call;
using fakes::RecordingResponder;
using shell::Json;

// The engine's part, played by the test: what it was asked, and what it answers.
struct FakeEngine {
  // Guards calls and mic_requests. The tests read calls without it, but only after the command
  // that wrote them has answered.
  std::mutex lock;
  bool supported = true;
  bool starts = true;
  // With supported true, a status of 3 makes speech_available answer true.
  int32_t mic_status = 3;
  std::vector<std::string> calls;  // "start 3 en-GB", "stop true"
  int mic_requests = 0;

  void add(std::string call) {
    std::lock_guard g(lock);
    calls.push_back(std::move(call));
  }
};
// The lambdas below capture nothing and reach the running test's engine through this pointer, so
// they may only be called between SetUp and TearDown.
FakeEngine* g_engine = nullptr;

speech::Engine fake_engine() {
  speech::Engine e;
  e.supported = [] { return g_engine->supported; };
  e.start = [](uintptr_t session, const char* locale, listen_text_fn, listen_level_fn, listen_end_fn) {
    g_engine->add("start " + std::to_string(session) + " " + locale);
    // A false here makes speech_start fail and leaves no session current.
    return g_engine->starts;
  };
  e.stop = [](bool finalize) { g_engine->add(finalize ? "stop true" : "stop false"); };
  e.mic_status = [] { return g_engine->mic_status; };
  e.mic_request = [](mic_answer_fn) {
    std::lock_guard g(g_engine->lock);
    ++g_engine->mic_requests;  // the answer comes when the test calls mic_answer_callback
  };
  return e;
}

class SpeechCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied before the install changes the shared table, so that TearDown can restore it for
    // later tests.
    saved_ = lib::command_bodies();
    g_engine = &engine;
    speech::install_speech_commands(lib::command_bodies(), fake_engine());
  }
  void TearDown() override {
    speech::on_listen_end(speech::current_session(), nullptr);  // leave no session current
    app.settle();
    lib::command_bodies() = saved_;
    // Cleared last, because an engine function called during the steps above still dereferences
    // it.
    g_engine = nullptr;
  }

  // Returns without waiting for the answer, so a test can have two commands open at once. Use run
  // when the answer is needed straight away.
  std::shared_ptr<RecordingResponder> call(std::string command, Json args = Json::object(), std::string window = "main") {
    std::shared_ptr<RecordingResponder> r;
    auto c = make_call(std::move(command), std::move(args), std::move(window), &r);
    EXPECT_TRUE(lib::invoke_handler(c, app));
    return r;
  }
  std::shared_ptr<RecordingResponder> run(std::string command, Json args = Json::object()) {
    auto r = call(std::move(command), std::move(args));
    EXPECT_TRUE(r->wait());
    return r;
  }
  // Starts a session and answers its token (the number the engine was given).
  uintptr_t start(const std::string& locale = "en-US") {
    // The command must have answered before the token is read, since that is when the new session
    // is known to be current.
    EXPECT_TRUE(run("speech_start", {{"locale", locale}})->ok());
    return speech::current_session();
  }
  // The events sent so far, as "name payload".
  std::vector<std::string> events() {
    std::vector<std::string> out;
    // Taking the events also clears them, so each call to events() reports only what was sent
    // since the last one.
    for (auto& e : app.take_events()) out.push_back(e.event + " " + e.payload.dump());
    return out;
  }

  fakes::FakeApp app;
  FakeEngine engine;
  lib::CommandBodies saved_;
};

// Both conditions must hold: status 0 still answers true, statuses 1 and 2 answer false, and
// status 3 doesn't help when the engine isn't supported.
TEST_F(SpeechCommandsTest, AvailableUnlessTheMicrophoneIsRefusedOrNoModelIsInstalled) {
  struct Case {
    bool supported;
    int32_t status;
    bool expected;
  };
  for (const Case& c : {Case{true, 0, true}, Case{true, 1, false}, Case{true, 2, false}, Case{true, 3, true},
                        Case{false, 3, false}}) {
    engine.supported = c.supported;
    engine.mic_status = c.status;
    EXPECT_EQ(run("speech_available")->value(), Json(c.expected)) << c.supported << " " << c.status;
  }
}

TEST_F(SpeechCommandsTest, TheLocaleReachesTheEngineHyphenated) {
  for (const char* locale : {"en_GB", "en-GB"}) {
    // The second round starts while the first session is still current, so a start needs no stop
    // before it.
    uintptr_t token = start(locale);
    EXPECT_EQ(engine.calls.back(), "start " + std::to_string(token) + " en-GB");
  }
}

TEST_F(SpeechCommandsTest, ALocaleWithANulByteIsRefusedWithItsIndex) {
  struct Case {
    std::string locale;
    const char* error;
  };
  // The lengths are spelled out because a string built from a bare literal ends at the first nul.
  // "en\0US" is five bytes with the nul at index 2; in "en_U\0S" the underscore counts as well,
  // which gives 4.
  for (const Case& c : {Case{std::string("en\0US", 5), "nul byte found in provided data at position: 2"},
                        Case{std::string("en_U\0S", 6), "nul byte found in provided data at position: 4"},
                        Case{std::string("\0", 1), "nul byte found in provided data at position: 0"}}) {
    EXPECT_EQ(run("speech_start", {{"locale", c.locale}})->error(), c.error);
  }
  // The locale is checked before the engine is asked, so a refused one leaves no trace there.
  EXPECT_TRUE(engine.calls.empty());
}

TEST_F(SpeechCommandsTest, AnEngineThatWontStartFailsTheCommand) {
  engine.starts = false;
  EXPECT_EQ(run("speech_start", {{"locale", "en-US"}})->error(),
            "Speech recognition isn't available here. You can type instead.");
  // A failed start must give its token up again; 0 means that no session is current.
  EXPECT_EQ(speech::current_session(), 0u);
}

// Two starts without a stop make the first token stale. The steps then run in order and build on
// each other: the second session's end clears it, which is why the text after that sends nothing.
TEST_F(SpeechCommandsTest, TokensCountUpAndOnlyTheCurrentSessionIsHeard) {
  uintptr_t first = start();
  uintptr_t second = start();
  EXPECT_NE(first, 0u);
  EXPECT_EQ(second, first + 1);

  struct Step {
    bool first_session;
    enum { Text, Level, End } kind;
    const char* message;  // text or end message
    std::vector<std::string> expected;
  };
  std::vector<Step> steps = {
      {true, Step::Text, "stale words", {}},
      {true, Step::Level, nullptr, {}},
      {true, Step::End, nullptr, {}},  // the older end clears nothing
      {false, Step::Text, "buy milk", {R"(speech://text {"text":"buy milk","final":false})"}},
      {false, Step::Level, nullptr, {"speech://level 0.5"}},
      {false, Step::End, "Couldn't open the microphone: Access denied",
       {R"(speech://error "Couldn't open the microphone: Access denied")", "speech://end null"}},
      {false, Step::Text, "after the end", {}},
  };
  for (const auto& step : steps) {
    uintptr_t session = step.first_session ? first : second;
    if (step.kind == Step::Text) speech::on_listen_text(session, step.message, false);
    // One half is exact in binary, so the payload prints as 0.5 without rounding digits.
    if (step.kind == Step::Level) speech::on_listen_level(session, 0.5f);
    if (step.kind == Step::End) speech::on_listen_end(session, step.message);
    EXPECT_EQ(events(), step.expected) << (step.message ? step.message : "");
    // A callback with the stale token must not disturb the newer session, and a late end least of
    // all.
    if (step.first_session) EXPECT_EQ(speech::current_session(), second);
  }
  EXPECT_EQ(speech::current_session(), 0u);
}

// Stopping with keep false clears the session at once. The engine's own end then arrives with a
// stale token and is dropped.
TEST_F(SpeechCommandsTest, ACancellingStopSendsNoEnd) {
  uintptr_t token = start();
  EXPECT_TRUE(run("speech_stop", {{"keep", false}})->value().is_null());
  EXPECT_EQ(engine.calls.back(), "stop false");
  EXPECT_EQ(speech::current_session(), 0u);
  speech::on_listen_end(token, nullptr);
  EXPECT_TRUE(events().empty());
}

// Stopping with keep true leaves the session current until the engine's end arrives; otherwise the
// final text would be dropped as stale.
TEST_F(SpeechCommandsTest, AKeepingStopDeliversTheFinalTextThenTheEnd) {
  uintptr_t token = start();
  EXPECT_TRUE(run("speech_stop", {{"keep", true}})->value().is_null());
  EXPECT_EQ(engine.calls.back(), "stop true");
  speech::on_listen_text(token, "buy milk", true);
  speech::on_listen_end(token, nullptr);
  EXPECT_EQ(events(), (std::vector<std::string>{R"(speech://text {"text":"buy milk","final":true})", "speech://end null"}));
  // Invalid bytes of a later session's text reach the page as replacement characters.
  uintptr_t next = start();
  // The byte C3 opens a two-byte UTF-8 character whose second byte is missing, so it becomes
  // U+FFFD, the bytes EF BF BD.
  speech::on_listen_text(next, "caf\xC3", false);
  EXPECT_EQ(events(), (std::vector<std::string>{"speech://text {\"text\":\"caf\xEF\xBF\xBD\",\"final\":false}"}));
}

TEST_F(SpeechCommandsTest, MicrophoneAllowCalledTwiceAnswersTheFirstFalse) {
  auto first = call("microphone_allow");
  // Polls for up to 500 times 10 ms, about five seconds. The lock is released before each sleep so
  // that the engine can count the request meanwhile.
  auto requested = [&](int n) {
    for (int i = 0; i < 500; ++i) {
      {
        std::lock_guard g(engine.lock);
        if (engine.mic_requests >= n) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  };
  // The first request must have reached the engine before the second command is sent, or it would
  // be unclear which of the two is replaced.
  ASSERT_TRUE(requested(1));
  auto second = call("microphone_allow");
  ASSERT_TRUE(requested(2));
  ASSERT_TRUE(first->wait());
  EXPECT_EQ(first->value(), Json(false));
  // Only the newest caller waits for the engine's answer; the first was told false without one.
  EXPECT_FALSE(second->has_answer());
  speech::mic_answer_callback(true);
  ASSERT_TRUE(second->wait());
  EXPECT_EQ(second->value(), Json(true));
  speech::mic_answer_callback(false);  // no one waits: dropped
}

}  // namespace
