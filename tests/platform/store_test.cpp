/*
 * Exercises the key-value store from the JSON commands down to the file on disk. A window loads a
 * store by file name and gets a handle, the rid, which its later commands must pass. Changes are
 * made in memory, reach the disk on save when autosave is off, and are announced as events to the
 * windows that hold the store open. Two tests go beneath the commands: one kills a process in the
 * middle of atomic writes, the other drives the registry directly to check reading at start.
 */
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "platform/atomic-file.hpp"
#include "platform/store.hpp"
#include "services-fixture.hpp"

namespace platform_test {
namespace {

using shell::Json;

// The services are started before the test body runs. Tests that need a file on disk write it
// after that, so they rely on the store being read at load and not when the services start.
class StoreTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    start();
  }
  // Opens the store for one window with autosave off, so the disk changes only when a test saves.
  // It returns a value, which rules out the ASSERT macros, as they need a void function; hence
  // EXPECT.
  std::uint64_t load(const std::string& window = "main", const std::string& name = "quorbel.json") {
    auto r = call("plugin:store|load", {{"path", name}, {"options", {{"autoSave", false}}}}, window);
    EXPECT_TRUE(r->ok()) << r->error();
    return r->value()["rid"].get<std::uint64_t>();
  }
  fs::path file() const { return inputs.data_dir / "quorbel.json"; }
};

TEST_F(StoreTest, SetThenSaveWritesTheWholeStoreAtomicallyAndPrivately) {
  auto rid = load();
  // A null value is a stored value and not a removal: the key must turn up in the saved text.
  ASSERT_TRUE(call("plugin:store|set", {{"rid", rid}, {"key", "storeDir"}, {"value", nullptr}})->ok());
  ASSERT_TRUE(call("plugin:store|set", {{"rid", rid}, {"key", "data"}, {"value", {{"version", 1}, {"todos", Json::array()}}}})->ok());
  EXPECT_FALSE(fs::exists(file())) << "nothing is written before save with autosave off";
  auto saved = call("plugin:store|save", {{"rid", rid}});
  ASSERT_TRUE(saved->ok()) << saved->error();

  auto on_disk = Json::parse(fakes::read_file(file()));
  // Comparing the dumped text also pins the key order. storeDir was set first and comes first,
  // where sorted keys would put data ahead of it.
  EXPECT_EQ(on_disk.dump(), R"({"storeDir":null,"data":{"version":1,"todos":[]}})");
  struct stat st {};
  ASSERT_EQ(::stat(file().c_str(), &st), 0);
  // The mask drops the file type bits. What remains must be 0600, read and write for the owner and
  // nothing for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  for (const auto& entry : fs::directory_iterator(inputs.data_dir)) {
    EXPECT_EQ(entry.path().filename(), "quorbel.json") << "no temporary file is left behind";
  }
}

TEST_F(StoreTest, AnotherProcessReadsWhatWasSaved) {
  fs::create_directories(inputs.data_dir);
  // The text is written without going through the store, so the answers below can only come from
  // parsing the file.
  std::ofstream(file()) << R"({"data":{"version":1},"storeDir":"/home/x"})";
  auto rid = load();
  auto got = call("plugin:store|get", {{"rid", rid}, {"key", "storeDir"}});
  EXPECT_EQ(got->value(), (Json{{"exists", true}, {"value", "/home/x"}}));
  auto missing = call("plugin:store|get", {{"rid", rid}, {"key", "nope"}});
  // Asking for a missing key is not an error. The exists flag is what tells it apart from a key
  // whose stored value is null.
  EXPECT_EQ(missing->value(), (Json{{"exists", false}, {"value", nullptr}}));
  EXPECT_EQ(call("plugin:store|keys", {{"rid", rid}})->value(), (Json{"data", "storeDir"}));
  EXPECT_EQ(call("plugin:store|length", {{"rid", rid}})->value(), 2);
  EXPECT_EQ(call("plugin:store|has", {{"rid", rid}, {"key", "data"}})->value(), true);
  EXPECT_EQ(call("plugin:store|entries", {{"rid", rid}})->value()[1], (Json{"storeDir", "/home/x"}));
}

