#include "fuzz/targets.hpp"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "launcher/dump.hpp"
#include "launcher/escape.hpp"
#include "launcher/options.hpp"
#include "launcher/script.hpp"
#include "launcher/scriptrun.hpp"
#include "platform/catalogue.hpp"
#include "platform/fonts.hpp"
#include "platform/headless/headless.hpp"
#include "platform/pictures.hpp"
#include "platform/sdl/picture.hpp"
#include "platform/wav.hpp"
#include "storm/storm.hpp"

namespace fuzz {

namespace {

// Aborts by itself rather than through assert, so the promises are still checked in builds that
// define NDEBUG.
void check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz: broken: %s\n", what);
  std::abort();
}

std::string text(const std::uint8_t* data, std::size_t size) { return {reinterpret_cast<const char*>(data), size}; }

bool oneLine(const std::string& s) { return s.find('\n') == std::string::npos && s.find('\r') == std::string::npos; }

// The file readers take a path, as the game gives them one; each process writes its inputs to one
// scratch file of its own.
std::string scratch(const std::uint8_t* data, std::size_t size) {
  // Named once per process, so each input overwrites the last, and the process id keeps fuzzers
  // running side by side out of each other's file.
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("quilbo-fuzz-" + std::to_string(getpid()))).string();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  // Closing flushes the buffer, so a write that fails only then still shows in the stream's state
  // below.
  out.close();
  check(static_cast<bool>(out), "the scratch file can be written");
  return path;
}

void script(const std::uint8_t* data, std::size_t size) {
  const std::string source = text(data, size);
  const launcher::ParseResult parsed = launcher::parseScript("fuzz.txt", source);
  // A byte-order mark in front changes nothing (one only: a second one is text).
  const std::string mark = "\xEF\xBB\xBF";
  if (source.rfind(mark, 0) != 0) {
    const launcher::ParseResult marked = launcher::parseScript("fuzz.txt", mark + source);
    check(marked.error == parsed.error && marked.script.has_value() == parsed.script.has_value() &&
              (!parsed.script || marked.script->steps.size() == parsed.script->steps.size()),
          "a leading byte-order mark is read as nothing");
  }
  if (!parsed.script) {
    check(parsed.error.rfind("fuzz.txt:", 0) == 0, "a fault names the file");
    check(oneLine(parsed.error), "a fault is one line");
    return;
  }
  check(parsed.error.empty(), "a script that parses has no fault");
  int lastLine = 0;
  for (const launcher::Step& step : parsed.script->steps) {
    check(step.line > lastLine, "steps keep the order of their lines");
    lastLine = step.line;
    if (const auto* wait = std::get_if<launcher::Wait>(&step.command))
      check(std::isfinite(wait->ms) && wait->ms >= 0 && wait->ms <= launcher::maxWaitMs, "a wait is bounded");
    if (const auto* frames = std::get_if<launcher::Frames>(&step.command))
      check(frames->count >= 0 && static_cast<unsigned>(frames->count) <= launcher::maxFrames, "frames are bounded");
    if (const auto* shot = std::get_if<launcher::Screenshot>(&step.command))
      check(launcher::isSafeOutputName(shot->name), "a screenshot name stays in the output folder");
    if (const auto* dump = std::get_if<launcher::Dump>(&step.command))
      check(launcher::isSafeOutputName(dump->name), "a dump name stays in the output folder");
  }
  const launcher::Resolved resolved = launcher::resolveSettings(parsed.script->header, {});
  if (!resolved.settings) {
    check(!resolved.error.empty() && oneLine(resolved.error), "a bad header says why in one line");
    return;
  }
  const platform::DeviceProfile& p = resolved.settings->profile;
  check(std::isfinite(p.screenWidth) && std::isfinite(p.screenHeight) && p.screenWidth > 0 && p.screenHeight > 0,
        "the screen has a size");
  for (double inset : {p.insets.top, p.insets.left, p.insets.bottom, p.insets.right})
    check(std::isfinite(inset) && inset >= 0, "insets are finite and not negative");
}

// Arguments separated by NUL bytes, after the program's name.
void commandLine(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> words{"quilbo"};
  std::string word;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(data[i]);
    }
  }
  if (size > 0) words.push_back(word);
  std::vector<const char*> argv;
  argv.reserve(words.size());
  for (const std::string& w : words) argv.push_back(w.c_str());
  const launcher::Parsed parsed = launcher::parseCommandLine(static_cast<int>(argv.size()), argv.data());
  if (parsed.options) return;
  check(parsed.exitCode == 0 || parsed.exitCode == 2, "the command line exits 0 or 2");
  check(!parsed.message.empty(), "a refused command line says why");
  check(parsed.exitCode == 0 || oneLine(parsed.message), "a refused command line says why in one line");
}

