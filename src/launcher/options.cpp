/*
 * Turns the command line into Options, or into a message and an exit code. Parsing runs in stages:
 * CLI11 fills the values, its exceptions become help, version or error text, and then come the
 * checks between options that CLI11 is not told about. The surviving values are finally resolved
 * once as settings, so a bad device or size is refused before a window or script starts. The
 * helpers at the end place bug-report recordings and repackage the options as a settings layer.
 */
#include "launcher/options.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>

#include "config.hpp"
#include "launcher/escape.hpp"

namespace launcher {

namespace {

// One screen for a player or a parent: how to play and the window's options. Everything for
// scripted runs is in scriptsHelp, so this stays within 80 columns and 22 lines (a 24-line
// terminal keeps the command and the next prompt in view).
std::string playerHelp(const std::string& version) {
  return version +
         ": a picture-pair memory game for young children. Turn two tiles:\n"
         "two of the same animal burst into stars; clear the board before time runs out.\n"
         "\n"
         "Play: quilbo opens the game in a window; the mouse acts as a finger. On the\n"
         "keyboard the arrow keys and Tab move a focus ring, Enter or Space presses,\n"
         "Escape is the back key (it asks before leaving); F11 switches full screen.\n"
         "\n"
         "In the window:\n"
         "  --fullscreen               start in full screen\n"
         "  --record FILE              write what is played as a script that replays it\n"
         "  --bug-report               record the game for a bug report, and say where\n"
         "  --verbose                  say on standard error which renderer draws, and why\n"
         "  --seed N                   the same N deals the same boards again\n"
         "\n"
         "Headless, for tests and bug reports:\n"
         "  --headless --script FILE   run a script without a window, as fast as can be\n"
         "  --trace FILE               write what the game did, as JSON Lines\n"
         "  --out DIR                  where the script's screenshots and dumps go\n"
         "  --demo                     play a whole game headless, into demo-out/\n"
         "\n"
         "quilbo --help-scripts: the script language, the devices, the advert modes,\n"
         "every option and the exit codes. Also: man quilbo, quilbo --version.";
}

std::string deviceList() {
  std::string out = "Devices (--device NAME, or a 'device NAME' header line):\n";
  // Pads names to a column of 14: a name of 6 letters gets 8 spaces, and one of 14 or more still
  // gets a single space, so it never runs into its description.
  for (const auto& d : deviceTable())
    out += "  " + d.name + std::string(d.name.size() < 14 ? 14 - d.name.size() : 1, ' ') + d.description + "\n";
  return out;
}

// Printed after the device list as the footer of --help-scripts, so its leading newline is the
// blank line between the two.
const char* scriptHelp =
    "\n"
    "Script (--script FILE): one command per line; '#' starts a comment.\n"
    "  Header lines come first, each at most once:\n"
    "    seed N | visible WxH | insets T,L,B,R | platform NAME | api-level N|none\n"
    "    device NAME | ads MODE | ad-delay MS | lang CODE\n"
    "  wait MS                    run frames until MS ms of game time have passed\n"
    "  frames N                   run N frames (30 a second)\n"
    "  tap X Y                    a touch that begins and ends at X Y (content units)\n"
    "  touch PHASE X Y [ID]       began, moved, ended or cancelled; ID 1 unless given\n"
    "  key NAME down|up           for example: key back down\n"
    "  alert LABEL                press the shown alert's button with that label\n"
    "  ad close                   the viewer closes the advert on show\n"
    "  screenshot NAME            a PNG of the screen, written under --out\n"
    "  dump NAME                  the display tree as JSON, written under --out\n"
    "  wait is at most 3600000 ms and frames at most 108000, so that a script ends.\n"
    "\n"
    "Advert modes (--ads MODE, or an 'ads MODE' header line):\n"
    "  auto        loads after the ad delay and closes 3000 ms after it shows\n"
    "  manual      waits for 'ad close' or its close button\n"
    "  fail-load   fails to load, after the ad delay\n"
    "  fail-show   loads, then fails to show\n"
    "  silent      never answers\n"
    "  off         no advert service: every load fails\n"
    "\n"
    "Exit codes:\n"
    "  0  the game or the script ended\n"
    "  2  a bad option or script, before anything runs\n"
    "  3  a script command that could not be carried out, or an output that could\n"
    "     not be written: a screenshot or dump, the demo's files, a trace part-way\n"
    "\n"
    "Screenshots, dumps, traces and recordings are written to a hidden .NAME.XXXXXX\n"
    "beside NAME and renamed over it once whole: a reader sees the old file or the\n"
    "new one, never part of one; a trace takes its place as the run ends. Devices,\n"
    "FIFOs and standard output are written in place.\n";

// CLI11's own messages echo what was given, in words of their own: each word is cut as a value is,
// and so are the words past a line's worth (a thousand stray arguments are listed in full).
std::string shortenedWords(const std::string& message) {
  // The limit is tested before a word is added, so the result can pass 400 bytes by about one
  // shortened word and the closing note.
  constexpr std::size_t most = 400;
  std::string out;
  std::size_t at = 0;
  while (at < message.size() && out.size() < most) {
    // Without a further space, find gives npos, and min turns that into the end of the message.
    const std::size_t space = std::min(message.find(' ', at), message.size());
    out += shortened(message.substr(at, space - at));
    if (space < message.size()) out += ' ';
    // After the last word this is one past the size, so the test below finds nothing left over.
    // For "ab cd" the positions go 0, 3, 6 against a size of 5, and no note is added.
    at = space + 1;
  }
  if (at < message.size()) out += "... (" + std::to_string(message.size()) + " bytes in all)";
  return out;
}

}  // namespace

// The options are bound by reference to the local o, which is copied into the result only once
// every check has passed. On every other way out result.options is left unset, and that is how the
// caller knows to print the message and stop.
Parsed parseCommandLine(int argc, const char* const* argv) {
  Options o;
  // Kept as text so that an empty value can be told from a missing one, and so a bad seed is
  // reported in this program's own words with its range.
  std::string seed, apiLevel;
  bool helpScripts = false;
  const auto& profile = quilbo::config::displayProfile();
  const std::string version = std::string(profile.displayName) + " " + profile.version;
  // This description shows only in --help-scripts, as -h prints playerHelp instead.
  CLI::App cli{version + ": scripted runs, devices, advert modes and every option.", "quilbo"};
  cli.footer(deviceList() + scriptHelp);
  cli.get_formatter()->column_width(22);
  cli.set_help_flag("-h,--help", "How to play, and the window's options");
  // An ordinary flag, unlike -h and --version, which CLI11 answers by throwing out of parse.
  cli.add_flag("--help-scripts", helpScripts, "Scripts, devices, advert modes and exit codes: this text");
  cli.set_version_flag("--version", version, "The version");

  const std::string window = "In the window";
  cli.add_flag("--fullscreen", o.fullscreen, "Start in full screen (F11 toggles)")->group(window);
  // The returned pointer is kept where a later check needs count() or the option's name; the other
  // options need only their bound variable.
  CLI::Option* recordOption =
      cli.add_option("--record", o.record, "Record the game as a script to FILE")->option_text("FILE")->group(window);
  CLI::Option* bugOption =
      cli.add_flag("--bug-report", o.bugReport, "Record for a bug report in the state folder; say where")
          ->group(window);
  cli.add_flag("--verbose", o.verbose, "Say on standard error which renderer draws, and why")->group(window);

  const std::string headless = "Headless";
  cli.add_flag("--headless", o.headless, "Run without a window, as fast as the machine allows")->group(headless);
  CLI::Option* scriptOption =
      cli.add_option("--script", o.script, "Run this script (headless)")->option_text("FILE")->group(headless);
  cli.add_flag("--demo", o.demo, "Play a whole game headless, into demo-out/ or --out")->group(headless);
  CLI::Option* traceOption =
      cli.add_option("--trace", o.trace, "Write the trace (JSON Lines) to FILE")->option_text("FILE")->group(headless);
  CLI::Option* outOption = cli.add_option("--out", o.out, "Folder for screenshots and dumps (default: .)")
                               ->option_text("DIR")
                               ->group(headless);

  // Options in this group end up in layerOf, apart from --seed and --api-level going straight to
  // it: those two pass through the local strings first.
  const std::string run = "Either, and as a script's header lines (the command line wins)";
  CLI::Option* seedOption = cli.add_option("--seed", seed, "Seed every random draw (default: the calendar time)")
                                ->option_text("N")
                                ->group(run);
  cli.add_option("--device", o.device, "Screen, insets, platform, API level of a device below")
      ->option_text("NAME")
      ->group(run);
  cli.add_option("--visible", o.visible, "Visible size WxH (default 600x1024)")->option_text("WxH")->group(run);
  cli.add_option("--insets", o.insets, "Safe-area insets in content units (default none)")
      ->option_text("T,L,B,R")
      ->group(run);
  cli.add_option("--platform", o.platform, "android|ios|desktop (default desktop)")->option_text("NAME")->group(run);
  CLI::Option* apiLevelOption = cli.add_option("--api-level", apiLevel, "Android API level N, or none (default none)")
                                    ->option_text("N|none")
                                    ->group(run);
  cli.add_option("--ads", o.ads, "An advert mode below (default auto)")->option_text("MODE")->group(run);
  cli.add_option("--ad-delay", o.adDelay, "ms before an advert loads (default 1000)")->option_text("MS")->group(run);
  cli.add_option("--lang", o.lang, "Texts in CODE: de, fr, pl, ru... (default: the system's)")
      ->option_text("CODE")
      ->group(run);

  Parsed result;
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // The exit code keeps its default here, so the caller sends the text to standard output when
    // that is 0.
    result.message = playerHelp(version);
    return result;
  } catch (const CLI::CallForVersion&) {
    result.message = version;
    return result;
  } catch (const CLI::ParseError& e) {
    // CLI11's help and version exceptions derive from ParseError too, so this handler has to come
    // after theirs or it would report them as errors.
    result.exitCode = 2;
    // Shortened first and escaped second: the other way round, a cut could fall inside an \xNN
    // escape.
    result.message = "quilbo: " + printable(shortenedWords(e.what()));
    return result;
  }
  // Tested after a successful parse but before the checks below, so --help-scripts works beside an
  // incomplete --headless, while an unknown option is still an error.
  if (helpScripts) {
    // CLI11 leaves two blank lines after each group of options.
    std::string text = cli.help();
    // The position does not move after an erase, so a longer run shrinks until two newlines, one
    // blank line, remain.
    std::size_t at = 0;
    while ((at = text.find("\n\n\n", at)) != std::string::npos) text.erase(at, 1);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    result.message = text;
    return result;
  }
  // Takes the raw line and escapes it once, so callers shorten values but must not escape them, or
  // backslashes would be doubled.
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
  // count() shows that the option was given, which an empty string alone cannot. Running first,
  // this loop makes --script "" complain of an empty value, where the --headless check would have
  // called it missing.
  for (const auto& [option, value] : valued)
    if (option->count() > 0 && value->empty()) return fault(option->get_name() + ": needs a value, got an empty one");
  if (!seed.empty()) {
    // An empty result means the text was refused; no seed at all leaves o.seed unset, for a
    // script's header to supply.
    o.seed = parseSeed(seed);
    if (!o.seed) return fault("--seed: not a whole number from 0 to 4294967295: " + shortened(seed));
  }
  if (!apiLevel.empty()) o.apiLevel = apiLevel;
  if (o.headless && o.script.empty()) return fault("--headless needs --script FILE");
  // A script alone implies --headless. With --demo it does not, and the demo is what runs. This
  // comes before the next check so that --script with --record is refused just like --headless
  // with --record.
  if (!o.script.empty() && !o.headless && !o.demo) o.headless = true;
  if (o.headless && (!o.record.empty() || o.fullscreen || o.bugReport))
    return fault("--record, --bug-report and --fullscreen are for the window");
  if (bugOption->count() > 0 && !o.record.empty()) return fault("--bug-report records to its own file; drop --record");
  // Resolved against an empty layer purely to find errors; the settings themselves are dropped,
  // and the options are layered again when a run starts.
  auto resolved = resolveSettings({}, layerOf(o));
  if (!resolved.settings) return fault(resolved.error);
  result.options = o;
  return result;
}

// A base folder counts only when it is an absolute path, so an unset, empty or relative
// XDG_STATE_HOME falls through to HOME. "/srv/state" gives "/srv/state/quilbo". When neither will
// do, the empty result tells the caller there is no folder.
std::string stateFolder(const char* xdgStateHome, const char* home) {
  if (xdgStateHome && xdgStateHome[0] == '/') return std::string(xdgStateHome) + "/quilbo";
  if (home && home[0] == '/') return std::string(home) + "/.local/state/quilbo";
  return "";
}

// Needs a folder that is not empty, since the slash is added regardless and the path would
// otherwise start at the root. The stamp goes down to seconds, so two calls within the same second
// give the same name. Nothing is created here.
std::string bugReportFile(const std::string& folder, const std::tm& localTime) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &localTime);
  return folder + "/recording-" + stamp + ".txt";
}

Layer layerOf(const Options& o) {
  // Values are passed by position, so their order has to match Layer's; several are texts, and two
  // swapped ones could go unnoticed by the compiler.
  return Layer{o.device, o.visible, o.insets, o.platform, o.apiLevel, o.ads, o.adDelay, o.seed, o.lang};
}

}  // namespace launcher