TEST_F(StoreTest, AKillDuringSaveLeavesTheOldOrTheNewFileNeverATornOne) {
  fs::create_directories(inputs.data_dir);
  // The two texts differ in both letter and length, so a truncated file or a mixture of the two
  // equals neither.
  std::string old_text = Json{{"data", std::string(200000, 'a')}}.dump();
  std::string new_text = Json{{"data", std::string(300000, 'b')}}.dump();
  // The file has to exist before the first kill. A child killed before finishing its first write
  // would otherwise leave nothing to compare.
  ASSERT_TRUE(platform::write_file_atomic(file(), old_text));
  // The wait before the kill grows by 700 microseconds a round, from 1000 to 14300, so that the
  // signal lands at different points of a write.
  for (int round = 0; round < 20; ++round) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child must never leave this loop, or it would carry on running the tests as a second
      // copy of the process. Only the signal ends it.
      for (;;) {
        (void)platform::write_file_atomic(file(), new_text);
        (void)platform::write_file_atomic(file(), old_text);
      }
    }
    ::usleep(1000 + round * 700);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The child has been reaped by now, so nothing is still writing while the file is read.
    auto text = fakes::read_file(file());
    EXPECT_TRUE(text == old_text || text == new_text) << "round " << round << ": " << text.size() << " bytes";
  }
}

TEST_F(StoreTest, AnUnparsableFileIsSetAsideBeforeAnythingIsWritten) {
  struct Case {
    const char* what;
    std::string text;
  };
  // The first text breaks off in the middle of an array. The second is valid JSON but has no keys
  // at the top level, so it cannot serve as a store either.
  for (const auto& c : {Case{"not JSON", "{\"data\": {\"todos\": [1, 2"}, Case{"not an object", "[1, 2, 3]"}}) {
    SCOPED_TRACE(c.what);
    fs::remove_all(inputs.data_dir);
    fs::create_directories(inputs.data_dir);
    std::ofstream(file()) << c.text;
    // Registering into a new set of services gives each round a store that has not been loaded
    // yet. After the swap, fresh holds the former set and destroys it at the end of the round.
    shell::Services fresh;
    platform::register_core_services(fresh, app, inputs, {});
    std::swap(services, fresh);

    auto r = call("plugin:store|load", {{"path", "quorbel.json"}, {"options", {{"autoSave", false}}}});
    // An unreadable file does not fail the load. The caller gets an empty store, and setAside
    // gives the new name of the old file.
    ASSERT_TRUE(r->ok()) << r->error();
    auto aside = r->value()["setAside"].get<std::string>();
    EXPECT_TRUE(aside.starts_with("quorbel.json.unreadable-")) << aside;
    EXPECT_EQ(fakes::read_file(inputs.data_dir / aside), c.text) << "the unreadable file is kept as it was";
    EXPECT_FALSE(fs::exists(file()));
    auto rid = r->value()["rid"];
    EXPECT_EQ(call("plugin:store|length", {{"rid", rid}})->value(), 0);

    ASSERT_TRUE(call("plugin:store|set", {{"rid", rid}, {"key", "data"}, {"value", 1}})->ok());
    ASSERT_TRUE(call("plugin:store|save", {{"rid", rid}})->ok());
    // Read a second time because the save in between must create quorbel.json and leave the file
    // set aside alone.
    EXPECT_EQ(fakes::read_file(inputs.data_dir / aside), c.text);
  }
}

TEST_F(StoreTest, AChangeReachesEveryWindowThatOpenedTheStoreItsOwnIncluded) {
  auto main_rid = load("main");
  // The handle is not needed: loading the store is what makes the popover a receiver of its
  // events.
  load("popover");
  app.clear_events();
  ASSERT_TRUE(call("plugin:store|set", {{"rid", main_rid}, {"key", "data"}, {"value", {{"version", 1}}}})->ok());

  auto events = app.events_named(platform::kStoreChangeEvent);
  ASSERT_EQ(events.size(), 2u);
  std::set<std::string> targets;
  for (const auto& e : events) {
    // An event without a target is recorded as (all), so a broadcast would fail the comparison
    // below instead of passing for a message to one window.
    targets.insert(e.target.value_or("(all)"));
    EXPECT_EQ(e.payload, (Json{{"path", "quorbel.json"}, {"key", "data"}, {"value", {{"version", 1}}}, {"exists", true}}));
  }
  EXPECT_EQ(targets, (std::set<std::string>{"main", "popover"})) << "the toast never opened it";

  app.clear_events();
  EXPECT_EQ(call("plugin:store|delete", {{"rid", main_rid}, {"key", "data"}})->value(), true);
  events = app.events_named(platform::kStoreChangeEvent);
  ASSERT_EQ(events.size(), 2u);
  // exists is false after a delete, which separates it from a set to null, where the value alone
  // would look the same.
  EXPECT_EQ(events[0].payload["exists"], false);
  EXPECT_EQ(events[0].payload["value"], nullptr);
}

