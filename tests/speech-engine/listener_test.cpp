// The dictation engine against a private sound server whose pipe source is the microphone.
#include "listener.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "models.hpp"
#include "quorbel-speech.h"
#include "speech-engine/sound-server.hpp"

namespace {

using namespace std::chrono_literals;
using speech_test::SoundServer;

// What the engine reported, in order. The callbacks are plain functions, so one recorder serves
// the whole test.
struct Report {
  // Text fills text and final, Level fills level, and End fills text and has_message; the other
  // fields keep their defaults.
  enum Kind { Text, Level, End } kind;
  uintptr_t session = 0;
  std::string text;  // the text, or the end's message
  bool final = false;
  // Tells an end without a message from one with an empty message, since text is empty in both.
  bool has_message = false;
  float level = 0;
};

// Gathers reports from the callbacks while the test waits for them. The lock guards the list, and
// each added report wakes the waiter to test its condition again.
struct Recorder {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<Report> reports;

  void add(Report r) {
    std::lock_guard g(lock);
    reports.push_back(std::move(r));
    changed.notify_all();
  }
  // Returns whether the condition came true before the deadline; a deadline of 0s just checks
  // once. The condition runs with the lock held, so it must work on the list it is given: calling
  // snapshot or wait on the same recorder from inside it would deadlock.
  template <class Pred>
  bool wait(Pred pred, std::chrono::milliseconds deadline = 60s) {
    std::unique_lock g(lock);
    return changed.wait_for(g, deadline, [&] { return pred(reports); });
  }
  // Hands back a copy, so the caller can walk it without the lock while callbacks go on adding.
  std::vector<Report> snapshot() {
    std::lock_guard g(lock);
    return reports;
  }
};

// Must be set before a session starts and stay set until the engine is idle, because the callbacks
// use it without a check.
Recorder* g_recorder = nullptr;

// The text is copied into a std::string, so the report doesn't depend on how long the engine keeps
// its buffer.
void on_text(uintptr_t session, const char* text, bool final) {
  g_recorder->add({Report::Text, session, text, final});
}
void on_level(uintptr_t session, float level) {
  Report r{Report::Level, session};
  r.level = level;
  g_recorder->add(r);
}
void on_end(uintptr_t session, const char* message) {
  Report r{Report::End, session};
  // A null pointer means the session ended without an error. It is noted before the text is
  // assigned, as a std::string can't be made from null.
  r.has_message = message != nullptr;
  if (message) r.text = message;
  g_recorder->add(r);
}

// The texts reported so far, for a failure's message.
std::string texts_of(Recorder& recorder) {
  std::string out;
  for (auto& r : recorder.snapshot())
    if (r.kind == Report::Text) out += "[" + std::to_string(r.session) + (r.final ? " final] " : "] ") + r.text + "\n";
  return out.empty() ? "no text" : out;
}

// Makes a condition for Recorder::wait. The number is captured by value because the returned
// function outlives this call.
auto ended(uintptr_t session) {
  return [session](const std::vector<Report>& rs) {
    for (auto& r : rs)
      if (r.kind == Report::End && r.session == session) return true;
    return false;
  };
}

// Keeps the order of arrival, so front and back are the first and last report of that kind. It
// takes the plain list rather than the recorder and can therefore be used inside a wait condition.
std::vector<Report> of_kind(const std::vector<Report>& rs, Report::Kind kind, uintptr_t session) {
  std::vector<Report> out;
  for (auto& r : rs)
    if (r.kind == kind && r.session == session) out.push_back(r);
  return out;
}

class ListenerTest : public ::testing::Test {
 protected:
  // A skip returns from here before g_recorder is set. The test body is then left out, but
  // TearDown still runs and finds no session to stop.
  void SetUp() override {
    if (!speech_test::have_program("/usr/bin/pulseaudio") || !speech_test::have_program("/usr/bin/flite"))
      GTEST_SKIP() << "needs pulseaudio and flite";
    if (!quorbel_listen_supported()) GTEST_SKIP() << "needs the en-us speech model";
    g_recorder = &recorder;
  }
  void TearDown() override {
    // The order matters: cancel what is still running, wait until no callback can come, and only
    // then drop the recorder. A sound server made in the test body is already gone by this point.
    quorbel_listen_stop(false);
    EXPECT_TRUE(speech_engine::wait_until_idle(60s));
    g_recorder = nullptr;
  }

  bool start(uintptr_t session, const char* locale = "en-US") {
    return quorbel_listen_start(session, locale, on_text, on_level, on_end);
  }

