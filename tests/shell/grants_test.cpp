/*
 * Asks a grants table which window may call which plugin command. The tests share one table built
 * from the generated configuration, apart from two that also make a small table of their own for
 * the cases with no grants or no windows. Questions go through allows for a window and command
 * pair, or through granted_anywhere for a command alone.
 */
#include "shell/grants.hpp"

#include <gtest/gtest.h>

namespace {

// Builds the table on the first call and returns the same const object afterwards, so no test can
// change the answers another one gets.
const shell::Grants& built_in() {
  static const shell::Grants grants(config::generated_context({}));
  return grants;
}

TEST(Grants, ToastPageCannotReachFilesDialogsPathsOrLoginItems) {
  // Each command is asked for all three windows. A command missing from the table altogether would
  // otherwise pass as a refusal to toast; here it fails the main and popover lines.
  for (const char* command :
       {"plugin:fs|read_text_file", "plugin:fs|write_text_file", "plugin:fs|exists", "plugin:fs|watch",
        "plugin:dialog|open", "plugin:autostart|enable", "plugin:autostart|is_enabled",
        "plugin:positioner|move_window", "plugin:opener|open_path"}) {
    EXPECT_FALSE(built_in().allows("toast", command)) << command;
    EXPECT_TRUE(built_in().allows("main", command)) << command;
    EXPECT_TRUE(built_in().allows("popover", command)) << command;
  }
}

TEST(Grants, EveryWindowGetsTheSharedServices) {
  for (const char* window : {"main", "popover", "toast"}) {
    for (const char* command : {"plugin:event|listen", "plugin:store|get", "plugin:http|fetch",
                                "plugin:opener|open_url", "plugin:window|show", "plugin:app|version",
                                "plugin:tray|set_title", "plugin:clipboard-manager|write_image"}) {
      EXPECT_TRUE(built_in().allows(window, command)) << window << " " << command;
    }
  }
}

TEST(Grants, UnknownWindowsAndCommandsAreRefused) {
  EXPECT_FALSE(built_in().allows("settings", "plugin:event|listen"));
  EXPECT_FALSE(built_in().allows("", "plugin:event|listen"));
  EXPECT_FALSE(built_in().allows("main", "plugin:fs|remove"));
  EXPECT_FALSE(built_in().allows("main", "plugin:shell|execute"));
  // Matching is exact: letter case counts in the command and in the window name, and the plugin:
  // prefix can't be dropped.
  EXPECT_FALSE(built_in().allows("main", "plugin:FS|read_text_file"));
  EXPECT_FALSE(built_in().allows("Main", "plugin:fs|read_text_file"));
  EXPECT_FALSE(built_in().allows("main", "fs|read_text_file"));
  // A default-constructed table refuses even a pair that the built-in one allows.
  EXPECT_FALSE(shell::Grants().allows("main", "plugin:event|listen"));
}

TEST(Grants, GrantedAnywhere) {
  EXPECT_TRUE(built_in().granted_anywhere("plugin:fs|read_text_file"));
  EXPECT_TRUE(built_in().granted_anywhere("plugin:event|emit"));
  EXPECT_FALSE(built_in().granted_anywhere("plugin:fs|remove"));
  EXPECT_FALSE(built_in().granted_anywhere("notify"));
  // A grant that covers no window grants nothing.
  shell::Grants idle(std::vector<config::Grant>{{"idle", {}, {"plugin:fs|remove"}}});
  EXPECT_FALSE(idle.granted_anywhere("plugin:fs|remove"));
}

}  // namespace