// As the game loads a sound: through the headless backend's audio, which reads the header for
// the sound's length and names a bad file once, in one line.
void wav(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path file = scratch(data, size);
  const platform::WavInfo info = platform::readWav(file.string());
  if (info.lengthMs) {
    check(std::isfinite(*info.lengthMs) && *info.lengthMs >= 0, "a length is finite and not negative");
    // Every byte of sound was in the file, at no more than one byte per sample frame.
    check(*info.lengthMs <= static_cast<double>(size) * 1000.0, "a length fits the file");
  } else {
    check(!info.problem.empty(), "a sound that cannot play says why");
  }
  std::vector<std::string> said;
  platform::Reporter reporter([&](const std::string& line) { said.push_back(line); });
  platform::headless::AudioRecorder audio(file.parent_path().string(), reporter);
  const std::optional<double> loaded = audio.load(1, file.filename().string(), false);
  audio.load(2, file.filename().string(), false);
  check(loaded == info.lengthMs, "the game is given the length the header check read");
  check(said.size() == (info.problem.empty() ? 0U : 1U), "a bad sound is named once, a good one never");
  for (const std::string& line : said)
    check(oneLine(line) && line.rfind("cannot load sound " + file.string() + ": ", 0) == 0,
          "a bad sound is one line naming its file");
}

// As the game loads a picture: the header check, from a file and from bytes alike, then the decode
// of what it let through, which must be the picture the header declared and within the bound.
void png(const std::uint8_t* data, std::size_t size) {
  const std::string file = scratch(data, size);
  const std::string problem = platform::pngProblem(file);
  check(problem.empty() || oneLine(problem), "a picture's problem is one line");
  check(!problem.empty() || size >= 8 + 25 + 12, "a whole PNG holds a signature, IHDR and IEND");
  std::istringstream bytes(text(data, size));
  check(platform::pngProblem(bytes, static_cast<std::streamoff>(size)) == problem, "bytes and file say the same");
  if (!problem.empty()) return;
  const std::optional<platform::DeclaredSize> declared = platform::pngDeclaredSize(data, size);
  check(declared && platform::declaredSizeProblem(*declared).empty(), "a picture let through is within the bound");
  if (const std::optional<platform::sdl::Picture> picture = platform::sdl::loadPng(file))
    check(picture->width == declared->width && picture->height == declared->height,
          "a picture decodes to the size its header declared");
}

void font(const std::uint8_t* data, std::size_t size) {
  const std::string problem = platform::fontProblem(scratch(data, size));
  check(problem.empty() || oneLine(problem), "a font's problem is one line");
  check(!problem.empty() || size >= 12, "a font too short for its directory is refused");
}

// Whether every byte from 0x80 up belongs to a well-formed UTF-8 sequence (shortest form, no
// surrogates, at most U+10FFFF), as a terminal needs it.
bool validUtf8(const std::string& s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    std::uint32_t cp = 0;
    if (b < 0x80) {
      ++i;
      continue;
    }
    // C0 and C1 could only start overlong forms, and F5 upwards would pass U+10FFFF, so none of
    // them is a lead byte. n counts the bytes that follow.
    if (b >= 0xC2 && b <= 0xDF)
      n = 1, cp = b & 0x1Fu;
    else if (b >= 0xE0 && b <= 0xEF)
      n = 2, cp = b & 0x0Fu;
    else if (b >= 0xF0 && b <= 0xF4)
      n = 3, cp = b & 0x07u;
    else
      return false;
    for (std::size_t k = 1; k <= n; ++k) {
      if (i + k >= s.size()) return false;
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0u) != 0x80u) return false;
      cp = cp << 6 | (c & 0x3Fu);
    }
    const std::uint32_t least[] = {0, 0x80, 0x800, 0x10000};
    // least is indexed by n: E0 80 80 has n = 2 and decodes to 0, below 0x800, so it is refused as
    // longer than needed.
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

void escape(const std::uint8_t* data, std::size_t size) {
  const std::string source = text(data, size);
  const std::string shown = launcher::printable(source);
  for (unsigned char c : shown) check(c >= 0x20 && c != 0x7f, "no control byte is echoed");
  check(validUtf8(shown), "what is echoed is UTF-8");
  // The byte-order mark is shown escaped, as it shows as nothing.
  if (source.find('\\') == std::string::npos && source.find("\xEF\xBB\xBF") == std::string::npos && validUtf8(source)) {
    bool plain = true;
    for (unsigned char c : source) plain = plain && c >= 0x20 && c != 0x7f;
    check(!plain || shown == source, "a plain text is echoed as it is");
  }
}

