#include "launcher/driver.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "launcher/atomicfile.hpp"
#include "launcher/demo.hpp"
#include "launcher/escape.hpp"
#include "launcher/language.hpp"
#include "launcher/outputs.hpp"
#include "launcher/scriptfile.hpp"
#include "launcher/scriptrun.hpp"
#include "launcher/window.hpp"
#include "platform/sdl/measurer.hpp"

namespace launcher {

std::string pickAssetDir(const std::vector<std::string>& places, std::ostream* err) {
  namespace fs = std::filesystem;
  // A folder of the game's pictures or sounds marks the place; a single file would not, since the
  // one missing would lose every other asset with it. What is missing there is named as it loads.
  std::error_code ec;
  for (const std::string& place : places)
    if (fs::is_directory(fs::path(place) / "images", ec) || fs::is_directory(fs::path(place) / "sounds", ec))
      return place;
  if (err) {
    *err << "quilbo: cannot find the game's assets in";
    for (std::size_t i = 0; i < places.size(); ++i) *err << (i ? " or " : " ") << places[i];
    *err << "; playing on without them\n";
  }
  return places.empty() ? "assets" : places.back();
}

namespace {

// The program's own file: /proc/self/exe, so a program found through PATH is placed right too.
std::filesystem::path programFile(const char* argv0) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) return self;
  if (!argv0) return {};
  self = fs::absolute(argv0, ec);
  return ec ? fs::path() : self;
}

bool within(const std::filesystem::path& folder, const std::filesystem::path& file) {
  std::error_code ec;
  const auto f = std::filesystem::weakly_canonical(folder, ec);
  const auto p = std::filesystem::weakly_canonical(file, ec);
  auto [a, b] = std::mismatch(f.begin(), f.end(), p.begin(), p.end());
  return !f.empty() && a == f.end();
}

}  // namespace

std::string assetDir(const char* argv0, std::ostream* err) {
  std::vector<std::string> places;
  const std::filesystem::path program = programFile(argv0);
  // Installed: <prefix>/bin/quilbo with its assets in <prefix>/share/quilbo.
  if (!program.empty()) places.push_back((program.parent_path().parent_path() / "share" / "quilbo").string());
#if defined(QUILBO_ASSET_DIR) && defined(QUILBO_BUILD_DIR)
  // A program in its build tree plays with the tree's assets, wherever it is started from.
  if (program.empty() || within(QUILBO_BUILD_DIR, program)) places.emplace_back(QUILBO_ASSET_DIR);
#endif
  return pickAssetDir(places, err);
}

std::string localeDir(const std::string& assets) {
  namespace fs = std::filesystem;
#if defined(QUILBO_ASSET_DIR) && defined(QUILBO_BUILD_DIR)
  std::error_code ec;
  if (fs::equivalent(assets, QUILBO_ASSET_DIR, ec)) return QUILBO_BUILD_DIR "/locale";
#endif
  return (fs::path(assets).parent_path() / "locale").string();
}

int runScript(const Options& options, const Script& script, const std::string& assets, std::ostream& err) {
  OutputFile::removeOnSignals();
  platform::sdl::TtfTextMeasurer measurer(assets);
  OutputFolder out(options.out, assets);
  OutputFile traceFile;
  ScriptHooks hooks;
  hooks.measurer = &measurer;
  hooks.localeDir = localeDir(assets);
  out.hook(hooks);
  if (!options.trace.empty()) {
    hooks.trace = &traceFile.stream();
    hooks.traceName = options.trace;
    hooks.traceError = [&traceFile] { return traceFile.error(); };
  }
  int code = 0;
  std::string error;
  auto run = ScriptRun::start(script, layerOf(options), assets, std::move(hooks), code, error);
  if (!run) {
    err << error << '\n';
    return code;
  }
  if (!run->languageNotice().empty()) err << "quilbo: " << run->languageNotice() << '\n';
  // The script is read already; a trace written over it would lose it for a run that reports success.
  std::error_code same;
  if (!options.trace.empty() && std::filesystem::equivalent(options.trace, options.script, same)) {
    err << "quilbo: "
        << "--trace names the script itself: " << echoedName(options.trace) << '\n';
    return 2;
  }
  // Opened once the settings hold, so a refused run leaves no file; nothing is written before
  // the first frames.
  if (!options.trace.empty() && !traceFile.open(options.trace)) {
    err << "quilbo: "
        << "cannot write the trace " << echoedName(options.trace) << writeFault(traceFile.error()) << '\n';
    return 2;
  }
  while (run->advance(std::numeric_limits<int>::max())) {
  }
  if (!run->error().empty()) err << run->error() << '\n';
  // A trace written whole goes in place, even of a run that stopped at a command: it shows how.
  if (traceFile.isOpen() && traceFile.stream() && !traceFile.commit()) {
    err << "quilbo: "
        << "cannot write the trace " << echoedName(options.trace) << writeFault(traceFile.error()) << '\n';
    return 3;
  }
  return run->exitCode();
}

int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  Parsed parsed = parseCommandLine(argc, argv);
  if (!parsed.options) {
    (parsed.exitCode == 0 ? out : err) << parsed.message << '\n';
    return parsed.exitCode;
  }
  Options o = *parsed.options;
  const std::string assets = assetDir(argc > 0 ? argv[0] : nullptr, &err);
  // The window and the demo speak the system's language; a script speaks its own, English unless
  // it says, whatever the machine's locale.
  if (!o.headless && !o.lang) {
    const std::string language =
        environmentLanguage(localeDir(assets), [](const char* name) { return std::getenv(name); });
    if (!language.empty()) o.lang = language;
  }
  if (o.demo) return runDemo(o, assets, out, err);
  if (o.headless) {
    const ScriptText text = readScriptFile(o.script);
    if (!text.text) {
      err << text.error << '\n';
      return 2;
    }
    ParseResult script = parseScript(o.script, *text.text);
    if (!script.script) {
      err << script.error << '\n';
      return 2;
    }
    return runScript(o, *script.script, assets, err);
  }
  return runInWindow(o, assets, err);
}

}  // namespace launcher
