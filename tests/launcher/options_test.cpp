/*
 * Checks how a command line becomes run options, one-line faults or printed text, and how layers
 * of settings combine. Most tests go through one of two helpers: one stops at the parser and
 * returns its result, the other runs the whole launcher with string streams and returns its exit
 * code and both outputs. Three tables of script commands, advert modes and option names are shared
 * by the test of the scripting help and the test of the manual page. A new entry in a table must
 * therefore appear in both texts before the tests pass.
 */
#include "launcher/options.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "files.hpp"
#include "launcher/driver.hpp"
#include "launcher/script.hpp"

namespace launcher {
namespace {

// The parser expects the program's name at argv[0], so it is put ahead of the arguments given. The
// vector holds no null pointer after its last entry, as main's argv would, so reading has to stop
// at the count.
Parsed parse(std::vector<const char*> args) {
  args.insert(args.begin(), "quilbo");
  return parseCommandLine(static_cast<int>(args.size()), args.data());
}

// What the program itself prints for a command line: exit code, standard output, standard error.
struct Printed {
  int code;
  std::string out, err;
};
// The launcher writes to the two streams it is handed, so a test can tell standard output from
// standard error without redirecting the process's own.
Printed runProgram(std::vector<const char*> args) {
  args.insert(args.begin(), "quilbo");
  std::ostringstream out, err;
  int code = run(static_cast<int>(args.size()), args.data(), out, err);
  return {code, out.str(), err.str()};
}

// A newline at the end adds no empty row: "a\nb\n" gives two lines, and an empty text gives none.
// The row counts and widths checked below rest on this.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST(CommandLine, HelpHelpScriptsAndVersionPrintToStandardOutputAndExitZero) {
  for (const char* flag : {"--help", "-h", "--help-scripts", "--version"}) {
    auto parsed = parse({flag});
    // No options come back although nothing is wrong: there is no game to run, and the text to
    // print is in the message.
    EXPECT_FALSE(parsed.options) << flag;
    auto printed = runProgram({flag});
    EXPECT_EQ(printed.code, 0) << flag;
    // The message carries no newline at its end; the launcher adds it when printing.
    EXPECT_EQ(printed.out, parsed.message + "\n") << flag;
    EXPECT_EQ(printed.err, "") << flag;
  }
  EXPECT_EQ(parse({"--version"}).message, "Quilbo 1.6");
}

// One screen: a 24-line terminal keeps the command above it and the next prompt below.
TEST(CommandLine, HelpIsOneScreenForPlayers) {
  const std::string help = runProgram({"--help"}).out;
  auto rows = lines(help);
  EXPECT_LE(rows.size(), 22U) << help;
  // The size is in bytes, so a character outside ASCII would count as more than one column.
  for (const auto& row : rows) EXPECT_LE(row.size(), 80U) << row;
  for (const char* word : {"--fullscreen", "--record FILE", "--bug-report", "--verbose", "--seed N", "--headless",
                           "--script FILE", "--trace FILE", "--out DIR", "--demo", "--help-scripts", "man quilbo",
                           "Escape", "Tab", "Enter", "Space", "F11"})
    EXPECT_NE(help.find(word), std::string::npos) << word;
}

// Each line is one the script parser takes; the references list it by its first words.
struct Command {
  const char* line;
  const char* listed;
};
// The first string of a row must parse as a line of a script; the second must stand word for word
// in both the help and the manual. For example "key back down" is parsed, while "key NAME down|up"
// is searched for.
const Command scriptCommands[] = {
    {"seed 1", "seed N"},
    {"visible 600x900", "visible WxH"},
    {"insets 1,0,1,0", "insets T,L,B,R"},
    {"platform ios", "platform NAME"},
    {"api-level none", "api-level N|none"},
    {"device ipad", "device NAME"},
    {"ads manual", "ads MODE"},
    {"ad-delay 5", "ad-delay MS"},
    {"wait 1", "wait MS"},
    {"frames 1", "frames N"},
    {"tap 1 2", "tap X Y"},
    {"touch began 1 2 3", "touch PHASE X Y [ID]"},
    {"key back down", "key NAME down|up"},
    {"alert YES", "alert LABEL"},
    {"ad close", "ad close"},
    {"screenshot a.png", "screenshot NAME"},
    {"dump a.json", "dump NAME"},
};
const char* const adsModes[] = {"auto", "manual", "fail-load", "fail-show", "silent", "off"};
const char* const everyOption[] = {
    "--help",     "--help-scripts", "--version",  "--fullscreen", "--record", "--bug-report", "--verbose",
    "--headless", "--script",       "--demo",     "--trace",      "--out",    "--seed",       "--device",
    "--visible",  "--insets",       "--platform", "--api-level",  "--ads",    "--ad-delay",   "--lang"};

TEST(CommandLine, HelpScriptsNamesEveryDeviceCommandAndOption) {
  const std::string help = runProgram({"--help-scripts"}).out;
  for (const auto& row : lines(help)) EXPECT_LE(row.size(), 80U) << row;
  // The newline and two spaces before the name and the space after it mean that a device must
  // start a row of its own in the list; a mention inside a sentence does not count.
  for (const auto& device : deviceTable())
    EXPECT_NE(help.find("\n  " + device.name + " "), std::string::npos) << device.name;
  for (const Command& c : scriptCommands) {
    EXPECT_TRUE(parseScript("s.txt", std::string(c.line) + "\n").script) << c.line;
    EXPECT_NE(help.find(c.listed), std::string::npos) << c.listed;
  }
  for (const char* mode : adsModes) {
    EXPECT_TRUE(parse({"--ads", mode}).options) << mode;
    EXPECT_NE(help.find("\n  " + std::string(mode) + " "), std::string::npos) << mode;
  }
  // The space after the name keeps a longer option from standing in for a shorter one:
  // "--help-scripts " does not satisfy the search for "--help ".
  for (const char* option : everyOption) EXPECT_NE(help.find(std::string(option) + " "), std::string::npos) << option;
  EXPECT_NE(help.find("Exit codes"), std::string::npos);
}

// The manual page's source with its markup taken out: "\-" is "-"; fonts, quotes and doubled spaces go.
std::string manualText() {
  std::string text = test::readFile(std::string(QUILBO_SOURCE_DIR) + "/data/quilbo.6");
  std::string out;
  // Each branch skips all but one character of its markup, and the loop's own step skips the last.
  // So "\fB\-\-seed\fR" comes out as "--seed". Near the end of the text, compare looks at the
  // characters that are left and simply finds no match.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\\-") == 0) {
      out += '-';
      ++i;
    } else if (text.compare(i, 2, "\\&") == 0) {
      ++i;
    } else if (text.compare(i, 2, "\\f") == 0) {
      i += 2;
    } else if (text[i] != '"' && !(text[i] == ' ' && !out.empty() && out.back() == ' ')) {
      out += text[i];
    }
  }
  return out;
}

