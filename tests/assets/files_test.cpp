/*
 * Checks the asset folder on disk: the fonts open and cover printable ASCII, the credits and
 * licence texts are present, and the folder stays under a size limit. The build must define
 * QUILBO_ASSET_DIR, and the tests share no state.
 */
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace quilbo::assets {
namespace {

namespace fs = std::filesystem;

fs::path asset(const std::string& name) { return fs::path(QUILBO_ASSET_DIR) / name; }

// Labels, counters and titles use plain ASCII; a subset font missing one
// glyph would show a box in a button.
TEST(AssetFiles, EveryFontOpensAndHasEveryPrintableAsciiGlyph) {
  ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
  for (const char* name : {"DroidSans-Bold.ttf", "Galindo-Regular.ttf", "DejaVuSans.ttf", "NotoSans-Bold.ttf"}) {
    TTF_Font* font = TTF_OpenFont(asset(name).c_str(), 28);
    ASSERT_NE(font, nullptr) << name << ": " << TTF_GetError();
    // Both ends are included: space to tilde is 95 characters.
    for (char32_t ch = U' '; ch <= U'~'; ++ch)
      EXPECT_TRUE(TTF_GlyphIsProvided32(font, ch)) << name << " lacks '" << char(ch) << "'";
    TTF_CloseFont(font);
  }
  TTF_Quit();
}

TEST(AssetFiles, CreditsAndTheLicenceTextsTheSourcesRequireAreShipped) {
  for (const char* name :
       {"CREDITS.md", "licenses/GPL-2.0.txt", "licenses/Apache-2.0.txt", "licenses/OFL-1.1-Galindo.txt",
        "licenses/OFL-1.1-Noto.txt", "licenses/MIT-fluent-emoji.txt", "licenses/Bitstream-Vera-DejaVu.txt"}) {
    ASSERT_TRUE(fs::exists(asset(name))) << name;
    // The size floor keeps an empty or stub file from passing as a licence text.
    EXPECT_GT(fs::file_size(asset(name)), 500u) << name;
  }
}

TEST(AssetFiles, TheWholeFolderStaysSmall) {
  uintmax_t total = 0;
  for (const auto& entry : fs::recursive_directory_iterator(QUILBO_ASSET_DIR))
    if (entry.is_regular_file()) total += entry.file_size();
  // Subfolders count too; the limit is 15,728,640 bytes.
  EXPECT_LT(total, 15u * 1024 * 1024);
}

}  // namespace
}  // namespace quilbo::assets
