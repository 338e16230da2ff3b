#include "platform/settings-panel.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <thread>

#include "fakes/test-files.hpp"

namespace {

namespace fs = std::filesystem;

TEST(GnomeSettingsPanel, MicrophoneFallsBackToSoundWithoutItsPanel) {
  auto dir = fakes::test_dir("panels");
  fs::create_directories(dir / "empty");
  fs::create_directories(dir / "full/applications");
  std::ofstream(dir / "full/applications/gnome-microphone-panel.desktop") << "[Desktop Entry]\n";

  // The lookup depends on applications/gnome-microphone-panel.desktop under a given folder.
  // Without it microphone becomes sound, while notifications keeps its name although it has no
  // such file here either.
  platform::GnomeSettingsPanel without({dir / "empty"});
  EXPECT_EQ(without.panel_for("microphone"), "sound");
  EXPECT_EQ(without.panel_for("notifications"), "notifications");
  // The file is only in the second folder, so a search that stopped at the first would still
  // answer sound.
  platform::GnomeSettingsPanel with({dir / "empty", dir / "full"});
  EXPECT_EQ(with.panel_for("microphone"), "microphone");
  fs::remove_all(dir);
}

TEST(GnomeSettingsPanel, StartsTheProgramWithThePanelAndDoesNotWait) {
  auto dir = fakes::test_dir("panel-run");
  fs::create_directories(dir);
  auto script = dir / "settings";
  // The script writes its arguments beside itself and then sleeps for two seconds. An open() that
  // waited for the program to end would break the one second limit below.
  std::ofstream(script) << "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/args\"\nsleep 2\n";
  fs::permissions(script, fs::perms::owner_all);
  platform::GnomeSettingsPanel panel({}, script.string());
  auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(panel.open("notifications").ok());
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
  // open() returns before the script has necessarily written anything, so the file is polled, for
  // up to 200 x 25 ms = 5 s.
  for (int i = 0; i < 200 && fakes::read_file(dir / "args").empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  EXPECT_EQ(fakes::read_file(dir / "args"), "notifications\n");
  fs::remove_all(dir);
}

TEST(GnomeSettingsPanel, AProgramThatCannotStartGivesTheSystemsText) {
  platform::GnomeSettingsPanel panel({}, "quorbel-no-such-settings-program");
  auto opened = panel.open("notifications");
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.error(), "No such file or directory");
}

TEST(XdgDataDirs, HomeFirstThenTheSystemFolders) {
  // Static storage lets the lambda below use the map without capturing it.
  static std::map<std::string, std::string> env;
  auto get = [](const char* name) -> const char* {
    auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  };
  env = {{"HOME", "/home/u"}};
  EXPECT_EQ(platform::xdg_data_dirs(get),
            (std::vector<fs::path>{"/home/u/.local/share", "/usr/local/share", "/usr/share"}));
  // The empty entry between the two colons and the relative one are both dropped, which leaves
  // /opt/share and /usr/share after the home folder /data.
  env = {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/data"}, {"XDG_DATA_DIRS", "/opt/share::relative:/usr/share"}};
  EXPECT_EQ(platform::xdg_data_dirs(get), (std::vector<fs::path>{"/data", "/opt/share", "/usr/share"}));
}

}  // namespace
