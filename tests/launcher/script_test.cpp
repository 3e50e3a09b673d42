/*
 * Gives short script texts to parseScript and checks both ways it can end: a script with a header
 * and a list of numbered steps, or no script and one error. The first argument is the label an
 * error starts with, followed by the line number and the message. Faults are compared as whole
 * strings, so the wording, the order of the checks and the way odd or long input is echoed are
 * part of what is fixed here. The bounds and the names of output files are checked at their edges
 * in the later tests.
 */
#include "launcher/script.hpp"

#include <gtest/gtest.h>

namespace launcher {
namespace {

TEST(ScriptParse, ReadsEveryCommandWithItsLine) {
  auto r = parseScript("s.txt",
                       "# a comment\n"
                       "seed 7\n"
                       "visible 768x1024\n"
                       "\n"
                       "wait 2500   # trailing comment\n"
                       "frames 3\n"
                       "tap 300 512\n"
                       "touch moved -10.5 20 2\n"
                       "key back down\n"
                       "alert NO\n"
                       "ad close\n"
                       "screenshot shots/title.png\n"
                       "dump tree.json\n");
  // An assertion, not an expectation: the lines below dereference r.script, which is empty when
  // parsing fails.
  ASSERT_TRUE(r.script) << r.error;
  const Script& s = *r.script;
  EXPECT_EQ(s.header.seed, 7U);
  EXPECT_EQ(s.header.visible, "768x1024");
  // The comment, the blank line and the two header lines make no steps, so thirteen lines of text
  // leave nine.
  ASSERT_EQ(s.steps.size(), 9U);
  EXPECT_EQ(s.steps[0].line, 5);
  // The trailing comment must be gone before arguments are counted, as wait takes exactly one.
  EXPECT_DOUBLE_EQ(std::get<Wait>(s.steps[0].command).ms, 2500);
  EXPECT_EQ(std::get<Frames>(s.steps[1].command).count, 3);
  auto touch = std::get<Touch>(s.steps[3].command);
  EXPECT_EQ(touch.phase, platform::TouchPhase::moved);
  // A touch may lie left of the screen, so unlike a wait its coordinates can be negative.
  EXPECT_DOUBLE_EQ(touch.x, -10.5);
  EXPECT_EQ(touch.id, 2);
  EXPECT_EQ(std::get<Key>(s.steps[4].command).phase, platform::KeyPhase::down);
  EXPECT_EQ(std::get<AlertPress>(s.steps[5].command).label, "NO");
  EXPECT_TRUE(std::holds_alternative<AdClose>(s.steps[6].command));
  EXPECT_EQ(std::get<Screenshot>(s.steps[7].command).name, "shots/title.png");
  EXPECT_EQ(std::get<Dump>(s.steps[8].command).name, "tree.json");
}

// The ID is the one argument of touch that may be left out.
TEST(ScriptParse, TouchIdDefaultsToOne) {
  auto r = parseScript("s", "touch began 1 2\n");
  ASSERT_TRUE(r.script);
  EXPECT_EQ(std::get<Touch>(r.script->steps[0].command).id, 1);
}

// A script that must be refused, with the full error it must give.
struct Bad {
  const char* text;
  const char* error;
};

// Exists so that each row of the table below runs as a test of its own, and one wrong message does
// not hide the rest.
class ScriptFaults : public testing::TestWithParam<Bad> {};

TEST_P(ScriptFaults, NameTheFileAndLine) {
  auto r = parseScript("play.txt", GetParam().text);
  // A fault gives no script at all, not the steps that came before it.
  EXPECT_FALSE(r.script);
  EXPECT_EQ(r.error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ScriptFaults,
    testing::Values(
        Bad{"jump 3\n", "play.txt:1: unknown command: jump"},
        Bad{"\nwait\n", "play.txt:2: wait: expected 1 argument, got 0"},
        Bad{"wait -5\n", "play.txt:1: wait: MS is not a non-negative number: -5"},
        Bad{"wait 1e999\n", "play.txt:1: wait: MS is not a non-negative number: 1e999"},
        Bad{"tap 1\n", "play.txt:1: tap: expected 2 arguments, got 1"},
        Bad{"tap one 2\n", "play.txt:1: tap: X is not a number: one"},
        Bad{"touch pressed 1 2\n", "play.txt:1: touch: PHASE must be began, moved, ended or cancelled: pressed"},
        Bad{"touch began 1 2 0\n", "play.txt:1: touch: ID is not a whole number from 1 to 1000: 0"},
        Bad{"key back sideways\n", "play.txt:1: key: PHASE must be down or up: sideways"},
        // A key's name is one lowercase word, as every recording writes it.
        Bad{"key Space down\n",
            "play.txt:1: key: NAME must be lowercase letters and digits, such as back, enter or a: Space"},
        Bad{"key page_up up\n",
            "play.txt:1: key: NAME must be lowercase letters and digits, such as back, enter or a: page_up"},
        Bad{"key Left Shift down\n",
            "play.txt:1: key: NAME must be lowercase letters and digits, such as back, enter or a: Left Shift"},
        Bad{"key back down now\n", "play.txt:1: key: expected 2 arguments, got 3"},
        Bad{"alert\n", "play.txt:1: alert: expected a button label"},
        Bad{"ad open\n", "play.txt:1: ad: the only ad command is 'ad close'"},
        Bad{"frames 2.5\n", "play.txt:1: frames: N is not a whole number: 2.5"},
        Bad{"seed 1\nseed 2\n", "play.txt:2: seed: given twice"},
        Bad{"seed -1\n", "play.txt:1: seed: not a whole number from 0 to 4294967295: -1"},
        Bad{"wait 1\nseed 2\n", "play.txt:2: seed: header lines come before the first other command"},
        Bad{"visible 600by1024\n", "play.txt:1: visible: expected WxH: 600by1024"},
        Bad{"insets 1,2,3\n", "play.txt:1: insets: expected T,L,B,R: 1,2,3"},
        Bad{"platform windows\n", "play.txt:1: platform: expected android, ios or desktop: windows"},
        Bad{"api-level high\n", "play.txt:1: api-level: expected N or none: high"},
        Bad{"device toaster\n", "play.txt:1: device: expected a device name: toaster"},
        // Every count and time is bounded, so a script always ends.
        Bad{"wait 1e300\n", "play.txt:1: wait: MS must be at most 3600000: 1e300"},
        Bad{"wait 3600000.5\n", "play.txt:1: wait: MS must be at most 3600000: 3600000.5"},
        Bad{"frames 108001\n", "play.txt:1: frames: N must be at most 108000: 108001"},
        Bad{"frames 4294967295\n", "play.txt:1: frames: N must be at most 108000: 4294967295"},
        Bad{"ad-delay 1e300\n", "play.txt:1: ad-delay: expected ms from 0 to 3600000: 1e300"},
        // What the file holds is echoed escaped, so an error stays one plain line.
        Bad{"jump\x07 3\n", "play.txt:1: unknown command: jump\\x07"},
        Bad{"wait 1\x1b[2J\n", "play.txt:1: wait: MS is not a non-negative number: 1\\x1b[2J"},
        Bad{"key back \xff\xfe\n", "play.txt:1: key: PHASE must be down or up: \\xff\\xfe"},
        Bad{"touch caf\xc3\xa9 1 2\n",
            "play.txt:1: touch: PHASE must be began, moved, ended or cancelled: caf\xc3\xa9"},
        Bad{"ads maybe\n", "play.txt:1: ads: expected auto, manual, fail-load, fail-show, silent or off: maybe"},
        // A byte-order mark opens a file as nothing at all; anywhere else it is shown, not hidden.
        Bad{"\xEF\xBB\xBFjump 3\n", "play.txt:1: unknown command: jump"},
        Bad{"wait 1\n\xEF\xBB\xBFwait 2\n", "play.txt:2: unknown command: \\xef\\xbb\\xbfwait"},
        Bad{"wait\xEF\xBB\xBF 2\n", "play.txt:1: unknown command: wait\\xef\\xbb\\xbf"}));

TEST(ScriptParse, AByteOrderMarkAtTheStartIsSkipped) {
  const std::string text = "seed 3\nwait 100\ntap 300 392\n";
  auto plain = parseScript("s", text);
  // The same text with the mark in front, so whatever differs between the two results comes from
  // the mark.
  auto marked = parseScript("s", "\xEF\xBB\xBF" + text);
  ASSERT_TRUE(marked.script) << marked.error;
  EXPECT_EQ(marked.script->header.seed, 3U);
  ASSERT_EQ(marked.script->steps.size(), plain.script->steps.size());
  EXPECT_EQ(marked.script->steps[0].line, 2);
}

// A value of a megabyte is echoed as its start and its length, so the fault is a line one can read.
TEST(ScriptParse, LongValuesAreCutInFaults) {
  // 1 << 20 is 1048576 bytes. The key case needs the uppercase one, because lowercase letters are
  // what a key's name may hold.
  const std::string huge(1 << 20, 'x'), upper(1 << 20, 'X');
  // The echo keeps the first 60 bytes and then gives the length of the whole value, not of what
  // was cut off.
  const std::string shown = std::string(60, 'x') + "... (1048576 bytes)";
  struct Case {
    std::string text;
    std::string error;
  };
  for (const Case& c : {
           Case{huge + "\n", "unknown command: " + shown},
           Case{"wait " + huge + "\n", "wait: MS is not a non-negative number: " + shown},
           Case{"key " + upper + " down\n",
                "key: NAME must be lowercase letters and digits, such as back, enter or a: " + std::string(60, 'X') +
                    "... (1048576 bytes)"},
           Case{"device " + huge + "\n", "device: expected a device name: " + shown},
           Case{"screenshot " + huge + "\n",
                "screenshot: NAME must be a relative path of letters, digits, '-', '_', '.' and '/' without '..': " +
                    shown},
       }) {
    auto r = parseScript("play.txt", c.text);
    // Just the value is cut. The file, the line and the reason stay whole, so the fault can still
    // be found.
    EXPECT_EQ(r.error, "play.txt:1: " + c.error);
  }
}

// Both limits are one hour of play: 108000 frames at 30 a second are 3600 seconds, or 3600000 ms.
TEST(ScriptParse, AcceptsTheLargestCountAndTime) {
  auto r = parseScript("s", "ad-delay 3600000\nwait 3600000\nframes 108000\n");
  ASSERT_TRUE(r.script) << r.error;
  // Ties maxWaitMs to the number written in the script above, so changing the constant alone fails
  // here. The ad-delay is a header line, which is why the wait is step 0.
  EXPECT_DOUBLE_EQ(std::get<Wait>(r.script->steps[0].command).ms, maxWaitMs);
  EXPECT_EQ(std::get<Frames>(r.script->steps[1].command).count, 108000);
}

// Every bound a script line has, at its exact value (taken) and one past it (refused with the
// line's own message), so a bound moved by one either way shows.
TEST(ScriptParse, EveryBoundTakesItsValueAndRefusesOnePast) {
  // 196 letters and the four of ".png" make 200 characters, the longest name taken. The last case
  // puts one more letter in front.
  const std::string name200 = std::string(196, 'a') + ".png";
  struct Case {
    std::string line;
    std::string error;  // empty: taken
  };
  // Some limits are on length and not on value. 31 zeros and a 1 are 32 characters and read as 1,
  // while 32 zeros and a 1 have the same value but are refused at 33 characters. That echo is
  // under 60 bytes, so it is shown whole.
  const Case cases[] = {
      {"touch began 1 2 1", ""},
      {"touch began 1 2 0", "touch: ID is not a whole number from 1 to 1000: 0"},
      {"touch began 1 2 1000", ""},
      {"touch began 1 2 1001", "touch: ID is not a whole number from 1 to 1000: 1001"},
      {"wait 0", ""},
      {"wait 3600000", ""},
      {"wait 3600001", "wait: MS must be at most 3600000: 3600001"},
      {"frames 0", ""},
      {"frames 108000", ""},
      {"frames 108001", "frames: N must be at most 108000: 108001"},
      {"seed 0", ""},
      {"seed 4294967295", ""},
      {"seed 4294967296", "seed: not a whole number from 0 to 4294967295: 4294967296"},
      {"seed 0000000007", ""},  // ten digits, the most a seed is read from
      {"seed 00000000007", "seed: not a whole number from 0 to 4294967295: 00000000007"},
      {"ad-delay 0", ""},
      {"ad-delay -1", "ad-delay: expected ms from 0 to 3600000: -1"},
      {"ad-delay 3600000", ""},
      {"ad-delay 3600001", "ad-delay: expected ms from 0 to 3600000: 3600001"},
      {"api-level 0", ""},
      {"api-level 1000", ""},
      {"api-level 1001", "api-level: expected N or none: 1001"},
      {"visible 1x1", ""},
      {"visible 0x1", "visible: expected WxH: 0x1"},
      {"visible 1x0", "visible: expected WxH: 1x0"},
      {"visible 100000x100000", ""},
      {"visible 100001x1", "visible: expected WxH: 100001x1"},
      {"visible 1x100001", "visible: expected WxH: 1x100001"},
      {"insets 0,0,0,0", ""},
      {"insets -1,0,0,0", "insets: expected T,L,B,R: -1,0,0,0"},
      {"insets 10000,10000,10000,10000", ""},
      {"insets 10001,0,0,0", "insets: expected T,L,B,R: 10001,0,0,0"},
      {"insets 0,0,0,10001", "insets: expected T,L,B,R: 0,0,0,10001"},
      // A number is read from at most 32 characters.
      {"wait " + std::string(31, '0') + "1", ""},
      {"wait " + std::string(32, '0') + "1", "wait: MS is not a non-negative number: " + std::string(32, '0') + "1"},
      {"dump " + name200, ""},
      {"dump a" + name200,
       "dump: NAME must be a relative path of letters, digits, '-', '_', '.' and '/' without '..': " +
           std::string(60, 'a') + "... (201 bytes)"},
  };
  for (const Case& c : cases) {
    // The cases share the expectations below, so a failure has to say which script line it belongs
    // to.
    SCOPED_TRACE(c.line);
    auto r = parseScript("play.txt", c.line + "\n");
    if (c.error.empty()) {
      // A header line on its own, such as "seed 0", must also give a script, though it has no
      // steps.
      EXPECT_TRUE(r.script) << r.error;
    } else {
      EXPECT_FALSE(r.script);
      EXPECT_EQ(r.error, "play.txt:1: " + c.error);
    }
  }
}

// The name is judged as text, with no folder given. Where links on the disk lead is a separate
// check, made during a run.
TEST(ScriptOutputNames, RefuseAnythingThatCouldLeaveTheFolder) {
  struct Case {
    const char* name;
    bool safe;
  };
  // Dots are fine inside a name, as in a.b.json, but a part that is "." or ".." is refused, as are
  // an empty part, a trailing slash, a leading slash and characters outside the allowed set.
  for (const Case& c : {Case{"title.png", true}, Case{"shots/board-1.png", true}, Case{"a.b.json", true},
                        Case{"../up.png", false}, Case{"shots/../../x.png", false}, Case{"/etc/passwd", false},
                        Case{"shots//x.png", false}, Case{"shots/", false}, Case{"", false}, Case{"a b.png", false},
                        Case{"$(rm).png", false}, Case{"..", false}, Case{"./x.png", false}}) {
    EXPECT_EQ(isSafeOutputName(c.name), c.safe) << c.name;
  }
  // The parser applies the same rule, so such a name is refused with its line number before a run
  // could start.
  auto r = parseScript("s", "screenshot ../../home.png\n");
  EXPECT_FALSE(r.script);
  EXPECT_NE(r.error.find("s:1: screenshot: NAME must be a relative path"), std::string::npos) << r.error;
}

}  // namespace
}  // namespace launcher
