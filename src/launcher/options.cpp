#include "launcher/options.hpp"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "config.hpp"
#include "launcher/escape.hpp"

namespace launcher {

const std::vector<DeviceSpec>& deviceTable() {
  static const std::vector<DeviceSpec> table = {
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

const DeviceSpec* findDevice(const std::string& name) {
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
  if (!text.empty() && text.back() == sep) parts.emplace_back();
  return parts;
}

}  // namespace

std::optional<double> parseNumber(const std::string& text) {
  if (text.empty() || text.size() > 32) return std::nullopt;
  for (char c : text)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
      return std::nullopt;
  char* end = nullptr;
  errno = 0;
  double v = std::strtod(text.c_str(), &end);
  if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<unsigned> parseSeed(const std::string& text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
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
  if (text == "none") return missing.emplace(), missing;
  auto n = parseSeed(text);
  if (!n || *n > 1000) return std::nullopt;
  return std::optional<int>{static_cast<int>(*n)};
}

std::optional<std::string> parseAdsMode(const std::string& text) {
  for (const char* mode : {"auto", "manual", "fail-load", "fail-show", "silent", "off"})
    if (text == mode) return text;
  return std::nullopt;
}

namespace {

std::string deviceList() {
  std::string out = "Devices (--device NAME):\n";
  for (const auto& d : deviceTable())
    out += "  " + d.name + std::string(14 - d.name.size(), ' ') + d.description + "\n";
  return out;
}

const char* scriptHelp =
    "Script (--script FILE): one command per line, '#' starts a comment.\n"
    "  header, before other commands, each at most once:\n"
    "    seed N | visible WxH | insets T,L,B,R | platform NAME | api-level N|none\n"
    "    device NAME | ads MODE | ad-delay MS\n"
    "  wait MS | frames N | tap X Y | touch began|moved|ended|cancelled X Y [ID]\n"
    "  key NAME down|up | alert LABEL | ad close | screenshot NAME | dump NAME\n"
    "  (wait at most 3600000 ms, frames at most 108000, so that a script always ends)\n"
    "Advert modes (--ads): auto loads after the ad delay and the viewer closes it 3000 ms after it\n"
    "  is shown; manual waits for 'ad close' or its close button; fail-load and fail-show fail at that\n"
    "  step; silent never answers; off: no service, every load fails.\n"
    "Without --headless the game opens in a window; --record, --fullscreen and F11 are for it.\n"
    "Exit codes: 0 done, 2 bad option or script, 3 a script command that could not be carried out\n"
    "  or a trace that could not be written to its end.\n";

}  // namespace

Parsed parseCommandLine(int argc, const char* const* argv) {
  Options o;
  std::string seed, apiLevel;
  const auto& profile = quilbo::config::displayProfile();
  const std::string version = std::string(profile.displayName) + " " + profile.version;
  CLI::App cli{version + ": a picture-pair memory game for young children.", "quilbo"};
  cli.footer(deviceList() + scriptHelp);
  cli.add_flag("--headless", o.headless, "Run on the headless backend, as fast as the machine allows");
  CLI::Option* scriptOption = cli.add_option("--script", o.script, "Run this script (headless)")->option_text("FILE");
  cli.add_flag("--demo", o.demo, "Play a whole scripted game headless, writing screenshots and a trace");
  CLI::Option* traceOption =
      cli.add_option("--trace", o.trace, "Write the trace (JSON Lines) to FILE")->option_text("FILE");
  CLI::Option* outOption =
      cli.add_option("--out", o.out, "Folder for screenshots and dumps (default: the current folder)")
          ->option_text("DIR");
  CLI::Option* seedOption =
      cli.add_option("--seed", seed, "Seed every random draw with N (default: the calendar time)")->option_text("N");
  cli.add_option("--device", o.device, "Screen, insets, platform and API level of a device profile")
      ->option_text("NAME");
  cli.add_option("--visible", o.visible, "Visible size WxH (default 600x1024)")->option_text("WxH");
  cli.add_option("--insets", o.insets, "Safe-area insets T,L,B,R in content units (default none)")
      ->option_text("T,L,B,R");
  cli.add_option("--platform", o.platform, "android|ios|desktop (default desktop)")->option_text("NAME");
  CLI::Option* apiLevelOption =
      cli.add_option("--api-level", apiLevel, "Android API level N, or none (default none)")->option_text("N|none");
  cli.add_option("--ads", o.ads, "auto|manual|fail-load|fail-show|silent|off (default auto)")->option_text("MODE");
  cli.add_option("--ad-delay", o.adDelay, "ms before an advert loads (default 1000)")->option_text("MS");
  CLI::Option* recordOption =
      cli.add_option("--record", o.record, "Window: record the game as a script to FILE")->option_text("FILE");
  cli.add_flag("--fullscreen", o.fullscreen, "Window: start in full screen (F11 toggles)");
  cli.set_version_flag("--version", version);

  Parsed result;
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    result.message = cli.help();
    return result;
  } catch (const CLI::CallForVersion&) {
    result.message = version;
    return result;
  } catch (const CLI::ParseError& e) {
    result.exitCode = 2;
    result.message = "quilbo: " + printable(e.what());
    return result;
  }
  auto fault = [&](const std::string& line) {
    result.exitCode = 2;
    result.message = "quilbo: " + printable(line);
    return result;
  };
  // An empty value given on purpose is a mistake, not the same as leaving the option out.
  const std::pair<const CLI::Option*, const std::string*> valued[] = {
      {scriptOption, &o.script}, {traceOption, &o.trace},     {outOption, &o.out},
      {seedOption, &seed},       {apiLevelOption, &apiLevel}, {recordOption, &o.record},
  };
  for (const auto& [option, value] : valued)
    if (option->count() > 0 && value->empty()) return fault(option->get_name() + ": needs a value, got an empty one");
  if (!seed.empty()) {
    o.seed = parseSeed(seed);
    if (!o.seed) return fault("--seed: not a whole number from 0 to 4294967295: " + seed);
  }
  if (!apiLevel.empty()) o.apiLevel = apiLevel;
  if (o.headless && o.script.empty()) return fault("--headless needs --script FILE");
  if (!o.script.empty() && !o.headless && !o.demo) o.headless = true;
  if (o.headless && (!o.record.empty() || o.fullscreen)) return fault("--record and --fullscreen are for the window");
  auto resolved = resolveSettings({}, layerOf(o));
  if (!resolved.settings) return fault(resolved.error);
  result.options = o;
  return result;
}

Layer layerOf(const Options& o) {
  return Layer{o.device, o.visible, o.insets, o.platform, o.apiLevel, o.ads, o.adDelay, o.seed};
}

Resolved resolveSettings(const Layer& header, const Layer& commandLine) {
  auto pick = [](const std::optional<std::string>& cli, const std::optional<std::string>& head) {
    return cli ? cli : head;
  };
  RunSettings s;
  Resolved r;
  auto fail = [&](std::string what) {
    r.error = std::move(what);
    return r;
  };
  if (auto name = pick(commandLine.device, header.device)) {
    const DeviceSpec* d = findDevice(*name);
    if (!d) return fail("--device: no device named " + *name + " (see --help)");
    s.profile.platform = d->platform;
    s.profile.apiLevel = d->apiLevel;
    s.profile.screenWidth = d->screenWidth;
    s.profile.screenHeight = d->screenHeight;
    double scale = platform::letterboxScale(d->screenWidth, d->screenHeight);
    s.profile.insets = {d->insetsPx.top / scale, d->insetsPx.left / scale, d->insetsPx.bottom / scale,
                        d->insetsPx.right / scale};
  }
  if (auto v = pick(commandLine.visible, header.visible)) {
    auto size = parseSize(*v);
    if (!size) return fail("--visible: expected WxH, for example 600x1024: " + *v);
    s.profile.screenWidth = size->width;
    s.profile.screenHeight = size->height;
  }
  if (auto v = pick(commandLine.insets, header.insets)) {
    auto insets = parseInsets(*v);
    if (!insets) return fail("--insets: expected T,L,B,R, for example 44,0,34,0: " + *v);
    s.profile.insets = *insets;
  }
  if (auto v = pick(commandLine.platform, header.platform)) {
    auto p = parsePlatform(*v);
    if (!p) return fail("--platform: expected android, ios or desktop: " + *v);
    s.profile.platform = *p;
  }
  if (auto v = pick(commandLine.apiLevel, header.apiLevel)) {
    auto level = parseApiLevel(*v);
    if (!level) return fail("--api-level: expected a whole number or none: " + *v);
    s.profile.apiLevel = *level;
  }
  if (auto v = pick(commandLine.ads, header.ads)) {
    auto mode = parseAdsMode(*v);
    if (!mode) return fail("--ads: expected auto, manual, fail-load, fail-show, silent or off: " + *v);
    s.adsMode = *mode;
  }
  if (auto v = pick(commandLine.adDelay, header.adDelay)) {
    auto ms = parseDelay(*v);
    if (!ms) return fail("--ad-delay: expected a number of ms from 0 to 3600000: " + *v);
    s.adDelay = *ms;
  }
  s.seed = commandLine.seed ? commandLine.seed : header.seed;
  r.settings = s;
  return r;
}

}  // namespace launcher
