#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <string>

namespace platform {

// The largest picture any backend decodes. The largest the game ships is an @2x background of
// 1536 by 2800 (4.3 M pixels); four times that leaves room for new art while one decoded picture
// stays within 64 MB, and no side runs past what a phone's GPU takes as a texture.
inline constexpr long long maxPictureSide = 8192;
inline constexpr long long maxPicturePixels = 4096LL * 4096;

// What a picture's header declares, before any of it is decoded.
struct DeclaredSize {
  long long width = 0;
  long long height = 0;
};

// The size a PNG's IHDR declares, from its first bytes (24 are enough); nothing when they do not
// begin as a PNG does.
std::optional<DeclaredSize> pngDeclaredSize(const unsigned char* bytes, std::size_t size);

// Why a picture declaring `size` is not drawn (no pixels, or past the bound); empty when it may be.
std::string declaredSizeProblem(DeclaredSize size);

// What is wrong with the PNG in `in` (`size` bytes long), empty when its header declares a size
// within the bound and a pixel format PNG defines, and its chunks are whole and intact (their
// checksums) from the signature to IEND. The size is checked first, so a huge picture costs one read.
std::string pngProblem(std::istream& in, std::streamoff size);
// The same for a file; "no such file" when it cannot be read as one.
std::string pngProblem(const std::string& path);

}  // namespace platform
