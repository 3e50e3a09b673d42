/*
 * Reads PNG files into memory, writes them back, and checks a painted picture against a reference
 * file. Writing runs from savePng through encodePng, which puts a filter byte before each row, to
 * deflateInSlices for the packing and chunk for the framing. checkGolden loads the reference,
 * hands both pictures to compare, and turns the outcome into a message and files beside the
 * reference. A failure to read, pack or write comes back as an empty optional, an empty string or
 * false, and no state is kept between calls.
 */
#include "platform/sdl/picture.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/pictures.hpp"

namespace platform::sdl {

std::optional<Picture> loadPng(const std::string& path) {
  // An empty text from pngProblem means the file may be decoded; with any other text IMG_Load is
  // not reached.
  if (!pngProblem(path).empty()) return std::nullopt;
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) return std::nullopt;
  // RGBA32 means the bytes r, g, b, a in memory order on either endianness, which is the layout of
  // Rgba, so rows can be copied as raw bytes.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) return std::nullopt;
  Picture picture(rgba->w, rgba->h);
  // Row by row, because a surface's pitch may be larger than width * 4 while Picture has no
  // padding.
  for (int y = 0; y < rgba->h; ++y) {
    std::memcpy(&picture.at(0, y),
                static_cast<const Uint8*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch,
                static_cast<std::size_t>(rgba->w) * 4);
  }
  SDL_FreeSurface(rgba);
  return picture;
}

namespace {

// Most significant byte first, as PNG and the zlib trailer need it: 258 becomes 00 00 01 02.
void put32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xff));
}

// The length counts the data alone, but the CRC covers the four type letters as well. So `start`
// is noted after the length is written, and as an offset, since appending may move the string's
// buffer.
void chunk(std::string& out, const char* type, const std::string& data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.append(type, 4);
  out += data;
  const auto* bytes = reinterpret_cast<const Bytef*>(out.data() + start);
  put32(out, static_cast<std::uint32_t>(crc32(0, bytes, static_cast<uInt>(out.size() - start))));
}

// One zlib stream made of eight slices packed at once on their own threads, each from an empty
// window (as pigz does): a few per cent larger, several times quicker. The slicing is fixed, so
// the same picture always gives the same file.
bool deflateInSlices(const std::vector<Bytef>& data, std::string& out) {
  constexpr std::size_t slices = 8;
  // Rounded up so that eight slices cover all the data. 17 bytes give a size of 3: five full
  // slices, one of 2 bytes and two empty ones, whose bounds are clamped to the end.
  const std::size_t sliceSize = (data.size() + slices - 1) / slices;
  std::array<std::string, slices> packed;
  std::array<bool, slices> ok{};  // not a vector<bool>: its elements share words between threads
  std::array<uLong, slices> sums{};
  // Runs on several threads without a lock: each call writes only the elements at its own index
  // and reads `data`. An early return leaves ok[i] false.
  auto pack = [&](std::size_t i) {
    const std::size_t begin = std::min(data.size(), i * sliceSize);
    const std::size_t end = std::min(data.size(), begin + sliceSize);
    z_stream z{};
    // Negative window bits give raw deflate data without header or checksum; those are written
    // once around the joined slices.
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
    // deflate is called once per slice, so the output must fit at the first try.
    packed[i].resize(deflateBound(&z, static_cast<uLong>(end - begin)) + 16);
    z.next_in = const_cast<Bytef*>(data.data() + begin);
    z.avail_in = static_cast<uInt>(end - begin);
    z.next_out = reinterpret_cast<Bytef*>(packed[i].data());
    z.avail_out = static_cast<uInt>(packed[i].size());
    // Every slice but the last ends on a byte boundary and leaves the stream open.
    const int result = deflate(&z, i + 1 == slices ? Z_FINISH : Z_SYNC_FLUSH);
    // The last slice must have closed the stream; the others must have taken all their input.
    ok[i] = i + 1 == slices ? result == Z_STREAM_END : result == Z_OK && z.avail_in == 0;
    packed[i].resize(z.total_out);
    deflateEnd(&z);
    // The checksum is of the unpacked bytes, begun from zlib's initial value so that the slices'
    // sums can be combined later.
    sums[i] = adler32(adler32(0, nullptr, 0), data.data() + begin, static_cast<uInt>(end - begin));
  };
  std::vector<std::thread> workers;
  for (std::size_t i = 1; i < slices; ++i) workers.emplace_back(pack, i);
  pack(0);
  // The workers write to locals of this function, so all must be joined before the results are
  // read or the function returns.
  for (auto& worker : workers) worker.join();
  if (std::find(ok.begin(), ok.end(), false) != ok.end()) return false;
  out = std::string("\x78\x01", 2);  // deflate, 32 KB window, fastest
  uLong sum = sums[0];
  for (std::size_t i = 0; i < slices; ++i) {
    out += packed[i];
    if (i > 0) {
      const std::size_t begin = std::min(data.size(), i * sliceSize);
      // Combining needs the length of the slice being added, worked out with the same clamped
      // bounds as in pack, and must follow the slices' order.
      sum = adler32_combine(sum, sums[i], static_cast<z_off_t>(std::min(data.size(), begin + sliceSize) - begin));
    }
  }
  put32(out, static_cast<std::uint32_t>(sum));
  return true;
}

}  // namespace

