/*
 * Drives lib::invoke_handler with calls made of a command name, JSON arguments, a window and a
 * recording responder, then checks the recorded answer. Tests replace entries of the body table
 * from lib::command_bodies() with lambdas to see which arguments get through, or leave them alone
 * to check the default answers. A true return means the name is known and the answer comes through
 * the responder; false means nobody answers. Some bodies run on a worker, so results are read only
 * after waiting for the answer.
 */
#include "lib/dispatcher.hpp"

#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>

#include "fakes/fake-app.hpp"
#include "fakes/recording-responder.hpp"

namespace {

using fakes::make_call;
using fakes::RecordingResponder;
using lib::Answer;
using lib::CommandContext;
using shell::Json;

// The body table outlives a single test, so the fixture saves it before each one and puts it back
// afterwards. Tests may overwrite entries freely.
class DispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = lib::command_bodies(); }
  void TearDown() override {
    // Settling comes before the restore, because assigning the saved table destroys the lambdas
    // that the test installed, and a task could still be using one.
    app.settle();
    lib::command_bodies() = saved_;
  }

  // Dispatches and waits for the answer (asynchronous commands answer from a worker).
  std::shared_ptr<RecordingResponder> run(std::string command, Json args, std::string window = "main") {
    std::shared_ptr<RecordingResponder> r;
    auto call = make_call(std::move(command), std::move(args), std::move(window), &r);
    // EXPECT and not ASSERT, because the ASSERT macros only compile in functions that return void.
    EXPECT_TRUE(lib::invoke_handler(call, app));
    // The result of the wait is not checked. After five seconds without an answer the responder is
    // returned as it is, and error() then gives an empty string, which matches none of the
    // expected messages.
    r->wait();
    return r;
  }
  // A call that succeeds also gives an empty string, so matching a message proves that the call
  // failed.
  std::string error_of(std::string command, Json args) { return run(std::move(command), std::move(args))->error(); }

  lib::CommandBodies& bodies() { return lib::command_bodies(); }

  fakes::FakeApp app;
  lib::CommandBodies saved_;
};

// Empty arguments are enough, as an argument error counts as an answer just like a value does. A
// new command means raising the count, and changing the last name too if it is added at the end.
TEST_F(DispatcherTest, KnowsExactlyTheTwentySixNames) {
  const auto& names = lib::command_names();
  ASSERT_EQ(names.size(), 26u);
  EXPECT_EQ(names.front(), "notify");
  EXPECT_EQ(names.back(), "haptic");
  for (const auto& name : names) {
    std::shared_ptr<RecordingResponder> r;
    auto call = make_call(name, Json::object(), "main", &r);
    EXPECT_TRUE(lib::invoke_handler(call, app)) << name;
    EXPECT_TRUE(r->wait()) << name;  // answered: a value, a missing key or "not available"
  }
}

// Names are matched exactly: other case, hyphens, spaces at either end, a letter too few or too
// many, the empty name and a prefix are all refused.
TEST_F(DispatcherTest, NamesDifferingInCaseOrHyphensAreNotFound) {
  for (const char* name : {"Notify", "NOTIFY", "toast-layout", "Toast_Layout", "reminder-responses",
                           "check-for-update", "haptic ", " haptic", "hapti", "haptics", "", "plugin:haptic"}) {
    std::shared_ptr<RecordingResponder> r;
    // The argument would suit haptic, so a near miss that was matched loosely would run normally
    // and show up as a true return.
    auto call = make_call(name, {{"kind", "medium"}}, "main", &r);
    EXPECT_FALSE(lib::invoke_handler(call, app)) << name;
    EXPECT_FALSE(r->has_answer()) << name;  // the bridge refuses it
  }
  app.settle();
}

