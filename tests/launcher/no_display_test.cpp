// The program where no window can be shown to anyone: it says so and plays the demo, or refuses
// the options that need a window.
#include <gtest/gtest.h>

#include "files.hpp"

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using launcher::test::freshFolder;
using launcher::test::readFile;

struct Case {
  const char* name;
  const char* driver;  // SDL_VIDEODRIVER, or nullptr for none (SDL picks)
  const char* args;
  int code;
  const char* says;  // the one line of ours on standard error ends so
  bool demo;         // the demo played
};

class NoDisplay : public testing::TestWithParam<Case> {};

TEST_P(NoDisplay, SaysSoInOneLine) {
  const Case& c = GetParam();
  const fs::path d = freshFolder(fs::path("quilbo-no-display") / c.name);
  std::string env = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy XDG_STATE_HOME='" +
                    (d / "state").string() + "'";
  if (c.driver) env += std::string(" SDL_VIDEODRIVER=") + c.driver;
  // `timeout`: an unseen window would otherwise run until killed.
  const std::string command = "cd '" + d.string() + "' && " + env + " timeout 60 '" QUILBO_BINARY "' --seed 3 " +
                              c.args + " > out.txt 2> err.txt";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), c.code);
  std::istringstream err(readFile(d / "err.txt"));
  std::string line;
  std::string ours;
  int count = 0;
  while (std::getline(err, line)) {
    if (line.rfind("quilbo: ", 0) != 0) continue;  // the system's libraries may talk too
    ours = line;
    ++count;
  }
  EXPECT_EQ(count, 1) << readFile(d / "err.txt");
  EXPECT_NE(ours.find("no display"), std::string::npos) << ours;
  const std::string says = c.says;
  EXPECT_EQ(ours.substr(ours.size() - std::min(ours.size(), says.size())), says);
  EXPECT_EQ(fs::exists(d / "demo-out" / "trace.jsonl"), c.demo);
  if (c.demo) {
    EXPECT_NE(readFile(d / "out.txt").find("the demo is over"), std::string::npos);
  }
  EXPECT_FALSE(fs::exists(d / "rec.txt"));
  EXPECT_TRUE(!fs::exists(d / "state" / "quilbo") || fs::is_empty(d / "state" / "quilbo")) << "no recording is left";
}

// Refused for want of a window, a recording leaves whatever was at its path as it was.
TEST(NoDisplay, ARecordingRefusedKeepsTheFileAtItsPath) {
  const fs::path d = freshFolder("quilbo-no-display/KeepsTheFile");
  const std::string notes = "a parent's notes, not a recording\n";
  std::ofstream(d / "notes.txt") << notes;
  const std::string command = "cd '" + d.string() +
                              "' && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
                              "timeout 60 '" QUILBO_BINARY "' --seed 3 --record notes.txt > out.txt 2> err.txt";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2) << readFile(d / "err.txt");
  EXPECT_NE(readFile(d / "err.txt").find("--record needs a window"), std::string::npos) << readFile(d / "err.txt");
  ASSERT_TRUE(fs::exists(d / "notes.txt"));
  EXPECT_EQ(readFile(d / "notes.txt"), notes);
}

// With no window, the trace and the recording it asked for are neither made nor emptied.
TEST(NoDisplay, TheOutputsOfAGameThatCannotShowAreLeftAsTheyWere) {
  const fs::path d = freshFolder("quilbo-no-display/OutputsLeft");
  const std::string old = "a trace from yesterday\n";
  std::ofstream(d / "old.jsonl") << old;
  for (const char* args : {"--trace old.jsonl", "--trace new.jsonl", "--trace old.jsonl --record new.txt"}) {
    const std::string command =
        "cd '" + d.string() +
        "' && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "
        "timeout 60 '" QUILBO_BINARY "' --seed 3 " +
        args + " > out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0) << args << ": " << readFile(d / "err.txt");
    EXPECT_EQ(readFile(d / "old.jsonl"), old) << args;
    std::vector<std::string> made;
    for (const auto& e : fs::directory_iterator(d))
      if (e.path().filename() != "old.jsonl" && e.path().filename() != "out.txt" && e.path().filename() != "err.txt")
        made.push_back(e.path().filename().string());
    EXPECT_EQ(made, std::vector<std::string>{}) << args;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Program, NoDisplay,
    testing::Values(Case{"NoDriverNamed", nullptr, "", 0, "playing the demo headless instead", true},
                    Case{"OffScreen", "offscreen", "", 0, "playing the demo headless instead", true},
                    Case{"Dummy", "dummy", "", 0, "playing the demo headless instead", true},
                    Case{"Record", "offscreen", "--record rec.txt", 2, "--record needs a window", false},
                    Case{"FullScreen", "offscreen", "--fullscreen", 2, "--fullscreen needs a window", false},
                    Case{"BugReport", "offscreen", "--bug-report", 2, "--bug-report needs a window", false}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
