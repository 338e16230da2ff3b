/*
 * Sends commands by name through the invoke handler to show that each one used here reaches its
 * body with its arguments decoded. The fixture adds the command bodies to the shared table on top
 * of the reminders setup and undoes both in reverse order. One test follows a reminder from being
 * scheduled, through being shown as a card, to the response queued for the page.
 */
#include "toast/command-bodies.hpp"

#include <gtest/gtest.h>

#include <future>

#include "reminders-fixture.hpp"

namespace {

using namespace toast_test;

// Turns the one answer of a call into a future. A promise can be set only once, so a second answer
// would throw.
class PromiseResponder : public shell::Responder {
 public:
  std::promise<shell::Result<shell::Json>> promise;

 protected:
  void deliver(shell::Result<shell::Json> result) override { promise.set_value(std::move(result)); }
};

class CommandBodiesTest : public RemindersTest {
 protected:
  void SetUp() override {
    RemindersTest::SetUp();
    saved = lib::command_bodies();
    toast::install_command_bodies(lib::command_bodies());
  }
  void TearDown() override {
    lib::command_bodies() = saved;
    RemindersTest::TearDown();
  }
  shell::Result<shell::Json> call(const std::string& command, shell::Json args, const std::string& window = "main") {
    auto responder = std::make_shared<PromiseResponder>();
    auto future = responder->promise.get_future();
    shell::Call c{command, std::move(args), window, responder};
    EXPECT_TRUE(lib::invoke_handler(c, app));
    // Gives up after five seconds with an error, so a command that doesn't answer fails the test
    // instead of hanging it.
    if (future.wait_for(std::chrono::seconds(5)) != std::future_status::ready) return shell::fail("no answer");
    return future.get();
  }
  lib::CommandBodies saved;
};

TEST_F(CommandBodiesTest, CommandsReachTheirBodiesThroughTheDispatcher) {
  auto scheduled = call("schedule", {{"id", "quorbel:a:1"}, {"title", "T"}, {"body", "B"}, {"at", kT0 + 60'000.5}, {"repeating", false}});
  ASSERT_TRUE(scheduled.ok()) << scheduled.error();
  EXPECT_EQ(call("pending", shell::Json::object()).value().dump(), R"(["quorbel:a:1"])");

  {
    // Puts the card on show directly, without waiting for the reminder to fall due.
    std::lock_guard lock(r().shown.mutex);
    r().shown.items = {item("quorbel:a:1", kT0)};
  }
  app.add_window("toast").monitor = shell::Monitor{"m", {0, 0, 1000, 800}, 1};
  // The two cards use the two accepted shapes: an object with x, y, w and h, and a plain array of
  // four numbers.
  ASSERT_TRUE(call("toast_layout", {{"height", 90}, {"cards", {{{"x", 1}, {"y", 2}, {"w", 3}, {"h", 4}}, {5, 6, 7, 8}}}, {"radius", 16}},
                   "toast")
                  .ok());
  EXPECT_TRUE(app.fake("toast").visible);
  EXPECT_EQ(call("toasts", shell::Json::object(), "toast").value().size(), 1u);
  ASSERT_TRUE(call("toast_act", {{"id", "quorbel:a:1"}, {"kind", "done"}}, "toast").ok());
  // The queued id is only the middle part of the identifier: quorbel:a:1 gives a.
  EXPECT_EQ(call("reminder_responses", shell::Json::object()).value().dump(),
            R"([{"id":"a","kind":"done","until":null}])");
}

}  // namespace
