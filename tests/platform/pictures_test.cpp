#include "platform/pictures.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "declared_png.hpp"

namespace platform {
namespace {

std::string problemOf(const std::string& bytes) {
  std::istringstream in(bytes);
  return pngProblem(in, static_cast<std::streamoff>(bytes.size()));
}

// One byte of `bytes` changed, past any check but its chunk's checksum.
std::string damaged(std::string bytes, std::size_t at) {
  bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
  return bytes;
}

// The same header with another bit depth and colour type, its checksum made right again.
std::string withFormat(const std::string& png, unsigned char depth, unsigned char colour) {
  std::string ihdr = png.substr(12, 4 + 13);
  ihdr[4 + 8] = static_cast<char>(depth);
  ihdr[4 + 9] = static_cast<char>(colour);
  std::string sum;
  testpng::put32(sum, testpng::crc32(ihdr));
  return png.substr(0, 12) + ihdr + sum + png.substr(12 + 4 + 13 + 4);
}

// The bound, at each side and on the pixel count, and what a header that is not one says.
TEST(PngProblem, ReadsTheDeclaredSizeBeforeAnythingElse) {
  struct Case {
    std::string bytes;
    std::string problem;
  };
  const std::string whole = testpng::declaring(1536, 2800);
  const Case cases[] = {
      {whole, ""},
      {testpng::declaring(8192, 2048), ""},
      {testpng::declaring(4096, 4096), ""},
      {testpng::declaring(60000, 60000), "declares 60000 by 60000 pixels, more than the game draws"},
      {testpng::declaring(8193, 1), "declares 8193 by 1 pixels, more than the game draws"},
      {testpng::declaring(1, 8193), "declares 1 by 8193 pixels, more than the game draws"},
      {testpng::declaring(4096, 4097), "declares 4096 by 4097 pixels, more than the game draws"},
      {testpng::declaring(0xffffffffU, 0xffffffffU),
       "declares 4294967295 by 4294967295 pixels, more than the game draws"},
      {testpng::declaring(0, 5), "declares 0 by 5 pixels, which is no picture"},
      {whole.substr(0, whole.size() - 1), "the file is cut short"},
      {whole.substr(0, 20), "the file is cut short"},
      {whole.substr(0, 8), "the file is cut short"},
      {whole.substr(0, 7), "not a PNG file"},
      {"", "not a PNG file"},
      {"GIF89a" + whole, "not a PNG file"},
      {whole.substr(0, 8) + whole.substr(8 + 12 + 13), "not a PNG file"},  // no IHDR first
      {damaged(whole, 8 + 8 + 8 + 5 + 4 + 8 + 2), "the file is damaged (a chunk's checksum does not match)"},  // IDAT
      {damaged(whole, whole.size() - 1), "the file is damaged (a chunk's checksum does not match)"},  // IEND's sum
      {withFormat(whole, 3, 6), "not a pixel format PNG defines"},                                    // 3 bits of RGBA
      {withFormat(whole, 8, 5), "not a pixel format PNG defines"},  // no colour type 5
  };
  for (const Case& c : cases) EXPECT_EQ(problemOf(c.bytes), c.problem) << testing::PrintToString(c.bytes);
}

TEST(PngProblem, OnlyARegularFileIsAPicture) {
  const std::filesystem::path dir =
      std::filesystem::path(testing::TempDir()) / ("quilbo-pictures-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "huge.png", std::ios::binary) << testpng::declaring(60000, 60000);
  ASSERT_EQ(mkfifo((dir / "fifo.png").c_str(), 0600), 0);
  EXPECT_EQ(pngProblem((dir / "huge.png").string()), "declares 60000 by 60000 pixels, more than the game draws");
  EXPECT_EQ(pngProblem((dir / "none.png").string()), "no such file");
  EXPECT_EQ(pngProblem(dir.string()), "not a picture file");
  EXPECT_EQ(pngProblem((dir / "fifo.png").string()), "not a picture file");  // and does not wait for a writer
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace platform
