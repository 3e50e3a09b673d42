/*
 * Checks how translations are read and chosen: parsing .mo bytes into a Catalogue, picking a
 * plural form by the rule in its header, filling in the number, and working out the language from
 * locale variables. Most catalogues are built in memory by moFile, so a test can damage single
 * bytes; one test loads files the build has made. Parsers report failure by an empty result plus a
 * text in the error argument, and the tests check both.
 */
#include "platform/catalogue.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/mo_file.hpp"

namespace {

using platform::Catalogue;
using testfiles::moFile;

// Plural forms share one string with a NUL between them, so the length is given by hand: 16 bytes,
// the NUL and 17 more make 34, where a plain literal would stop at the first NUL. The context key
// is joined from two literals because the B and a of "Back" are hex digits and would be read into
// the \x04 escape. The entry with the empty key is the header.
const std::vector<std::pair<std::string, std::string>> german = {
    {"", "Content-Type: text/plain; charset=UTF-8\nPlural-Forms: nplurals=2; plural=(n != 1);\n"},
    {"Back", "Zurück"},
    {"{0} Tile Easy", std::string("{0} Karte leicht\0{0} Karten leicht", 34)},
    {std::string("menu\x04") + "Back", "Zurück zum Menü"},
};

// Writes the lowest byte first whatever the machine, so it suits little-endian files only: 0x20000
// becomes 00 00 02 00, which a big-endian reader would take for 0x200. The four bytes from `at`
// must already exist in the file.
void setWord(std::string& file, std::size_t at, std::uint32_t w) {
  for (std::size_t i = 0; i < 4; ++i) file[at + i] = static_cast<char>((w >> (8 * i)) & 0xff);
}

TEST(Catalogue, ReadsBothByteOrders) {
  for (bool big : {false, true}) {
    SCOPED_TRACE(big ? "big-endian" : "little-endian");
    std::string error;
    const auto catalogue = Catalogue::parse(moFile(german, big), "de", error);
    ASSERT_TRUE(catalogue) << error;
    EXPECT_EQ(catalogue->text("Back"), "Zurück");
    EXPECT_EQ(catalogue->text("Menu"), "Menu");  // untranslated: as the game wrote it
    EXPECT_EQ(catalogue->plural("{0} Tile Easy", "{0} Tiles Easy", 1), "{0} Karte leicht");
    EXPECT_EQ(catalogue->plural("{0} Tile Easy", "{0} Tiles Easy", 12), "{0} Karten leicht");
    EXPECT_EQ(catalogue->plural("{0} Tile Hard", "{0} Tiles Hard", 12), "{0} Tiles Hard");
    // A text with a context is its own, and reads as the game wrote it when it has none.
    EXPECT_EQ(catalogue->text("menu", "Back"), "Zurück zum Menü");
    // An unknown context does not borrow the plain entry's "Zurück"; the original text comes back,
    // without its context.
    EXPECT_EQ(catalogue->text("font", "Back"), "Back");
    // Four entries went in, but the header is not counted as a text.
    EXPECT_EQ(catalogue->size(), 3U);
  }
}

// None of these entries is a header, so the English rule applies: 5 asks for form 1, "{0} Tile"
// has only form 0, and that is used. The other two hold empty forms: "Back" starts with a NUL, so
// its first form is empty, and "{0} Pair" is a lone NUL, which makes two empty forms, each
// replaced by the matching English text.
TEST(Catalogue, AMissingFormFallsBackToTheLastOneAndAnEmptyOneToEnglish) {
  std::string error;
  const auto catalogue = Catalogue::parse(
      moFile({{"{0} Tile", "{0} Karte"}, {"Back", std::string("\0Zurück", 8)}, {"{0} Pair", std::string("\0", 1)}}),
      "de", error);
  ASSERT_TRUE(catalogue) << error;
  EXPECT_EQ(catalogue->plural("{0} Tile", "{0} Tiles", 5), "{0} Karte");
  // A damaged catalogue never blanks a label out.
  EXPECT_EQ(catalogue->text("Back"), "Back");
  EXPECT_EQ(catalogue->plural("{0} Pair", "{0} Pairs", 1), "{0} Pair");
  EXPECT_EQ(catalogue->plural("{0} Pair", "{0} Pairs", 2), "{0} Pairs");
}

TEST(Catalogue, ADamagedFileIsRefusedWithoutReadingPastItsEnd) {
  const std::string good = moFile(german);
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::vector<Case> cases = {
      {"empty", ""},
      {"not a catalogue", std::string(64, 'x')},
      {"header cut short", good.substr(0, 20)},
  };
  // Each case patches a fresh copy, so it carries one fault only. Offsets follow the .mo header:
  // revision at 4, number of texts at 8, originals table at 12, translations table at 16. The
  // originals table starts at 28, with a length and then an offset for each string.
  auto patched = [&](std::size_t at, std::uint32_t w) {
    std::string f = good;
    setWord(f, at, w);
    return f;
  };
  // The major revision is the upper 16 bits, so 2 has to be shifted there; a 2 in the lower half
  // would only be a minor revision.
  cases.push_back({"a revision from the future", patched(4, 2U << 16)});
  cases.push_back({"more texts than the file holds", patched(8, 0x7fffffff)});
  cases.push_back({"originals table past the end", patched(12, static_cast<std::uint32_t>(good.size()))});
  // Four entries of 8 bytes take 32, and 0xfffffff0 + 32 wraps to 16 in 32 bits, so a bounds check
  // done in that width would let this offset through.
  cases.push_back({"translations table near 4 GB", patched(16, 0xfffffff0)});
  // The first string is the empty header key, so its length of 0 fits even here; it is the NUL due
  // after it that would lie past the end.
  cases.push_back({"a string at the very end", patched(32, static_cast<std::uint32_t>(good.size()))});
  cases.push_back({"a length past the end", patched(28 + 8, 0xffffffff)});
  // The last byte is the NUL of the last string, so the tables still agree with the file's size
  // and only the terminator is wrong.
  std::string noNul = good;
  noNul.back() = 'x';
  cases.push_back({"a string without its NUL", noNul});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(Catalogue::parse(c.bytes, "de", error));
    EXPECT_FALSE(error.empty());
  }
  // Every cut of the file is refused: its last string always loses its NUL.
  for (std::size_t length = 0; length < good.size(); ++length) {
    std::string error;
    EXPECT_FALSE(Catalogue::parse(std::string_view(good).substr(0, length), "de", error)) << length;
  }
}

