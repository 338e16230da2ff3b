/*
 * Checks turning start at login on and off through a desktop entry file, the text of that entry,
 * and the rule for what counts as an installed program. The fixture's tests give XdgAutostart an
 * entry path inside a test folder, which is removed after each test, so the user's own autostart
 * folder is not touched. The other tests call the platform functions directly. One of them changes
 * XDG_CONFIG_HOME for the whole process and puts it back at its end.
 */
#include "platform/autostart.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "fakes/test-files.hpp"

namespace {

namespace fs = std::filesystem;

struct Autostart : ::testing::Test {
  fs::path dir;
  void SetUp() override {
    dir = fakes::test_dir("autostart");
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // caller reads it.
  static void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
};

TEST_F(Autostart, EnableWritesTheEntryAndDisableRemovesIt) {
  fs::path entry = dir / "config" / "autostart" / "com.quorbel.app.desktop";
  platform::XdgAutostart autostart(entry, "/usr/bin/quorbel");
  // A missing entry, here even a missing folder, is a plain "off" and not an error.
  EXPECT_EQ(autostart.is_enabled().value(), false);
  ASSERT_TRUE(autostart.enable());  // creates the folder
  EXPECT_EQ(fakes::read_file(entry),
            "[Desktop Entry]\nType=Application\nName=Quorbel\nComment=To-dos and reminders\n"
            "Exec=\"/usr/bin/quorbel\"\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
  EXPECT_EQ(autostart.is_enabled().value(), true);
  // Nothing but the entry is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(entry.parent_path()), fs::directory_iterator()), 1);

  // Enabling again rewrites the entry for the program's present place.
  platform::XdgAutostart moved(entry, "/opt/Quorbel/quorbel");
  ASSERT_TRUE(moved.enable());
  // The search includes the line break, so nothing may follow the closing quote.
  EXPECT_NE(fakes::read_file(entry).find("Exec=\"/opt/Quorbel/quorbel\"\n"), std::string::npos);

  // The first object removes an entry written by the second, because both name the same file; the
  // program path plays no part in disabling.
  ASSERT_TRUE(autostart.disable());
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_TRUE(autostart.disable());  // already off
  EXPECT_EQ(autostart.is_enabled().value(), false);
}

// An entry can exist and still be off. Hidden=true or the GNOME key set to false does that, with
// or without spaces around the equals sign. In the last case Hidden stands in another group, so it
// does not apply to the main entry.
TEST_F(Autostart, SessionSettingsThatTurnTheEntryOffCount) {
  fs::path entry = dir / "com.quorbel.app.desktop";
  platform::XdgAutostart autostart(entry, "/usr/bin/quorbel");
  struct Case {
    std::string text;
    bool enabled;
  };
  for (const auto& c : std::vector<Case>{
           {"[Desktop Entry]\nExec=quorbel\n", true},
           {"[Desktop Entry]\nExec=quorbel\nHidden=true\n", false},
           {"[Desktop Entry]\nExec=quorbel\nX-GNOME-Autostart-enabled = false\n", false},
           {"[Desktop Entry]\nExec=quorbel\n[Desktop Action x]\nHidden=true\n", true},
       }) {
    write(entry, c.text);
    EXPECT_EQ(autostart.is_enabled().value(), c.enabled) << c.text;
  }
}

TEST_F(Autostart, WriteFailureIsAnErrorAndLeavesNothing) {
  // A plain file with the folder's name makes it impossible to create the folder, so enable() has
  // to fail.
  write(dir / "autostart", "a file where the folder should be");
  platform::XdgAutostart autostart(dir / "autostart" / "com.quorbel.app.desktop", "/usr/bin/quorbel");
  auto r = autostart.enable();
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("autostart"), std::string::npos);
}

// Two layers of escaping meet here. Quoting in Exec puts a backslash before a quote, dollar,
// backtick or backslash, and the string rules of the file then double every backslash. One
// backslash in the path therefore becomes two and then four. A percent sign is doubled because a
// single one starts a field code.
TEST(AutostartEntry, ExecQuotesAndEscapes) {
  struct Case {
    const char* path;
    const char* exec;
  };
  for (const auto& c : std::vector<Case>{
           {"/opt/My Apps/quorbel", R"(Exec="/opt/My Apps/quorbel")"},
           {"/opt/100%/quorbel", R"(Exec="/opt/100%%/quorbel")"},
           {"/opt/a\"b/quorbel", R"(Exec="/opt/a\\"b/quorbel")"},
           {"/opt/$HOME`x`/quorbel", R"(Exec="/opt/\\$HOME\\`x\\`/quorbel")"},
           {"/opt/back\\slash/quorbel", R"(Exec="/opt/back\\\\slash/quorbel")"},
       }) {
    auto text = platform::autostart_entry(c.path);
    ASSERT_TRUE(text) << c.path;
    EXPECT_NE(text.value().find(std::string(c.exec) + "\n"), std::string::npos) << text.value();
  }
}

// The path must be absolute and fit on one line; a line break would start a second Exec line in
// the entry.
TEST(AutostartEntry, RefusesPathsItCannotWrite) {
  EXPECT_FALSE(platform::autostart_entry(""));
  EXPECT_FALSE(platform::autostart_entry("quorbel"));
  EXPECT_FALSE(platform::autostart_entry("/opt/a\nExec=/bin/evil"));
}

TEST(AutostartEntry, DefaultPlaceFollowsXdgConfigHome) {
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  // Copied, because the pointer from getenv may no longer be valid once setenv changes the
  // variable.
  std::string keep = saved ? saved : "";
  ::setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
  EXPECT_EQ(platform::XdgAutostart::default_entry_file().value(), fs::path("/tmp/cfg/autostart/com.quorbel.app.desktop"));
  ::setenv("XDG_CONFIG_HOME", "relative", 1);  // ignored, as the base-directory rules say
  const char* home = std::getenv("HOME");
  // Without a usable HOME there is no expected value to compare, so this check is skipped.
  if (home && *home) {
    EXPECT_EQ(platform::XdgAutostart::default_entry_file().value(),
              fs::path(home) / ".config/autostart/com.quorbel.app.desktop");
  }
  // A variable that was unset is removed again, not left as an empty string.
  if (saved)
    ::setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
}

// Prefixes are compared by whole path components, so /usr/binx and /optional do not match /usr/bin
// and /opt. The folder /opt itself is not a program under it. "/opt/../home/sam/build/quorbel"
// starts with /opt but leads to the home folder, so it counts as not installed. The .local folders
// count for the given home alone.
TEST(InstalledExecutable, OnlyUnderAnInstallationPrefix) {
  struct Case {
    const char* path;
    bool installed;
  };
  const fs::path home = "/home/sam";
  for (const auto& c : std::vector<Case>{
           {"/usr/bin/quorbel", true},
           {"/usr/local/bin/quorbel", true},
           {"/usr/lib/quorbel/quorbel", true},
           {"/usr/libexec/quorbel", true},
           {"/opt/quorbel/quorbel", true},
           {"/opt/quorbel/bin/quorbel", true},
           {"/home/sam/.local/bin/quorbel", true},
           {"/home/sam/.local/lib/quorbel/quorbel", true},
           {"/usr/src/quorbel/build/quorbel", false},
           {"/usr/local/src/quorbel/build/quorbel", false},
           {"/usr/binx/quorbel", false},
           {"/usr/localbin/quorbel", false},
           {"/optional/quorbel", false},
           {"/opt", false},
           {"/home/sam/work/quorbel/build/quorbel", false},
           {"/home/sam/.localstuff/bin/quorbel", false},
           {"/home/other/.local/bin/quorbel", false},
           {"/opt/../home/sam/build/quorbel", false},
           {"/tmp/quorbel", false},
           {"usr/bin/quorbel", false},
           {"", false},
       })
    EXPECT_EQ(platform::is_installed_executable(c.path, home), c.installed) << c.path;
  // With an empty home there is no .local prefix to match.
  EXPECT_FALSE(platform::is_installed_executable("/home/sam/.local/bin/quorbel", ""));
}

// An absolute path matters because autostart_entry refuses a relative one.
TEST(InstalledExecutable, CurrentExecutableIsAbsolute) {
  auto exe = platform::current_executable();
  ASSERT_TRUE(exe);
  EXPECT_TRUE(exe->is_absolute());
}

}  // namespace
