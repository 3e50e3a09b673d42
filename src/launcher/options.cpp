#include "launcher/options.hpp"

#include <CLI/CLI.hpp>

#include "config.hpp"
#include "launcher/escape.hpp"

namespace launcher {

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
    "Without --headless the game opens in a window; --record, --bug-report, --fullscreen, --verbose and F11\n"
    "  are for it.\n"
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
  CLI::Option* bugOption = cli.add_flag("--bug-report", o.bugReport,
                                        "Window: record the game for a bug report in the state folder and say where");
  cli.add_flag("--fullscreen", o.fullscreen, "Window: start in full screen (F11 toggles)");
  cli.add_flag("--verbose", o.verbose, "Window: say on standard error which renderer draws, and why");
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
  if (o.headless && (!o.record.empty() || o.fullscreen || o.bugReport))
    return fault("--record, --bug-report and --fullscreen are for the window");
  if (bugOption->count() > 0 && !o.record.empty()) return fault("--bug-report records to its own file; drop --record");
  auto resolved = resolveSettings({}, layerOf(o));
  if (!resolved.settings) return fault(resolved.error);
  result.options = o;
  return result;
}

std::string stateFolder(const char* xdgStateHome, const char* home) {
  if (xdgStateHome && xdgStateHome[0] == '/') return std::string(xdgStateHome) + "/quilbo";
  if (home && home[0] == '/') return std::string(home) + "/.local/state/quilbo";
  return "";
}

std::string bugReportFile(const std::string& folder, const std::tm& localTime) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &localTime);
  return folder + "/recording-" + stamp + ".txt";
}

Layer layerOf(const Options& o) {
  return Layer{o.device, o.visible, o.insets, o.platform, o.apiLevel, o.ads, o.adDelay, o.seed};
}

}  // namespace launcher