TEST_F(DispatcherTest, MissingKeyNamesCommandAndKey) {
  EXPECT_EQ(error_of("notify", {{"body", "b"}}), "command notify missing required key title");
  EXPECT_EQ(error_of("haptic", Json::object()), "command haptic missing required key kind");
  // The toast_layout call below has its first and last arguments, which shows that a gap in the
  // middle is noticed and named.
  EXPECT_EQ(error_of("speech_stop", Json::object()), "command speech_stop missing required key keep");
  EXPECT_EQ(error_of("toast_layout", {{"height", 10}, {"radius", 3}}),
            "command toast_layout missing required key cards");
}

// Position decides which problem is reported, not its kind: a missing key is not ranked behind a
// wrong type, nor ahead of it.
TEST_F(DispatcherTest, ArgumentsAreReadInTableOrder) {
  EXPECT_EQ(error_of("schedule", Json::object()), "command schedule missing required key id");
  // The first bad argument in table order is reported, whatever the object's own order.
  EXPECT_EQ(error_of("notify", Json{{"body", 1}, {"title", true}}),
            "invalid args `title` for command `notify`: invalid type: boolean `true`, expected a string");
  // name comes first in the table, so its absence is reported and the wrongly typed value after it
  // is never mentioned.
  EXPECT_EQ(error_of("secret_set", Json{{"value", 1}}), "command secret_set missing required key name");
}

// Numbers and booleans are shown with their value, and 2.0 keeps its decimal so that it differs
// from an integer. Strings are shown quoted and escaped, while null, lists and objects are named
// by type only. A bad element inside a list is described by itself, as with the integer 1 in
// withdraw.
TEST_F(DispatcherTest, MismatchDescriptions) {
  struct Case {
    const char* command;
    Json args;
    const char* error;
  };
  // Reading stops at the first problem, so whatever stands before the bad argument must be valid.
  // That is why the schedule rows supply id, title and body before the wrong at.
  const Case cases[] = {
      {"speech_stop", {{"keep", "abc"}},
       "invalid args `keep` for command `speech_stop`: invalid type: string \"abc\", expected a boolean"},
      {"haptic", {{"kind", 5}}, "invalid args `kind` for command `haptic`: invalid type: integer `5`, expected a string"},
      {"haptic", {{"kind", -5}},
       "invalid args `kind` for command `haptic`: invalid type: integer `-5`, expected a string"},
      {"haptic", {{"kind", 1.5}},
       "invalid args `kind` for command `haptic`: invalid type: floating point `1.5`, expected a string"},
      {"haptic", {{"kind", 2.0}},
       "invalid args `kind` for command `haptic`: invalid type: floating point `2.0`, expected a string"},
      {"haptic", {{"kind", nullptr}}, "invalid args `kind` for command `haptic`: invalid type: null, expected a string"},
      {"haptic", {{"kind", Json::array()}},
       "invalid args `kind` for command `haptic`: invalid type: sequence, expected a string"},
      {"haptic", {{"kind", Json::object()}},
       "invalid args `kind` for command `haptic`: invalid type: map, expected a string"},
      {"speech_stop", {{"keep", 0}},
       "invalid args `keep` for command `speech_stop`: invalid type: integer `0`, expected a boolean"},
      {"speech_stop", {{"keep", "a\"b\\c\n\x01"}},
       "invalid args `keep` for command `speech_stop`: invalid type: string \"a\\\"b\\\\c\\n\\u{1}\", expected a "
       "boolean"},
      {"schedule", {{"id", "i"}, {"title", "t"}, {"body", "b"}, {"at", "soon"}, {"repeating", false}},
       "invalid args `at` for command `schedule`: invalid type: string \"soon\", expected a number"},
      {"schedule", {{"id", "i"}, {"title", "t"}, {"body", "b"}, {"at", true}, {"repeating", false}},
       "invalid args `at` for command `schedule`: invalid type: boolean `true`, expected a number"},
      {"cancel", {{"ids", "a"}},
       "invalid args `ids` for command `cancel`: invalid type: string \"a\", expected a list of strings"},
      {"withdraw", {{"ids", Json::array({"a", 1})}},
       "invalid args `ids` for command `withdraw`: invalid type: integer `1`, expected a string"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.command, c.args), c.error) << c.command << " " << c.args.dump();
}

