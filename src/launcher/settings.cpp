/*
 * Turns the text of options and header lines into the settings of a run. Each parser checks one
 * kind of value and returns an empty optional for a bad one, so that resolveSettings can word the
 * fault. resolveSettings starts from the defaults, lays the chosen device over them and then the
 * explicit values, and stops at the first fault. Its order matters, since later steps overwrite
 * fields that the device has filled in.
 */
#include "launcher/settings.hpp"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "config.hpp"
#include "launcher/escape.hpp"
#include "platform/catalogue.hpp"

namespace launcher {

// Insets are in the order of --insets: top, left, bottom, right. The table is static, so the
// pointers findDevice hands out stay valid.
const std::vector<DeviceModel>& deviceTable() {
  static const std::vector<DeviceModel> table = {
      {"desktop", "a desktop window, 600x1024", "desktop", std::nullopt, 600, 1024, {}},
      {"pixel-8",
       "a current Android phone, 1080x2400, status and gesture bars",
       "Android",
       34,
       1080,
       2400,
       {118, 0, 63, 0}},
      {"android-old", "an old Android phone, 480x800, API level 18", "Android", 18, 480, 800, {}},
      {"iphone-15",
       "a notched iPhone, 1179x2556, notch and home indicator",
       "iOS",
       std::nullopt,
       1179,
       2556,
       {177, 0, 102, 0}},
      // A home-button tablet: with its status bar hidden by the game, nothing is unsafe.
      {"ipad", "a 4:3 tablet, 1536x2048", "iOS", std::nullopt, 1536, 2048, {}},
  };
  return table;
}

const DeviceModel* findDevice(const std::string& name) {
  for (const auto& d : deviceTable())
    if (d.name == name) return &d;
  return nullptr;
}

namespace {

std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, sep)) parts.push_back(part);
  // std::getline gives no empty part after a final separator. Without this, "600x1024x" would
  // split into two parts and pass as a size; with it there are three and parseSize refuses it.
  if (!text.empty() && text.back() == sep) parts.emplace_back();
  return parts;
}

}  // namespace

