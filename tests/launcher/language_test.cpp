// Which language a run speaks: the window and the demo the system's, a script its own line's or
// English, and --lang over both.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "files.hpp"
#include "launcher/driver.hpp"
#include "launcher/script.hpp"

namespace launcher {
namespace {

namespace fs = std::filesystem;

// The locale variables as a run finds them; each test starts from none.
class Language : public testing::Test {
 protected:
  // Saves the variables that are set, even to an empty value, then clears them, so the language of
  // the machine running the tests cannot leak into a result.
  void SetUp() override {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
      if (const char* v = std::getenv(name)) saved_[name] = v;
      unsetenv(name);
    }
    base_ = test::testFolder("language");
  }
  // Clears all four before restoring, so that a variable a test set but the machine did not have
  // is gone again afterwards.
  void TearDown() override {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(name);
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
  }

  struct Ran {
    int code;
    std::string err;
    fs::path out;
  };
  // The program on `args`, writing under a folder of its own named `name`.
  Ran run(const std::string& name, std::vector<std::string> args) {
    const fs::path out = base_ / name;
    fs::create_directories(out);
    args.insert(args.begin(), "quilbo");
    args.emplace_back("--out");
    args.push_back(out.string());
    // These pointers lead into the strings of `args`, so nothing may be added to `args` from here
    // until the run returns.
    std::vector<const char*> argv;
    argv.reserve(args.size());
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream o, e;
    // The qualified name is needed: inside the class, plain `run` is the member function.
    const int code = launcher::run(static_cast<int>(argv.size()), argv.data(), o, e);
    return {code, e.str(), out};
  }
  // Writes `text` to a file and plays it headless. Extra `args` come after the script's own
  // options.
  Ran script(const std::string& name, const std::string& text, std::vector<std::string> args = {}) {
    const fs::path file = base_ / (name + ".txt");
    std::ofstream(file) << text;
    args.insert(args.begin(), {"--headless", "--script", file.string()});
    return run(name, args);
  }

 private:
  std::map<std::string, std::string> saved_;
  fs::path base_;
};

// The wait of 3200 ms outlasts the splash, the fade and the menu's entrance, 2000 + 500 + 500 =
// 3000 ms, so the tap meets a menu that is in place. The dump then holds the labels the tests
// compare.
constexpr const char* menuScript = "seed 3\nwait 3200\ntap 300 392\nwait 800\ndump menu.json\n";

TEST_F(Language, TheDemoSpeaksTheLocaleAsLangDoes) {
  setenv("LANG", "de_DE.UTF-8", 1);
  const Ran locale = run("locale", {"--demo"});
  // With a locale that names no language, German in the next run can come from --lang alone.
  setenv("LANG", "C.UTF-8", 1);
  const Ran option = run("option", {"--demo", "--lang", "de"});
  const Ran english = run("english", {"--demo"});
  setenv("LANG", "ja_JP.UTF-8", 1);
  const Ran unshipped = run("unshipped", {"--demo"});
  for (const Ran* r : {&locale, &option, &english, &unshipped}) ASSERT_EQ(r->code, 0) << r->err;
  EXPECT_EQ(unshipped.err, "");  // the system's language not shipped: English, said nowhere
  for (const char* shot : {"1-title.png", "2-easy-menu.png", "6-won.png"}) {
    SCOPED_TRACE(shot);
    const std::string german = test::readFile(locale.out / shot);
    // readFile gives "" for a file that cannot be read, so without this check two missing pictures
    // would pass as equal.
    ASSERT_FALSE(german.empty());
    // Pictures are compared byte for byte, which works because the same demo in the same language
    // draws the same pixels.
    EXPECT_EQ(test::readFile(option.out / shot), german);
    EXPECT_NE(test::readFile(english.out / shot), german);
    EXPECT_EQ(test::readFile(unshipped.out / shot), test::readFile(english.out / shot));
  }
}

TEST_F(Language, AScriptIgnoresTheMachinesLocaleAndSpeaksItsOwnLine) {
  setenv("LANG", "fr_FR.UTF-8", 1);
  setenv("LANGUAGE", "fr", 1);
  const Ran machine = script("machine", menuScript);
  const Ran line = script("line", std::string("lang de\n") + menuScript);
  // The script's line says French and the option says German, so a German menu here can come from
  // the option alone.
  const Ran option = script("option", std::string("lang fr\n") + menuScript, {"--lang", "de"});
  for (const Ran* r : {&machine, &line, &option}) ASSERT_EQ(r->code, 0) << r->err;
  const std::string english = test::readFile(machine.out / "menu.json");
  EXPECT_NE(english.find("\"6 Tiles Easy\""), std::string::npos);
  const std::string german = test::readFile(line.out / "menu.json");
  EXPECT_NE(german.find("\"6 Karten leicht\""), std::string::npos);
  EXPECT_EQ(test::readFile(option.out / "menu.json"), german);  // the command line wins
}

// "xx" has the form of a language code, so the run goes ahead in English with one warning and exit
// code 0. A value without that form, such as "Deutsch", stops the run with code 2.
TEST_F(Language, AnUnknownLanguagePlaysInEnglishAndSaysSo) {
  const Ran english = script("english", menuScript);
  const Ran unknown = script("unknown", menuScript, {"--lang", "xx"});
  ASSERT_EQ(unknown.code, 0) << unknown.err;
  EXPECT_EQ(unknown.err, "quilbo: no translation into xx; playing in English\n");
  EXPECT_EQ(test::readFile(unknown.out / "menu.json"), test::readFile(english.out / "menu.json"));
}

TEST_F(Language, NorwegianByItsOldCodeIsBokmal) {
  const Ran english = script("english", menuScript);
  const Ran old = script("old", menuScript, {"--lang", "no_NO"});
  const Ran bokmal = script("bokmal", menuScript, {"--lang", "nb"});
  for (const Ran* r : {&english, &old, &bokmal}) ASSERT_EQ(r->code, 0) << r->err;
  EXPECT_EQ(old.err, "");
  EXPECT_EQ(test::readFile(old.out / "menu.json"), test::readFile(bokmal.out / "menu.json"));
  // Without this, both codes falling back to English would pass as equal.
  EXPECT_NE(test::readFile(old.out / "menu.json"), test::readFile(english.out / "menu.json"));
}

TEST_F(Language, ABadCodeIsRefusedLikeAnyBadValue) {
  struct Case {
    std::string text;
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {"lang ../de\nwait 10\n", {}, "s.txt:1: lang: expected a language code such as de or pt_BR: ../de"},
      {"lang de\nlang fr\nwait 10\n", {}, "s.txt:2: lang: given twice"},
      {"lang\nwait 10\n", {}, "s.txt:1: lang: expected 1 argument, got 0"},
  };
  for (const Case& c : cases) {
    const ParseResult parsed = parseScript("s.txt", c.text);
    EXPECT_FALSE(parsed.script) << c.text;
    EXPECT_EQ(parsed.error, c.error);
  }
  // From the command line the same complaint names the option in place of a file and line.
  const Ran bad = script("bad", menuScript, {"--lang", "Deutsch"});
  EXPECT_EQ(bad.code, 2);
  EXPECT_EQ(bad.err, "quilbo: --lang: expected a language code such as de or pt_BR: Deutsch\n");
}

}  // namespace
}  // namespace launcher
