#include "launcher/options.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace launcher {
namespace {

Parsed parse(std::vector<const char*> args) {
  args.insert(args.begin(), "quilbo");
  return parseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, HelpAndVersionExitZero) {
  auto help = parse({"--help"});
  EXPECT_FALSE(help.options);
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.message.find("--ads"), std::string::npos);
  EXPECT_NE(help.message.find("android-old"), std::string::npos) << "help lists the devices";
  auto version = parse({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.message, "Quilbo 1.6");
}

TEST(CommandLine, FaultsAreOneLineAndExitTwo) {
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
  auto r = parse({"--device", "toy\x1b[2J\xff"});
  EXPECT_EQ(r.message, "quilbo: --device: no device named toy\\x1b[2J\\xff (see --help)");
  auto delay = parse({"--ad-delay", "1e300"});
  EXPECT_EQ(delay.exitCode, 2);
  EXPECT_EQ(delay.message, "quilbo: --ad-delay: expected a number of ms from 0 to 3600000: 1e300");
}

TEST(CommandLine, ReadsTheRunOptions) {
  auto r = parse({"--headless", "--script", "a.txt", "--seed", "42", "--trace", "t.jsonl", "--out", "o"});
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
  for (const Row& r : {Row{"/s", "/h", "/s/quilbo"}, Row{nullptr, "/h", "/h/.local/state/quilbo"},
                       Row{"relative", "/h", "/h/.local/state/quilbo"}, Row{"", "/h", "/h/.local/state/quilbo"},
                       Row{nullptr, nullptr, ""}, Row{nullptr, "h", ""}})
    EXPECT_EQ(stateFolder(r.xdg, r.home), r.folder) << (r.xdg ? r.xdg : "(unset)") << " " << (r.home ? r.home : "");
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
  phone.apiLevel = "none";
  auto ios = resolveSettings({}, phone);
  ASSERT_TRUE(ios.settings);
  auto visible = platform::visibleSize(ios.settings->profile.screenWidth, ios.settings->profile.screenHeight);
  EXPECT_EQ(visible.width, 600);
  EXPECT_GT(visible.height, 1024) << "a tall phone shows margins above and below";
  EXPECT_GT(ios.settings->profile.insets.top, 0);
}

}  // namespace
}  // namespace launcher
