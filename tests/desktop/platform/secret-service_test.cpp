// The keyring commands against gnome-keyring on a private bus that each test starts and stops.
#include "platform/linux/secret-service.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <filesystem>
#include <fstream>
#include <future>

#include "desktop/support.hpp"
#include "fakes/fake-app.hpp"
#include "fakes/recording-responder.hpp"
#include "fakes/test-files.hpp"
#include "lib/dispatcher.hpp"
#include "lib/secret-commands.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using desktop_test::Child;
using shell::Json;

// A value the tests store and then search for in the captured log, so it must be text that would
// not turn up there by chance.
constexpr const char* kCanary = "canary-5b1e07d2";

// Opens a connection of its own instead of the process's shared session connection, so a test can
// close it freely. The caller releases it; null means the connection failed.
GDBusConnection* connect(const std::string& address) {
  return g_dbus_connection_new_for_address_sync(
      address.c_str(),
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
}

// Asks the bus itself, not the named service, so the question neither needs the service to answer
// nor starts it. A failed call counts as no owner.
bool has_owner(GDBusConnection* bus, const char* name) {
  GVariant* v = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                            "NameHasOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"),
                                            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (!v) return false;
  gboolean owned = FALSE;
  g_variant_get(v, "(b)", &owned);
  g_variant_unref(v);
  return owned;
}

// One private bus for the suite, as the session bus of this process (the library talks to the
// session bus only); each test starts its own keyring daemon on it, or none.
class SecretServiceTest : public ::testing::Test {
 protected:
  // The address must be in the environment before anything here first uses the session bus,
  // because GLib then keeps one shared connection for the process.
  static void SetUpTestSuite() {
    address = desktop_test::start_session_bus(bus);
    if (!address.empty()) session().set("DBUS_SESSION_BUS_ADDRESS", address);
  }
  static void TearDownTestSuite() {
    session().restore();
    bus.stop();
  }
  static desktop_test::EnvOverride& session() {
    static desktop_test::EnvOverride env;
    return env;
  }

  void SetUp() override {
    // Saved before the possible skip, because TearDown still runs after a skip and writes it back.
    saved = lib::command_bodies();
    if (address.empty()) GTEST_SKIP() << "no dbus-daemon";
    dir = fakes::test_dir("keyring");
    fs::create_directories(dir / "data");
    fs::create_directories(dir / "runtime");
    // The XDG base directory rules ask for a runtime directory that only its owner can access.
    fs::permissions(dir / "runtime", fs::perms::owner_all);
    control = connect(address);
    ASSERT_NE(control, nullptr);
  }
  // The order matters. The installed commands were given the store, so the saved ones are put back
  // before the store is released, and the daemon is stopped after that. control stays open until
  // last because it is what tells when the daemon's bus name is gone.
  void TearDown() override {
    lib::command_bodies() = saved;
    store.reset();
    keyring.stop();
    if (control) {
      // The next test starts with no keyring on the bus.
      desktop_test::pump_until([&] { return !has_owner(control, "org.freedesktop.secrets"); }, 10s);
      g_object_unref(control);
    }
    if (!dir.empty()) fs::remove_all(dir);
  }

  // gnome-keyring with its login keyring made and unlocked from a password on standard input.
  bool start_keyring() {
    // Written without a line end, which would otherwise count as part of the password. The stream
    // closes with the statement, so the shell below finds the file complete. That shell uses exec,
    // so the daemon takes over its process and keyring.stop() acts on the daemon itself.
    std::ofstream(dir / "password") << "test-password";
    // It prints nothing here (no component has variables to hand out): wait for its bus name.
    bool started = keyring.start(
        {"sh", "-c",
         "exec env DBUS_SESSION_BUS_ADDRESS=\"$1\" HOME=\"$2\" XDG_DATA_HOME=\"$2/data\" XDG_RUNTIME_DIR=\"$2/runtime\" "
         "gnome-keyring-daemon --foreground --unlock --components=secrets < \"$2/password\"",
         "sh", address, dir.string()});
    if (!started) return false;
    // A started process may not be serving yet; owning the name shows that it can be called.
    return desktop_test::pump_until([&] { return has_owner(control, "org.freedesktop.secrets"); }, 10s);
  }

  // Puts the real secret commands over this store in the shared command table, so it must be
  // called before run. TearDown puts the former table back.
  void use_store(std::chrono::milliseconds deadline = 10s) {
    store = std::make_shared<platform::SecretStore>(platform::make_secret_service(), deadline);
    lib::install_secret_commands(lib::command_bodies(), store);
  }

