#include <gtest/gtest.h>

#include "platform/paths.hpp"
#include "services-fixture.hpp"

namespace platform_test {
namespace {

namespace paths = platform::paths;

TEST(PathHelpers, BehaveAsPosixPathsDo) {
  struct Case {
    std::string got, want;
  };
  for (const auto& c : std::vector<Case>{
           {paths::normalize("/a//b/../c/./d"), "/a/c/d"},
           {paths::normalize("a/../../b"), "../b"},
           {paths::normalize("/../x"), "/x"},
           {paths::normalize("dir/"), "dir/"},
           {paths::normalize(""), "."},
           {paths::join({"/home/ann/Sync/", "quorbel.json"}), "/home/ann/Sync/quorbel.json"},
           {paths::join({"a", "", "b", "..", "c"}), "a/c"},
           {paths::join({}), "."},
           {paths::resolve({"/a/b", "../c"}, "/home"), "/a/c"},
           {paths::resolve({"x", "/y", "z"}, "/home"), "/y/z"},
           {paths::resolve({"x"}, "/home/ann"), "/home/ann/x"},
           {paths::dirname("/a/b/c.txt"), "/a/b"},
           {paths::dirname("/a/b/"), "/a"},
           {paths::dirname("/a"), "/"},
           {paths::dirname("file"), "."},
           {paths::basename("/a/b/c.txt"), "c.txt"},
           {paths::basename("/a/b/c.txt", ".txt"), "c"},
           {paths::basename("/a/b/"), "b"},
           {paths::extname("c.tar.gz"), ".gz"},
           {paths::extname(".bashrc"), ""},
           {paths::extname("name."), "."},
           {paths::extname("/a.b/c"), ""},
       }) {
    EXPECT_EQ(c.got, c.want);
  }
  EXPECT_TRUE(paths::is_absolute("/x"));
  EXPECT_FALSE(paths::is_absolute("x/y"));
}

TEST(PathHelpers, WithinComparesWholeComponents) {
  EXPECT_TRUE(paths::within("/home/ann/notes.txt", "/home/ann"));
  EXPECT_TRUE(paths::within("/home/ann", "/home/ann"));
  EXPECT_TRUE(paths::within("/home/ann/x", "/home/ann/"));  // a trailing separator
  EXPECT_FALSE(paths::within("/home/anna/x", "/home/ann"));
  EXPECT_FALSE(paths::within("/home", "/home/ann"));
}

class PathServiceTest : public ServicesTest {};

TEST_F(PathServiceTest, TheAppsFoldersResolveByName) {
  start();
  auto cache = call("plugin:path|resolve_directory", {{"directory", "AppCache"}, {"path", "attachments"}});
  EXPECT_EQ(cache->value(), (inputs.cache_dir / "attachments").string());
  EXPECT_EQ(call("plugin:path|resolve_directory", {{"directory", "AppData"}})->value(), inputs.data_dir.string());
  EXPECT_FALSE(call("plugin:path|resolve_directory", {{"directory", "Desktop"}})->ok());
  EXPECT_EQ(call("plugin:path|join", {{"paths", {"/a", "b"}}})->value(), "/a/b");
}

}  // namespace
}  // namespace platform_test