// repeating has no default. Leaving it out fails the call before the body is entered, so the
// counter stays at 0.
TEST_F(DispatcherTest, ScheduleWithoutRepeatingSchedulesNothing) {
  int runs = 0;
  bodies().schedule = [&](CommandContext&, std::string, std::string, std::string, double, bool) -> Answer {
    ++runs;
    return Json(nullptr);
  };
  EXPECT_EQ(error_of("schedule", {{"id", "quorbel:1:x"}, {"title", "t"}, {"body", "b"}, {"at", 1e12}}),
            "command schedule missing required key repeating");
  EXPECT_EQ(runs, 0);
}

TEST_F(DispatcherTest, ScheduleHandsTypedArgumentsToItsBody) {
  // Written on a worker and read here only after run() has waited. The responder's mutex orders
  // the two, so the string needs no lock of its own.
  std::string seen;
  bodies().schedule = [&](CommandContext& ctx, std::string id, std::string title, std::string body, double at,
                          bool repeating) -> Answer {
    // at arrives as a double. The cast drops the six decimals that std::to_string would add,
    // giving 1700000000000 instead of 1700000000000.000000.
    seen = ctx.window + "|" + id + "|" + title + "|" + body + "|" + std::to_string(static_cast<long long>(at)) + "|" +
           (repeating ? "r" : "-");
    return Json(nullptr);
  };
  auto r = run("schedule",
               {{"id", "quorbel:1:x"}, {"title", "Pay"}, {"body", "rent"}, {"at", 1700000000000}, {"repeating", true}},
               "main");
  // value() returns a default Json when the call failed, so ok() is what tells a success apart.
  EXPECT_TRUE(r->ok());
  EXPECT_EQ(r->value(), Json(nullptr));
  EXPECT_EQ(seen, "main|quorbel:1:x|Pay|rent|1700000000000|r");
}

// The frame must be a list of three numbers. Lengths 0, 2 and 4 are refused by their count, a list
// of three with a string in it by that element, and a bare string for not being a list.
TEST_F(DispatcherTest, FrameGlassNeedsExactlyThreeNumbers) {
  int runs = 0;
  bodies().frame_glass = [&](CommandContext&, std::array<double, 3>, bool) -> Answer {
    ++runs;
    return Json(true);
  };
  const std::pair<Json, const char*> cases[] = {
      {Json::array({0.1, 0.2}), "invalid length 2, expected an array of length 3"},
      {Json::array({0.1, 0.2, 0.3, 0.4}), "invalid length 4, expected an array of length 3"},
      {Json::array(), "invalid length 0, expected an array of length 3"},
      {Json::array({0.1, "a", 0.3}), "invalid type: string \"a\", expected a number"},
      {Json("red"), "invalid type: string \"red\", expected an array of length 3"},
  };
  // show is valid in each round, so the error can only come from the frame.
  for (const auto& [frame, description] : cases) {
    EXPECT_EQ(error_of("frame_glass", {{"frame", frame}, {"show", true}}),
              std::string("invalid args `frame` for command `frame_glass`: ") + description);
  }
  EXPECT_EQ(runs, 0);
  // This frame is good, so reading moves on to show and reports that it is missing.
  EXPECT_EQ(error_of("frame_glass", {{"frame", Json::array({0, 0, 0})}}),
            "command frame_glass missing required key show");
  // Integers are accepted where a double is wanted, even mixed with fractions as in 1, 0.5, 0.
  EXPECT_EQ(run("frame_glass", {{"frame", Json::array({1, 0.5, 0})}, {"show", true}})->value(), Json(true));
  // Exactly one run: of all the calls above, only the last one got past its arguments.
  EXPECT_EQ(runs, 1);
}