  Recorder recorder;
};

TEST_F(ListenerTest, SpokenSentenceDecodesToItsWords) {
  // Constructing the server points PULSE_SERVER at it, so it has to exist before the session
  // starts.
  SoundServer server;
  ASSERT_TRUE(server.ready());
  ASSERT_TRUE(start(7));
  // Speech is played only once the engine has a record stream open, so the start of the sentence
  // isn't lost.
  ASSERT_TRUE(server.wait_for_capture());
  auto sentence = server.speech("remind me to buy milk tomorrow");
  ASSERT_FALSE(sentence.empty());
  server.play(SoundServer::silence(0.3));
  server.play(sentence);
  server.play(SoundServer::silence(0.3));
  // Words show while listening, before any stop.
  ASSERT_TRUE(recorder.wait([](auto& rs) {
    for (auto& r : rs)
      if (r.kind == Report::Text && r.text.find("milk") != std::string::npos) return true;
    return false;
  })) << texts_of(recorder);
  quorbel_listen_stop(true);
  ASSERT_TRUE(recorder.wait(ended(7)));

  auto reports = recorder.snapshot();
  auto texts = of_kind(reports, Report::Text, 7);
  ASSERT_FALSE(texts.empty());
  // Only the last text may be final. Writing i + 1 < size keeps the bound right for a single text,
  // where the loop doesn't run.
  for (std::size_t i = 0; i + 1 < texts.size(); ++i) EXPECT_FALSE(texts[i].final);
  EXPECT_TRUE(texts.back().final);
  EXPECT_EQ(texts.back().text, "remind me to buy milk tomorrow");
  // The final text, then the end, and nothing of this session after it.
  ASSERT_EQ(reports.back().kind, Report::End);
  EXPECT_FALSE(reports.back().has_message);
  for (auto& r : reports) EXPECT_EQ(r.session, 7u);
  // Read without waiting: by the time the end is reported, the record stream must already be
  // closed.
  EXPECT_EQ(server.capture_streams(), 0);
}

TEST_F(ListenerTest, FinaliseBeforeAnySpeechGivesAnEmptyFinalTextThenTheEnd) {
  SoundServer server;
  ASSERT_TRUE(server.ready());
  ASSERT_TRUE(start(3));
  ASSERT_TRUE(server.wait_for_capture());
  quorbel_listen_stop(true);
  ASSERT_TRUE(recorder.wait(ended(3)));
  auto reports = recorder.snapshot();
  // Nothing was played into the microphone, so a level report would also break this count of two.
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].kind, Report::Text);
  EXPECT_EQ(reports[0].text, "");
  EXPECT_TRUE(reports[0].final);
  EXPECT_EQ(reports[1].kind, Report::End);
  EXPECT_FALSE(reports[1].has_message);
}

TEST_F(ListenerTest, SecondStartEndsTheFirstWithItsOwnNumber) {
  SoundServer server;
  ASSERT_TRUE(server.ready());
  ASSERT_TRUE(start(1));
  ASSERT_TRUE(server.wait_for_capture());
  // Starting while session 1 runs succeeds and cancels it; no stop is called in between.
  ASSERT_TRUE(start(2));
  ASSERT_TRUE(recorder.wait(ended(1)));
  // The second session hears once it reports a level.
  auto heard = [](auto& rs) { return !of_kind(rs, Report::Level, 2).empty(); };
  // The microphone has to be fed for a level to appear. Each round plays 1600 samples, one paced
  // chunk of 100 ms, so 600 rounds give the second session about a minute.
  for (int i = 0; i < 600 && !recorder.wait(heard, 0s); ++i) server.play(SoundServer::silence(0.1), true);
  // The loop also ends when its rounds run out, so the condition is checked once more.
  ASSERT_TRUE(recorder.wait(heard, 0s));
  server.play(server.speech("water the plants"));
  server.play(SoundServer::silence(0.3));
  ASSERT_TRUE(recorder.wait([](auto& rs) {
    for (auto& r : rs)
      if (r.kind == Report::Text && r.session == 2 && r.text.find("plants") != std::string::npos) return true;
    return false;
  })) << texts_of(recorder);
  quorbel_listen_stop(true);
  ASSERT_TRUE(recorder.wait(ended(2)));

  auto reports = recorder.snapshot();
  auto first_end = of_kind(reports, Report::End, 1);
  // Being replaced counts as a plain cancel: exactly one end, under the first session's number and
  // without a message.
  ASSERT_EQ(first_end.size(), 1u);
  EXPECT_FALSE(first_end[0].has_message);
  EXPECT_TRUE(of_kind(reports, Report::Text, 1).empty());  // cancelled: no text
  auto second = of_kind(reports, Report::Text, 2);
  ASSERT_FALSE(second.empty());
  EXPECT_TRUE(second.back().final);
  EXPECT_EQ(second.back().text, "water the plants");
}