// Written by hand for speed: with no filter and zlib's fastest level, in slices, a screen of
// flat colours packs about as small as libpng's defaults make it in a fraction of the time; the
// pixels are the same.
std::string encodePng(const Picture& picture) {
  // Checked before the casts below, which would turn a negative size into a huge one.
  if (picture.width <= 0 || picture.height <= 0) return {};
  const std::size_t stride = static_cast<std::size_t>(picture.width) * 4;
  // One filter byte and then the pixels for each row: a picture 2 wide and 3 high has a stride of
  // 8 and takes 27 bytes.
  std::vector<Bytef> filtered((stride + 1) * static_cast<std::size_t>(picture.height));
  const auto* pixels = reinterpret_cast<const Bytef*>(picture.pixels.data());
  for (std::size_t y = 0; y < static_cast<std::size_t>(picture.height); ++y) {
    Bytef* out = filtered.data() + y * (stride + 1);
    out[0] = 0;  // each row as it is
    std::memcpy(out + 1, pixels + y * stride, stride);
  }
  std::string packed;
  if (!deflateInSlices(filtered, packed)) return {};

  std::string header;
  put32(header, static_cast<std::uint32_t>(picture.width));
  put32(header, static_cast<std::uint32_t>(picture.height));
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, adaptive filters, no interlace
  std::string file("\x89PNG\r\n\x1a\n", 8);
  chunk(file, "IHDR", header);
  chunk(file, "IDAT", packed);
  chunk(file, "IEND", "");
  return file;
}

bool savePng(const Picture& picture, const std::string& path) {
  const std::string file = encodePng(picture);
  // Returns before the file is opened, so a picture that cannot be encoded leaves an existing file
  // as it was.
  if (file.empty()) return false;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(file.data(), static_cast<std::streamsize>(file.size()));
  // Flushing brings out write errors still hidden by the buffer. A failed open ends here too, as
  // the stream stays in its failed state.
  return static_cast<bool>(out.flush());
}

Comparison compare(const Picture& expected, const Picture& actual, int tolerance) {
  Comparison result;
  // Pixels cannot be paired when the sizes differ. `same` stays false and both counts stay 0, so
  // callers should look at sizeDiffers before the counts.
  if (expected.width != actual.width || expected.height != actual.height) {
    result.sizeDiffers = true;
    result.difference = actual;
    return result;
  }
  result.difference = Picture(expected.width, expected.height);
  for (std::size_t i = 0; i < expected.pixels.size(); ++i) {
    const Rgba& e = expected.pixels[i];
    const Rgba& a = actual.pixels[i];
    // The largest channel difference, not the sum: (10, 20, 30, 255) against (10, 29, 28, 255)
    // gives 9, which a tolerance of 8 counts as differing.
    int d = std::max({std::abs(e.r - a.r), std::abs(e.g - a.g), std::abs(e.b - a.b), std::abs(e.a - a.a)});
    // Taken before the tolerance is applied, so `worst` can be above 0 in pictures that count as
    // the same.
    result.worst = std::max(result.worst, d);
    if (d > tolerance) {
      ++result.differing;
      result.difference.pixels[i] = {255, 0, 0, 255};
    } else {
      // Squeezes 0..255 into 128..191, so that no faded pixel can be taken for the pure red of a
      // difference.
      auto faded = [](std::uint8_t v) { return static_cast<std::uint8_t>(128 + v / 4); };
      result.difference.pixels[i] = {faded(e.r), faded(e.g), faded(e.b), 255};
    }
  }
  result.same = result.differing == 0;
  return result;
}

std::string checkGolden(const Picture& actual, const std::string& expectedPath, int tolerance) {
  const char* update = std::getenv("QUILBO_UPDATE_GOLDENS");
  if (update && std::string(update) == "1") {
    std::error_code error;
    // The error is ignored here; a directory that could not be made shows when savePng fails.
    std::filesystem::create_directories(std::filesystem::path(expectedPath).parent_path(), error);
    return savePng(actual, expectedPath) ? "" : "cannot write " + expectedPath;
  }
  // "a.png" gives "a.actual.png" and "a.diff.png"; a path without that ending keeps its whole name
  // as the stem.
  std::string stem = expectedPath.size() > 4 && expectedPath.ends_with(".png")
                         ? expectedPath.substr(0, expectedPath.size() - 4)
                         : expectedPath;
  std::string actualPath = stem + ".actual.png";
  std::string diffPath = stem + ".diff.png";
  std::optional<Picture> expected = loadPng(expectedPath);
  if (!expected) {
    savePng(actual, actualPath);
    return "no reference " + expectedPath + " (actual written to " + actualPath +
           "; run tools/update-goldens to create it)";
  }
  Comparison c = compare(*expected, actual, tolerance);
  if (c.same) {
    // A match clears away what an earlier mismatch left; errors are ignored because usually there
    // is nothing to remove.
    std::error_code error;
    std::filesystem::remove(actualPath, error);
    std::filesystem::remove(diffPath, error);
    return "";
  }
  savePng(actual, actualPath);
  if (c.sizeDiffers) {
    return expectedPath + ": size " + std::to_string(expected->width) + "x" + std::to_string(expected->height) +
           ", actual " + std::to_string(actual.width) + "x" + std::to_string(actual.height) + " (written to " +
           actualPath + ")";
  }
  savePng(c.difference, diffPath);
  return expectedPath + ": " + std::to_string(c.differing) + " pixels differ by more than " +
         std::to_string(tolerance) + " (worst " + std::to_string(c.worst) + "); see " + actualPath + " and " + diffPath;
}

}  // namespace platform::sdl
