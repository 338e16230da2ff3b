/*
 * Checks string settings kept in a JSON file, and the folders the app uses for its configuration
 * and data. The settings tests write through one instance and read through a new one on the same
 * path, which shows that values live in the file and not in the object. The folder test changes
 * real environment variables, so it has to put them back before it ends.
 */
#include "platform/user-defaults.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "fakes/test-files.hpp"

namespace {

namespace fs = std::filesystem;

class FileDefaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fakes::test_dir("defaults");
    // The nested folder does not exist yet. In the first test nobody else creates it, so writing a
    // value has to.
    file = dir / "nested" / "user-defaults.json";
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir, file;
};

TEST_F(FileDefaultsTest, ValuesSurviveANewInstance) {
  {
    platform::FileUserDefaults d(file);
    EXPECT_FALSE(d.string_for_key("quorbel.reminderResponses"));
    d.set_string("quorbel.reminderResponses", R"([{"id":"a"}])");
    d.set_string("quorbel.toastsDismissed", "[]");
    d.remove("quorbel.toastsDismissed");
  }
  // The first instance is gone at the end of its block, so what is read here comes from the file,
  // the removal included.
  platform::FileUserDefaults again(file);
  EXPECT_EQ(again.string_for_key("quorbel.reminderResponses"), R"([{"id":"a"}])");
  EXPECT_FALSE(again.string_for_key("quorbel.toastsDismissed"));
  // No temporary files are left beside it.
  int entries = 0;
  // is_regular_file() counts as 0 or 1, so the sum is the number of plain files.
  for (auto& e : fs::directory_iterator(file.parent_path())) entries += e.is_regular_file();
  EXPECT_EQ(entries, 1);
}

TEST_F(FileDefaultsTest, DamagedFileIsSetAsideNotLost) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "{ half written";
  platform::FileUserDefaults d(file);
  EXPECT_FALSE(d.string_for_key("x"));
  d.set_string("x", "1");
  // The damaged text keeps its exact bytes under the added suffix .damaged, and the new value goes
  // into a new file under the usual name.
  EXPECT_EQ(fakes::read_file(fs::path(file.string() + ".damaged")), "{ half written");
  EXPECT_EQ(platform::FileUserDefaults(file).string_for_key("x"), "1");
}

TEST_F(FileDefaultsTest, ValueOfAnotherKindReadsAbsent) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << R"({"a": 5, "b": "text"})";
  platform::FileUserDefaults d(file);
  // The number 5 is neither converted to text nor reported as an error; to a reader of strings the
  // key is absent.
  EXPECT_FALSE(d.string_for_key("a"));
  EXPECT_EQ(d.string_for_key("b"), "text");
  d.set_string("c", "new");
  platform::FileUserDefaults again(file);
  EXPECT_EQ(again.string_for_key("b"), "text");  // untouched neighbours stay
}

TEST(AppFolders, FollowXdgVariables) {
  // Copies the text, because the pointer from getenv may stop being valid once setenv changes the
  // variable. An unset variable becomes nullopt, so that restore can unset it again instead of
  // leaving it empty.
  auto saved = [](const char* name) -> std::optional<std::string> {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  auto restore = [](const char* name, const std::optional<std::string>& v) {
    if (v) ::setenv(name, v->c_str(), 1); else ::unsetenv(name);
  };
  auto config = saved("XDG_CONFIG_HOME"), data = saved("XDG_DATA_HOME"), home = saved("HOME");
  ::setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
  ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
  ::setenv("HOME", "/home/u", 1);
  EXPECT_EQ(platform::app_config_dir(), fs::path("/tmp/cfg/com.quorbel.app"));
  // A relative XDG_DATA_HOME is ignored, so the folder is built from HOME and .local/share.
  EXPECT_EQ(platform::app_data_dir(), fs::path("/home/u/.local/share/com.quorbel.app"));
  restore("XDG_CONFIG_HOME", config);
  restore("XDG_DATA_HOME", data);
  restore("HOME", home);
}

}  // namespace
