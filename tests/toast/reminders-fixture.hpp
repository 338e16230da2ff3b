/*
 * Gives the reminders tests a common base that fills the process-wide reminders object with
 * in-memory services before each test and empties it afterwards. The fixture keeps its own
 * pointers to those services, so a test can steer them and inspect what the commands did to them.
 * Helpers build requests, cards and command contexts with fixed default content.
 */
#pragma once
// A reminders side wired to in-memory platform pieces: a centre with its own thread, a clock
// that moves only when told, defaults in memory, and a fake app with its main window.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fakes/fake-app.hpp"
#include "lib/app-handle.hpp"
#include "lib/command-context.hpp"
#include "platform/memory-notification-centre.hpp"
#include "toast/reminders.hpp"

namespace toast_test {

class RecordingSound : public platform::Sound {
 public:
  void play(const std::string& name) override {
    // Locked because a sound may be played from another thread than the test's.
    std::lock_guard lock(mutex);
    played.push_back(name);
  }
  std::mutex mutex;
  std::vector<std::string> played;
};

class FakeFrontApp : public platform::FrontApp {
 public:
  std::uint32_t frontmost_pid() override { return front; }
  // Notes the process id and reports success each time, without changing front.
  bool activate(std::uint32_t pid) override {
    activated.push_back(pid);
    return true;
  }
  std::uint32_t front = 0;
  std::vector<std::uint32_t> activated;
};

// 2026-03-14 09:00:00 UTC, a plain start time.
inline constexpr std::int64_t kT0 = 1'773'478'800'000;

class RemindersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes first, because the centre is built on the same clock.
    clock = std::make_shared<platform::ManualClock>(kT0);
    centre = std::make_shared<platform::MemoryNotificationCentre>(clock);
    defaults = std::make_shared<platform::MemoryUserDefaults>();
    sound = std::make_shared<RecordingSound>();
    front = std::make_shared<FakeFrontApp>();
    toast::Services s;
    s.centre = centre;
    s.defaults = defaults;
    s.clock = clock;
    s.sound = sound;
    s.front_app = front;
    // Kept short so that tests with a silent centre finish quickly.
    s.deadlines = {std::chrono::milliseconds(300), std::chrono::milliseconds(300), std::chrono::milliseconds(300)};
    toast::reminders().reset(std::move(s));
    app.add_window("main");
    // Points at a member of the fixture, so TearDown has to clear it before the app is destroyed.
    lib::APP_HANDLE = &app;
  }
  void TearDown() override {
    // Empty services release the clock, centre and the rest, so no state is carried into the next
    // test.
    toast::reminders().reset({});
    lib::APP_HANDLE = nullptr;
  }

  toast::Reminders& r() { return toast::reminders(); }
  lib::CommandContext ctx(const std::string& window = "main") { return lib::CommandContext{app, window}; }

  platform::NotificationRequest request(const std::string& id, std::int64_t at_ms, const std::string& title = "Call",
                                        const std::string& category = "reminder") {
    // The true asks for the default sound; "Work" is the body in every request built here.
    return platform::NotificationRequest{id, {title, "Work", true, category}, platform::CalendarTrigger::at_ms(static_cast<double>(at_ms))};
  }
  void add(const platform::NotificationRequest& req) {
    centre->add(req, nullptr);
    // Once this returns, the request is in the centre and a test can read it back without waiting.
    centre->flush();
  }
  toast::ToastItem item(const std::string& id, double at, const std::string& title = "Call") {
    // The request has no trigger, so the time of the card comes only from at.
    return toast::toast_item_from(platform::NotificationRequest{id, {title, "Work", true, "reminder"}, std::nullopt}, at);
  }

  fakes::FakeApp app;
  std::shared_ptr<platform::ManualClock> clock;
  std::shared_ptr<platform::MemoryNotificationCentre> centre;
  std::shared_ptr<platform::MemoryUserDefaults> defaults;
  std::shared_ptr<RecordingSound> sound;
  std::shared_ptr<FakeFrontApp> front;
};

}  // namespace toast_test
