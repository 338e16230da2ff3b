#pragma once
// Files for tests: a folder of the running test's own under the temp folder, and whole-file reads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fakes {

// <temp>/quorbel-<what>-<pid>-<test name>, removed if an earlier run left it; not created.
inline std::filesystem::path test_dir(const std::string& what) {
  auto dir = std::filesystem::temp_directory_path() /
             ("quorbel-" + what + "-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(dir);
  return dir;
}

// The whole file, or "" when it cannot be read.
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace fakes
