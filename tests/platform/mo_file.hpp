#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testfiles {

// A .mo file as msgfmt lays it out: header, the two tables, then the strings, each followed by a
// NUL. `bigEndian` writes it as a machine of the other byte order would.
inline std::string moFile(const std::vector<std::pair<std::string, std::string>>& texts, bool bigEndian = false) {
  std::string out;
  auto word = [&](std::size_t at, std::uint32_t w) {
    for (std::size_t i = 0; i < 4; ++i)
      out[at + i] = static_cast<char>(bigEndian ? (w >> (8 * (3 - i))) & 0xff : (w >> (8 * i)) & 0xff);
  };
  const auto n = static_cast<std::uint32_t>(texts.size());
  out.resize(28 + 16 * std::size_t{n});
  word(0, 0x950412de);
  word(4, 0);
  word(8, n);
  word(12, 28);
  word(16, 28 + 8 * n);
  word(20, 0);
  word(24, 0);
  for (std::uint32_t i = 0; i < n; ++i) {
    const auto& [id, str] = texts[i];
    word(28 + 8 * std::size_t{i}, static_cast<std::uint32_t>(id.size()));
    word(32 + 8 * std::size_t{i}, static_cast<std::uint32_t>(out.size()));
    out += id;
    out += '\0';
    word(28 + 8 * std::size_t{n} + 8 * std::size_t{i}, static_cast<std::uint32_t>(str.size()));
    word(32 + 8 * std::size_t{n} + 8 * std::size_t{i}, static_cast<std::uint32_t>(out.size()));
    out += str;
    out += '\0';
  }
  return out;
}

}  // namespace testfiles
