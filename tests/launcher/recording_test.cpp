// A recording survives the run that made it: what a crash or a kill leaves replays the game up
// to where it stopped, and its numbers read as people write them.
#include <gtest/gtest.h>

#include "files.hpp"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "launcher/driver.hpp"
#include "launcher/recorder.hpp"
#include "launcher/session.hpp"

namespace launcher {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using test::readFile;

// The trace's records up to and including frame `last`.
std::vector<json> upTo(const std::string& trace, int last) {
  std::vector<json> out;
  std::istringstream lines(trace);
  std::string line;
  while (std::getline(lines, line)) {
    json r = json::parse(line);
    if (r.at("frame").get<int>() <= last) out.push_back(r);
  }
  return out;
}

// A person's play: the Easy board opened, a card turned, more time passing.
void play(Session& live) {
  live.start();
  live.frames(97);
  live.runner().tap(300, 392);
  live.frames(70);
  live.runner().tap(150, 300);
  live.frames(45);
}

fs::path testDir() { return test::testFolder("quilbo-recording"); }

TEST(Recording, AKilledRunLeavesAScriptThatReplaysToWhereItStopped) {
  const fs::path d = testDir();
  RunSettings settings;
  settings.seed = 5;
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // Killed mid-run: nothing is closed, finished or flushed on the way out.
    std::ofstream file(d / "recorded.txt", std::ios::binary);
    Session live(settings, assetDir(nullptr), d.string(), "");
    Recorder recorder(file, live.app().device().profile(), 5);
    const platform::Connection recording =
        live.app().observeInput([&](const platform::Input& in) { recorder.input(in, live.app().frameNumber()); });
    live.runner().setAfterFrame([&](platform::App& app) { recorder.frameRan(app.frameNumber()); });
    play(live);
    raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

  // The same play, not killed, traced for the comparison.
  {
    Session live(settings, assetDir(nullptr), d.string(), (d / "live.jsonl").string());
    play(live);
  }
  const std::string script = readFile(d / "recorded.txt");
  int frames = 0;
  std::istringstream lines(script);
  std::string line;
  while (std::getline(lines, line))
    if (line.rfind("frames ", 0) == 0) frames += std::stoi(line.substr(7));
  // Both taps are in, and the frames after the last up to the last whole second.
  EXPECT_GE(frames, 97 + 1 + 70 + 1 + 45 - 30) << script;
  EXPECT_NE(script.find("touch ended 150 300"), std::string::npos) << script;

  fs::create_directories(d / "replay");
  const std::string trace = (d / "replay" / "trace.jsonl").string();
  const std::string scriptPath = (d / "recorded.txt").string();
  const std::string out = (d / "replay").string();
  const char* argv[] = {"quilbo",  "--headless",  "--script", scriptPath.c_str(),
                        "--trace", trace.c_str(), "--out",    out.c_str()};
  std::ostringstream o, e;
  ASSERT_EQ(run(8, argv, o, e), 0) << e.str() << "\n" << script;
  EXPECT_EQ(upTo(readFile(trace), frames), upTo(readFile(d / "live.jsonl"), frames)) << script;
}

TEST(Recording, TheScreenIsWrittenAsPeopleReadIt) {
  struct Case {
    double width, height, top;
    const char* header;
  };
  for (const Case& c :
       {Case{509.99999999999994, 870, 0, "visible 510x870\n"}, Case{375.123456, 812.0000001, 0, "visible 375.12x812\n"},
        Case{390, 844, 46.99999999, "visible 390x844\ninsets 47,0,0,0\n"}}) {
    platform::DeviceProfile p;
    p.screenWidth = c.width;
    p.screenHeight = c.height;
    p.insets.top = c.top;
    roundForScript(p);
    std::ostringstream out;
    Recorder recorder(out, p, 1);
    EXPECT_NE(out.str().find(std::string("seed 1\n") + c.header), std::string::npos) << out.str();
  }
}

// A game played in another language replays in it, so its screenshots show what was seen.
TEST(Recording, TheHeaderNamesTheLanguagePlayedIn) {
  for (const char* lang : {"", "en", "de"}) {
    std::ostringstream out;
    Recorder recorder(out, platform::DeviceProfile{}, 1, lang);
    const ParseResult parsed = parseScript("r.txt", out.str());
    ASSERT_TRUE(parsed.script) << parsed.error;
    EXPECT_EQ(parsed.script->header.lang.value_or(""), std::string(lang) == "de" ? "de" : "") << lang;
  }
}

}  // namespace
}  // namespace launcher