  // Sends a command through the dispatcher as a page would and returns its answer, whether value
  // or error, for the test to judge. The default patience of 20 s is longer than the store's 10 s
  // deadline, so the store's own timeout error arrives before this wait gives up.
  std::shared_ptr<fakes::RecordingResponder> run(const std::string& command, Json args,
                                                 std::chrono::milliseconds patience = 20s) {
    std::shared_ptr<fakes::RecordingResponder> r;
    auto call = make_call(command, std::move(args), "main", &r);
    EXPECT_TRUE(lib::invoke_handler(call, app));
    EXPECT_TRUE(r->wait(patience)) << command;
    return r;
  }

  // The items of our schema for a name, read straight from the service.
  std::vector<std::string> items_of(const std::string& account) {
    // Goes past the store under test, so a fault there can't hide what is really in the keyring.
    // If the service can't be opened, the list is empty.
    SecretService* service = raw_service();
    if (!service) return {};
    // The table has no free functions and just borrows its strings, so account must stay alive
    // until the search is done.
    GHashTable* attrs = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attrs, (gpointer) "service", (gpointer) platform::kKeychainService);
    g_hash_table_insert(attrs, (gpointer) "account", (gpointer) account.c_str());
    // SECRET_SEARCH_ALL returns every match instead of one, so a duplicate item would show.
    // SECRET_SEARCH_LOAD_SECRETS fetches the values too; without it the items would come without
    // them.
    GList* items = secret_service_search_sync(service, nullptr, attrs,
                                              SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS),
                                              nullptr, nullptr);
    g_hash_table_unref(attrs);
    std::vector<std::string> out;
    for (GList* l = items; l; l = l->next) {
      SecretValue* v = secret_item_get_secret(SECRET_ITEM(l->data));
      gsize n = 0;
      const gchar* bytes = v ? secret_value_get(v, &n) : nullptr;
      // The length is passed along, so a zero byte inside a value doesn't cut it short. An item
      // without a loaded secret gives an empty string.
      out.emplace_back(bytes ? bytes : "", bytes ? n : 0);
      if (v) secret_value_unref(v);
    }
    // The search hands over both the list and its items, so both are released.
    g_list_free_full(items, g_object_unref);
    g_object_unref(service);
    return out;
  }

  // Opens a new service object with a session for transferring secrets. The caller must release
  // it, and null means that it could not be opened.
  SecretService* raw_service() {
    return secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, nullptr, nullptr);
  }

  // Stores raw bytes under our attributes, past the commands' own checks.
  void store_raw(const std::string& account, const std::string& bytes) {
    SecretService* service = raw_service();
    ASSERT_NE(service, nullptr);
    // The schema name and the two attributes have to be the ones the store uses, or secret_get
    // would not find the item. The null name ends the attribute list.
    static const SecretSchema schema = {platform::kSecretSchemaName, SECRET_SCHEMA_NONE,
                                        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    GHashTable* attrs = secret_attributes_build(&schema, "service", platform::kKeychainService, "account",
                                                account.c_str(), nullptr);
    // The length is explicit and the type is plain bytes, so content that is not valid UTF-8 is
    // stored as it stands.
    SecretValue* value = secret_value_new(bytes.data(), gssize(bytes.size()), "application/octet-stream");
    GError* error = nullptr;
    EXPECT_TRUE(secret_service_store_sync(service, &schema, attrs, SECRET_COLLECTION_DEFAULT, "raw", value, nullptr,
                                          &error))
        << (error ? error->message : "");
    g_clear_error(&error);
    secret_value_unref(value);
    g_hash_table_unref(attrs);
    g_object_unref(service);
  }

  // Locks the default collection (gnome-keyring locks without a prompt).
  void lock_default_collection() {
    // Lock takes object paths, so the alias "default" is first turned into the path of its
    // collection.
    GVariant* alias = g_dbus_connection_call_sync(control, "org.freedesktop.secrets", "/org/freedesktop/secrets",
                                                  "org.freedesktop.Secret.Service", "ReadAlias",
                                                  g_variant_new("(s)", "default"), G_VARIANT_TYPE("(o)"),
                                                  G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    ASSERT_NE(alias, nullptr);
    const gchar* path = nullptr;
    // "&o" borrows the path from alias, which therefore must not be released before the path is in
    // the builder.
    g_variant_get(alias, "(&o)", &path);
    GVariantBuilder paths;
    g_variant_builder_init(&paths, G_VARIANT_TYPE("ao"));
    g_variant_builder_add(&paths, "o", path);
    GVariant* locked = g_dbus_connection_call_sync(control, "org.freedesktop.secrets", "/org/freedesktop/secrets",
                                                   "org.freedesktop.Secret.Service", "Lock", g_variant_new("(ao)", &paths),
                                                   G_VARIANT_TYPE("(aoo)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
                                                   nullptr);
    ASSERT_NE(locked, nullptr);
    g_variant_unref(locked);
    g_variant_unref(alias);
  }

  lib::CommandBodies saved;
  fakes::FakeApp app;
  static inline Child bus;
  static inline std::string address;
  Child keyring;
  fs::path dir;
  // The test's own line to the bus, for watching names and locking the collection. It stays null
  // if SetUp skips.
  GDBusConnection* control = nullptr;
  std::shared_ptr<platform::SecretStore> store;
};

TEST_F(SecretServiceTest, NeverSetIsNullSettingTwiceKeepsOneItemAndEmptyRoundTrips) {
  ASSERT_TRUE(start_keyring());
  use_store();
  // A name that was never set is no error: get and delete both succeed with null.
  EXPECT_EQ(run("secret_get", {{"name", "linear"}})->value(), Json(nullptr));
  EXPECT_EQ(run("secret_delete", {{"name", "linear"}})->value(), Json(nullptr));

  EXPECT_TRUE(run("secret_set", {{"name", "linear"}, {"value", "lin_api_first"}})->ok());
  EXPECT_TRUE(run("secret_set", {{"name", "linear"}, {"value", "lin_api_second"}})->ok());
  // Reading the keyring itself shows that the second set replaced the first item; secret_get alone
  // could not tell this from two items.
  EXPECT_EQ(items_of("linear"), std::vector<std::string>{"lin_api_second"});
  EXPECT_EQ(run("secret_get", {{"name", "linear"}})->value(), Json("lin_api_second"));

  // Mixes one-byte, two-byte and four-byte UTF-8 characters.
  const std::string wide = "ключ-\xF0\x9F\x94\x91";
  EXPECT_TRUE(run("secret_set", {{"name", "jira"}, {"value", wide}})->ok());
  EXPECT_EQ(run("secret_get", {{"name", "jira"}})->value(), Json(wide));

  // An empty value is still a stored item, so it must come back as an empty string and not as the
  // null of a missing one.
  EXPECT_TRUE(run("secret_set", {{"name", "asana"}, {"value", ""}})->ok());
  EXPECT_EQ(items_of("asana"), std::vector<std::string>{""});
  EXPECT_EQ(run("secret_get", {{"name", "asana"}})->value(), Json(""));

  EXPECT_EQ(run("secret_delete", {{"name", "linear"}})->value(), Json(nullptr));
  EXPECT_TRUE(items_of("linear").empty());
  EXPECT_EQ(run("secret_get", {{"name", "linear"}})->value(), Json(nullptr));
  EXPECT_EQ(run("secret_get", {{"name", "jira"}})->value(), Json(wide));  // the others stay
}

TEST_F(SecretServiceTest, AnInvalidUtf8ItemGivesTheDecoderError) {
  ASSERT_TRUE(start_keyring());
  use_store();
  // "key-" fills bytes 0 to 3, so the bad byte is at index 4. 0xC3 opens a two-byte character, but
  // "(" can't continue it, hence one invalid byte. The bytes go in through store_raw to get past
  // the commands' own checks.
  store_raw("gemini", std::string("key-\xC3(-tail"));
  EXPECT_EQ(run("secret_get", {{"name", "gemini"}})->error(), "invalid utf-8 sequence of 1 bytes from index 4");
}

TEST_F(SecretServiceTest, ALockedCollectionGivesTheLockedErrorOnGetAndDelete) {
  ASSERT_TRUE(start_keyring());
  use_store();
  // Stored while the keyring is still unlocked, so the errors below come from the lock and not
  // from a missing item.
  ASSERT_TRUE(run("secret_set", {{"name", "openai"}, {"value", kCanary}})->ok());
  lock_default_collection();
  testing::internal::CaptureStderr();
  EXPECT_EQ(run("secret_get", {{"name", "openai"}})->error(), "The keyring is locked. Unlock it and try again.");
  EXPECT_EQ(run("secret_delete", {{"name", "openai"}})->error(), "The keyring is locked. Unlock it and try again.");
  std::string log = testing::internal::GetCapturedStderr();
  // The failure must be logged under the command's name, yet without the stored value.
  EXPECT_NE(log.find("[quorbel] secret_get:"), std::string::npos) << log;
  EXPECT_EQ(log.find(kCanary), std::string::npos) << log;
}

TEST_F(SecretServiceTest, WithNoDaemonTheAnswerComesAtOnce) {
  // Two calls that each ran into the 3 s deadline would take 6 s together, so staying below 6 s
  // shows that at least one was answered without waiting it out.
  use_store(3s);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(run("secret_get", {{"name", "grok"}})->error(),
            "There's no keyring to keep keys in. Start your desktop's keyring and try again.");
  EXPECT_EQ(run("secret_set", {{"name", "grok"}, {"value", "v"}})->error(),
            "There's no keyring to keep keys in. Start your desktop's keyring and try again.");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 6s);
}

// Drops every message to the name it owns, so calls to it never get an answer.
GDBusMessage* drop_calls(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer) {
  if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
    // A filter owns the message it is given, so one that is dropped by returning null must be
    // released here. Other messages pass through, so this connection still gets the replies to its
    // own calls.
    g_object_unref(message);
    return nullptr;
  }
  return message;
}

