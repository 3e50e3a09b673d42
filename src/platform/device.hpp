#pragma once

#include <optional>
#include <string>

namespace platform {

struct Insets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
};

struct Size {
  double width = 0;
  double height = 0;
};

// The content plane the game lays out on, in content units, until the game gives its own.
inline constexpr Size defaultContentSize{600, 1024};

// What the device is: its platform, its screen, and where the safe area lies; and the size of
// the game's content plane it shows.
struct DeviceProfile {
  std::string platform = "desktop";  // "Android", "iOS", "desktop"
  std::optional<int> apiLevel;       // Android only
  double screenWidth = 600;          // pixels
  double screenHeight = 1024;
  Insets insets;  // content units
  Size content = defaultContentSize;
};

// An image may have a twin of double density, named with this before its extension, which is
// drawn in its place from this many device pixels per content unit.
inline constexpr const char* imageTwinSuffix = "@2x";
inline constexpr double imageTwinFromPixelsPerUnit = 1.5;
// "images/a.png" -> "images/a@2x.png"; a name without an extension gets the suffix at its end.
std::string twinName(const std::string& file);

// The letterbox: content scaled uniformly until it fits whole; the margins stay visible.
double letterboxScale(double screenWidth, double screenHeight, Size content = defaultContentSize);
Size visibleSize(double screenWidth, double screenHeight, Size content = defaultContentSize);

// The edges of the visible area in content units.
struct ScreenEdges {
  double left = 0;
  double right = defaultContentSize.width;
  double top = 0;
  double bottom = defaultContentSize.height;
  // The visible area centred on the content area.
  static ScreenEdges of(Size visible, Size content = defaultContentSize);
};

class Device {
 public:
  explicit Device(DeviceProfile profile);
  const DeviceProfile& profile() const { return profile_; }
  const std::string& platformName() const { return profile_.platform; }
  std::optional<int> androidApiLevel() const { return profile_.apiLevel; }
  Size visible() const { return visible_; }
  Size content() const { return profile_.content; }
  const Insets& safeInsets() const { return profile_.insets; }
  ScreenEdges edges() const { return ScreenEdges::of(visible_, profile_.content); }
  // Device pixels per content unit; from 1.5 the "@2x" twins of images are used.
  double pixelsPerUnit() const { return letterboxScale(profile_.screenWidth, profile_.screenHeight, profile_.content); }

 private:
  DeviceProfile profile_;
  Size visible_;
};

}  // namespace platform