// No body is replaced here, so these are the default answers: false for both glass commands
// whether show is true or false, and null for haptic and watch_connect.
TEST_F(DispatcherTest, GlassAndHapticHaveTheirLinuxBehaviour) {
  EXPECT_EQ(run("toast_glass", Json::object())->value(), Json(false));
  EXPECT_EQ(run("frame_glass", {{"frame", Json::array({0.2, 0.3, 0.4})}, {"show", true}})->value(), Json(false));
  EXPECT_EQ(run("frame_glass", {{"frame", Json::array({0.2, 0.3, 0.4})}, {"show", false}})->value(), Json(false));
  EXPECT_EQ(run("haptic", {{"kind", "medium"}})->value(), Json(nullptr));
  EXPECT_EQ(run("watch_connect", Json::object())->value(), Json(nullptr));
}

// These also use the default bodies. Required arguments have to be supplied, because a missing key
// is reported first and would hide the message expected here.
TEST_F(DispatcherTest, FeaturesNotBuiltYetSaySo) {
  EXPECT_EQ(error_of("secret_get", {{"name", "openai"}}), "The secret store isn't available in this build yet.");
  EXPECT_EQ(error_of("notify", {{"title", "t"}, {"body", "b"}}), "Notifications aren't available in this build yet.");
  EXPECT_EQ(error_of("check_for_update", Json::object()), "Updates aren't available in this build yet.");
  EXPECT_EQ(error_of("speech_available", Json::object()), "Dictation isn't available in this build yet.");
}

// A card may be an object with x, y, w and h or a list in that same order, and one request may mix
// both forms. The list 5, 6.5, 7, 8 therefore gives y = 6.5 and h = 8, and the extra id in the
// object is passed over.
TEST_F(DispatcherTest, ToastLayoutReadsCardsAsObjectsOrArraysOfFour) {
  std::vector<lib::Card> seen;
  double seen_height = 0, seen_radius = 0;
  bodies().toast_layout = [&](CommandContext&, double height, std::vector<lib::Card> cards, double radius) -> Answer {
    seen_height = height;
    seen = std::move(cards);
    seen_radius = radius;
    return Json(nullptr);
  };
  auto r = run("toast_layout", {{"height", 160.5},
                                {"cards", Json::array({Json{{"x", 1}, {"y", 2}, {"w", 3}, {"h", 4}, {"id", "skip"}},
                                                       Json::array({5, 6.5, 7, 8})})},
                                {"radius", 18}});
  ASSERT_TRUE(r->ok()) << r->error();
  EXPECT_EQ(seen_height, 160.5);
  EXPECT_EQ(seen_radius, 18);
  // An assertion, because the lines below index into the list and would read past its end if a
  // card were missing.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].x, 1);
  EXPECT_EQ(seen[0].h, 4);
  EXPECT_EQ(seen[1].y, 6.5);
  EXPECT_EQ(seen[1].h, 8);

  // An empty list of cards is valid and still reaches the body. The call above left two cards in
  // seen, so finding it empty proves that the body ran again.
  EXPECT_TRUE(run("toast_layout", {{"height", 0}, {"cards", Json::array()}, {"radius", 0}})->ok());
  EXPECT_TRUE(seen.empty());
}

