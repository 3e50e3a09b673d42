// End-to-end runs of the real game on scripts, checked against their traces and dumps.
#include <gtest/gtest.h>

#include "files.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "launcher/driver.hpp"
#include "launcher/recorder.hpp"
#include "launcher/session.hpp"

namespace launcher {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using test::readFile;

// Reads a trace as one JSON record per line. A line that is not valid JSON makes json::parse
// throw, which fails the test, and an empty trace gives an empty list.
std::vector<json> records(const std::string& text) {
  std::vector<json> out;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) out.push_back(json::parse(line));
  return out;
}

// What a run leaves for a test to check.
struct RunResult {
  // The tests expect 0 for a run that reached its end, 2 for one refused before it began and 3 for
  // one stopped by something it could not carry out.
  int code;
  std::string err;
  // The text of the trace file, read after run() has returned.
  std::string trace;
  fs::path out;
};

// Calls the launcher's run() inside the test process with the arguments a command line would give,
// and catches its output in string streams. Each run is headless and writes its trace into the
// output folder.
class ScriptedRun : public testing::Test {
 protected:
  // Tests that run several cases call this once per case and count on an empty folder each time,
  // so a path from an earlier call must not be expected to keep its files.
  fs::path dir() { return test::testFolder("quilbo-runs"); }
  // The folder `out` is made by the caller. The extra arguments go after the fixed ones.
  RunResult runFile(const fs::path& script, const fs::path& out, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"quilbo",        "--headless", "--script",
                                     script.string(), "--trace",    (out / "trace.jsonl").string(),
                                     "--out",         out.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<const char*> argv;
    argv.reserve(args.size());
    // These pointers lead into the strings of `args`, so `args` must not change or go away until
    // run() has returned.
    for (const auto& a : args) argv.push_back(a.c_str());
    std::ostringstream o, e;
    int code = run(static_cast<int>(argv.size()), argv.data(), o, e);
    return {code, e.str(), readFile(out / "trace.jsonl"), out};
  }
  // The script is put in the folder that also receives the output, so a test that lists the files
  // has to leave script.txt out.
  RunResult runText(const std::string& text, std::vector<std::string> extra = {}) {
    fs::path d = dir();
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the run opens it.
    std::ofstream(d / "script.txt") << text;
    return runFile(d / "script.txt", d, std::move(extra));
  }
};

// True when one single record holds all the pattern's keys with equal values. Further keys of the
// record are ignored, but just at the top level: a nested value is compared whole, so {"fields":
// {"sfx": "click"}} does not match a record whose fields hold anything more.
bool has(const std::vector<json>& rs, const json& pattern) {
  for (const auto& r : rs) {
    bool all = true;
    // contains() has to come first: the record is const, and reading a missing key of a const JSON
    // object is undefined.
    for (const auto& [k, v] : pattern.items()) all = all && r.contains(k) && r[k] == v;
    if (all) return true;
  }
  return false;
}

TEST_F(ScriptedRun, EveryRecordCarriesFrameTimeAndKind) {
  // The title screen is up by 3200 ms, and 300,392 is its Easy button. The 800 ms after the tap
  // leave the menu time to come in.
  auto r = runText("seed 3\nwait 3200\ntap 300 392\nwait 800\n");
  ASSERT_EQ(r.code, 0) << r.err;
  auto rs = records(r.trace);
  ASSERT_FALSE(rs.empty());
  for (const auto& rec : rs) {
    ASSERT_TRUE(rec.contains("frame") && rec.contains("t") && rec.contains("kind")) << rec.dump();
    double t = rec["t"];
    // A frame lasts 1000/30 ms, so frame 96 is at 3200 and frame 97 at 3233.333. The tolerance is
    // half a thousandth, which allows a time rounded to three decimals.
    EXPECT_NEAR(t, rec["frame"].get<int>() * 1000.0 / 30, 0.0005) << rec.dump();
  }
  EXPECT_EQ(rs.front()["frame"], 0) << "start-up runs before frame 1";
  EXPECT_TRUE(has(rs, {{"kind", "event"}, {"name", "onSFX"}, {"fields", {{"sfx", "click"}}}}));
  EXPECT_TRUE(has(rs, {{"kind", "scene"}, {"op", "showOverlay"}, {"name", "easyMenu"}, {"effect", "fromLeft"}}));
}