std::optional<double> parseNumber(const std::string& text) {
  if (text.empty() || text.size() > 32) return std::nullopt;
  // Keeps out forms that strtod would take but an option should not: leading spaces, "inf", "nan"
  // and hexadecimal such as "0x10".
  for (char c : text)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
      return std::nullopt;
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so an old value would
  // look like a fault.
  errno = 0;
  double v = std::strtod(text.c_str(), &end);
  // The end pointer catches text that is a number only at its start, such as "1-2", where strtod
  // stops after the 1.
  if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<unsigned> parseSeed(const std::string& text) {
  // The largest seed, 4294967295, has ten digits. The bound also keeps strtoull from overflowing:
  // 9999999999 still fits its result and is refused by the range test below.
  if (text.empty() || text.size() > 10) return std::nullopt;
  // strtoull would accept a minus sign and wrap the value round, so only digits get through.
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
  if (v > 0xFFFFFFFFULL) return std::nullopt;
  return static_cast<unsigned>(v);
}

std::optional<double> parseDelay(const std::string& text) {
  auto ms = parseNumber(text);
  if (!ms || *ms < 0 || *ms > 3600000) return std::nullopt;
  return ms;
}

std::optional<std::string> parseLanguage(const std::string& text) {
  if (!platform::isLanguageCode(text)) return std::nullopt;
  return text;
}

std::optional<platform::Size> parseSize(const std::string& text) {
  auto parts = split(text, 'x');
  if (parts.size() != 2) return std::nullopt;
  auto w = parseNumber(parts[0]);
  auto h = parseNumber(parts[1]);
  if (!w || !h || *w < 1 || *h < 1 || *w > 100000 || *h > 100000) return std::nullopt;
  return platform::Size{*w, *h};
}

std::optional<platform::Insets> parseInsets(const std::string& text) {
  auto parts = split(text, ',');
  if (parts.size() != 4) return std::nullopt;
  double v[4];
  for (int i = 0; i < 4; ++i) {
    auto n = parseNumber(parts[static_cast<std::size_t>(i)]);
    if (!n || *n < 0 || *n > 10000) return std::nullopt;
    v[i] = *n;
  }
  return platform::Insets{v[0], v[1], v[2], v[3]};
}

std::optional<std::string> parsePlatform(const std::string& text) {
  if (text == "android") return std::string("Android");
  if (text == "ios") return std::string("iOS");
  if (text == "desktop") return std::string("desktop");
  return std::nullopt;
}

std::optional<std::optional<int>> parseApiLevel(const std::string& text) {
  std::optional<std::optional<int>> missing;
  // The outer optional says whether the text was valid, the inner one whether there is a level.
  // emplace() makes a valid answer with no level in it; returning std::nullopt would mean a bad
  // value.
  if (text == "none") return missing.emplace(), missing;
  auto n = parseSeed(text);
  if (!n || *n > 1000) return std::nullopt;
  return std::optional<int>{static_cast<int>(*n)};
}

std::optional<std::string> parseAdsMode(const std::string& text) {
  // A mode added here also needs a row in startGame's table, or it would be accepted and have no
  // effect.
  for (const char* mode : {"auto", "manual", "fail-load", "fail-show", "silent", "off"})
    if (text == mode) return text;
  return std::nullopt;
}

Resolved resolveSettings(const Layer& header, const Layer& commandLine) {
  // A header value that the command line overrides is dropped before it is parsed, so it cannot
  // raise a fault.
  auto pick = [](const std::optional<std::string>& cli, const std::optional<std::string>& head) {
    return cli ? cli : head;
  };
  RunSettings s;
  // The device shows the game's content plane.
  s.profile.content = quilbo::config::displayProfile().content;
  Resolved r;
  auto fail = [&](std::string what) {
    r.error = std::move(what);
    return r;
  };
  // Comes first so that explicit values from either layer win over the device. With --device
  // pixel-8 on the command line and a visible size of 600x1024 in the header, the screen is
  // 600x1024 and the platform Android.
  if (auto name = pick(commandLine.device, header.device)) {
    const DeviceModel* d = findDevice(*name);
    if (!d) return fail("--device: no device named " + shortened(*name) + " (see --help-scripts)");
    s.profile.platform = d->platform;
    s.profile.apiLevel = d->apiLevel;
    s.profile.screenWidth = d->screenWidth;
    s.profile.screenHeight = d->screenHeight;
    // The table's insets are in screen pixels and the profile's in content units; at a scale of 2,
    // 118 pixels would become 59. Values given with --insets are taken as they are.
    double scale = platform::letterboxScale(d->screenWidth, d->screenHeight, s.profile.content);
    s.profile.insets = {d->insetsPx.top / scale, d->insetsPx.left / scale, d->insetsPx.bottom / scale,
                        d->insetsPx.right / scale};
  }
  if (auto v = pick(commandLine.visible, header.visible)) {
    auto size = parseSize(*v);
    if (!size) return fail("--visible: expected WxH, for example 600x1024: " + shortened(*v));
    s.profile.screenWidth = size->width;
    s.profile.screenHeight = size->height;
  }
  if (auto v = pick(commandLine.insets, header.insets)) {
    auto insets = parseInsets(*v);
    if (!insets) return fail("--insets: expected T,L,B,R, for example 44,0,34,0: " + shortened(*v));
    s.profile.insets = *insets;
  }
  if (auto v = pick(commandLine.platform, header.platform)) {
    auto p = parsePlatform(*v);
    if (!p) return fail("--platform: expected android, ios or desktop: " + shortened(*v));
    s.profile.platform = *p;
  }
  if (auto v = pick(commandLine.apiLevel, header.apiLevel)) {
    auto level = parseApiLevel(*v);
    if (!level) return fail("--api-level: expected a whole number or none: " + shortened(*v));
    // May be an empty level: "none" clears the one a device has set, such as the 34 of pixel-8.
    s.profile.apiLevel = *level;
  }
  if (auto v = pick(commandLine.ads, header.ads)) {
    auto mode = parseAdsMode(*v);
    if (!mode) return fail("--ads: expected auto, manual, fail-load, fail-show, silent or off: " + shortened(*v));
    s.adsMode = *mode;
  }
  if (auto v = pick(commandLine.adDelay, header.adDelay)) {
    auto ms = parseDelay(*v);
    if (!ms) return fail("--ad-delay: expected a number of ms from 0 to 3600000: " + shortened(*v));
    s.adDelay = *ms;
  }
  if (auto v = pick(commandLine.lang, header.lang)) {
    auto lang = parseLanguage(*v);
    if (!lang) return fail("--lang: expected a language code such as de or pt_BR: " + shortened(*v));
    s.lang = *lang;
  }
  // Tested for presence, so a seed of 0 on the command line still wins over the header's.
  s.seed = commandLine.seed ? commandLine.seed : header.seed;
  r.settings = s;
  return r;
}

}  // namespace launcher
