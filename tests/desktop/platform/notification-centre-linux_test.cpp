// The Linux notification centre against the fake server (tests/e2e/fakes/notification-server.py)
// on a private bus that this test starts and stops.
#include "platform/linux/notification-centre-linux.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "desktop/support.hpp"
#include "fakes/test-files.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::NotificationRequest;

using desktop_test::Child;

// Request times are wall-clock milliseconds since the epoch, so the tests compute them from
// system_clock. Timeouts use steady_clock instead, which a clock change can't move.
std::int64_t wall_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Polls every 20 ms without running a main loop. The condition is tested before the time, so it
// gets at least one try even with a zero timeout, and one more after the last sleep.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s) {
  auto until = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// Records what the centre reports and answers will_present with options, which decides how the
// notification is shown. The mutex guards both lists, so the centre may call from another thread
// while a test polls the copies from presented_now and responses_now.
class Delegate : public platform::NotificationDelegate {
 public:
  explicit Delegate(unsigned options) : options(options) {}
  void will_present(const platform::DeliveredNotification& n, std::function<void(unsigned)> completion) override {
    {
      std::lock_guard lock(mutex);
      presented.push_back(n.request.identifier);
    }
    // Called after the lock is released. The mutex is not recursive, so a completion that led back
    // into this delegate would otherwise deadlock.
    completion(options);
  }
  void did_receive_response(const platform::NotificationResponse& r, std::function<void()> completion) override {
    {
      std::lock_guard lock(mutex);
      // The pair is the request's identifier, then the action's.
      responses.emplace_back(r.notification.request.identifier, r.action_identifier);
    }
    completion();
  }
  std::vector<std::string> presented_now() {
    std::lock_guard lock(mutex);
    return presented;
  }
  std::vector<std::pair<std::string, std::string>> responses_now() {
    std::lock_guard lock(mutex);
    return responses;
  }
  unsigned options;
  std::mutex mutex;
  std::vector<std::string> presented;
  std::vector<std::pair<std::string, std::string>> responses;
};