TEST(ManualPage, HoldsEveryOptionDeviceScriptCommandAndAdvertMode) {
  const std::string man = manualText();
  ASSERT_NE(man.find(".TH QUILBO 6"), std::string::npos) << "data/quilbo.6 is read";
  // The newlines on both sides require a bold line holding the name and nothing else.
  for (const auto& device : deviceTable())
    EXPECT_NE(man.find("\n.B " + device.name + "\n"), std::string::npos) << device.name;
  for (const Command& c : scriptCommands) EXPECT_NE(man.find(c.listed), std::string::npos) << c.listed;
  for (const char* mode : adsModes) EXPECT_NE(man.find("\n.B " + std::string(mode) + "\n"), std::string::npos) << mode;
  for (const char* option : everyOption) EXPECT_NE(man.find(option), std::string::npos) << option;
}

TEST(CommandLine, FaultsAreOneLineAndExitTwo) {
  // The last two rows join options that are accepted apart: "--bug-report" alone, and "--headless"
  // with "--script", both parse in other tests here. "--headless" without a script is a fault too.
  for (auto args : std::vector<std::vector<const char*>>{{"--bogus"},
                                                         {"--seed", "x"},
                                                         {"--visible", "12"},
                                                         {"--ads", "sometimes"},
                                                         {"--device", "toaster"},
                                                         {"--headless"},
                                                         {"--api-level", "-3"},
                                                         {"--bug-report", "--record", "r.txt"},
                                                         {"--headless", "--script", "a.txt", "--bug-report"}}) {
    auto r = parse(args);
    EXPECT_FALSE(r.options) << args[0];
    EXPECT_EQ(r.exitCode, 2) << args[0];
    EXPECT_EQ(r.message.find('\n'), std::string::npos) << r.message;
    // Searching backwards from position 0 can match at the very start alone, so this is a test for
    // the prefix.
    EXPECT_EQ(r.message.rfind("quilbo: ", 0), 0U) << r.message;
  }
}

