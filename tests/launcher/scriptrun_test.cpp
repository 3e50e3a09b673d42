// Scripted runs carried on a few frames at a time, as a page does between its own frames.
#include "launcher/scriptrun.hpp"

#include <gtest/gtest.h>

#include "files.hpp"

#include <cerrno>
#include <climits>
#include <filesystem>
#include <sstream>
#include <streambuf>

#include "launcher/driver.hpp"
#include "launcher/dump.hpp"
#include "platform/catalogue.hpp"
#include "platform/headless/headless.hpp"
#include "platform/wav.hpp"

namespace launcher {
namespace {

namespace fs = std::filesystem;

// A stream that takes `room` bytes and then fails, as a full disk does.
class FullAfter : public std::streambuf {
 public:
  // No put area is ever set, so each character written arrives at overflow and the room is counted
  // byte by byte.
  explicit FullAfter(std::size_t room) : room_(room) {}

 protected:
  int_type overflow(int_type c) override {
    // Returning eof makes the ostream on top set its bad bit, which is how a writer learns of the
    // failure. Bytes taken earlier stay taken; with no room at all the very first byte fails.
    if (room_ == 0) return traits_type::eof();
    --room_;
    return c;
  }

 private:
  std::size_t room_;
};

// What one run left behind, gathered so that a divided run can be compared with a whole one field
// by field.
struct Outcome {
  std::string trace;
  int exitCode;
  std::string error;
  int calls;  // of advance, up to the one that said the run is over
  std::vector<std::string> written;
};

// Hooks that write nothing anywhere but note what they were asked for and when.
ScriptHooks noting(std::vector<std::string>& written) {
  // The lambdas hold `written` by reference, so the caller's vector must outlive these hooks and
  // the run they are given to.
  ScriptHooks hooks;
  hooks.screenshot = [&written](platform::App& app, const std::string& name, std::string&) {
    // The frame goes into the note, so a picture taken one frame early or late makes the notes of
    // two runs differ.
    written.push_back("screenshot " + name + " at frame " + std::to_string(app.frameNumber()));
    return true;
  };
  hooks.dump = [&written](platform::App& app, const std::string& name, std::string&) {
    // The note holds the dump's whole text and not just its name, which lets tests compare the
    // state of the game through the notes alone.
    written.push_back("dump " + name + ": " + dumpText(app));
    return true;
  };
  return hooks;
}

// Runs a script, `budget` frames per call, its trace into a string (or a stream with `room`
// bytes); screenshots and dumps are noted unless other hooks are `given`.
Outcome runIn(const std::string& text, int budget, std::optional<ScriptHooks> given = {},
              std::optional<std::size_t> room = {}) {
  Outcome outcome;
  // Hooks that are given replace the noting ones altogether, so outcome.written then stays empty.
  ScriptHooks hooks = given ? *given : noting(outcome.written);
  std::ostringstream trace;
  FullAfter full(room.value_or(0));
  std::ostream limited(&full);
  // Set on the local copy after the hooks are chosen, so a stream carried by the given hooks is
  // overwritten and the trace goes where this function can read it or cut it short.
  hooks.trace = room ? &limited : static_cast<std::ostream*>(&trace);
  hooks.traceName = "t.jsonl";
  // FullAfter sets no errno when it refuses a byte, so the cause a full disk would give is
  // supplied here.
  if (room) hooks.traceError = [] { return ENOSPC; };
  int code = -1;
  std::string error;
  auto run = ScriptRun::start("s.txt", text, std::nullopt, assetDir(nullptr), hooks, code, error);
  if (!run) {
    ADD_FAILURE() << error;
    return outcome;
  }
  run->app().console().setQuiet(true);  // the trace has every line
  // Starts at one because the loop below counts only the calls that returned true; the call that
  // returns false is the one counted here. A run finished in a single call gives 1.
  outcome.calls = 1;
  while (run->advance(budget)) ++outcome.calls;
  EXPECT_TRUE(run->over());
  EXPECT_FALSE(run->advance(budget)) << "an ended run stays ended";
  outcome.trace = trace.str();
  outcome.exitCode = run->exitCode();
  outcome.error = run->error();
  return outcome;
}

std::string example(const char* name) { return test::readFile(fs::path(QUILBO_EXAMPLES_DIR) / name); }

TEST(ScriptRunTest, AdvancedInSmallBudgetsItGivesTheTraceOfOneWholeRun) {
  struct Case {
    const char* what;
    std::string text;
    int exitCode;
    const char* error;
  };
  const Case cases[] = {
      {"win-easy", example("win-easy.txt"), 0, ""},
      {"the back key's YES ends it mid-script", example("back-key.txt"), 0, ""},
      {"the advert closed by hand", example("advert-manual.txt"), 0, ""},
      {"frames and a wait ending together", "seed 4\nframes 31\nwait 1000\nframes 1\ntap 300 392\nwait 0\nframes 2\n",
       0, ""},
      {"a step that fails after frames", "wait 100\nkey back down\nframes 1\nalert MAYBE\nwait 1000\n", 3,
       "s.txt:4: alert MAYBE: the alert has no button MAYBE"},
  };
  for (const Case& c : cases) {
    // The yardstick for the divided runs: a budget no script here can use up, so one call has to
    // carry the run to its end.
    const Outcome whole = runIn(c.text, INT_MAX);
    EXPECT_EQ(whole.calls, 1) << c.what;
    EXPECT_EQ(whole.exitCode, c.exitCode) << c.what;
    EXPECT_EQ(whole.error, c.error) << c.what;
    ASSERT_FALSE(whole.trace.empty()) << c.what;
    // At 30 frames a second `wait 1000` lasts 30 frames, so budgets of 29, 30 and 31 end a call
    // just before, on and just after the end of such a wait, while 1 and 2 break up the steps
    // themselves.
    for (int budget : {1, 2, 29, 30, 31, 1000}) {
      const Outcome split = runIn(c.text, budget);
      EXPECT_EQ(split.trace, whole.trace) << c.what << ", " << budget << " frames a call";
      EXPECT_EQ(split.exitCode, whole.exitCode) << c.what << ", " << budget;
      EXPECT_EQ(split.error, whole.error) << c.what << ", " << budget;
      EXPECT_EQ(split.written, whole.written) << c.what << ", " << budget;
    }
  }
  // One frame a call: the call that runs the last frame finds the end too.
  EXPECT_EQ(runIn("frames 5\nwait 100\n", 1).calls, 8);
  int code = 0;
  std::string error;
  auto idle = ScriptRun::start("s.txt", "frames 5\n", std::nullopt, assetDir(nullptr), {}, code, error);
  ASSERT_TRUE(idle) << error;
  idle->app().console().setQuiet(true);
  EXPECT_TRUE(idle->advance(0)) << "start-up, and no frame";
  EXPECT_EQ(idle->app().frameNumber(), 0);
  EXPECT_FALSE(idle->over());
}

TEST(ScriptRunTest, ATraceThatFailsPartWayStopsTheRunAtTheSameFrameHoweverItIsDivided) {
  const std::string text = example("win-easy.txt");
  const Outcome whole = runIn(text, INT_MAX, {}, 8000);  // about two thirds of its trace
  EXPECT_EQ(whole.exitCode, 3);
  const std::string said = "quilbo: cannot write the trace t.jsonl (is the disk full?); the run stopped at frame ";
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. It
  // has to stop the test on failure, because the frame number is cut out and parsed from what
  // follows the prefix.
  ASSERT_EQ(whole.error.rfind(said, 0), 0U) << whole.error;
  EXPECT_GT(std::stoi(whole.error.substr(said.size())), 100) << "part-way, not at start-up";
  for (int budget : {1, 7, 30}) {
    const Outcome split = runIn(text, budget, {}, 8000);
    EXPECT_EQ(split.exitCode, 3) << budget;
    // The message ends in the frame number, so equal messages also mean the same stopping frame.
    EXPECT_EQ(split.error, whole.error) << budget;
  }
}

TEST(ScriptRunTest, StartRefusesWhatCannotRunWithTwoAndTheMessage) {
  struct Case {
    const char* text;
    Layer commandLine;
    const char* error;
  };
  Layer badDevice;
  badDevice.device = "toaster";
  const Case cases[] = {
      {"wait\n", {}, "s.txt:1: wait: expected 1 argument, got 0"},
      {"wait 100\nseed 3\n", {}, "s.txt:2: seed: header lines come before the first other command"},
      {"wait 100\n", badDevice, "s.txt: --device: no device named toaster (see --help-scripts)"},
  };
  for (const Case& c : cases) {
    // Text that parses is started from the parsed script together with the command-line layer,
    // which is how the bad device gets in. Text that does not parse goes to the overload taking
    // raw text, which then has to report the parse error itself.
    auto parsed = parseScript("s.txt", c.text);
    int code = 0;
    std::string error;
    std::unique_ptr<ScriptRun> run;
    if (parsed.script) {
      run = ScriptRun::start(*parsed.script, c.commandLine, assetDir(nullptr), {}, code, error);
    } else {
      run = ScriptRun::start("s.txt", c.text, std::nullopt, assetDir(nullptr), {}, code, error);
    }
    EXPECT_EQ(run, nullptr) << c.text;
    EXPECT_EQ(code, 2) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(ScriptRunTest, TheSeedGivenWinsOverTheScriptsSeedLine) {
  // The board as dealt.
  const auto boardOf = [](const std::string& text, std::optional<unsigned> seed) {
    std::vector<std::string> written;
    int code = 0;
    std::string error;
    auto run = ScriptRun::start("s.txt", text, seed, assetDir(nullptr), noting(written), code, error);
    EXPECT_TRUE(run) << error;
    // gtest's ASSERT macros return without a value, so a lambda that returns a string cannot use
    // them; the check is an EXPECT and a return by hand.
    if (!run) return std::string();
    run->app().console().setQuiet(true);
    run->advance(INT_MAX);
    EXPECT_EQ(run->exitCode(), 0) << run->error();
    // The dump is the script's last step, so the last note is the board.
    return written.empty() ? std::string() : written.back();
  };
  const std::string steps = "ads off\nwait 3200\ntap 300 392\nwait 800\ntap 300 312\nwait 2000\ndump board.json\n";
  const std::string nine = boardOf("seed 9\n" + steps, std::nullopt);
  // Without this, runs that dumped nothing would compare equal below.
  ASSERT_FALSE(nine.empty());
  EXPECT_EQ(boardOf("seed 5\n" + steps, 9), nine);
  // The control: seeds 5 and 9 deal different boards, so the match above comes from the seed given
  // and not from a deal that ignores seeds.
  EXPECT_NE(boardOf("seed 5\n" + steps, std::nullopt), nine);
}

// The lengths a page would give from its list are the WAV files' own, so the trace is the same;
// other lengths keep the channels busy for other times, and the trace shows it.
TEST(ScriptRunTest, SoundLengthsFromAHookTimeTheChannelsAsTheWavFilesDo) {
  const std::string assets = assetDir(nullptr);
  const std::string text = example("win-easy.txt");
  std::vector<std::string> written;
  ScriptHooks fromList = noting(written);
  int asked = 0;
  fromList.soundLength = [&](const std::string& file) {
    ++asked;
    return platform::wavLengthMs(assets + "/" + file);
  };
  ScriptHooks long_ = noting(written);
  // Each sound claims a full minute, so its channel stays busy for 60000 ms and later effects have
  // to find another.
  long_.soundLength = [](const std::string&) { return std::optional<double>(60000); };
  const Outcome files = runIn(text, 30);
  EXPECT_EQ(runIn(text, 30, fromList).trace, files.trace);
  // Equal traces would prove nothing if the hook had never been called.
  EXPECT_GT(asked, 0);
  const Outcome longer = runIn(text, 30, long_);
  EXPECT_NE(longer.trace, files.trace);
  EXPECT_NE(longer.trace.find("\"channel\":3"), std::string::npos) << "a later effect finds channel 2 busy";
}

TEST(ScriptRunTest, ScreenshotsAndDumpsGoToTheHooksAndFailWithoutThem) {
  std::vector<std::string> written;
  ScriptHooks hooks;
  hooks.screenshot = [&](platform::App& app, const std::string& name, std::string&) {
    written.push_back("picture " + name + " at frame " + std::to_string(app.frameNumber()));
    return true;
  };
  hooks.dump = [&](platform::App&, const std::string& name, std::string& why) {
    why = "no room for " + name;
    return false;
  };
  const Outcome hooked = runIn("frames 3\nscreenshot title\ndump tree.json\nframes 3\n", 1, hooks);
  EXPECT_EQ(written, std::vector<std::string>{"picture title at frame 3"});
  EXPECT_EQ(hooked.exitCode, 3);
  // The text the hook left in `why` follows the script's name and the line of the failed step,
  // here the third.
  EXPECT_EQ(hooked.error, "s.txt:3: no room for tree.json");

  // An explicit ScriptHooks{} fills the optional, so runIn leaves the screenshot and dump hooks
  // unset; a bare {} would be an empty optional and bring the noting hooks back.
  const Outcome none = runIn("frames 3\ndump tree.json\n", 1, ScriptHooks{});
  EXPECT_EQ(none.exitCode, 3);
  EXPECT_EQ(none.error, "s.txt:2: dump tree.json: this run has nowhere to write it");
}

// Catalogues handed over as bytes, as the page holds them: a script's lang line finds its own, a
// regional code its language's, and a missing or damaged one plays in English and says why.
TEST(ScriptRunCatalogues, TheLangLineTakesItsCatalogueFromTheHook) {
  const std::string german = test::readFile(localeDir(assetDir(nullptr)) + "/de/LC_MESSAGES/quilbo.mo");
  ASSERT_FALSE(german.empty());
  struct Case {
    std::string lang;
    std::string notice;
    std::string installed;  // empty: none, every text in English
  };
  const Case cases[] = {
      {"de", "", "de"},
      {"de_AT", "", "de"},
      {"en_GB", "", ""},
      {"xx", "no translation into xx; playing in English", ""},
      {"pt", "the catalogue of pt: not a compiled message catalogue; playing in English", ""},
  };
  for (const Case& c : cases) {
    ScriptHooks hooks;
    // Answers to exactly "de", so de_AT can end up in German only if the hook is also asked for
    // the bare language.
    hooks.catalogues = [&german](const std::string& language) -> std::optional<std::string> {
      if (language == "de") return german;
      // Bytes that are no catalogue must lead to another notice than nullopt does, which says
      // there is none at all.
      if (language == "pt") return std::string("not a catalogue");
      return std::nullopt;
    };
    int code = -1;
    std::string error;
    auto run = ScriptRun::start("s.txt", "lang " + c.lang + "\nframes 1\n", std::nullopt, assetDir(nullptr), hooks,
                                code, error);
    ASSERT_TRUE(run) << error;
    EXPECT_EQ(run->languageNotice(), c.notice) << c.lang;
    // Null when no catalogue was installed, hence the empty string used in its place.
    const platform::Catalogue* installed = platform::installedCatalogue(run->app().modules());
    EXPECT_EQ(installed ? installed->language() : "", c.installed) << c.lang;
  }
}

}  // namespace
}  // namespace launcher