// A compiled catalogue as the game reads one: refused with a reason, or every text it holds
// looked up in every form without reading outside the file.
void mo(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto catalogue = platform::Catalogue::parse(bytes, "fr", error);
  if (!catalogue) {
    check(!error.empty(), "a refused catalogue says why");
    return;
  }
  check(catalogue->size() <= size / 16, "no more texts than the file has entries");
  for (const char* id : {"Back", "Time Left: {0}", "", "{0} Tile Easy"}) {
    check(!catalogue->text(id).empty() || std::string_view(id).empty(), "a text is never lost");
    for (long long n : {0LL, 1LL, 2LL, 240LL}) (void)platform::format(catalogue->plural(id, "plural", n), "240");
  }
  for (std::uint64_t n : {0ULL, 1ULL, 22ULL, 240ULL, ~0ULL}) {
    const int form = catalogue->plurals().index(n);
    check(form >= 0 && form < catalogue->plurals().forms(), "a number takes one of the forms the rule declares");
  }
}

// A script played on the real game, through the run that also replays recordings, for a bounded
// number of frames, with the storm's rules heard after every frame.
namespace played {

// 100 s of game time: enough to finish a board, and an input stays well under a second
// whatever it waits for.
constexpr int frameBudget = 3000;

// The trace is JSON Lines in the order of the frames.
void checkTrace(const std::string& trace) {
  std::istringstream lines(trace);
  long long lastFrame = 0;
  for (std::string line; std::getline(lines, line);) {
    const nlohmann::json record = nlohmann::json::parse(line, nullptr, false);
    check(record.is_object(), "each trace line is a JSON object");
    check(record.contains("frame") && record["frame"].is_number_integer(), "each record names its frame");
    check(record.contains("kind") && record["kind"].is_string(), "each record names its kind");
    const long long frame = record["frame"].get<long long>();
    check(frame >= lastFrame, "records come in the order of their frames");
    lastFrame = frame;
  }
  check(trace.empty() || trace.back() == '\n', "the trace ends with a whole line");
}

void scriptRun(const std::uint8_t* data, std::size_t size) {
  std::ostringstream trace;
  launcher::ScriptHooks hooks;
  hooks.trace = &trace;
  // As the output folder does, without writing: a name the parser let through stays in the folder,
  // and a dump is the JSON it would write.
  hooks.screenshot = [](platform::App&, const std::string& name, std::string&) {
    check(launcher::isSafeOutputName(name), "a screenshot name stays in the output folder");
    return true;
  };
  hooks.dump = [](platform::App& app, const std::string& name, std::string&) {
    check(launcher::isSafeOutputName(name), "a dump name stays in the output folder");
    check(nlohmann::json::accept(launcher::dumpText(app)), "a dump is JSON");
    return true;
  };
  int code = -1;
  std::string error;
  auto run = launcher::ScriptRun::start("fuzz.txt", text(data, size), std::nullopt, QUILBO_ASSET_DIR, std::move(hooks),
                                        code, error);
  if (!run) {
    check(code == 2, "a script refused before it runs exits 2");
    check(error.rfind("fuzz.txt:", 0) == 0 && oneLine(error), "a refused script says where in one line");
    return;
  }
  run->app().console().setQuiet(true);
  storm::FrameRules rules(run->app());
  int frames = 0;
  for (bool going = true; going && frames < frameBudget;) {
    const int frame = run->app().frameNumber();
    going = run->advance(1);
    if (run->app().frameNumber() == frame) continue;
    ++frames;
    rules.afterFrame();
    if (!rules.broken().empty()) {
      std::fprintf(stderr, "fuzz: broken: %s\n", rules.broken().c_str());
      std::abort();
    }
  }
  if (run->over()) {
    check(run->exitCode() == 0 || run->exitCode() == 3, "a script that ran exits 0 or 3");
    check((run->exitCode() == 0) == run->error().empty(), "a run says why exactly when it fails");
    check(run->error().empty() || (run->error().rfind("fuzz.txt:", 0) == 0 && oneLine(run->error())),
          "a failed command says where in one line");
  }
  checkTrace(trace.str());
}

}  // namespace played

}  // namespace

const std::vector<Target>& targets() {
  static const std::vector<Target> all = {
      {"script", script, 4096}, {"command-line", commandLine, 512},
      {"wav", wav, 4096},       {"png", png, 16384},
      {"font", font, 4096},     {"escape", escape, 1024},
      {"mo", mo, 4096},         {"script-run", played::scriptRun, 2048},
  };
  return all;
}

// Gives null for an unknown name. The pointer stays good because the table is static and not
// changed.
const Target* findTarget(const std::string& name) {
  for (const Target& t : targets())
    if (name == t.name) return &t;
  return nullptr;
}

}  // namespace fuzz