// An empty value is refused by name rather than read as the option left out.
TEST(CommandLine, EmptyValuesAreRefused) {
  for (const char* option : {"--seed", "--api-level", "--script", "--trace", "--out", "--record"}) {
    auto r = parse({option, ""});
    EXPECT_FALSE(r.options) << option;
    EXPECT_EQ(r.exitCode, 2) << option;
    EXPECT_EQ(r.message, std::string("quilbo: ") + option + ": needs a value, got an empty one");
  }
}

TEST(CommandLine, ValuesEchoedInFaultsAreEscaped) {
  // Printed raw, the escape byte followed by "[2J" would clear the reader's terminal, and 0xff is
  // not valid UTF-8. Each such byte has to come out as four plain characters, such as \x1b.
  auto r = parse({"--device", "toy\x1b[2J\xff"});
  EXPECT_EQ(r.message, "quilbo: --device: no device named toy\\x1b[2J\\xff (see --help-scripts)");
  // 1e300 reads as a valid floating-point number, so the range check has to refuse it; the value
  // is echoed as it was typed.
  auto delay = parse({"--ad-delay", "1e300"});
  EXPECT_EQ(delay.exitCode, 2);
  EXPECT_EQ(delay.message, "quilbo: --ad-delay: expected a number of ms from 0 to 3600000: 1e300");
}

// A value of 100 KB, or thousands of stray words, still make one line one can read.
TEST(CommandLine, LongValuesAreCutInFaults) {
  const std::string huge(100000, 'x');
  // The first 60 bytes are shown, then the length of the whole value, not of the part left out.
  const std::string shown = std::string(60, 'x') + "... (100000 bytes)";
  const std::string stray = "--stray" + huge;
  std::vector<std::string> many(3000, "stray");
  struct Case {
    std::vector<std::string> args;
    std::string message;  // empty: only one line and short
  };
  // In the "--device" row the hint still follows the shortened value, which shows that the value
  // is cut and not the finished line.
  for (const Case& c : {
           Case{{"--device", huge}, "quilbo: --device: no device named " + shown + " (see --help-scripts)"},
           Case{{"--seed", huge}, "quilbo: --seed: not a whole number from 0 to 4294967295: " + shown},
           Case{{"--visible", huge}, "quilbo: --visible: expected WxH, for example 600x1024: " + shown},
           Case{{"--ads", huge}, "quilbo: --ads: expected auto, manual, fail-load, fail-show, silent or off: " + shown},
           Case{{huge}, "quilbo: The following argument was not expected: " + shown},
           Case{{stray}, ""},
           Case{many, ""},
       }) {
    // These pointers lead into the strings of the current case, which outlive the call to the
    // parser.
    std::vector<const char*> args;
    for (const auto& a : c.args) args.push_back(a.c_str());
    auto r = parse(args);
    EXPECT_EQ(r.exitCode, 2);
    if (!c.message.empty()) {
      EXPECT_EQ(r.message, c.message);
    }
    EXPECT_EQ(r.message.find('\n'), std::string::npos);
    // The failure text is cut as well, so a message that grew to 100 KB would not flood the test's
    // log.
    EXPECT_LT(r.message.size(), 600U) << r.message.substr(0, 600);
  }
}