TEST_F(ScriptedRun, TheSameScriptAndSeedGiveTheSameTraceByteForByte) {
  fs::path script = fs::path(QUILBO_EXAMPLES_DIR) / "win-easy.txt";
  // Both calls of dir() come before either folder is made, since a later call could empty the
  // first. The second folder lies beside the test's own and carries the test's name, so that tests
  // do not share it.
  fs::path a = dir() / "a", b = dir().parent_path() /
                                (std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-b");
  fs::create_directories(a);
  // dir() does not look after this folder, so what an earlier run left in it is removed here.
  fs::remove_all(b);
  fs::create_directories(b);
  auto first = runFile(script, a);
  auto second = runFile(script, b);
  ASSERT_EQ(first.code, 0) << first.err;
  // Two empty traces would be equal as well.
  EXPECT_FALSE(first.trace.empty());
  // The runs write to different folders, so a trace that held its own output path would differ
  // here.
  EXPECT_EQ(first.trace, second.trace);
}

TEST_F(ScriptedRun, CommandsThatCannotBeCarriedOutExitThree) {
  struct Case {
    std::string script;
    std::string error;
  };
  // An alert is looked for when its line is reached. In the first case none is up. In the second
  // the back key has opened one, a frame has passed, and the button is what is missing.
  for (const Case& c :
       {Case{"wait 100\nalert NO\n", ":2: alert NO: no alert is shown\n"},
        Case{"key back down\nframes 1\nalert MAYBE\n", ":3: alert MAYBE: the alert has no button MAYBE\n"},
        Case{"wait 100\nalert N\x07O\n", ":2: alert N\\x07O: no alert is shown\n"},
        // A long label is echoed cut.
        Case{"wait 100\nalert " + std::string(100000, 'y') + "\n",
             ":2: alert " + std::string(60, 'y') + "... (100000 bytes): no alert is shown\n"}}) {
    auto r = runText(c.script);
    // The text is cut so that a failure does not print the label of 100000 characters.
    EXPECT_EQ(r.code, 3) << c.script.substr(0, 80);
    EXPECT_NE(r.err.find(std::string("script.txt") + c.error), std::string::npos) << r.err;
  }
}

TEST_F(ScriptedRun, ABadScriptIsRefusedBeforeAnythingRuns) {
  auto r = runText("wait 100\nscreenshot ../outside.png\n");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("script.txt:2: screenshot: NAME must be"), std::string::npos) << r.err;
  EXPECT_TRUE(r.trace.empty()) << "nothing ran";
}