TEST_F(ListenerTest, SilenceReadsZeroAndAFullScaleToneOne) {
  SoundServer server;
  ASSERT_TRUE(server.ready());
  ASSERT_TRUE(start(5));
  ASSERT_TRUE(server.wait_for_capture());
  server.play(SoundServer::silence(1.0), true);
  ASSERT_TRUE(recorder.wait([](auto& rs) { return !of_kind(rs, Report::Level, 5).empty(); }));
  // Remembers how many reports came during the silence, to tell them from those that follow.
  std::size_t silent = of_kind(recorder.snapshot(), Report::Level, 5).size();
  server.play(SoundServer::tone(1.0), true);
  // Waits for at least four further reports, so that the last one is measured well after the
  // change from silence to tone.
  ASSERT_TRUE(recorder.wait([&](auto& rs) { return of_kind(rs, Report::Level, 5).size() > silent + 3; }));
  quorbel_listen_stop(false);
  ASSERT_TRUE(recorder.wait(ended(5)));

  auto levels = of_kind(recorder.snapshot(), Report::Level, 5);
  EXPECT_FLOAT_EQ(levels.front().level, 0.0f);
  // The square wave has a root mean square of about 1. Six times that is far over the limit, so
  // the level is cut to exactly 1.
  EXPECT_FLOAT_EQ(levels.back().level, 1.0f);
}

TEST_F(ListenerTest, StopDuringTheStartSequenceOpensNoCaptureStream) {
  SoundServer server;
  ASSERT_TRUE(server.ready());
  for (bool finalize : {false, true}) {
    SCOPED_TRACE(finalize ? "finalise" : "cancel");
    // Each pass counts the reports of one session only. No session runs at this point: the first
    // pass hasn't started one, and the second follows a wait for idle.
    recorder.reports.clear();
    // The counter belongs to the whole process and may include streams of earlier tests, so it is
    // compared with its value here and not with zero.
    std::size_t opened = speech_engine::Capture::streams_opened();
    ASSERT_TRUE(start(9));
    quorbel_listen_stop(finalize);  // the model is still loading
    ASSERT_TRUE(speech_engine::wait_until_idle(60s));
    EXPECT_EQ(speech_engine::Capture::streams_opened(), opened);
    EXPECT_EQ(server.capture_streams(), 0);
    auto reports = recorder.snapshot();
    // Finalising gives the empty final text and the end; cancelling gives the end alone.
    ASSERT_EQ(reports.size(), finalize ? 2u : 1u);
    if (finalize) {
      EXPECT_EQ(reports[0].text, "");
      EXPECT_TRUE(reports[0].final);
    }
    EXPECT_EQ(reports.back().kind, Report::End);
    EXPECT_FALSE(reports.back().has_message);
  }
}

TEST_F(ListenerTest, LanguageWithoutAModelEndsWithTheSentence) {
  SoundServer server;
  ASSERT_TRUE(server.ready());
  std::size_t opened = speech_engine::Capture::streams_opened();
  // The start itself succeeds while some model is installed. The missing language is told through
  // the end report, before any record stream opens.
  ASSERT_TRUE(start(4, "fr-FR"));
  ASSERT_TRUE(recorder.wait(ended(4)));
  auto end = of_kind(recorder.snapshot(), Report::End, 4);
  EXPECT_EQ(end[0].text, "Say it can't listen in this language yet. You can type instead.");
  EXPECT_EQ(speech_engine::Capture::streams_opened(), opened);
}

TEST_F(ListenerTest, NoSoundServerEndsWithTheMicrophoneSentence) {
  ::setenv("PULSE_SERVER", "unix:/nonexistent/quorbel-test-socket", 1);
  ASSERT_TRUE(start(6));
  // The end must arrive before the variable is removed, since the session may look for the server
  // after the start has returned.
  ASSERT_TRUE(recorder.wait(ended(6)));
  ::unsetenv("PULSE_SERVER");
  auto end = of_kind(recorder.snapshot(), Report::End, 6);
  EXPECT_EQ(end[0].text, "Quorbel needs the microphone. Allow it in your sound settings, or type instead.");
}