TEST_F(DispatcherTest, ToastLayoutRefusesBadCards) {
  int runs = 0;
  bodies().toast_layout = [&](CommandContext&, double, std::vector<lib::Card>, double) -> Answer {
    ++runs;
    return Json(nullptr);
  };
  // Height and radius are good in each call, which leaves the cards as the only possible source of
  // an error.
  auto layout = [](Json cards) { return Json{{"height", 100}, {"cards", cards}, {"radius", 12}}; };
  const std::string prefix = "invalid args `cards` for command `toast_layout`: ";
  EXPECT_EQ(error_of("toast_layout", layout(Json::array({Json{{"x", 1}, {"y", 2}, {"w", 3}}}))),
            prefix + "missing field `h`");
  EXPECT_EQ(error_of("toast_layout", layout(Json::array({Json{{"x", 1}, {"y", "2"}, {"w", 3}, {"h", 4}}}))),
            prefix + "invalid type: string \"2\", expected a number");
  // The outer list is the list of cards and the inner one is a single card, so the length in the
  // message is that of the inner list.
  EXPECT_EQ(error_of("toast_layout", layout(Json::array({Json::array({1, 2, 3})}))),
            prefix + "invalid length 3, expected an array of length 4");
  EXPECT_EQ(error_of("toast_layout", layout(Json::array({Json::array({1, 2, 3, 4, 5})}))),
            prefix + "invalid length 5, expected an array of length 4");
  EXPECT_EQ(error_of("toast_layout", layout(Json::array({"card"}))),
            prefix + "invalid type: string \"card\", expected a card (an object with x, y, w and h, or an array "
                     "of four numbers)");
  // A single object in place of the list is refused, not treated as a list of one.
  EXPECT_EQ(error_of("toast_layout", layout(Json{{"x", 1}})), prefix + "invalid type: map, expected a list of cards");
  EXPECT_EQ(runs, 0);
}

// A missing connection and an explicit null both reach the body as an empty optional. A record
// needs server, room and key as strings, and other fields in it are ignored.
TEST_F(DispatcherTest, WatchConnectTakesARecordNullOrNothing) {
  std::vector<std::optional<lib::WatchConnection>> seen;
  bodies().watch_connect = [&](CommandContext&, std::optional<lib::WatchConnection> c) -> Answer {
    seen.push_back(std::move(c));
    return Json(nullptr);
  };
  EXPECT_TRUE(run("watch_connect", Json::object())->ok());
  EXPECT_TRUE(run("watch_connect", {{"connection", nullptr}})->ok());
  EXPECT_TRUE(
      run("watch_connect", {{"connection", {{"server", "https://s"}, {"room", "r"}, {"key", "k"}, {"extra", 1}}}})
          ->ok());
  // Asserted before indexing. The order of the entries is that of the calls, since each run()
  // waits for its answer before the next begins.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_FALSE(seen[0].has_value());
  EXPECT_FALSE(seen[1].has_value());
  ASSERT_TRUE(seen[2].has_value());
  EXPECT_EQ(seen[2]->server, "https://s");
  EXPECT_EQ(seen[2]->room, "r");
  EXPECT_EQ(seen[2]->key, "k");

  const std::string prefix = "invalid args `connection` for command `watch_connect`: ";
  EXPECT_EQ(error_of("watch_connect", {{"connection", {{"server", "s"}, {"room", "r"}}}}), prefix + "missing field `key`");
  EXPECT_EQ(error_of("watch_connect", {{"connection", {{"server", 1}, {"room", "r"}, {"key", "k"}}}}),
            prefix + "invalid type: integer `1`, expected a string");
  EXPECT_EQ(error_of("watch_connect", {{"connection", "room"}}),
            prefix + "invalid type: string \"room\", expected a connection (an object with server, room and key) or null");
  // Still three, because none of the refused connections reached the body.
  EXPECT_EQ(seen.size(), 3u);
}

// When the arguments as a whole have the wrong shape there is no key to name, so the message
// mentions only the command. The check also applies to pending, whose body takes no arguments.
TEST_F(DispatcherTest, ArgumentsThatAreNotAnObject) {
  EXPECT_EQ(error_of("notify", Json::array({"t", "b"})),
            "invalid args for command `notify`: invalid type: sequence, expected an object of named arguments");
  EXPECT_EQ(error_of("pending", Json(3)),
            "invalid args for command `pending`: invalid type: integer `3`, expected an object of named arguments");
  EXPECT_EQ(run("toast_glass", nullptr)->value(), Json(false));  // null: no arguments
}

