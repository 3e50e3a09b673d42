#include "launcher/trace.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/headless/headless.hpp"

namespace launcher {
namespace {

// Whatever the game prints, the trace stays one valid JSON object per line.
TEST(Trace, ConsoleLinesBecomeOneRecordEachEvenWhenNotUtf8) {
  platform::headless::Runner runner;
  runner.app().console().setQuiet(true);
  std::ostringstream out;
  Trace trace(out);
  trace.attach(runner.app());
  runner.app().console().print("first\nsecond \xff");
  std::istringstream lines(out.str());
  std::string line;
  std::vector<nlohmann::json> records;
  while (std::getline(lines, line)) records.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(records.size(), 2U);
  EXPECT_EQ(records[0]["text"], "first");
  EXPECT_EQ(records[1]["text"], "second \xEF\xBF\xBD");  // the replacement character
  EXPECT_EQ(records[1]["frame"], 0);
}

}  // namespace
}  // namespace launcher