// The bus lasts for the suite, but each test has its own folder and starts the fake server only if
// it calls start_server. A test that doesn't runs with no notification server on the bus, which
// some of them rely on.
class LinuxCentreTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { address = desktop_test::start_session_bus(bus()); }
  static void TearDownTestSuite() { bus().stop(); }
  static Child& bus() {
    static Child child;
    return child;
  }
  static inline std::string address;

  void SetUp() override {
    if (address.empty()) GTEST_SKIP() << "no dbus-daemon";
    dir = fakes::test_dir("centre");
    fs::create_directories(dir);
  }
  // Also runs after a skip in SetUp and for tests without a server, when control is still null.
  void TearDown() override {
    server.stop();
    if (control) g_object_unref(control);
    fs::remove_all(dir);
  }

  // Waits for the fake to print "ready", then opens a second connection, control, through which
  // the test questions the fake. The centre makes its own connection from bus_address.
  bool start_server() {
    std::string ready;
    std::vector<std::string> argv{"/usr/bin/python3", desktop_test::e2e_fake("notification-server.py").string(),
                                  "--address", address};
    if (!server.start(argv, &ready) || ready != "ready") return false;
    control = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    return control != nullptr;
  }

  // Fetches the calls the fake has recorded so far, oldest first, as a JSON array sent in one
  // string. A failed D-Bus call gives an empty array.
  shell::Json calls() {
    GVariant* v = g_dbus_connection_call_sync(control, "com.quorbel.Test.NotificationServer", "/Control",
                                              "com.quorbel.Test.NotificationServer", "Calls", nullptr,
                                              G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (!v) return shell::Json::array();
    const char* s;
    // "&s" borrows the text from v, so it must be parsed before v is released.
    g_variant_get(v, "(&s)", &s);
    auto out = shell::Json::parse(s);
    g_variant_unref(v);
    return out;
  }
  // Makes the fake act as if the user had chosen the action key on popup id. A failed call and a
  // refusal both answer false.
  bool invoke(std::uint32_t id, const char* key) {
    GVariant* v = g_dbus_connection_call_sync(control, "com.quorbel.Test.NotificationServer", "/Control",
                                              "com.quorbel.Test.NotificationServer", "InvokeAction",
                                              g_variant_new("(us)", id, key), G_VARIANT_TYPE("(b)"),
                                              G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (!v) return false;
    // g_variant_get writes a gboolean, which is an int, so a bool would be too small to receive
    // it.
    gboolean ok;
    g_variant_get(v, "(b)", &ok);
    g_variant_unref(v);
    return ok;
  }

  // Each centre opens the same file in dir, so destroying one and making another stands for a
  // restart of the app.
  std::unique_ptr<platform::LinuxNotificationCentre> centre() {
    platform::LinuxCentreOptions o;
    o.file = dir / "notifications.json";
    o.bus_address = address;
    return std::make_unique<platform::LinuxNotificationCentre>(o);
  }

  // Turns a callback answer into a return value: ask_centre gets a sender to pass into its
  // callback, and wait blocks for up to 3 seconds. With no answer the test is marked failed and a
  // default T comes back, so the caller can go on.
  template <class T, class Ask>
  T ask(Ask ask_centre) {
    platform::CentreWait<T> wait(3s);
    ask_centre(wait.take_sender());
    auto answer = wait.wait();
    EXPECT_TRUE(answer.ok());
    return answer.ok() ? answer.value() : T{};
  }
  std::vector<std::string> pending_ids(platform::NotificationCentre& c) {
    return ask<std::vector<std::string>>([&](auto sender) {
      c.pending_requests([sender](std::vector<NotificationRequest> list) {
        std::vector<std::string> ids;
        for (auto& r : list) ids.push_back(r.identifier);
        sender.send(ids);
      });
    });
  }
  std::vector<std::string> delivered_ids(platform::NotificationCentre& c) {
    return ask<std::vector<std::string>>([&](auto sender) {
      c.delivered_notifications([sender](std::vector<platform::DeliveredNotification> list) {
        std::vector<std::string> ids;
        for (auto& d : list) ids.push_back(d.request.identifier);
        sender.send(ids);
      });
    });
  }
  // True when the centre answers without an error. The outer optional tells whether an answer
  // came, the inner one whether it was an error. Success is an outer value holding an empty inner
  // one, which value_or passes on as empty, so the result is true. A timeout leaves the outer one
  // empty, "no answer" takes its place, and the result is false.
  bool add(platform::NotificationCentre& c, NotificationRequest r) {
    return !ask<std::optional<std::optional<std::string>>>([&](auto sender) {
              c.add(std::move(r), [sender](std::optional<std::string> error) { sender.send(error); });
            }).value_or("no answer");
  }
  // A time already past is allowed: several tests pass 0 or a moment ago to have the request fall
  // due at once.
  NotificationRequest request(const std::string& id, std::int64_t at_ms, const std::string& category = "reminder") {
    return NotificationRequest{id, {"Call Ann", "Work", true, category}, platform::CalendarTrigger::at_ms(at_ms)};
  }

  fs::path dir;
  Child server;
  GDBusConnection* control = nullptr;
};

TEST_F(LinuxCentreTest, PendingRequestSurvivesARestartAndFallsDueAtTheNextStart) {
  const std::int64_t at = wall_ms() + 1500;
  {
    // The inner block destroys this centre, so what the next one knows must come from the file.
    auto c = centre();
    ASSERT_TRUE(add(*c, request("quorbel:a:1", at)));
    ASSERT_TRUE(add(*c, request("quorbel:b:1", at + 3'600'000)));
  }
  // If the block above took 200 ms, this sleeps 1500 - 200 + 100 = 1400 ms and ends 100 ms after
  // the first request's time. The second is due an hour later and must stay pending.
  std::this_thread::sleep_for(std::chrono::milliseconds(at - wall_ms() + 100));  // due while "not running"
  auto c = centre();
  EXPECT_EQ(pending_ids(*c), (std::vector<std::string>{"quorbel:a:1", "quorbel:b:1"}));  // no delegate yet
  auto delegate = std::make_shared<Delegate>(platform::presentation::kList);
  c->set_delegate(delegate);
  EXPECT_TRUE(eventually([&] { return delivered_ids(*c) == std::vector<std::string>{"quorbel:a:1"}; }));
  EXPECT_EQ(pending_ids(*c), std::vector<std::string>{"quorbel:b:1"});
  // Missed while closed: it pops up as it would have then; the delegate is not asked.
  EXPECT_TRUE(delegate->presented_now().empty());
  // The old centre goes first, so that the next one has just the file to learn from.
  c.reset();
  // The delivered list is kept too.
  auto again = centre();
  EXPECT_EQ(delivered_ids(*again), std::vector<std::string>{"quorbel:a:1"});
}

TEST_F(LinuxCentreTest, ListOnlyMakesNoPopupOtherwiseTheCategoryActionsAreOffered) {
  ASSERT_TRUE(start_server());
  auto c = centre();
  auto delegate = std::make_shared<Delegate>(platform::presentation::kList);
  c->set_delegate(delegate);
  c->set_categories({{"reminder", {{"done", "Mark done"}, {"hour", "Remind me in 1 hour"}, {"tomorrow", "Remind me tomorrow"}}},
                     {"reminder-repeating", {{"done", "Mark done"}}}});
  // Due a second ago, so it is delivered straight away. With kList alone it must reach the
  // delivered list without a call to the server.
  ASSERT_TRUE(add(*c, request("quorbel:quiet:1", wall_ms() - 1000)));
  EXPECT_TRUE(eventually([&] { return delivered_ids(*c).size() == 1; }));
  // A popup that must not come can't be polled for, so it gets a fixed time to appear.
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(calls().empty());

  // The delegate hands over its current options at each will_present, so the next request is
  // presented differently without a new delegate.
  delegate->options = platform::presentation::kBanner | platform::presentation::kList | platform::presentation::kSound;
  ASSERT_TRUE(add(*c, request("quorbel:loud:1", wall_ms() + 800, "reminder-repeating")));
  ASSERT_TRUE(eventually([&] { return calls().size() == 1; }));
  auto notify = calls()[0];
  EXPECT_EQ(notify["method"], "Notify");
  EXPECT_EQ(notify["app_name"], "Quorbel");
  EXPECT_EQ(notify["summary"], "Call Ann");
  EXPECT_EQ(notify["body"], "Work");
  // Actions travel as a flat list of key and label in turn. "default" stands for a click on the
  // popup itself, and "done" is the one action of "reminder-repeating"; the three of "reminder"
  // must not appear.
  EXPECT_EQ(notify["actions"], shell::Json::parse(R"(["default","Open","done","Mark done"])"));
  EXPECT_EQ(notify["hints"]["sound-name"], "message-new-instant");
  EXPECT_EQ(notify["hints"]["desktop-entry"], "com.quorbel.app");
  EXPECT_EQ(delivered_ids(*c), (std::vector<std::string>{"quorbel:quiet:1", "quorbel:loud:1"}));
}

TEST_F(LinuxCentreTest, ActionsComeBackAsResponses) {
  ASSERT_TRUE(start_server());
  auto c = centre();
  auto delegate = std::make_shared<Delegate>(platform::presentation::kBanner);
  c->set_delegate(delegate);
  // Time 0 is long past, so both requests fall due at once.
  ASSERT_TRUE(add(*c, request("quorbel:a:1", 0)));
  ASSERT_TRUE(add(*c, request("quorbel:b:1", 0)));
  ASSERT_TRUE(eventually([&] { return calls().size() == 2; }));
  auto list = calls();
  // The server's ids are matched to the requests by position, so the test counts on the two popups
  // being made in the order they were added.
  std::uint32_t first = list[0]["id"], second = list[1]["id"];
  // "hour" must come back unchanged, while "default" must come back as kDefaultActionIdentifier.
  ASSERT_TRUE(invoke(first, "hour"));
  ASSERT_TRUE(invoke(second, "default"));
  ASSERT_TRUE(eventually([&] { return delegate->responses_now().size() == 2; }));
  auto responses = delegate->responses_now();
  EXPECT_EQ(responses[0], (std::pair<std::string, std::string>{"quorbel:a:1", "hour"}));
  EXPECT_EQ(responses[1], (std::pair<std::string, std::string>{"quorbel:b:1", platform::kDefaultActionIdentifier}));
}

TEST_F(LinuxCentreTest, WithdrawingClosesThePopup) {
  ASSERT_TRUE(start_server());
  auto c = centre();
  c->set_delegate(std::make_shared<Delegate>(platform::presentation::kBanner));
  ASSERT_TRUE(add(*c, request("quorbel:a:1", 0)));
  ASSERT_TRUE(eventually([&] { return calls().size() == 1; }));
  // Noted before the removal, to check that the popup closed is the one that was opened.
  std::uint32_t id = calls()[0]["id"];
  c->remove_delivered({"quorbel:a:1"});
  // The first call is the Notify, so the second must be the close.
  ASSERT_TRUE(eventually([&] { return calls().size() == 2; }));
  EXPECT_EQ(calls()[1]["method"], "CloseNotification");
  EXPECT_EQ(calls()[1]["id"], id);
  EXPECT_TRUE(delivered_ids(*c).empty());
}

// Without a server, asking moves the status from NotDetermined to Denied. That is not final: once
// a server runs, asking again succeeds. The new centre reports Authorized without a request of its
// own, so the grant outlives the restart.
TEST_F(LinuxCentreTest, AuthorisationNeedsANotificationServer) {
  auto status = [&](platform::NotificationCentre& c) {
    return ask<platform::AuthorizationStatus>(
        [&](auto sender) { c.authorization_status([sender](platform::AuthorizationStatus s) { sender.send(s); }); });
  };
  auto request_it = [&](platform::NotificationCentre& c) {
    return ask<bool>([&](auto sender) {
      c.request_authorization(6, [sender](bool granted, std::optional<std::string>) { sender.send(granted); });
    });
  };
  auto c = centre();
  EXPECT_EQ(status(*c), platform::AuthorizationStatus::NotDetermined);
  EXPECT_FALSE(request_it(*c));
  EXPECT_EQ(status(*c), platform::AuthorizationStatus::Denied);
  ASSERT_TRUE(start_server());
  EXPECT_TRUE(request_it(*c));
  c.reset();
  auto again = centre();
  EXPECT_EQ(status(*again), platform::AuthorizationStatus::Authorized);
}

TEST_F(LinuxCentreTest, DamagedFileIsSetAsideAndDamagedEntriesSkipped) {
  // The first entry is whole, the second has a word for its time, and the delivered list holds a
  // number where an object belongs. Only the first may be kept. The temporary stream is closed at
  // the end of the statement, so the file is complete before a centre reads it.
  std::ofstream(dir / "notifications.json")
      << R"({"pending":[{"identifier":"quorbel:ok:1","title":"T","body":"B","sound":true,"category":"reminder","at":4102444800},)"
      << R"({"identifier":"quorbel:bad:1","at":"soon"}],"delivered":[7]})";
  {
    auto c = centre();
    EXPECT_EQ(pending_ids(*c), std::vector<std::string>{"quorbel:ok:1"});
    EXPECT_TRUE(delivered_ids(*c).empty());
  }
  // This time the whole text fails to parse. The earlier centre is already gone, so it can't write
  // over the torn file. The new one starts empty and keeps the old content under the ".damaged"
  // name.
  std::ofstream(dir / "notifications.json") << "{ torn";
  auto c = centre();
  EXPECT_TRUE(pending_ids(*c).empty());
  EXPECT_TRUE(fs::exists(dir / "notifications.json.damaged"));
}

}  // namespace

