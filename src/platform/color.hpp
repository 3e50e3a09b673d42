#pragma once

#include <optional>

namespace platform {

// Channels on the 0..255 scale; fractions such as 127.5 are kept exactly.
struct Color {
  double r = 0;
  double g = 0;
  double b = 0;
  friend bool operator==(const Color&, const Color&) = default;
};

// A solid colour, or a top-to-bottom gradient when `bottom` is set.
struct Fill {
  Color top;
  std::optional<Color> bottom;
  Fill() = default;
  Fill(Color c) : top(c) {}  // NOLINT(google-explicit-constructor): a colour is a fill
  static Fill gradient(Color top, Color bottom) {
    Fill f(top);
    f.bottom = bottom;
    return f;
  }
  bool isGradient() const { return bottom.has_value(); }
  friend bool operator==(const Fill&, const Fill&) = default;
};

}  // namespace platform
