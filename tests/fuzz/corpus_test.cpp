// Every case the fuzzers keep, run as an ordinary test in every build (the sanitizer build too).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/targets.hpp"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FuzzCorpusTest : public ::testing::TestWithParam<fuzz::Target> {};

TEST_P(FuzzCorpusTest, EveryKeptCaseKeepsItsPromises) {
  const fs::path folder = fs::path(QUILBO_FUZZ_CORPUS) / GetParam().name;
  ASSERT_TRUE(fs::is_directory(folder)) << folder << " holds the target's seed cases";
  bool any = false;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().string());
    const std::vector<std::uint8_t> data = bytes(entry.path());
    // A kept case longer than the fuzzer may try still has to be safe.
    GetParam().run(data.data(), data.size());
    any = true;
  }
  EXPECT_TRUE(any) << folder << " is empty";
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpusTest, ::testing::ValuesIn(fuzz::targets()), [](const auto& info) {
  std::string name = info.param.name;
  for (char& c : name)
    if (c == '-') c = '_';
  return name;
});

}  // namespace
