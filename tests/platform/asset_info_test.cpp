/*
 * Runs the built quilbo-asset-info program through a shell and checks what it prints. One test
 * compares its lengths for the .wav files under the asset folder with what wavLengthMs returns in
 * this process; the other checks that bad arguments fail and print nothing.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/wav.hpp"

namespace {

struct ToolOutput {
  int status = -1;
  std::string out;
};

// The arguments reach the shell as they are, so callers quote paths themselves. Error text is
// dropped, which leaves standard output alone in the result; a pipe that cannot open leaves the
// status at -1.
ToolOutput askTool(const std::string& arguments) {
  const std::string command = std::string(QUILBO_BUILD_DIR) + "/quilbo-asset-info " + arguments + " 2>/dev/null";
  ToolOutput result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[256];
  while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) result.out.append(buffer, n);
  // pclose gives a wait status, not the bare exit code (an exit of 1 reads as 256 on Linux), so
  // the tests only compare it with 0.
  result.status = pclose(pipe);
  return result;
}

// The site's build writes these lengths into the page, so each must read back as the very double
// the game reads, or the page would time its sounds a hair apart from the desktop.
TEST(AssetInfo, WavLengthsReadBackExactlyAsTheGameReadsThem) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(QUILBO_ASSET_DIR) + "/sounds"))
    if (entry.path().extension() == ".wav") files.push_back(entry.path().string());
  // Checked before the missing file is added, since that entry alone would make the list
  // non-empty.
  ASSERT_FALSE(files.empty());
  files.push_back(::testing::TempDir() + "/no-such-sound.wav");
  std::string arguments = "wav-length";
  for (const auto& f : files) arguments += " '" + f + "'";

  const ToolOutput r = askTool(arguments);
  ASSERT_EQ(r.status, 0);
  std::vector<std::string> lines;
  std::size_t from = 0;
  for (std::size_t end; (end = r.out.find('\n', from)) != std::string::npos; from = end + 1)
    lines.push_back(r.out.substr(from, end - from));
  ASSERT_EQ(lines.size(), files.size()) << r.out;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto ms = platform::wavLengthMs(files[i]);
    if (!ms) {
      EXPECT_EQ(lines[i], "none") << files[i];
      continue;
    }
    EXPECT_EQ(std::stod(lines[i]), *ms) << files[i] << " printed as " << lines[i];
  }
}

TEST(AssetInfo, AnUnknownQuestionIsAUsageError) {
  for (const char* arguments : {"", "png-size x.png"}) {
    const ToolOutput r = askTool(arguments);
    EXPECT_NE(r.status, 0) << arguments;
    EXPECT_EQ(r.out, "") << arguments;
  }
}

}  // namespace