TEST_F(SecretServiceTest, AKeyringThatNeverAnswersIsAnsweredWithinTheDeadline) {
  // A separate connection plays the keyring, so the filter doesn't touch control, which TearDown
  // needs.
  GDBusConnection* silent = connect(address);
  ASSERT_NE(silent, nullptr);
  // Once this connection owns the keyring's name, the store finds a service there and sends its
  // calls to it.
  GVariant* owned = g_dbus_connection_call_sync(silent, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "RequestName",
                                                g_variant_new("(su)", "org.freedesktop.secrets", 0u),
                                                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  ASSERT_NE(owned, nullptr);
  g_variant_unref(owned);
  guint filter = g_dbus_connection_add_filter(silent, drop_calls, nullptr, nullptr);

  // Two calls one after the other should take about 3 s in all, well within the 8 s allowed. The
  // second shows that the store still answers after a timeout.
  use_store(1500ms);
  auto start = std::chrono::steady_clock::now();
  auto first = run("secret_get", {{"name", "jira"}}, 10s);
  auto second = run("secret_get", {{"name", "asana"}}, 10s);
  EXPECT_EQ(first->error(), "The keyring didn't answer in time. Try again.");
  EXPECT_EQ(second->error(), "The keyring didn't answer in time. Try again.");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 8s);
  // A timed-out command must be answered once, not again when the abandoned call ends.
  EXPECT_EQ(first->deliveries(), 1);

  store.reset();
  g_dbus_connection_remove_filter(silent, filter);
  // Closing the connection makes the bus free the name, so the wait in TearDown ends without using
  // up its 10 s.
  g_dbus_connection_close_sync(silent, nullptr, nullptr);
  g_object_unref(silent);
}

