/*
 * Checks how the bridge routes a page's call and that the caller gets one clear answer. Names
 * starting with plugin: must be granted to the calling window and then need a registered handler,
 * while other names go to the app's own commands. The fixture registers three small handlers,
 * sends calls through send() and reads the outcome from a recording responder.
 */
#include "shell/bridge.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>

#include "fakes/fake-app.hpp"
#include "fakes/recording-responder.hpp"
#include "lib/dispatcher.hpp"

namespace {

using fakes::make_call;
using fakes::RecordingResponder;
using shell::Json;

class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The command bodies are shared by the whole process and a test may replace one, so they are
    // copied here and put back in TearDown.
    saved_ = lib::command_bodies();
    services.add("plugin:fs|read_text_file", [this](shell::ServiceCall sc) {
      ++fs_runs;
      last_args = sc.call.args;
      sc.call.responder->resolve(Json("contents"));
    });
    services.add("plugin:event|listen", [](shell::ServiceCall sc) { sc.call.responder->resolve(Json(7)); });
    // Throws without answering, so an answer to this command has to come from the bridge.
    services.add("plugin:event|emit", [](shell::ServiceCall) { throw std::runtime_error("boom"); });
  }
  void TearDown() override {
    // Settling comes first so that the shared bodies are not replaced while a test's command may
    // still be using them.
    app.settle();
    lib::command_bodies() = saved_;
  }

  // make_call stores the call's responder in r, which lets the test inspect the answer after
  // handle() returns, or wait for it.
  std::shared_ptr<RecordingResponder> send(std::string command, Json args, std::string window = "main") {
    std::shared_ptr<RecordingResponder> r;
    bridge.handle(make_call(std::move(command), std::move(args), std::move(window), &r));
    return r;
  }

  fakes::FakeApp app;
  shell::Services services;
  // Members are built in the order they are declared, so app and services must stay above the
  // bridge that uses them. Handlers are added only in SetUp, after the bridge exists, and it still
  // has to find them.
  shell::Bridge bridge{app, shell::Grants(config::generated_context({})), services};
  int fs_runs = 0;
  Json last_args;
  lib::CommandBodies saved_;
};

TEST_F(BridgeTest, RefusesAPlatformCommandTheWindowIsNotGranted) {
  auto r = send("plugin:fs|read_text_file", {{"path", "/home/ann/quorbel.json"}}, "toast");
  ASSERT_TRUE(r->has_answer());
  EXPECT_EQ(r->error(), "plugin:fs|read_text_file not allowed on window \"toast\"");
  // The error text alone would not show that the handler stayed untouched; the counter does.
  EXPECT_EQ(fs_runs, 0);

  // This command has no handler either, but the grant is checked first, so the answer does not
  // reveal that.
  auto unknown = send("plugin:shell|execute", Json::object(), "main");
  EXPECT_EQ(unknown->error(), "plugin:shell|execute not allowed on window \"main\"");
}

TEST_F(BridgeTest, RunsAGrantedPlatformCommand) {
  auto r = send("plugin:fs|read_text_file", {{"path", "/home/ann/quorbel.json"}}, "main");
  EXPECT_EQ(r->value(), Json("contents"));
  EXPECT_EQ(fs_runs, 1);
  EXPECT_EQ(last_args, (Json{{"path", "/home/ann/quorbel.json"}}));
  EXPECT_EQ(send("plugin:event|listen", Json::object(), "toast")->value(), Json(7));
}

TEST_F(BridgeTest, GrantedWithoutAHandlerIsNotSupported) {
  // The reverse case: the window has the grant but no handler is registered, which gives a
  // different error.
  auto r = send("plugin:tray|set_temp_dir_path", Json::object(), "main");
  EXPECT_EQ(r->error(), "plugin:tray|set_temp_dir_path is not supported");
}

TEST_F(BridgeTest, AThrowingHandlerStillAnswers) {
  auto r = send("plugin:event|emit", Json::object(), "main");
  ASSERT_TRUE(r->has_answer());
  EXPECT_FALSE(r->ok());
  // One delivery exactly: the exception becomes an error answer and is not answered twice.
  EXPECT_EQ(r->deliveries(), 1);
}

