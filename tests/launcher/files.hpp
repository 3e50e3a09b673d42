#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace launcher::test {

// The whole file as it is on disk; "" when it cannot be read.
inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// An empty folder at `under` in the tests' temporary folder, made anew: what an earlier run left
// there is gone.
inline std::filesystem::path freshFolder(const std::filesystem::path& under) {
  const std::filesystem::path d = std::filesystem::path(testing::TempDir()) / under;
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  return d;
}

// The same, named after the test that runs: `group`/suite/test.
inline std::filesystem::path testFolder(const std::string& group) {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  return freshFolder(std::filesystem::path(group) / info->test_suite_name() / info->name());
}

}  // namespace launcher::test
