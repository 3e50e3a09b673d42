#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/device.hpp"

namespace launcher {

// A realistic device for --device: its screen in pixels, safe-area insets in pixels.
struct DeviceSpec {
  std::string name;
  std::string description;
  std::string platform;
  std::optional<int> apiLevel;
  int screenWidth;
  int screenHeight;
  platform::Insets insetsPx;
};
const std::vector<DeviceSpec>& deviceTable();
const DeviceSpec* findDevice(const std::string& name);

// Parsers shared by the command line and a script's header; each returns nothing on a bad value.
std::optional<platform::Size> parseSize(const std::string& text);          // "600x1024"
std::optional<platform::Insets> parseInsets(const std::string& text);      // "44,0,34,0"
std::optional<std::string> parsePlatform(const std::string& text);         // android|ios|desktop -> "Android"...
std::optional<std::optional<int>> parseApiLevel(const std::string& text);  // N|none
std::optional<std::string> parseAdsMode(const std::string& text);
std::optional<double> parseNumber(const std::string& text);  // a finite decimal number
std::optional<unsigned> parseSeed(const std::string& text);
std::optional<double> parseDelay(const std::string& text);  // ms before an advert loads, 0 to an hour

struct Options {
  bool headless = false;
  bool demo = false;
  bool fullscreen = false;
  std::string script;
  std::string trace;
  std::string record;
  std::string out = ".";
  std::optional<unsigned> seed;
  std::optional<std::string> device;
  std::optional<std::string> visible;
  std::optional<std::string> insets;
  std::optional<std::string> platform;
  std::optional<std::string> apiLevel;
  std::optional<std::string> ads;
  std::optional<std::string> adDelay;
};

// What the launcher should do after reading the command line.
struct Parsed {
  std::optional<Options> options;
  int exitCode = 0;     // when there are no options: 0 after --help/--version, 2 on a fault
  std::string message;  // printed by the caller (help text, version, or the one-line fault)
};
Parsed parseCommandLine(int argc, const char* const* argv);

// The settings of a run, with defaults, once options and a script header are merged.
struct RunSettings {
  platform::DeviceProfile profile;
  std::optional<unsigned> seed;
  std::string adsMode = "auto";
  double adDelay = 1000;
};
// Merges the layers: defaults, then the device table, then explicit values (options over header).
// Returns the fault as a line on a bad value.
struct Resolved {
  std::optional<RunSettings> settings;
  std::string error;
};
struct Layer {
  std::optional<std::string> device, visible, insets, platform, apiLevel, ads, adDelay;
  std::optional<unsigned> seed;
};
Resolved resolveSettings(const Layer& header, const Layer& commandLine);
// The settings the command line gives, as one layer.
Layer layerOf(const Options& options);

}  // namespace launcher