TEST_F(BridgeTest, OwnCommandsGoToTheDispatcher) {
  EXPECT_EQ(send("toast_glass", Json::object(), "toast")->value(), Json(false));
  EXPECT_EQ(send("haptic", {{"kind", "medium"}}, "popover")->value(), Json(nullptr));
}

TEST_F(BridgeTest, UnknownOwnCommandIsNotFound) {
  // Names match exactly, so a different case, a hyphen or a trailing space makes them unknown. The
  // capital P keeps the last one from counting as a platform command, and it gets the not found
  // text instead of the grant error.
  for (const char* name : {"Notify", "NOTIFY", "toast-layout", "toast_Glass", "secret-get", "notify ", "",
                           "Plugin:fs|read_text_file"}) {
    // The name is looked up before the arguments are judged: an array or a string still gives not
    // found, not invalid args.
    for (const Json& args : {Json::object(), Json::array({1}), Json("x")}) {
      auto r = send(name, args, "main");
      ASSERT_TRUE(r->has_answer()) << name;
      EXPECT_EQ(r->error(), std::string("Command ") + name + " not found") << args;
    }
  }
}

TEST_F(BridgeTest, NullArgumentsCountAsNone) {
  EXPECT_EQ(send("toast_glass", nullptr)->value(), Json(false));
  EXPECT_EQ(send("plugin:fs|read_text_file", nullptr)->value(), Json("contents"));
  // The handler receives an empty object, so it does not have to deal with null itself.
  EXPECT_EQ(last_args, Json::object());
}

TEST_F(BridgeTest, ArgumentsThatAreNotAnObjectAreRefused) {
  auto r = send("haptic", Json::array({"medium"}));
  EXPECT_EQ(r->error(),
            "invalid args for command `haptic`: invalid type: sequence, expected an object of named arguments");
  auto s = send("plugin:fs|read_text_file", Json("path"));
  EXPECT_EQ(s->error(),
            "invalid args for command `plugin:fs|read_text_file`: invalid type: string \"path\", expected an "
            "object of named arguments");
  // The window has the grant for this command, so it is the shape of the arguments that keeps the
  // handler from running.
  EXPECT_EQ(fs_runs, 0);
}

TEST_F(BridgeTest, AsyncCommandAnswersLater) {
  std::promise<void> release;
  // A shared future can be copied, so the lambda that holds it can be copied too.
  auto gate = release.get_future().share();
  lib::command_bodies().pending = [gate](lib::CommandContext&) -> lib::Answer {
    gate.wait();
    return Json::array({"quorbel:a:b"});
  };
  auto r = send("pending", Json::object());
  // The body is still blocked on the gate. Had it run on the calling thread, send() would never
  // have returned.
  EXPECT_FALSE(r->has_answer());
  release.set_value();
  ASSERT_TRUE(r->wait());
  EXPECT_EQ(r->value(), Json::array({"quorbel:a:b"}));
}

TEST_F(BridgeTest, ACallWithoutAResponderIsDropped) {
  shell::Call call{"toast_glass", Json::object(), "main", nullptr};
  bridge.handle(call);  // nothing to answer, nothing to crash
  SUCCEED();
}

TEST_F(BridgeTest, AnInjectedCommandHandlerReplacesTheDispatcher) {
  int seen = 0;
  // The grants are empty, yet ping is answered: an app's own command is not held to the platform
  // grants.
  shell::Bridge custom(app, shell::Grants(), services, [&](shell::Call& call, shell::App&) {
    ++seen;
    // Returning false means the command was not taken, and the bridge then answers not found.
    // toast_glass gets that answer although the usual dispatcher knows it, so there is no second
    // attempt there.
    if (call.command != "ping") return false;
    call.responder->resolve(Json("pong"));
    return true;
  });
  std::shared_ptr<RecordingResponder> a, b;
  custom.handle(make_call("ping", Json::object(), "main", &a));
  custom.handle(make_call("toast_glass", Json::object(), "main", &b));
  EXPECT_EQ(a->value(), Json("pong"));
  EXPECT_EQ(b->error(), "Command toast_glass not found");
  EXPECT_EQ(seen, 2);
}

}  // namespace