TEST_F(ListenerTest, ASoundServerThatGoesAwayEndsTheSessionWithItsError) {
  SoundServer server;
  ASSERT_TRUE(server.ready());
  ASSERT_TRUE(start(8));
  ASSERT_TRUE(server.wait_for_capture());
  // Killed with SIGKILL, so the server gets no chance to close its streams in order and the engine
  // has to notice the loss itself.
  server.kill();
  ASSERT_TRUE(recorder.wait(ended(8)));
  auto end = of_kind(recorder.snapshot(), Report::End, 8);
  // Losing the connection must be reported once, with a message that isn't empty.
  ASSERT_EQ(end.size(), 1u);
  EXPECT_TRUE(end[0].has_message);
  EXPECT_FALSE(end[0].text.empty());
  quorbel_listen_stop(true);  // too late: nothing more ends
  EXPECT_TRUE(speech_engine::wait_until_idle(30s));
  EXPECT_EQ(of_kind(recorder.snapshot(), Report::End, 8).size(), 1u);
}

TEST_F(ListenerTest, StoppingWhenNothingRunsCallsNothing) {
  quorbel_listen_stop(true);
  quorbel_listen_stop(false);
  EXPECT_TRUE(speech_engine::wait_until_idle(5s));
  // Not even an end is reported, because no session number exists to report it for.
  EXPECT_TRUE(recorder.snapshot().empty());
}

// ---- without a sound server ----

TEST(LevelMeter, EmptyBufferGivesNoReportButMovesTheTime) {
  Recorder recorder;
  g_recorder = &recorder;
  auto listener = std::make_shared<speech_engine::Listener>(11, "en-US", on_text, on_level, on_end);
  auto t0 = std::chrono::steady_clock::now();
  std::vector<int16_t> quiet(1024, 0);
  // The empty buffer at 0 ms gives no level but counts as the last measurement, so the one at 30
  // ms comes too soon. The one at 60 ms passes, which shows that a refused call doesn't move the
  // time: counted from 30 ms it would again be too soon.
  listener->meter(nullptr, 0, t0);
  listener->meter(quiet.data(), quiet.size(), t0 + 30ms);  // under 50 ms after the empty one
  EXPECT_TRUE(recorder.snapshot().empty());
  listener->meter(quiet.data(), quiet.size(), t0 + 60ms);
  auto reports = recorder.snapshot();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].session, 11u);
  EXPECT_FLOAT_EQ(reports[0].level, 0.0f);
  // The recorder is local to this test, so the pointer is cleared before it goes away.
  g_recorder = nullptr;
}

TEST(LevelMeter, LoudnessIsSixTimesTheRootMeanSquareAtMostOne) {
  speech_engine::LevelMeter meter;
  auto t = std::chrono::steady_clock::now();
  // 1638 / 32768 is just under 0.05, and six times that is about 0.2999, within the tolerance
  // around 0.3.
  std::vector<int16_t> quiet(1000, 1638);  // 0.05 of full scale
  EXPECT_NEAR(*meter.measure(quiet.data(), quiet.size(), t), 0.3f, 1e-3);
  // The lowest 16-bit value has no positive counterpart in 16 bits, so the calculation must widen
  // it before squaring. The result of 6 is cut to 1.
  std::vector<int16_t> loud(1000, -32768);
  EXPECT_FLOAT_EQ(*meter.measure(loud.data(), loud.size(), t + 50ms), 1.0f);
  // The last report was at 50 ms, exactly 50 ms after the first and therefore allowed. At 99 ms
  // only 49 ms have passed, so there is no value.
  EXPECT_FALSE(meter.measure(loud.data(), loud.size(), t + 99ms).has_value());
}

TEST(JoinedText, TrimsSpacesAndTabsAtTheEndsOnly) {
  struct Case {
    const char *finalized, *volatile_text, *expected;
  };
  // The parts are joined with nothing between them, so the gap in "buy milk tomorrow" comes from
  // the first part. Line breaks at the ends stay, while the no-break and ideographic spaces are
  // trimmed like ordinary ones. The escape is written as a separate literal because the b of "buy"
  // would otherwise be read as another hex digit.
  for (const Case& c : {
           Case{"buy milk ", "tomorrow", "buy milk tomorrow"},
           Case{"  buy", " milk\t", "buy milk"},
           Case{"\nbuy ", "milk\n ", "\nbuy milk\n"},
           Case{"\xC2\xA0" "buy", "milk\xE3\x80\x80", "buymilk"},
           Case{"", "", ""},
           Case{" \t ", "", ""},
       }) {
    EXPECT_EQ(speech_engine::joined_text(c.finalized, c.volatile_text), c.expected) << c.finalized << "|" << c.volatile_text;
  }
}

class ModelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fakes::test_dir("models");
    // The model root is shared by the whole process. It is saved here and put back in TearDown, so
    // later tests find the installed models again.
    previous = speech_engine::model_root();
    speech_engine::set_model_root(root);
  }
  void TearDown() override {
    speech_engine::set_model_root(previous);
    std::filesystem::remove_all(root);
  }
  // Lays out a pretend model of one-byte files, with the tag repeated as an inner folder:
  // en-us/en-us/mdef. Passing false leaves out the language file, which makes the model
  // incomplete.
  void install(const std::string& tag, bool complete = true) {
    auto folder = root / tag;
    std::filesystem::create_directories(folder / tag);
    std::ofstream(folder / tag / "mdef") << "x";
    std::ofstream(folder / ("cmudict-" + tag + ".dict")) << "x";
    if (complete) std::ofstream(folder / (tag + ".lm.bin")) << "x";
  }
  std::filesystem::path root, previous;
};

TEST_F(ModelsTest, ALocaleFindsItsOwnModelThenAnotherRegionOfItsLanguage) {
  install("en-us");
  install("de-de");
  install("pt-br", false);
  struct Case {
    const char* locale;
    const char* tag;  // "" = none
  };
  // en-GB has no folder of its own and falls back to en-us, just as de-AT falls back to de-de. The
  // incomplete pt-br is treated as absent, so pt-BR finds nothing even though its folder exists.
  for (const Case& c : {Case{"en-US", "en-us"}, Case{"en-GB", "en-us"}, Case{"EN-us", "en-us"}, Case{"en", "en-us"},
                        Case{"de-AT", "de-de"}, Case{"fr-FR", ""}, Case{"pt-BR", ""}, Case{"", ""}}) {
    auto model = speech_engine::find_model(c.locale);
    EXPECT_EQ(model ? model->tag : "", c.tag) << c.locale;
  }
  auto en = speech_engine::find_model("en-US");
  ASSERT_TRUE(en);
  EXPECT_EQ(en->dictionary.filename(), "cmudict-en-us.dict");
  EXPECT_EQ(en->language.filename(), "en-us.lm.bin");
}

TEST_F(ModelsTest, WithoutAnyModelListeningIsUnsupportedAndStartDoesNothing) {
  install("pt-br", false);
  EXPECT_FALSE(quorbel_listen_supported());
  Recorder recorder;
  // Set although no callback is expected, so that one arriving anyway would be recorded and fail
  // the check below.
  g_recorder = &recorder;
  // With no complete model at all, the start itself returns false and no end follows. This differs
  // from a missing language, where the start succeeds and the end carries the sentence.
  EXPECT_FALSE(quorbel_listen_start(1, "en-US", on_text, on_level, on_end));
  EXPECT_TRUE(speech_engine::wait_until_idle(5s));
  EXPECT_TRUE(recorder.snapshot().empty());
  g_recorder = nullptr;
}

TEST(MicStatus, AllowedOnlyWhenTheServerOffersACaptureSource) {
  if (!speech_test::have_program("/usr/bin/pulseaudio")) GTEST_SKIP() << "needs pulseaudio";
  {
    // Each server lives in its own block, so its destructor stops it and clears PULSE_SERVER
    // before the next case sets the variable.
    SoundServer server;
    ASSERT_TRUE(server.ready());
    EXPECT_EQ(quorbel_mic_status(), 3);
    EXPECT_EQ(server.capture_streams(), 0);  // asked without opening a stream
  }
  {
    // A null sink brings a monitor source that records what is played to it. It must not count as
    // a microphone, so the answer is the same 2 as with no server at all.
    SoundServer speakers_only(SoundServer::Source::MonitorOnly);
    ASSERT_TRUE(speakers_only.ready());
    EXPECT_EQ(quorbel_mic_status(), 2);
  }
  ::setenv("PULSE_SERVER", "unix:/nonexistent/quorbel-test-socket", 1);
  EXPECT_EQ(quorbel_mic_status(), 2);
  ::unsetenv("PULSE_SERVER");
}

}  // namespace
