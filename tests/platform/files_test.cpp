/*
 * Runs the file, dialog and watch commands by name with JSON arguments, through the fixture's
 * call(). The home folder is in scope, while a folder named "outside" next to it is not. A refusal
 * is an answer whose ok() is false, and several tests then look at the disk to prove that nothing
 * changed. A path chosen in a dialog widens the scope for later commands, so those tests depend on
 * the order of their calls. Fake dialogs and a fake watcher let a test choose answers and raise
 * events itself.
 */
#include <fstream>

#include "platform/base64.hpp"
#include "platform/files.hpp"
#include "services-fixture.hpp"

namespace platform_test {
namespace {

using shell::Json;

class FilesTest : public ServicesTest {
 protected:
  // The base set-up runs first, since root is used right after it, and start() comes last, once
  // the folder and its file exist.
  void SetUp() override {
    ServicesTest::SetUp();
    outside = root / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "secret.txt") << "no";
    start();
  }
  fs::path outside;
};

TEST_F(FilesTest, PathsUnderHomeAreAllowedAndOthersRefused) {
  fs::create_directories(home / "Sync");
  std::ofstream(home / "Sync/quorbel.json") << R"({"version":1})";
  auto inside = call("plugin:fs|read_text_file", {{"path", (home / "Sync/quorbel.json").string()}});
  ASSERT_TRUE(inside->ok()) << inside->error();
  EXPECT_EQ(inside->value(), R"({"version":1})");

  // The link's own path lies under home but its target does not, so checking the text of the path
  // would not be enough.
  fs::create_symlink(outside, home / "escape");
  struct Case {
    const char* command;
    std::string path;
  };
  // The refused forms are a plain outside path, a link that leads out, a climb through "..", a
  // relative path and a new folder outside. All commands get the same arguments, which lets one
  // loop cover reads and writes.
  for (const auto& c : {Case{"plugin:fs|read_text_file", (outside / "secret.txt").string()},
                        Case{"plugin:fs|read_file", (home / "escape/secret.txt").string()},
                        Case{"plugin:fs|write_text_file", (home / "../outside/new.txt").string()},
                        Case{"plugin:fs|exists", "relative/path"},
                        Case{"plugin:fs|mkdir", (outside / "made").string()}}) {
    auto r = call(c.command, {{"path", c.path}, {"contents", "x"}});
    EXPECT_FALSE(r->ok()) << c.command << " " << c.path;
  }
  // An error answer alone would not show that the refusal came before the change, so the disk is
  // checked as well.
  EXPECT_FALSE(fs::exists(outside / "new.txt"));
  EXPECT_FALSE(fs::exists(outside / "made"));
}

TEST_F(FilesTest, BytesRoundTripAsBase64AndWritesReplaceTheFileWhole) {
  // The explicit length keeps the leading zero byte from ending the string. It counts the eight
  // written bytes plus the literal's closing zero.
  std::string bytes("\x00\x01\xff\xfe png", 9);
  auto target = home / ".cache/com.quorbel.app/attachments/a.bin";
  ASSERT_TRUE(call("plugin:fs|mkdir", {{"path", target.parent_path().string()}, {"options", {{"recursive", true}}}})->ok());
  auto w = call("plugin:fs|write_file", {{"path", target.string()}, {"data", platform::base64_encode(bytes)}});
  ASSERT_TRUE(w->ok()) << w->error();
  EXPECT_EQ(fakes::read_file(target), bytes);
  auto r = call("plugin:fs|read_file", {{"path", target.string()}});
  EXPECT_EQ(r->value(), platform::base64_encode(bytes));
  EXPECT_EQ(call("plugin:fs|exists", {{"path", target.string()}})->value(), true);

  // The data must be decoded in full before the file is touched, or a bad request would destroy
  // the old contents.
  auto bad = call("plugin:fs|write_file", {{"path", target.string()}, {"data", "not base64!"}});
  EXPECT_FALSE(bad->ok());
  EXPECT_EQ(fakes::read_file(target), bytes) << "a refused write leaves the file as it was";
}

TEST_F(FilesTest, StatTellsAFileAndItsSizeAndKeepsToTheScope) {
  std::ofstream(home / "report.pdf") << "%PDF-1.4";
  fs::create_directories(home / "folder");
  auto file = call("plugin:fs|stat", {{"path", (home / "report.pdf").string()}});
  ASSERT_TRUE(file->ok()) << file->error();
  // "%PDF-1.4" is eight bytes long. The whole object is compared, so an extra field would fail the
  // test too.
  EXPECT_EQ(file->value(), (Json{{"file", true}, {"size", 8}}));
  auto folder = call("plugin:fs|stat", {{"path", (home / "folder").string()}});
  ASSERT_TRUE(folder->ok()) << folder->error();
  EXPECT_EQ(folder->value()["file"], false);
  // A missing path is an error, which keeps it apart from a folder, whose stat succeeds with file
  // set to false.
  EXPECT_FALSE(call("plugin:fs|stat", {{"path", (home / "none.pdf").string()}})->ok());
  EXPECT_FALSE(call("plugin:fs|stat", {{"path", (outside / "secret.txt").string()}})->ok());
}

// The first write creates the file, and append adds to it: "one" and " two" give "one two". With
// create set to false a missing file is an error and stays missing.
TEST_F(FilesTest, TextWritesAppendOrRefuseToCreateWhenAsked) {
  auto f = home / "notes.txt";
  ASSERT_TRUE(call("plugin:fs|write_text_file", {{"path", f.string()}, {"contents", "one"}})->ok());
  ASSERT_TRUE(call("plugin:fs|write_text_file", {{"path", f.string()}, {"contents", " two"}, {"options", {{"append", true}}}})->ok());
  EXPECT_EQ(fakes::read_file(f), "one two");
  auto none = call("plugin:fs|write_text_file",
                   {{"path", (home / "none.txt").string()}, {"contents", "x"}, {"options", {{"create", false}}}});
  EXPECT_FALSE(none->ok());
  EXPECT_FALSE(fs::exists(home / "none.txt"));
}

// Two bytes that are not valid UTF-8 become two replacement characters, EF BF BD each, and the
// text around them survives.
TEST_F(FilesTest, InvalidUtf8ReadsAsReplacementCharacters) {
  std::ofstream(home / "bad.txt") << "ok \xff\xfe end";
  auto r = call("plugin:fs|read_text_file", {{"path", (home / "bad.txt").string()}});
  ASSERT_TRUE(r->ok()) << r->error();
  EXPECT_EQ(r->value(), "ok \xEF\xBF\xBD\xEF\xBF\xBD end");
}

// A caller could take an empty text for an empty file and then save over data, so the system's own
// message must come through.
TEST_F(FilesTest, AMissingFileIsAnErrorNotAnEmptyText) {
  auto r = call("plugin:fs|read_text_file", {{"path", (home / "missing.json").string()}});
  EXPECT_FALSE(r->ok());
  EXPECT_NE(r->error().find("No such file"), std::string::npos) << r->error();
}

TEST_F(FilesTest, AWatchSendsEventsToItsWindowUntilClosed) {
  auto f = home / "Sync/quorbel.json";
  // The last argument names the calling window, which becomes the target of the events.
  auto r = call("plugin:fs|watch", {{"paths", Json::array({f.string()})}, {"options", Json::object()}}, "popover");
  ASSERT_TRUE(r->ok()) << r->error();
  auto rid = r->value().get<std::uint64_t>();
  ASSERT_EQ(watcher->watches.size(), 1u);
  // Calls the stored callback by hand, as a real watcher would on a change, so no timing is
  // involved.
  watcher->watches.begin()->second(platform::WatchEvent{"modify", {f.string()}});
  auto events = app.events_named(platform::kFileWatchEvent);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].target, "popover");
  EXPECT_EQ(events[0].payload, (Json{{"rid", rid}, {"kind", "modify"}, {"paths", Json::array({f.string()})}}));

  // Closing the resource by its id from the same window must also remove the watch from the
  // watcher.
  ASSERT_TRUE(call("plugin:resources|close", {{"rid", rid}}, "popover")->ok());
  EXPECT_TRUE(watcher->watches.empty());
  // A path out of scope and a recursive watch are both refused.
  EXPECT_FALSE(call("plugin:fs|watch", {{"paths", (outside / "x").string()}})->ok());
  EXPECT_FALSE(call("plugin:fs|watch", {{"paths", f.string()}, {"options", {{"recursive", true}}}})->ok());
}