TEST_F(SecretServiceTest, TheCanaryNeverReachesTheLog) {
  ASSERT_TRUE(start_keyring());
  use_store();
  // Capture starts before the first command, so the log covers success as well as each kind of
  // failure below.
  testing::internal::CaptureStderr();
  EXPECT_TRUE(run("secret_set", {{"name", "anthropic"}, {"value", kCanary}})->ok());
  EXPECT_EQ(run("secret_get", {{"name", "anthropic"}})->value(), Json(kCanary));
  // Names are case-sensitive: "Anthropic" is refused although "anthropic" is known.
  EXPECT_EQ(run("secret_set", {{"name", "Anthropic"}, {"value", kCanary}})->error(), "Unknown key.");
  // 0xFF never occurs in UTF-8, so reading this item fails in the decoder while the canary is part
  // of the bytes at hand.
  store_raw("grok", std::string(kCanary) + "\xFF");
  EXPECT_FALSE(run("secret_get", {{"name", "grok"}})->ok());
  // With the daemon gone, the next set fails while it is carrying the canary.
  keyring.stop();
  EXPECT_FALSE(run("secret_set", {{"name", "anthropic"}, {"value", kCanary}})->ok());
  std::string log = testing::internal::GetCapturedStderr();
  // Proves that the failure was logged at all; otherwise an empty log would pass the check below.
  EXPECT_NE(log.find("[quorbel] secret_set:"), std::string::npos) << log;
  EXPECT_EQ(log.find(kCanary), std::string::npos) << log;
}

}  // namespace