// Symbolic links inside the output folder are followed to where the file would really land.
TEST_F(ScriptedRun, NothingIsWrittenOutsideTheOutputFolderThroughALink) {
  struct Case {
    const char* link;    // made in the output folder
    const char* target;  // relative to the test's own folder; "out/..." is inside
    const char* command;
    // 3 where the link leads out of the output folder, 0 where it leads to another place inside
    // it.
    int code;
  };
  for (const Case& c :
       {Case{"away", "elsewhere", "screenshot away/x.png", 3},
        Case{"away", "elsewhere", "dump away/deeper/tree.json", 3},
        Case{"x.png", "elsewhere/x.png", "screenshot x.png", 3},  // points at nothing yet
        Case{"tree.json", "elsewhere", "dump tree.json", 3}, Case{"shots", "out/real", "screenshot shots/x.png", 0}}) {
    // Must be an emptied folder in each round: two cases make a link called "away", and
    // create_symlink throws when the name is taken.
    fs::path d = dir();
    fs::path out = d / "out";
    fs::create_directories(out / "real");
    // Lies beside "out" and not in it, so what lands here has left the output folder.
    fs::create_directories(d / "elsewhere");
    fs::create_symlink(d / c.target, out / c.link);
    std::ofstream(d / "script.txt") << "wait 100\n" << c.command << "\n";
    auto r = runFile(d / "script.txt", out);
    EXPECT_EQ(r.code, c.code) << c.command << ": " << r.err;
    if (c.code == 0) {
      EXPECT_TRUE(fs::exists(out / "real" / "x.png")) << c.command;
      continue;
    }
    EXPECT_NE(r.err.find("script.txt:2: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("leads outside the output folder"), std::string::npos) << r.err;
    // Empty means no folders either: the "deeper" case must not create its folder through the link
    // before it is refused.
    EXPECT_TRUE(fs::is_empty(d / "elsewhere")) << c.command << " wrote outside";
  }
}

TEST_F(ScriptedRun, AScreenshotIsWrittenUnderItsNameWithPngAddedWhenItHasNoExtension) {
  struct Case {
    const char* name;
    const char* file;
  };
  // The last part of the path alone decides. The dot in "v1.2/title" belongs to the folder, so
  // .png is added, while "title.picture" has an extension of its own and keeps it.
  for (const Case& c :
       {Case{"title", "title.png"}, Case{"shots/title", "shots/title.png"}, Case{"title.png", "title.png"},
        Case{"v1.2/title", "v1.2/title.png"}, Case{"title.picture", "title.picture"}}) {
    auto r = runText(std::string("wait 100\nscreenshot ") + c.name + "\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(fs::is_regular_file(r.out / c.file)) << c.name;
    // Gathers whatever the run wrote besides its trace, so a second file, such as a bare "title"
    // next to "title.png", fails the test too.
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(r.out))
      if (e.is_regular_file() && e.path().filename() != "trace.jsonl" && e.path().filename() != "script.txt")
        files.push_back(fs::relative(e.path(), r.out).string());
    EXPECT_EQ(files, std::vector<std::string>{c.file}) << c.name;
  }
}

TEST_F(ScriptedRun, AFolderGivenAsTheScriptIsRefused) {
  fs::path d = dir();
  // The same folder serves as script and as output, and the refusal comes before a trace is
  // written into it.
  auto r = runFile(d, d);
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err, d.string() + ": is a folder, not a script\n");
  EXPECT_TRUE(r.trace.empty());
}

// The script is an input: a trace named after it, by its own path or through a link, is refused
// and the script stays as it was.
TEST_F(ScriptedRun, ATraceNamingTheScriptItselfIsRefused) {
  fs::path d = dir();
  const std::string text = "seed 3\nwait 100\n";
  std::ofstream(d / "script.txt") << text;
  fs::create_symlink(d / "script.txt", d / "link.txt");
  // Three spellings of one file. Comparing the paths as text would catch just the first.
  for (const fs::path& trace : {d / "script.txt", d / "link.txt", d / "." / "script.txt"}) {
    // Built by hand, because runFile always puts the trace in the output folder.
    const std::vector<std::string> args = {"quilbo", "--script", (d / "script.txt").string(), "--trace",
                                           trace.string()};
    std::vector<const char*> argv;
    argv.reserve(args.size());
    for (const auto& a : args) argv.push_back(a.c_str());
    std::ostringstream o, e;
    EXPECT_EQ(run(static_cast<int>(argv.size()), argv.data(), o, e), 2) << trace;
    EXPECT_EQ(e.str(), "quilbo: --trace names the script itself: " + trace.string() + "\n");
    // The script is written once, before the loop, so damage done in one round would still show in
    // the next. Merely opening it as a trace would empty it.
    EXPECT_EQ(readFile(d / "script.txt"), text) << trace;
  }
}

// A trace that cannot be written to the end stops the run instead of ending it as if all were well.
TEST_F(ScriptedRun, ATraceThatFailsPartWayStopsTheRunWithThree) {
  fs::path d = dir();
  std::ofstream(d / "script.txt") << "seed 3\nwait 3200\ntap 300 392\nwait 800\ntap 300 312\nwait 60000\n";
  // On Linux /dev/full can be opened like a file, but writes to it fail as on a full disk. The
  // failure therefore comes during the run and not when the trace is opened.
  const std::vector<std::string> args = {"quilbo", "--script", (d / "script.txt").string(), "--trace", "/dev/full",
                                         "--out",  d.string()};
  std::vector<const char*> argv;
  argv.reserve(args.size());
  for (const auto& a : args) argv.push_back(a.c_str());
  std::ostringstream o, e;
  EXPECT_EQ(run(static_cast<int>(argv.size()), argv.data(), o, e), 3);
  const std::string err = e.str();
  // rfind from position 0 matches at the start alone, so this is the first thing reported.
  EXPECT_EQ(err.rfind("quilbo: cannot write the trace /dev/full", 0), 0U) << err;
  // One line for the whole run, not one for each record that could not be written.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_F(ScriptedRun, OptionsWinOverTheHeader) {
  // The header asks for silent adverts and the option for none. The init error below is the sign
  // that the option was used.
  auto r = runText("ads silent\nseed 5\nwait 100\n", {"--ads", "off", "--seed", "9"});
  ASSERT_EQ(r.code, 0) << r.err;
  // With no service, initialisation reports an error.
  EXPECT_TRUE(has(records(r.trace), {{"kind", "ad"}, {"op", "event"}, {"phase", "init"}, {"isError", true}}));
}

TEST_F(ScriptedRun, WonGameTraceAndDump) {
  auto r = runFile(fs::path(QUILBO_EXAMPLES_DIR) / "win-easy.txt", dir());
  ASSERT_EQ(r.code, 0) << r.err;
  auto rs = records(r.trace);
  // The board is a nested value and is compared whole, so these four settings must be all it
  // holds.
  EXPECT_TRUE(has(rs, {{"kind", "scene"},
                       {"op", "goto"},
                       {"name", "playGUI"},
                       {"params", {{"board", {{"images", "farm"}, {"rows", 3}, {"cols", 2}, {"duration", 120}}}}}}));
  EXPECT_TRUE(has(rs, {{"kind", "event"}, {"name", "onScore"}}));
  EXPECT_TRUE(has(rs, {{"kind", "event"}, {"name", "onSFX"}, {"fields", {{"sfx", "win"}}}}));
  EXPECT_TRUE(has(rs, {{"kind", "scene"}, {"op", "showOverlay"}, {"name", "won"}, {"effect", "fromTop"}}));
  EXPECT_TRUE(has(rs, {{"kind", "console"}, {"text", "++++++++++++ scene did Enter SHOW AD +++++++++++++"}}));
  for (const auto& rec : rs)
    if (rec["kind"] == "event" && rec["name"] == "onFlippedCard") {
      // The card is traced as a small description of the object. Its number must be there, but
      // which number is left open.
      EXPECT_EQ(rec["fields"]["card"]["type"], "group");
      EXPECT_TRUE(rec["fields"]["card"].contains("num"));
      EXPECT_EQ(rec["fields"]["card"]["isFaceUp"], true);
    }
  for (const char* shot : {"title.png", "board.png", "match.png", "won.png", "title-again.png"})
    EXPECT_TRUE(fs::exists(r.out / shot)) << shot;

  json dump = json::parse(readFile(r.out / "won.json"));
  EXPECT_EQ(dump["type"], "group");
  bool sawWon = false, sawTitle = false;
  // A std::function, since a lambda held in an auto variable could not call itself by name.
  std::function<void(const json&)> walk = [&](const json& o) {
    if (o.value("scene", "") == "won") sawWon = true;
    // The type is tested first because other kinds of object need not have a text to read.
    if (o["type"] == "text" && o["text"] == "You Won!") {
      sawTitle = true;
      EXPECT_EQ(o["font"], "Galindo-Regular.ttf");
      EXPECT_EQ(o["highlight"], json::array({255, 255, 255}));
    }
    // An object without children gives an empty array here, which ends the descent.
    for (const auto& c : o.value("children", json::array())) walk(c);
  };
  walk(dump);
  // The checks on font and highlight run just when the title is found, so it has to be certain
  // that it was.
  EXPECT_TRUE(sawWon);
  EXPECT_TRUE(sawTitle);
}

struct Example {
  const char* file;
  // Matched by has(), so it names the keys that matter and leaves out the rest.
  json expected;  // a record the trace must hold
};

// ScriptedRun is already a gtest fixture, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second Test base.
class Examples : public ScriptedRun, public testing::WithParamInterface<Example> {};

TEST_P(Examples, RunAndShowWhatTheyAreAbout) {
  auto r = runFile(fs::path(QUILBO_EXAMPLES_DIR) / GetParam().file, dir());
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(has(records(r.trace), GetParam().expected)) << GetParam().expected.dump();
}

// Each example is tied to the one record that shows its subject: the hard game must reach the lost
// overlay, and the manual advert must be closed.
INSTANTIATE_TEST_SUITE_P(
    Scripts, Examples,
    testing::Values(
        Example{"lose-hard.txt", {{"kind", "scene"}, {"op", "showOverlay"}, {"name", "lost"}}},
        Example{"back-key.txt", {{"kind", "system"}, {"op", "exit"}}},
        Example{"options.txt", {{"kind", "audio"}, {"op", "play"}, {"channel", 1}, {"loops", -1}, {"fadeIn", 3000}}},
        Example{"advert-manual.txt", {{"kind", "ad"}, {"op", "event"}, {"phase", "closed"}}},
        Example{"tablet.txt", {{"kind", "scene"}, {"op", "notify"}, {"scene", "mainMenu"}, {"what", "didEnter"}}}));

// tools/readme-pictures plays this script; the README's match picture must catch the stars in flight.
TEST_F(ScriptedRun, TheReadmePicturesScriptRunsToItsEndWithTheStarsInTheMatch) {
  auto r = runFile(fs::path(QUILBO_SOURCE_DIR) / "docs" / "pictures" / "readme.txt", dir());
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(has(records(r.trace), {{"kind", "scene"}, {"op", "showOverlay"}, {"name", "won"}}));
  for (const char* shot : {"title.png", "match.png", "won.png"}) EXPECT_TRUE(fs::exists(r.out / shot)) << shot;

  int stars = 0, faceUp = 0;
  std::function<void(const json&)> walk = [&](const json& o) {
    // A hidden or fully transparent object is left out with everything below it. The alpha is the
    // object's own and is not multiplied by its parents'.
    if (!o["visible"].get<bool>() || o["alpha"].get<double>() <= 0) return;
    // Stars that have faded to 0.3 or less would hardly show in the picture and are not counted.
    if (o["name"] == "starparticle" && o["alpha"].get<double>() > 0.3) ++stars;
    // A card that is shrinking or turned part way has a smaller xScale, so the matched pair counts
    // just while it is near full width.
    if (o.value("isFaceUp", false) && o["xScale"].get<double>() > 0.9) ++faceUp;
    for (const auto& c : o.value("children", json::array())) walk(c);
  };
  walk(json::parse(readFile(r.out / "match.json")));
  EXPECT_GE(stars, 16) << "most of the two bursts, still bright";
  // Exactly two: a picture taken too late finds the pair shrinking and counts fewer.
  EXPECT_EQ(faceUp, 2) << "the matched pair, face up and not yet shrinking";
}

TEST_F(ScriptedRun, TheBackKeysYesEndsTheRunAndNothingRunsAfter) {
  auto r = runFile(fs::path(QUILBO_EXAMPLES_DIR) / "back-key.txt", dir());
  ASSERT_EQ(r.code, 0) << r.err;
  auto rs = records(r.trace);
  ASSERT_FALSE(rs.empty());
  // The exit must be the last record of all, so a frame that still ran and traced something after
  // the Yes would fail here.
  EXPECT_EQ(rs.back()["op"], "exit");
}

// One script per screen: the dump shows the screen on top, the trace how it got there.
struct Screen {
  // Also becomes the name of the test, so it must be unique and made of letters and digits.
  const char* name;
  // Has to end with a newline, because the dump command is joined straight onto it.
  const char* steps;  // after "seed 7"
  const char* onTop;  // the scene whose view, or the engine's panel, is drawn last and visible
  json traced;        // a record the trace must hold
};

class Screens : public ScriptedRun, public testing::WithParamInterface<Screen> {};

// The last visible child of the root that is a scene's view or one of the engine's own panels.
std::string topmost(const json& root) {
  // Parents come before their children and earlier siblings before later ones, which is the order
  // of drawing, so the last match overwrites the others. With easyMenu after mainMenu the answer
  // is easyMenu. It stays empty when nothing matches.
  std::string top;
  std::function<void(const json&)> walk = [&](const json& o) {
    // Leaves out the whole branch, so an overlay that is still in the tree but hidden does not
    // count as the top.
    if (!o["visible"].get<bool>()) return;
    if (o.contains("scene")) top = o["scene"];
    if (o["name"] == "alert" || o["name"] == "advert") top = o["name"];
    for (const auto& c : o.value("children", json::array())) walk(c);
  };
  walk(root);
  return top;
}

TEST_P(Screens, DumpAndTraceShowIt) {
  const Screen& s = GetParam();
  // With manual adverts, one that has come up stays until the script says "ad close". The advert
  // screen can thus be dumped at leisure, and the lost screen has to close it first.
  auto r = runText(std::string("seed 7\nads manual\n") + s.steps + "dump screen.json\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(topmost(json::parse(readFile(r.out / "screen.json"))), s.onTop);
  EXPECT_TRUE(has(records(r.trace), s.traced)) << s.traced.dump();
}

// The waits pick the moment. "play" and "advert" press the same buttons, but 700 ms after the last
// tap the board is on top and after 2000 ms the advert is. "lost" closes the advert and then waits
// out the 15 seconds of the hard board.
INSTANTIATE_TEST_SUITE_P(
    EveryScreen, Screens,
    testing::Values(
        Screen{"splash", "wait 1000\n", "splash", {{"kind", "scene"}, {"op", "goto"}, {"name", "splash"}}},
        Screen{"title", "wait 3200\n", "mainMenu", {{"kind", "scene"}, {"what", "didEnter"}, {"scene", "mainScreen"}}},
        Screen{"easy", "wait 3200\ntap 300 392\nwait 800\n", "easyMenu", {{"kind", "scene"}, {"name", "easyMenu"}}},
        Screen{
            "medium", "wait 3200\ntap 300 462\nwait 800\n", "mediumMenu", {{"kind", "scene"}, {"name", "mediumMenu"}}},
        Screen{"hard", "wait 3200\ntap 300 532\nwait 800\n", "hardMenu", {{"kind", "scene"}, {"name", "hardMenu"}}},
        Screen{"options",
               "wait 3200\ntap 300 932\nwait 800\n",
               "optionsOverlay",
               {{"kind", "scene"}, {"name", "optionsOverlay"}}},
        Screen{"play",
               "wait 3200\ntap 300 392\nwait 800\ntap 300 382\nwait 700\n",
               "playGUI",
               {{"kind", "console"}, {"text", "++++++++++++ scene did Enter SHOW AD +++++++++++++"}}},
        Screen{"advert",
               "wait 3200\ntap 300 392\nwait 800\ntap 300 382\nwait 2000\n",
               "advert",
               {{"kind", "ad"}, {"op", "show"}}},
        Screen{"lost",
               "wait 3200\ntap 300 532\nwait 800\ntap 300 312\nwait 1700\nad close\nwait 15000\n",
               "lost",
               {{"kind", "event"}, {"name", "onSFX"}, {"fields", {{"sfx", "lose"}}}}},
        Screen{"alert", "wait 3200\nkey back down\nframes 1\n", "alert", {{"kind", "system"}, {"op", "alert"}}}),
    [](const testing::TestParamInfo<Screen>& info) { return std::string(info.param.name); });

// A finger held on the board's Menu button while the time runs out: the lost overlay takes the
// touch, so lifting the finger neither leaves the board nor presses the overlay's own Menu.
TEST_F(ScriptedRun, AnOverlayTakesATouchHeldWhenItCameUp) {
  // The finger goes down 14000 ms after the board was chosen and lifts at 15500, so the 15 seconds
  // run out while it is held. The last 1000 ms give a wrong change of scene time to reach the
  // trace.
  auto r = runText(
      "seed 7\nads off\nwait 3200\ntap 300 532\nwait 800\ntap 300 312\n"  // 6 Tiles Hard: 15 s
      "wait 14000\ntouch began 300 974\nwait 1500\ntouch ended 300 974\nwait 1000\n");
  ASSERT_EQ(r.code, 0) << r.err;
  auto rs = records(r.trace);
  // Without the overlay the check below would prove nothing.
  EXPECT_TRUE(has(rs, {{"kind", "scene"}, {"op", "showOverlay"}, {"name", "lost"}}));
  EXPECT_FALSE(has(rs, {{"kind", "scene"}, {"op", "goto"}, {"name", "mainScreen"}, {"effect", "slideRight"}}));
}

// What a person did in the window, written by the recorder, replays to the same trace.
TEST_F(ScriptedRun, ARecordingReplaysToTheSameTrace) {
  fs::path d = dir();
  RunSettings settings;
  settings.seed = 11;
  std::ostringstream script;
  {
    // Lives in its own block so that the session is over, and its trace complete, before the file
    // is read for the comparison.
    Session live(settings, assetDir(nullptr), d.string(), (d / "live.jsonl").string());
    // The seed goes into the script's header and must be the one in the settings, as the replay is
    // given no other.
    Recorder recorder(script, live.app().device().profile(), 11);
    const platform::Connection recording =
        live.app().observeInput([&](const platform::Input& in) { recorder.input(in, live.app().frameNumber()); });
    // The recorder hears of each input with its frame number and of each frame that ran, which
    // lets it write the frames between two inputs as a count.
    live.runner().setAfterFrame([&](platform::App& app) { recorder.frameRan(app.frameNumber()); });
    live.start();
    // 97 frames are about 3233 ms, just past the 3200 the scripts above wait for the title.
    live.frames(97);
    live.runner().touch(platform::TouchPhase::began, 300, 392);  // Easy, pressed and held
    live.frames(3);
    // A move between press and release, so that the recording needs all three phases and two
    // different positions, not just a tap.
    live.runner().touch(platform::TouchPhase::moved, 305, 395);
    live.frames(1);
    live.runner().touch(platform::TouchPhase::ended, 305, 395);
    live.frames(30);
    live.runner().tap(300, 312);
    live.runner().key("back", platform::KeyPhase::down);
    live.frames(40);
    // A run that is cut off keeps its frames only up to the last whole second. Finishing writes
    // the rest, so the replay ends on the same frame as the live run.
    recorder.finish();
  }
  std::ofstream(d / "recorded.txt") << script.str();
  // A folder of its own, so the replay's output stays apart from that of the live run.
  fs::create_directories(d / "replay");
  auto replay = runFile(d / "recorded.txt", d / "replay");
  ASSERT_EQ(replay.code, 0) << replay.err << "\n" << script.str();
  EXPECT_EQ(replay.trace, readFile(d / "live.jsonl")) << script.str();
}

}  // namespace
}  // namespace launcher