TEST_F(StoreTest, ATaggedSetIsToldToItsOwnWindowByTagAndToTheOthersInFull) {
  auto main_rid = load("main");
  load("popover");
  app.clear_events();
  Json doc{{"version", 1}, {"todos", Json::array({{{"id", "a"}}})}};
  ASSERT_TRUE(call("plugin:store|set", {{"rid", main_rid}, {"key", "data"}, {"value", doc}, {"tag", 5}})->ok());

  std::map<std::string, Json> by_target;
  // Keyed by target because the two payloads differ and their order is not part of the check.
  for (const auto& e : app.events_named(platform::kStoreChangeEvent)) by_target[e.target.value_or("(all)")] = e.payload;
  ASSERT_EQ(by_target.size(), 2u);
  // The window that made the change gets its tag back as own and no value, since it already has
  // the document. Here tag 5 comes back as own 5.
  EXPECT_EQ(by_target["main"], (Json{{"path", "quorbel.json"}, {"key", "data"}, {"exists", true}, {"own", 5}}));
  EXPECT_EQ(by_target["popover"], (Json{{"path", "quorbel.json"}, {"key", "data"}, {"value", doc}, {"exists", true}}));

  // A tag that is not a whole number is refused before anything changes.
  for (const Json& bad : {Json(-1), Json(1.5), Json("5")}) {
    app.clear_events();
    auto r = call("plugin:store|set", {{"rid", main_rid}, {"key", "data"}, {"value", 1}, {"tag", bad}});
    EXPECT_FALSE(r->ok()) << bad;
    EXPECT_TRUE(app.events_named(platform::kStoreChangeEvent).empty());
  }
  // The refused calls carried the value 1. Finding the document still there shows that the tag is
  // checked before the store is touched.
  EXPECT_EQ(call("plugin:store|get", {{"rid", main_rid}, {"key", "data"}})->value()["value"], doc);
}

TEST_F(StoreTest, BothWindowsShareOneStoreAndAClosedHandleStopsItsEvents) {
  auto main_rid = load("main");
  auto popover_rid = load("popover");
  ASSERT_TRUE(call("plugin:store|set", {{"rid", main_rid}, {"key", "k"}, {"value", 7}})->ok());
  // The two windows have separate handles to the same store, so the 7 set through one is read
  // through the other without a save.
  EXPECT_EQ(call("plugin:store|get", {{"rid", popover_rid}, {"key", "k"}}, "popover")->value()["value"], 7);

  ASSERT_TRUE(call("plugin:resources|close", {{"rid", popover_rid}}, "popover")->ok());
  // Once closed, the handle is of no use even to the window that owned it.
  EXPECT_FALSE(call("plugin:store|get", {{"rid", popover_rid}, {"key", "k"}}, "popover")->ok());
  app.clear_events();
  ASSERT_TRUE(call("plugin:store|set", {{"rid", main_rid}, {"key", "k"}, {"value", 8}})->ok());
  auto events = app.events_named(platform::kStoreChangeEvent);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].target, "main");
}

TEST_F(StoreTest, AHandleBelongsToTheWindowThatOpenedIt) {
  auto rid = load("main");
  // The rid is valid but the caller is another window. Knowing the number is not enough to read
  // through the handle, nor to close it.
  auto r = call("plugin:store|get", {{"rid", rid}, {"key", "k"}}, "toast");
  EXPECT_FALSE(r->ok());
  EXPECT_FALSE(call("plugin:resources|close", {{"rid", rid}}, "toast")->ok());
}

TEST_F(StoreTest, NamesThatAreNotPlainFileNamesAreRefused) {
  // Besides path separators of both kinds, two dots in a row are refused wherever they stand, as
  // in x..json, which contains no separator at all.
  for (const char* name : {"", "../quorbel.json", "a/b.json", "..", "sub\\x.json", "/etc/passwd", "x..json"}) {
    auto r = call("plugin:store|load", {{"path", name}});
    EXPECT_FALSE(r->ok()) << name;
  }
  EXPECT_FALSE(fs::exists(home / "quorbel.json"));
}

