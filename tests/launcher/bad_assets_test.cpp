// A bad or missing asset file is named once on standard error, and the game still plays to its end.
#include <gtest/gtest.h>

#include "declared_png.hpp"
#include "files.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "launcher/driver.hpp"
#include "launcher/script.hpp"

namespace launcher {
namespace {

namespace fs = std::filesystem;

// The whole easy game of the examples, with pictures of the title, the board and the end, which
// draw with a second set of fonts and pictures of their own.
constexpr const char* winEasy =
    "seed 7\nwait 3200\nscreenshot title\ntap 300 392\nwait 800\ntap 300 312\nwait 5500\nscreenshot board\n"
    "tap 162.5 237\nwait 700\ntap 162.5 512\nwait 1300\n"
    "tap 437.5 237\nwait 700\ntap 437.5 512\nwait 1300\n"
    "tap 162.5 787\nwait 700\ntap 437.5 787\nwait 2500\nscreenshot won\n";

// A picture declaring 60000 by 60000 pixels (14.4 GB decoded) in a few dozen bytes.
enum class Harm { remove, truncate, garbage, declareHuge, flipByte };

// One way of damaging one file, and the words that must come of it. `name` also names the test and
// its folder, so it has to be unique and made of letters, digits or underscores.
struct BadAsset {
  const char* name;
  const char* file;  // in the asset folder
  Harm harm;
  const char* says;  // what the one line says is wrong
};

using test::readFile;

// Changes the file in place. The result is the same on each run, and so is the message expected
// for it.
void harm(const fs::path& file, Harm how) {
  if (how == Harm::remove) {
    fs::remove(file);
    return;
  }
  if (how == Harm::declareHuge) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << testpng::declaring(60000, 60000);
    return;
  }
  std::string bytes = readFile(file);
  // The first half is kept, so the file still opens with its proper signature and is reported as
  // cut short, not as another kind of file.
  if (how == Harm::truncate) bytes.resize(bytes.size() / 2);
  // Flips one bit of the middle byte and keeps the length, so a PNG still looks whole and a
  // chunk's checksum gives the damage away.
  if (how == Harm::flipByte) bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x10);
  // The bytes run 3, 10, 17 and so on, cut to eight bits, so the file does not open with a PNG,
  // WAV or font signature.
  if (how == Harm::garbage)
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 3);
  // The unnamed stream closes at the end of this statement, so the new bytes are on disk before
  // the game starts.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// A final newline adds no empty line, and empty text gives no lines at all, so size() is the
// number of messages.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

class BadAssets : public testing::TestWithParam<BadAsset> {
 protected:
  // Empties the folder whenever it is called, so a test calls it once and keeps the path.
  fs::path dir() { return test::freshFolder(fs::path("quilbo-bad-assets") / GetParam().name); }
};

TEST_P(BadAssets, AreNamedOnceAndTheGameIsStillWon) {
  const fs::path d = dir();
  const fs::path assets = d / "assets";
  // The harm is done to a copy, since the real asset folder serves other tests too.
  fs::copy(QUILBO_ASSET_DIR, assets, fs::copy_options::recursive);
  harm(assets / GetParam().file, GetParam().harm);

  ParseResult script = parseScript("win.txt", winEasy);
  ASSERT_TRUE(script.script) << script.error;
  Options options;
  options.headless = true;
  options.out = d.string();
  options.trace = (d / "trace.jsonl").string();
  std::ostringstream err;
  // Complaints about assets go to the process's standard error, while `err` takes what runScript
  // is handed to report into. The capture is closed before the next ASSERT, which could otherwise
  // leave the test with it still open.
  testing::internal::CaptureStderr();
  const int code = runScript(options, *script.script, assets.string(), err);
  const std::string stderrText = testing::internal::GetCapturedStderr();
  ASSERT_EQ(code, 0) << err.str();

  const std::string path = (assets / GetParam().file).string();
  const auto said = lines(stderrText);
  // One line in all, however often the game asks for the file.
  ASSERT_EQ(said.size(), 1U) << stderrText;
  EXPECT_EQ(said[0].rfind("quilbo: ", 0), 0U) << said[0];
  EXPECT_NE(said[0].find(path + ": " + GetParam().says), std::string::npos) << said[0];
  // The trace holds the request for the won overlay, which shows that the script's taps still
  // cleared the board.
  EXPECT_NE(readFile(d / "trace.jsonl").find(R"("op":"showOverlay","name":"won")"), std::string::npos);
}