// Needs the catalogues built under the build directory before it runs. The failed load must also
// set the error text, which callers can show as the reason.
TEST(Catalogue, LoadsTheBuiltCataloguesAndRefusesAMissingOne) {
  std::string error;
  const auto de = Catalogue::load(platform::catalogueFile(QUILBO_BUILD_DIR "/locale", "de", "quilbo"), "de", error);
  ASSERT_TRUE(de) << error;
  EXPECT_EQ(de->text("Back"), "Zurück");
  EXPECT_FALSE(Catalogue::load(QUILBO_BUILD_DIR "/locale/xx/LC_MESSAGES/quilbo.mo", "xx", error));
  EXPECT_EQ(error, "cannot be read");
}

// The rules as gettext's manual gives them, each at the numbers where its forms change.
TEST(PluralRule, PicksTheFormsOfTheRulesLanguagesUse) {
  struct Case {
    const char* rule;
    std::vector<std::pair<std::uint64_t, int>> forms;  // n, its form
  };
  // The numbers sit on both sides of each change. In the fourth rule 112 ends in 2 but its last
  // two digits are 12, neither below 10 nor from 20 up, so it takes form 2, while 124 ends in 24
  // and takes form 1.
  const Case cases[] = {
      {"nplurals=2; plural=(n != 1);", {{0, 1}, {1, 0}, {2, 1}, {240, 1}}},
      {"nplurals=2; plural=(n > 1);", {{0, 0}, {1, 0}, {2, 1}}},
      {"nplurals=1; plural=0;", {{0, 0}, {1, 0}, {20, 0}}},
      {"nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
       {{1, 0}, {2, 1}, {4, 1}, {5, 2}, {12, 2}, {14, 2}, {21, 2}, {22, 1}, {112, 2}, {124, 1}}},
      {"nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
       {{1, 0}, {11, 2}, {21, 0}, {3, 1}, {13, 2}, {23, 1}, {5, 2}, {0, 2}}},
      {"nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;", {{1, 0}, {2, 1}, {4, 1}, {5, 2}, {0, 2}}},
      {"nplurals=3; plural=(n==1 ? 0 : (n==0 || (n%100 > 0 && n%100 < 20)) ? 1 : 2);",
       {{1, 0}, {0, 1}, {19, 1}, {20, 2}, {101, 1}, {120, 2}}},
      // Unsigned as gettext counts, "!" alone, and a division by zero is no fault.
      {"nplurals=2; plural=!(n - 1);", {{1, 1}, {0, 0}, {2, 0}}},
      {"nplurals=2; plural=n / (n - n) + n % 0", {{5, 0}}},
      // A form beyond those declared is the last.
      {"nplurals=2; plural=n;", {{0, 0}, {1, 1}, {7, 1}}},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto rule = platform::PluralRule::parse(c.rule, error);
    ASSERT_TRUE(rule) << c.rule << ": " << error;
    for (const auto& [n, form] : c.forms) EXPECT_EQ(rule->index(n), form) << c.rule << " at " << n;
  }
}

