#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace quilbo::assets {
namespace {

namespace fs = std::filesystem;

fs::path asset(const std::string& name) { return fs::path(QUILBO_ASSET_DIR) / name; }

std::string head(const fs::path& p, size_t n) {
  std::ifstream in(p, std::ios::binary);
  std::string s(n, '\0');
  in.read(s.data(), std::streamsize(n));
  s.resize(size_t(in.gcount()));
  return s;
}

TEST(AssetFiles, BothFontsAreTrueTypeFiles) {
  for (const char* name : {"DroidSans-Bold.ttf", "Galindo-Regular.ttf"}) {
    EXPECT_EQ(head(asset(name), 4), std::string("\0\1\0\0", 4)) << name;
    EXPECT_GT(fs::file_size(asset(name)), 10000u) << name;
  }
}

TEST(AssetFiles, CreditsAndTheLicenceTextsTheSourcesRequireAreShipped) {
  for (const char* name : {"CREDITS.md", "licenses/GPL-2.0.txt", "licenses/Apache-2.0.txt",
                           "licenses/OFL-1.1-Galindo.txt", "licenses/MIT-fluent-emoji.txt"}) {
    ASSERT_TRUE(fs::exists(asset(name))) << name;
    EXPECT_GT(fs::file_size(asset(name)), 500u) << name;
  }
}

TEST(AssetFiles, TheWholeFolderStaysSmall) {
  uintmax_t total = 0;
  for (const auto& entry : fs::recursive_directory_iterator(QUILBO_ASSET_DIR))
    if (entry.is_regular_file()) total += entry.file_size();
  EXPECT_LT(total, 15u * 1024 * 1024);
}

}  // namespace
}  // namespace quilbo::assets