// The same file under different harm must give different messages, as tile-back-2.png does when
// cut short and when declaring too many pixels. `says` has to follow straight after the file's
// path and a colon.
INSTANTIATE_TEST_SUITE_P(
    Files, BadAssets,
    testing::Values(BadAsset{"TruncatedFont", "Galindo-Regular.ttf", Harm::truncate, "the file is cut short"},
                    BadAsset{"MissingFont", "DroidSans-Bold.ttf", Harm::remove, "no such file"},
                    BadAsset{"GarbageFont", "Galindo-Regular.ttf", Harm::garbage, "not a font file"},
                    BadAsset{"TruncatedSound", "sounds/sfx/sound-win-1.wav", Harm::truncate, "the file is cut short"},
                    BadAsset{"GarbageSound", "sounds/animals/1.wav", Harm::garbage, "not a WAV file"},
                    BadAsset{"MissingSound", "sounds/sfx/sound-match-2.wav", Harm::remove, "no such file"},
                    BadAsset{"MissingImage", "images/back-play.png", Harm::remove, "no such file"},
                    BadAsset{"TruncatedImage", "images/tile-back-2.png", Harm::truncate, "the file is cut short"},
                    BadAsset{"GarbageImage", "images/back-main.png", Harm::garbage, "not a PNG file"},
                    BadAsset{"DamagedImage", "images/back-play.png", Harm::flipByte,
                             "the file is damaged (a chunk's checksum does not match)"},
                    BadAsset{"HugeImage", "images/tile-back-2.png", Harm::declareHuge,
                             "declares 60000 by 60000 pixels, more than the game draws"}),
    [](const testing::TestParamInfo<BadAsset>& info) { return std::string(info.param.name); });

// A place that does not exist is passed over in silence when a later one serves.
TEST(AssetFolder, TheFirstPlaceThatHoldsTheAssetsIsTaken) {
  std::ostringstream err;
  const std::string missing = (fs::path(testing::TempDir()) / "no-such-assets").string();
  EXPECT_EQ(pickAssetDir({missing, QUILBO_ASSET_DIR}, &err), QUILBO_ASSET_DIR);
  EXPECT_EQ(err.str(), "");
}

// One file missing there is named as it loads, not taken for the whole folder missing.
TEST(AssetFolder, APlaceMissingOneFontStillHoldsTheAssets) {
  const fs::path place = fs::path(testing::TempDir()) / "quilbo-assets-without-a-font";
  // Leftovers of an interrupted run have to go first, because fs::copy without an overwrite option
  // fails on files that already exist.
  fs::remove_all(place);
  fs::copy(QUILBO_ASSET_DIR, place, fs::copy_options::recursive);
  fs::remove(place / "DroidSans-Bold.ttf");
  std::ostringstream err;
  // The second place is complete, so getting the first one back shows that the lost font did not
  // rule it out.
  EXPECT_EQ(pickAssetDir({place.string(), QUILBO_ASSET_DIR}, &err), place.string());
  EXPECT_EQ(err.str(), "");
  fs::remove_all(place);
}

TEST(AssetFolder, NoPlaceThatHoldsThemIsOneLineNamingWhereItLooked) {
  std::ostringstream err;
  const std::string a = (fs::path(testing::TempDir()) / "no-such-assets").string();
  const std::string b = testing::TempDir();
  // With neither place good, the last of the list is still returned, and the complaint goes to
  // `err`.
  EXPECT_EQ(pickAssetDir({a, b}, &err), b);
  const auto said = lines(err.str());
  ASSERT_EQ(said.size(), 1U) << err.str();
  EXPECT_NE(said[0].find(a), std::string::npos);
  EXPECT_NE(said[0].find(b), std::string::npos);
}

}  // namespace
}  // namespace launcher