TEST_F(DispatcherTest, UnknownKeysAreIgnored) {
  // Kind with a capital is an unknown key and not a second kind. Its value 1 would be a type error
  // if the two were confused.
  EXPECT_EQ(run("haptic", {{"kind", "light"}, {"strength", 9}, {"Kind", 1}})->value(), Json(nullptr));
  EXPECT_EQ(run("toast_glass", {{"anything", Json::array({1, 2})}})->value(), Json(false));
}

TEST_F(DispatcherTest, HugeStringsPassWholeButAreCutInErrors) {
  // 8 MiB, or 8388608 bytes, which must arrive in the body without being shortened.
  std::string huge(8 * 1024 * 1024, 'a');
  std::size_t seen = 0;
  bodies().secret_set = [&](CommandContext&, lib::Deferred reply, std::string name, std::string value) {
    seen = name.size() + value.size();
    reply(Json(nullptr));
  };
  EXPECT_TRUE(run("secret_set", {{"name", "openai"}, {"value", huge}})->ok());
  // The 6 is the length of openai, the other string counted by the body.
  EXPECT_EQ(seen, huge.size() + 6);

  std::string error = error_of("speech_stop", {{"keep", huge}});
  // With the limit of 200 characters checked further down, the message has 69 bytes before the
  // text, 200 of text and 24 after it, 293 in all. The bound leaves room for small changes of
  // wording.
  EXPECT_LT(error.size(), 400u);
  EXPECT_TRUE(error.ends_with("aaa...\", expected a boolean")) << error;

  // Cut by characters, so multi-byte text stays valid.
  std::string wide;
  // Each of the 300 characters takes two bytes. Keeping 200 characters means 400 bytes, whereas a
  // cut at 200 bytes would show only 100 of them.
  for (int i = 0; i < 300; ++i) wide += "\xC3\xA9";  // é
  std::string cut = error_of("speech_stop", {{"keep", wide}});
  std::string shown;
  for (int i = 0; i < 200; ++i) shown += "\xC3\xA9";
  // The quotes on both sides pin the length: one character more or fewer would not match.
  EXPECT_NE(cut.find("\"" + shown + "...\""), std::string::npos) << cut;
  EXPECT_NO_THROW(Json(cut).dump());  // valid UTF-8
}

// An error that a body returns is passed on word for word. An exception is replaced by a general
// sentence that names the command but leaves out the exception's own text.
TEST_F(DispatcherTest, BodyErrorsAndFailuresReachThePage) {
  bodies().secret_get = [](CommandContext&, lib::Deferred reply, std::string) {
    reply(shell::fail("The keychain refused: locked."));
  };
  EXPECT_EQ(error_of("secret_get", {{"name", "openai"}}), "The keychain refused: locked.");

  // Throws without ever using its reply, so the dispatcher has to give the answer itself or the
  // page would wait forever.
  bodies().secret_delete = [](CommandContext&, lib::Deferred, std::string) { throw std::runtime_error("boom"); };
  EXPECT_EQ(error_of("secret_delete", {{"name", "openai"}}), "Something went wrong running secret_delete.");

  // The same rule for a body that returns its answer instead of receiving a reply object.
  bodies().permissions = [](CommandContext&) -> Answer { throw std::runtime_error("late boom"); };
  EXPECT_EQ(error_of("permissions", Json::object()), "Something went wrong running permissions.");

  // An empty entry in the table gets an answer of its own, different from the default message of
  // notify.
  bodies().notify = nullptr;
  EXPECT_EQ(error_of("notify", {{"title", "t"}, {"body", "b"}}), "notify is not supported");
}

