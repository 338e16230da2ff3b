/*
 * Checks how the microphone and notification permissions are read, asked for and opened in the
 * system settings. The fixture replaces the services of the base setup with a set that adds a
 * recording settings panel and a microphone status the tests can change. Commands then run against
 * the in-memory centre, which can grant, stay silent or go unused when the app has no bundle.
 */
#include "toast/permission-commands.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "reminders-fixture.hpp"

namespace {

using namespace toast_test;
using platform::AuthorizationStatus;

class RecordingPanel : public platform::SettingsPanel {
 public:
  shell::Result<void> open(const std::string& pane) override {
    // Recorded before the error is looked at, so failed attempts are listed too.
    opened.push_back(pane);
    if (error) return shell::fail(*error);
    return {};
  }
  std::vector<std::string> opened;
  std::optional<std::string> error;
};

class PermissionCommandsTest : public RemindersTest {
 protected:
  void SetUp() override {
    RemindersTest::SetUp();
    panel = std::make_shared<RecordingPanel>();
    // This reset replaces the base fixture's services entirely. The centre, defaults and clock are
    // passed on again so that the inherited members still point at the ones in use; sound and
    // front app are left out.
    toast::Services s;
    s.centre = centre;
    s.defaults = defaults;
    s.clock = clock;
    s.deadlines.permissions = std::chrono::milliseconds(300);
    s.deadlines.authorize = std::chrono::milliseconds(300);
    s.settings_panel = panel;
    // Captures the fixture, so it must not outlive it; the inherited TearDown resets the services
    // before the members are destroyed.
    s.mic_status = [this] { return mic.load(); };
    toast::reminders().reset(std::move(s));
  }

  std::shared_ptr<RecordingPanel> panel;
  std::atomic<std::int32_t> mic{0};
};

// Statuses outside 0 to 3, such as 7 and -1, read as denied, so an unknown value doesn't pass for
// permission.
TEST(PermissionStates, MapTheSourceValues) {
  for (auto [status, state] : std::vector<std::pair<std::int32_t, std::string>>{
           {0, "ask"}, {1, "denied"}, {2, "denied"}, {3, "allowed"}, {7, "denied"}, {-1, "denied"}})
    EXPECT_EQ(toast::microphone_state(status), state) << status;
  for (auto [status, state] : std::vector<std::pair<AuthorizationStatus, std::string>>{
           {AuthorizationStatus::NotDetermined, "ask"},
           {AuthorizationStatus::Denied, "denied"},
           {AuthorizationStatus::Authorized, "allowed"},
           {AuthorizationStatus::Provisional, "allowed"},
           {AuthorizationStatus::Ephemeral, "allowed"}})
    EXPECT_EQ(toast::notification_state(status), state);
}

TEST_F(PermissionCommandsTest, PermissionsAskThenAllowedOnceAuthorised) {
  auto c = ctx();
  mic = 1;  // restricted
  EXPECT_EQ(toast::permissions(c).value().dump(), R"({"microphone":"denied","notifications":"ask"})");
  auto granted = toast::reminders_authorize(c);
  ASSERT_TRUE(granted.ok());
  EXPECT_EQ(granted.value(), shell::Json(true));
  mic = 3;
  EXPECT_EQ(toast::permissions(c).value().dump(), R"({"microphone":"allowed","notifications":"allowed"})");
  // Reading the permissions twice asked for nothing; the single request came from
  // reminders_authorize.
  EXPECT_EQ(centre->authorization_requests(), 1);
}

TEST_F(PermissionCommandsTest, WithoutABundleNothingIsAsked) {
  app.bundle = false;
  auto c = ctx();
  // Only the notifications need the bundle. The microphone is still read, and its status 0 gives
  // "ask".
  EXPECT_EQ(toast::permissions(c).value().dump(), R"({"microphone":"ask","notifications":"unavailable"})");
  EXPECT_EQ(toast::reminders_authorize(c).value(), shell::Json(false));
  EXPECT_EQ(centre->authorization_requests(), 0);
}

// A silent centre is not an error here: after the 300 ms deadline the state reads as unavailable
// and authorizing answers false.
TEST_F(PermissionCommandsTest, ASilentCentreReadsUnavailableAndRefuses) {
  auto c = ctx();
  centre->set_answering(false);
  EXPECT_EQ(toast::permissions(c).value()["notifications"], "unavailable");
  EXPECT_EQ(toast::reminders_authorize(c).value(), shell::Json(false));
  centre->set_answering(true);
}

TEST_F(PermissionCommandsTest, OpenPrivacySettingsOpensTheTwoPanesOnly) {
  auto c = ctx();
  EXPECT_TRUE(toast::open_privacy_settings(c, "notifications").value().is_null());
  EXPECT_TRUE(toast::open_privacy_settings(c, "microphone").value().is_null());
  // Names are matched exactly, so a capital letter is enough to be refused.
  for (const char* other : {"Notifications", "camera", ""}) {
    auto refused = toast::open_privacy_settings(c, other);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), std::string("No settings page for ") + other);
  }
  // The refused names didn't reach the panel.
  EXPECT_EQ(panel->opened, (std::vector<std::string>{"notifications", "microphone"}));

  // An error from the panel is passed on word for word.
  panel->error = "No such file or directory";
  EXPECT_EQ(toast::open_privacy_settings(c, "notifications").error(), "No such file or directory");
}

}  // namespace