TEST_F(FilesTest, AFolderPickedInTheDialogIsUsableForTheRestOfTheRun) {
  auto target = outside / "quorbel.json";
  // The same write is refused before the folder is picked and accepted after it, which shows that
  // the dialog's answer made the difference.
  EXPECT_FALSE(call("plugin:fs|write_text_file", {{"path", target.string()}, {"contents", "{}"}})->ok());
  dialogs->answer = {outside.string()};
  auto picked = call("plugin:dialog|open", {{"options", {{"directory", true}, {"title", "Where should Quorbel keep its data?"}}}});
  ASSERT_TRUE(picked->ok());
  EXPECT_EQ(picked->value(), outside.string());
  EXPECT_TRUE(dialogs->last.directory);
  EXPECT_EQ(dialogs->last.title, "Where should Quorbel keep its data?");
  auto w = call("plugin:fs|write_text_file", {{"path", target.string()}, {"contents", "{}"}});
  EXPECT_TRUE(w->ok()) << w->error();
  // The grant covers the picked folder and not its parent.
  EXPECT_FALSE(call("plugin:fs|read_text_file", {{"path", (root / "other.txt").string()}})->ok());
}

// Saving grants the one named file, not its folder: other.png beside it is still refused.
TEST_F(FilesTest, ASavedFileNamedInTheDialogIsWritableAndACancelAnswersNull) {
  auto target = outside / "photo.png";
  dialogs->answer = {target.string()};
  auto named = call("plugin:dialog|save", {{"options", {{"defaultPath", "photo.png"}, {"title", "Save"}}}});
  ASSERT_TRUE(named->ok()) << named->error();
  EXPECT_EQ(named->value(), target.string());
  EXPECT_TRUE(dialogs->last.save);
  EXPECT_EQ(dialogs->last.default_path, std::optional<std::string>("photo.png"));
  auto w = call("plugin:fs|write_file", {{"path", target.string()}, {"data", "AQID"}});
  EXPECT_TRUE(w->ok()) << w->error();
  EXPECT_FALSE(call("plugin:fs|write_file", {{"path", (outside / "other.png").string()}, {"data", "AQID"}})->ok());
  // An empty answer stands for a cancelled dialog. The result is a null value, not an error.
  dialogs->answer = {};
  EXPECT_EQ(call("plugin:dialog|save", {{"options", Json::object()}})->value(), nullptr);
}

// The shape of the answer follows the request: a list when several may be picked, and null after a
// cancel.
TEST_F(FilesTest, TheDialogAnswersNullWhenCancelledAndAListForSeveral) {
  dialogs->answer = {};
  EXPECT_EQ(call("plugin:dialog|open", {{"options", {{"directory", true}}}})->value(), nullptr);
  dialogs->answer = {"/a", "/b"};
  EXPECT_EQ(call("plugin:dialog|open", {{"options", {{"multiple", true}}}})->value(), (Json{"/a", "/b"}));
}

}  // namespace
}  // namespace platform_test