TEST(PluralRule, ARuleThatCannotBeReadIsRefusedAndSaysWhy) {
  // This rule and the next are well formed, so refusing them takes a limit on nesting and one on
  // length: 100 brackets deep here, 300 additions without any nesting there.
  const std::string deep = "nplurals=2; plural=" + std::string(100, '(') + "n" + std::string(100, ')') + ";";
  std::string longest = "nplurals=2; plural=n";
  for (int i = 0; i < 300; ++i) longest += "+n";
  const std::string cases[] = {
      "plural=(n != 1);",
      "nplurals=0; plural=0;",
      "nplurals=2 plural=(n != 1);",
      "nplurals=2; plural=(n != 1;",
      "nplurals=2; plural=n ? 1;",
      "nplurals=2; plural=n != ;",
      "nplurals=2; plural=x;",
      "nplurals=2; plural=n; n",
      "nplurals=2; plural=99999999999;",
      deep,
      longest,
  };
  for (const std::string& text : cases) {
    std::string error;
    EXPECT_FALSE(platform::PluralRule::parse(text, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(PluralRule, ACatalogueCountsAsItsHeaderSays) {
  const std::string polish =
      "Plural-Forms: nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && "
      "(n%100<10 || n%100>=20) ? 1 : 2);\n";
  using namespace std::string_literals;
  // The s suffix keeps the NULs between the three forms; a conversion from a plain literal would
  // end after the first form.
  const std::string forms = "{0} kafelek\0{0} kafelki\0{0} kafelk\u00f3w"s;
  std::string error;
  const auto pl = Catalogue::parse(moFile({{"", "Language: pl\n" + polish}, {"{0} Tile", forms}}), "pl", error);
  ASSERT_TRUE(pl) << error;
  EXPECT_EQ(pl->plural("{0} Tile", "{0} Tiles", 1), "{0} kafelek");
  // 12 ends in 2 but falls in the 10 to 19 range the rule excludes, so it takes the third form,
  // while 22 takes the second.
  EXPECT_EQ(pl->plural("{0} Tile", "{0} Tiles", 12), "{0} kafelk\u00f3w");
  EXPECT_EQ(pl->plural("{0} Tile", "{0} Tiles", 22), "{0} kafelki");
  // No rule in the header: English's, as gettext counts.
  const auto plain = Catalogue::parse(moFile({{"", "Language: xx\n"}, {"{0} Tile", forms}}), "xx", error);
  ASSERT_TRUE(plain) << error;
  EXPECT_EQ(plain->plural("{0} Tile", "{0} Tiles", 12), "{0} kafelki");
  // A rule that cannot be read damages the catalogue: the language is not half played.
  EXPECT_FALSE(Catalogue::parse(moFile({{"", "Plural-Forms: nplurals=3; plural=n %;\n"}}), "pl", error));
  // The message has to name the plural rule, which shows that the refusal came from there and not
  // from the file's layout.
  EXPECT_NE(error.find("plural rule"), std::string::npos) << error;
}

TEST(Catalogue, FormatPlacesTheNumberWhereTheTranslationPutsIt) {
  EXPECT_EQ(platform::format("Time Left: {0}", "240"), "Time Left: 240");
  EXPECT_EQ(platform::format("Fácil, {0} fichas", "12"), "Fácil, 12 fichas");
  EXPECT_EQ(platform::format("{0}/{0}", "3"), "3/3");
  // Only the exact mark {0} is replaced; another number or an unclosed brace stays as written.
  EXPECT_EQ(platform::format("{1} {0", "3"), "{1} {0");
}

// Encoding and modifier are cut off, and what remains must be a language with an optional region,
// such as "es_419". Anything else gives an empty string. The code becomes a folder name in a
// catalogue's path, so "../../etc" must not come through.
TEST(Catalogue, LanguageCodesAndLocales) {
  const std::map<std::string, std::string> locales = {
      {"de_DE.UTF-8", "de_DE"},
      {"fr", "fr"},
      {"pt_BR@euro", "pt_BR"},
      {"es_419", "es_419"},
      {"C", ""},
      {"C.UTF-8", ""},
      {"POSIX", ""},
      {"", ""},
      {"../../etc", ""},
      {"de_de", ""},
      {"d", ""},
      {"deutsch", ""},
      {"de_DEU", ""},
      {"de-DE", ""},
  };
  for (const auto& [locale, language] : locales) EXPECT_EQ(platform::languageOfLocale(locale), language) << locale;
}

// LC_ALL wins over LC_MESSAGES, and that over LANG. LANGUAGE is a list tried in order, but only
// once one of those three names a real locale: with "it:fr:de", Italian is not shipped, so French
// is chosen. An empty result means that no shipped language was found.
TEST(Catalogue, TheEnvironmentIsReadAsGettextOrdersIt) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string language;
  };
  const Case cases[] = {
      {{}, ""},
      {{{"LANG", "de_DE.UTF-8"}}, "de"},
      {{{"LANG", "fr_CA.UTF-8"}}, "fr"},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, "fr"},
      {{{"LC_MESSAGES", "fr_FR.UTF-8"}, {"LC_ALL", "es_ES.UTF-8"}}, "es"},
      {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "it:fr:de"}}, "fr"},
      {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "en:fr"}}, "en"},
      {{{"LANG", "ja_JP.UTF-8"}}, ""},
      {{{"LANG", "ja_JP.UTF-8"}, {"LANGUAGE", "::es"}}, "es"},
      // A locale of C means untranslated, whatever LANGUAGE asks.
      {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "de"}}, ""},
      {{{"LANG", "C"}, {"LANGUAGE", "de"}}, ""},
      {{{"LANGUAGE", "de"}}, ""},
      {{{"LC_ALL", "POSIX"}, {"LANG", "de_DE.UTF-8"}}, ""},
      {{{"LANG", "../de"}}, ""},
      // Norwegian by its old code is Bokmål; Nynorsk is a language of its own.
      {{{"LANG", "no_NO.UTF-8"}}, "nb"},
      {{{"LANG", "de_DE.UTF-8"}, {"LANGUAGE", "no"}}, "nb"},
      {{{"LANG", "nn_NO.UTF-8"}}, ""},
  };
  // A fixed list keeps the test independent of the catalogues built. It holds no regions, so
  // "de_DE" is found only by falling back to "de".
  const auto shipped = [](const std::string& language) {
    return language == "en" || language == "de" || language == "es" || language == "fr" || language == "nb";
  };
  for (const Case& c : cases) {
    // Returns null for an unset variable, as the real getenv does. The pointer stays valid because
    // the case's map outlives the call.
    const auto getenv = [&c](const char* name) -> const char* {
      const auto found = c.env.find(name);
      return found == c.env.end() ? nullptr : found->second.c_str();
    };
    std::string said;
    for (const auto& [k, v] : c.env) said += k + '=' + v + ' ';
    EXPECT_EQ(platform::languageFromEnvironment(getenv, shipped), c.language) << said;
  }
}

// Before any install the lookup gives null, and a second install takes the first one's place, so
// the pointer is asked for again afterwards.
TEST(Catalogue, InstallingReplacesTheRunsCatalogue) {
  platform::Modules modules;
  EXPECT_EQ(platform::installedCatalogue(modules), nullptr);
  platform::installCatalogue(modules, Catalogue("de"));
  platform::installCatalogue(modules, Catalogue("fr"));
  ASSERT_NE(platform::installedCatalogue(modules), nullptr);
  EXPECT_EQ(platform::installedCatalogue(modules)->language(), "fr");
}

}  // namespace