// ---- no reminder is lost across a restart ----

#include "toast/reminder-actions.hpp"
#include "toast/toast-window.hpp"

namespace {

// Three reminders go in by different ways: one held for later, one already due, and one snoozed
// through an action. After the centre is closed and reopened, the held and snoozed ones must be
// pending and the due one delivered.
TEST_F(LinuxCentreTest, SnoozedCopiesAndHandedBackRemindersSurviveARestart) {
  const std::int64_t now = wall_ms();
  {
    std::shared_ptr<platform::NotificationCentre> c = centre();
    toast::Services s;
    s.centre = c;
    // toast::reminders() is shared by the whole process, so it is reset to this test's centre
    // first and emptied again at the end.
    toast::reminders().reset(s);
    toast::reminders().taken_over = true;
    auto item = [](const std::string& id, double at) {
      return toast::toast_item_from(NotificationRequest{id, {"Call", "Work", true, "reminder"}, std::nullopt}, at);
    };
    {
      // The held and due lists have separate mutexes, and each is locked just for its own
      // assignment, so neither is held when the calls below run.
      std::lock_guard lock(toast::reminders().held.mutex);
      toast::reminders().held.items = {item("quorbel:later:1", static_cast<double>(now + 3'600'000))};
    }
    {
      std::lock_guard lock(toast::reminders().due.mutex);
      toast::reminders().due.items = {item("quorbel:due:1", static_cast<double>(now - 1000))};
    }
    // The snooze makes a new request with an identifier of its own instead of reusing
    // "quorbel:snoozed:x".
    toast::handle_reminder_action(toast::reminders(), "quorbel:snoozed:x", "hour", "Call", "Work", "reminder");
    toast::restore_toasts_on_exit();  // waits for the centre's answers
    // Drops the shared state's reference to the centre. The local ones go at the end of the block,
    // so the old centre is destroyed before the next one opens the file.
    toast::reminders().reset({});
  }
  auto c = centre();
  auto pending = pending_ids(*c);
  ASSERT_EQ(pending.size(), 2u);
  // rfind from position 0 is a test for a prefix; the rest of the identifier is generated. The
  // snoozed copy is expected first because it was made before restore_toasts_on_exit handed the
  // held reminder back.
  EXPECT_EQ(pending[0].rfind("quorbel:snoozed:snooze-", 0), 0u);
  EXPECT_EQ(pending[1], "quorbel:later:1");
  EXPECT_EQ(delivered_ids(*c), std::vector<std::string>{"quorbel:due:1"});
}

}  // namespace