TEST_F(DispatcherTest, AsyncCommandAnswersAfterReturningWhileALaterSyncCallAnswersFirst) {
  // Holds the schedule body back until the test lets it go. If an assertion ends the test early,
  // destroying the promise also makes the future ready, so the worker is not left blocked.
  std::promise<void> release;
  // Shared, because the lambda keeps a copy of the gate and the body table is itself copied, which
  // a plain future would not allow.
  auto gate = release.get_future().share();
  std::thread::id body_thread;
  bodies().schedule = [&, gate](CommandContext&, std::string, std::string, std::string, double, bool) -> Answer {
    body_thread = std::this_thread::get_id();
    gate.wait();
    return Json(nullptr);
  };
  bodies().secret_get = [](CommandContext&, lib::Deferred reply, std::string) { reply(Json("sk-1")); };
  bodies().pending = [](CommandContext&) -> Answer { return Json::array({"quorbel:a:b"}); };

  auto log = std::make_shared<fakes::AnswerLog>();
  std::shared_ptr<RecordingResponder> slow, quick, other_async;
  auto slow_call = make_call("schedule",
                             {{"id", "quorbel:1:x"}, {"title", "t"}, {"body", "b"}, {"at", 1}, {"repeating", false}},
                             "main", &slow);
  // Log and name are set before the call is dispatched, since deliver() reads them and may run on
  // another thread as soon as the handler is invoked.
  slow->log = log;
  slow->name = "schedule";
  ASSERT_TRUE(lib::invoke_handler(slow_call, app));
  // Not a race: the body cannot get past the gate before release is set, so no answer can exist
  // yet.
  EXPECT_FALSE(slow->has_answer());  // returned without waiting

  auto quick_call = make_call("secret_get", {{"name", "openai"}}, "main", &quick);
  quick->log = log;
  quick->name = "secret_get";
  ASSERT_TRUE(lib::invoke_handler(quick_call, app));
  EXPECT_TRUE(quick->has_answer());  // sync: answered before returning
  EXPECT_EQ(quick->answered_on(), std::this_thread::get_id());

  auto other_call = make_call("pending", Json::object(), "main", &other_async);
  other_async->log = log;
  other_async->name = "pending";
  ASSERT_TRUE(lib::invoke_handler(other_call, app));
  // Waiting here fixes the order of the log, because schedule is released only after pending has
  // been answered. It also shows that one blocked body does not hold up other asynchronous
  // commands.
  ASSERT_TRUE(other_async->wait());  // another async call is served meanwhile
  EXPECT_EQ(other_async->value(), Json::array({"quorbel:a:b"}));
  EXPECT_FALSE(slow->has_answer());

  release.set_value();
  ASSERT_TRUE(slow->wait());
  EXPECT_TRUE(slow->ok());
  EXPECT_NE(body_thread, std::this_thread::get_id());
  // Each name is logged before its answer becomes visible to wait(), so the list is complete by
  // now.
  EXPECT_EQ(log->names(), (std::vector<std::string>{"secret_get", "pending", "schedule"}));
}

// The handler returns true although the arguments are bad. Its return value only says that the
// name is known, and the error arrives through the responder.
TEST_F(DispatcherTest, AsyncArgumentErrorsAreAnsweredByTheTask) {
  std::shared_ptr<RecordingResponder> r;
  auto call = make_call("schedule", {{"id", 1}}, "main", &r);
  ASSERT_TRUE(lib::invoke_handler(call, app));
  ASSERT_TRUE(r->wait());
  EXPECT_EQ(r->error(), "invalid args `id` for command `schedule`: invalid type: integer `1`, expected a string");
  // The argument error must be the only answer, with no second delivery after it.
  EXPECT_EQ(r->deliveries(), 1);
}

// Uses a window other than the default main, so the name in the context must have come from the
// call. The app is compared by address to show that the context refers to the same object and not
// to a copy.
TEST_F(DispatcherTest, SpeechStartSeesTheCallingWindow) {
  std::string seen;
  bodies().speech_start = [&](CommandContext& ctx, std::string locale) -> Answer {
    seen = ctx.window + " " + locale;
    EXPECT_EQ(&ctx.app, &app);
    return Json(nullptr);
  };
  EXPECT_TRUE(run("speech_start", {{"locale", "en-GB"}}, "popover")->ok());
  EXPECT_EQ(seen, "popover en-GB");
}

}  // namespace
