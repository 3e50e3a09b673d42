#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/device.hpp"

// What a run is set to: the device table, the values of options and header lines, and how the
// two layers merge. The command line itself is parsed elsewhere.

namespace launcher {

// A realistic device for --device: its screen in pixels, safe-area insets in pixels.
struct DeviceModel {
  std::string name;
  std::string description;
  std::string platform;
  std::optional<int> apiLevel;
  int screenWidth;
  int screenHeight;
  platform::Insets insetsPx;
};
const std::vector<DeviceModel>& deviceTable();
const DeviceModel* findDevice(const std::string& name);

// Parsers shared by the command line and a script's header; each returns nothing on a bad value.
std::optional<platform::Size> parseSize(const std::string& text);          // "600x1024"
std::optional<platform::Insets> parseInsets(const std::string& text);      // "44,0,34,0"
std::optional<std::string> parsePlatform(const std::string& text);         // android|ios|desktop -> "Android"...
std::optional<std::optional<int>> parseApiLevel(const std::string& text);  // N|none
std::optional<std::string> parseAdsMode(const std::string& text);
std::optional<double> parseNumber(const std::string& text);  // a finite decimal number
std::optional<unsigned> parseSeed(const std::string& text);
std::optional<double> parseDelay(const std::string& text);          // ms before an advert loads, 0 to an hour
std::optional<std::string> parseLanguage(const std::string& text);  // "de", "pt_BR"

// The settings of a run, with defaults, once options and a script header are merged.
struct RunSettings {
  platform::DeviceProfile profile;
  std::optional<unsigned> seed;
  std::string adsMode = "auto";
  double adDelay = 1000;
  std::string lang;  // the texts' language; empty: the game's own (English)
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
  std::optional<std::string> lang;
};
Resolved resolveSettings(const Layer& header, const Layer& commandLine);

}  // namespace launcher
