/*
 * Checks that Console sends each printed line to stdout, to its kept lines and to its observers,
 * with quiet cutting off stdout alone, and separately that prettyPrint renders JSON values as
 * indented brace tables. The console tests capture stdout around the print calls; the rendering
 * cases pair an input with its exact text.
 */
#include "platform/console.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

TEST(ConsoleTest, PrintsWholeLinesKeepsThemAndTellsObservers) {
  Console console;
  std::vector<std::string> observed;
  const Connection observing = console.observe([&](const std::string& line) { observed.push_back(line); });
  ::testing::internal::CaptureStdout();
  console.print("Ad COUNT = 2");
  // An empty string is still a line: a bare newline on stdout and an empty entry in lines().
  console.print("");
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "Ad COUNT = 2\n\n");
  EXPECT_EQ(console.lines(), (std::vector<std::string>{"Ad COUNT = 2", ""}));
  EXPECT_EQ(observed, console.lines());
}

TEST(ConsoleTest, QuietWritesNothingButObserversStillSeeEachLine) {
  Console console;
  console.setQuiet(true);
  int observed = 0;
  const Connection observing = console.observe([&](const std::string&) { ++observed; });
  ::testing::internal::CaptureStdout();
  console.print("hidden");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(observed, 1);
  EXPECT_EQ(console.lines().size(), 1U);
}

TEST(PrettyPrintTest, RendersTablesReadably) {
  struct Case {
    const char* what;
    // A braced list made up of pairs that start with a string becomes an object, any other list an
    // array, so {"x", 2.5} is an array.
    nlohmann::json in;
    std::string out;
  };
  // 4294967296 is one more than an unsigned 32-bit integer holds, so whole numbers cannot be
  // rendered by way of one.
  const Case cases[] = {
      {"keys sorted, nested tables indented",
       {{"name", "adsRequest"}, {"isError", false}, {"nested", {{"b", 2}, {"a", 1}}}},
       "{\n  isError = false,\n  name = \"adsRequest\",\n  nested = {\n    a = 1,\n    b = 2\n  }\n}"},
      {"arrays by index from 1", {{"list", {"x", 2.5}}}, "{\n  list = {\n    [1] = \"x\",\n    [2] = 2.5\n  }\n}"},
      {"whole numbers without a fraction",
       {{"n", 3.0}, {"m", -2.0}, {"big", 4294967296.0}},
       "{\n  big = 4294967296,\n  m = -2,\n  n = 3\n}"},
      {"strings quoted and escaped", {{"s", "say \"hi\"\n"}}, "{\n  s = \"say \\\"hi\\\"\\n\"\n}"},
      {"keys that are not names are bracketed",
       {{"two words", 1}, {"1st", 2}},
       "{\n  [\"1st\"] = 2,\n  [\"two words\"] = 1\n}"},
      {"empty tables", {{"empty", nlohmann::json::object()}}, "{\n  empty = {}\n}"},
      {"a plain value", 7.25, "7.25"},
      {"null", nullptr, "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(prettyPrint(c.in), c.out) << c.what;
}

TEST(PrettyPrintTest, SurvivesTextThatIsNotUtf8) {
  // These two bytes never occur in UTF-8, and the JSON library's dump throws on such text by
  // default. Only the absence of an exception is checked, not the output.
  nlohmann::json table = {{"bad", std::string("\xff\xfe")}};
  EXPECT_NO_THROW(prettyPrint(table));
}

}  // namespace
}  // namespace platform
