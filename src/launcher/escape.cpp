#include "launcher/escape.hpp"

#include <cstdio>
#include <string>

namespace launcher {

namespace {

// U+FEFF: it shows as nothing, so a message echoing it would hide what is wrong.
constexpr const char* byteOrderMark = "\xEF\xBB\xBF";

// The length of the well-formed UTF-8 sequence starting at i, or 0 when there is none.
std::size_t utf8Length(const std::string& s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = byte(i);
  std::size_t n = 0;
  unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    if (b == 0xE0) low = 0xA0;   // no overlong forms
    if (b == 0xED) high = 0x9F;  // no surrogates
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  return n;
}

}  // namespace

std::string printable(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == '\\') {
      out += "\\\\";
      ++i;
    } else if (b >= 0x20 && b < 0x7F) {
      out += text[i];
      ++i;
    } else if (std::size_t n = b >= 0x80 ? utf8Length(text, i) : 0; n > 0 && text.compare(i, n, byteOrderMark) != 0) {
      out.append(text, i, n);
      i += n;
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      out += hex;
      ++i;
    }
  }
  return out;
}

std::string shortened(const std::string& value, std::size_t most) {
  if (value.size() <= most) return value;
  std::size_t cut = most;
  // Back to the first byte of the character under the cut, so no character is split.
  while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0U) == 0x80U) --cut;
  return value.substr(0, cut) + "... (" + std::to_string(value.size()) + " bytes)";
}

std::string echoedName(const std::string& path) { return printable(shortened(path, maxEchoedName)); }

}  // namespace launcher