TEST(CommandLine, ReadsTheRunOptions) {
  auto r = parse({"--headless", "--script", "a.txt", "--seed", "42", "--trace", "t.jsonl", "--out", "o"});
  // The options are dereferenced below, so the test must stop here if there are none.
  ASSERT_TRUE(r.options) << r.message;
  EXPECT_TRUE(r.options->headless);
  EXPECT_EQ(r.options->script, "a.txt");
  EXPECT_EQ(r.options->seed, 42U);
  EXPECT_EQ(r.options->trace, "t.jsonl");
  EXPECT_EQ(r.options->out, "o");
  EXPECT_FALSE(r.options->verbose);

  auto window = parse({"--verbose", "--fullscreen"});
  ASSERT_TRUE(window.options) << window.message;
  EXPECT_TRUE(window.options->verbose);
}

TEST(BugReport, RecordsInTheStateFolderUnderTheTimeItStarts) {
  struct Row {
    const char* xdg;
    const char* home;
    std::string folder;
  };
  // An absolute XDG folder wins. When it is unset, empty or relative, the home folder is used with
  // "/.local/state" below it. When the home folder is unset or relative too, the result is an
  // empty path.
  for (const Row& r : {Row{"/s", "/h", "/s/quilbo"}, Row{nullptr, "/h", "/h/.local/state/quilbo"},
                       Row{"relative", "/h", "/h/.local/state/quilbo"}, Row{"", "/h", "/h/.local/state/quilbo"},
                       Row{nullptr, nullptr, ""}, Row{nullptr, "h", ""}})
    EXPECT_EQ(stateFolder(r.xdg, r.home), r.folder) << (r.xdg ? r.xdg : "(unset)") << " " << (r.home ? r.home : "");
  // tm counts years from 1900 and months from 0, so 126 and 11 mean December 2026. The single
  // digits of the day and time must be padded to two, giving 20261203-090507.
  std::tm t{};
  t.tm_year = 126;
  t.tm_mon = 11;
  t.tm_mday = 3;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 7;
  EXPECT_EQ(bugReportFile("/s/quilbo", t), "/s/quilbo/recording-20261203-090507.txt");
  EXPECT_TRUE(parse({"--bug-report"}).options->bugReport);
}

TEST(RunSettings, DefaultsThenDeviceThenExplicitValues) {
  auto plain = resolveSettings({}, {});
  ASSERT_TRUE(plain.settings);
  EXPECT_EQ(plain.settings->profile.platform, "desktop");
  EXPECT_FALSE(plain.settings->profile.apiLevel);
  EXPECT_EQ(platform::visibleSize(plain.settings->profile.screenWidth, plain.settings->profile.screenHeight).width,
            600);
  EXPECT_EQ(plain.settings->adsMode, "auto");
  EXPECT_EQ(plain.settings->adDelay, 1000);

  // Layers combine field by field: the command line sets the adverts alone, so the device named in
  // the header still decides the platform and the API level.
  Layer header;
  header.device = "android-old";
  header.ads = "manual";
  Layer cli;
  cli.ads = "off";
  auto old = resolveSettings(header, cli);
  ASSERT_TRUE(old.settings);
  EXPECT_EQ(old.settings->profile.platform, "Android");
  EXPECT_EQ(old.settings->profile.apiLevel, 18);
  EXPECT_EQ(old.settings->adsMode, "off") << "the command line wins over the header";

  Layer phone;
  phone.device = "iphone-15";
  // "none" is a value given explicitly, unlike a field left unset, and it must be accepted for a
  // device that is not Android.
  phone.apiLevel = "none";
  auto ios = resolveSettings({}, phone);
  ASSERT_TRUE(ios.settings);
  auto visible = platform::visibleSize(ios.settings->profile.screenWidth, ios.settings->profile.screenHeight);
  EXPECT_EQ(visible.width, 600);
  EXPECT_GT(visible.height, 1024) << "a tall phone shows margins above and below";
  // Neither layer gives insets, so a top inset above 0 has to come from the device chosen.
  EXPECT_GT(ios.settings->profile.insets.top, 0);
}

}  // namespace
}  // namespace launcher