TEST_F(StoreTest, ClearResetAndReloadReportEachChangedKey) {
  fs::create_directories(inputs.data_dir);
  std::ofstream(file()) << R"({"a":1,"b":2})";
  // The file gives a = 1 and b = 2 while the default for a is 0. The file's value wins at load,
  // which is why the reset below has something to change in a.
  auto r = call("plugin:store|load", {{"path", "quorbel.json"}, {"options", {{"autoSave", false}, {"defaults", {{"a", 0}}}}}});
  auto rid = r->value()["rid"];
  app.clear_events();
  ASSERT_TRUE(call("plugin:store|reset", {{"rid", rid}})->ok());
  auto events = app.events_named(platform::kStoreChangeEvent);
  ASSERT_EQ(events.size(), 2u);  // b removed, a back to 0
  // The nested Json::array calls are needed: plain braces around a string and a number would build
  // the object {"a":0} instead of a list of pairs.
  EXPECT_EQ(call("plugin:store|entries", {{"rid", rid}})->value(), Json::array({Json::array({"a", 0})}));

  // After the reset memory holds a = 0, the same as this file, so the reload finds one difference,
  // the new key c.
  std::ofstream(file(), std::ios::trunc) << R"({"a":0,"c":3})";
  app.clear_events();
  ASSERT_TRUE(call("plugin:store|reload", {{"rid", rid}})->ok());
  events = app.events_named(platform::kStoreChangeEvent);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].payload["key"], "c");

  ASSERT_TRUE(call("plugin:store|clear", {{"rid", rid}})->ok());
  EXPECT_EQ(call("plugin:store|length", {{"rid", rid}})->value(), 0);
}

TEST_F(StoreTest, AReloadOfAnUnreadableFileKeepsWhatIsInMemory) {
  auto rid = load();
  ASSERT_TRUE(call("plugin:store|set", {{"rid", rid}, {"key", "data"}, {"value", 1}})->ok());
  fs::create_directories(inputs.data_dir);
  std::ofstream(file()) << "garbage";
  auto r = call("plugin:store|reload", {{"rid", rid}});
  EXPECT_FALSE(r->ok());
  // The failed reload must not empty the store: the value 1 was never saved, so memory holds its
  // only copy.
  EXPECT_EQ(call("plugin:store|get", {{"rid", rid}, {"key", "data"}})->value()["value"], 1);
  // The garbage is moved away from the store's name here too, so a later save does not write over
  // it.
  EXPECT_FALSE(fs::exists(file()));
}

TEST_F(StoreTest, AStoreReadAtStartIsWhatItsFirstOpenFindsAndAFileSetAsideThenIsReportedOnce) {
  fs::create_directories(inputs.data_dir);
  {
    SCOPED_TRACE("a readable file");
    std::ofstream(file()) << R"({"data":{"version":1}})";
    platform::StoreRegistry registry(inputs.data_dir, nullptr);
    registry.warm("quorbel.json");
    // The file is changed between the warm-up and the first open. An open that read the disk again
    // would find version 2.
    std::ofstream(file()) << R"({"data":{"version":2}})";
    auto opened = registry.open("quorbel.json", "main", Json::object());
    ASSERT_TRUE(opened.ok()) << opened.error();
    EXPECT_EQ(opened.value().store->get("data"), Json({{"version", 1}})) << "read once, at start";
    EXPECT_FALSE(opened.value().set_aside);
  }
  {
    SCOPED_TRACE("an unreadable file");
    std::ofstream(file()) << "{\"data\": [1, 2";
    platform::StoreRegistry registry(inputs.data_dir, nullptr);
    registry.warm("quorbel.json");
    EXPECT_FALSE(fs::exists(file())) << "kept aside before anything can write over it";
    auto first = registry.open("quorbel.json", "main", Json::object());
    ASSERT_TRUE(first.ok());
    // The file was moved during the warm-up, when no window could be told, so the registry keeps
    // the name for the first open.
    ASSERT_TRUE(first.value().set_aside);
    EXPECT_TRUE(first.value().set_aside->starts_with("quorbel.json.unreadable-")) << *first.value().set_aside;
    auto second = registry.open("quorbel.json", "popover", Json::object());
    ASSERT_TRUE(second.ok());
    EXPECT_FALSE(second.value().set_aside);
  }
  {
    SCOPED_TRACE("no file");
    fs::remove_all(inputs.data_dir);
    platform::StoreRegistry registry(inputs.data_dir, nullptr);
    registry.warm("quorbel.json");
    // The warm-up has already looked for the file and found none, yet the defaults given at this
    // open must still take effect.
    auto opened = registry.open("quorbel.json", "main", Json{{"storeDir", nullptr}});
    ASSERT_TRUE(opened.ok());
    EXPECT_EQ(opened.value().store->get("storeDir"), Json(nullptr)) << "the page's defaults, not the warm-up's";
  }
}

}  // namespace
}  // namespace platform_test
