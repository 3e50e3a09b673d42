/*
 * Parses script text into a header and a list of steps, stopping at the first fault. parseScript
 * splits each line into words and looks the first one up in two tables: header keys, which fill
 * the Header, and commands, whose parse function builds a step from a LineParser. Header lines are
 * accepted only until the first command. A fault found at any level comes back as text, and
 * parseScript puts the file name and line number in front of it.
 */
#include "launcher/script.hpp"

#include <sstream>
#include <string_view>

#include "launcher/escape.hpp"

namespace launcher {

namespace {

// Runs of spaces and tabs count as one separator, and a blank line gives an empty vector.
std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// Words [from, to) as one: a button label, or a key name, may have spaces.
std::string joined(const std::vector<std::string>& w, std::size_t from, std::size_t to) {
  std::string out = w[from];
  for (std::size_t i = from + 1; i < to; ++i) out += " " + w[i];
  return out;
}

std::optional<platform::TouchPhase> touchPhase(const std::string& w) {
  if (w == "began") return platform::TouchPhase::began;
  if (w == "moved") return platform::TouchPhase::moved;
  if (w == "ended") return platform::TouchPhase::ended;
  if (w == "cancelled") return platform::TouchPhase::cancelled;
  return std::nullopt;
}

// --- Header lines: the value is checked here, so a bad one is refused before anything runs.

struct HeaderKey {
  std::string_view name;
  // Tells whether the header already holds this key, which is how a repeated line is refused.
  bool (*given)(const Header&);
  bool (*set)(Header&, const std::string&);  // false on a bad value
  const char* fault;                         // how a bad value is told
};

// The member pointer is a template argument, so each row of the table gets a plain function of its
// own and the table can stay constexpr.
template <auto field>
bool given(const Header& h) {
  return (h.*field).has_value();
}

// Keeps the value as written once its parser takes it; the settings parse it again as they merge.
template <auto field, auto parse>
bool keep(Header& h, const std::string& value) {
  if (!parse(value)) return false;
  h.*field = value;
  return true;
}

// Unlike the values that go through keep, the seed is stored parsed. A bad value leaves the field
// empty, and that is what reports the fault.
bool setSeed(Header& h, const std::string& value) {
  h.seed = parseSeed(value);
  return h.seed.has_value();
}

constexpr HeaderKey headerKeys[] = {
    {"seed", given<&Header::seed>, setSeed, "not a whole number from 0 to 4294967295"},
    {"visible", given<&Header::visible>, keep<&Header::visible, parseSize>, "expected WxH"},
    {"insets", given<&Header::insets>, keep<&Header::insets, parseInsets>, "expected T,L,B,R"},
    {"platform", given<&Header::platform>, keep<&Header::platform, parsePlatform>, "expected android, ios or desktop"},
    {"api-level", given<&Header::apiLevel>, keep<&Header::apiLevel, parseApiLevel>, "expected N or none"},
    {"device", given<&Header::device>, keep<&Header::device, findDevice>, "expected a device name"},
    {"ads", given<&Header::ads>, keep<&Header::ads, parseAdsMode>,
     "expected auto, manual, fail-load, fail-show, silent or off"},
    {"ad-delay", given<&Header::adDelay>, keep<&Header::adDelay, parseDelay>, "expected ms from 0 to 3600000"},
    {"lang", given<&Header::lang>, keep<&Header::lang, parseLanguage>, "expected a language code such as de or pt_BR"},
};

const HeaderKey* findHeaderKey(const std::string& name) {
  for (const HeaderKey& key : headerKeys)
    if (key.name == name) return &key;
  return nullptr;
}

// Returns the fault, or nothing once the value is set.
std::optional<std::string> parseHeaderLine(const HeaderKey& key, const std::vector<std::string>& w, Header& h) {
  // The count comes first because the checks below read w[1]. A line with a wrong count is thus
  // reported for that, even when its key was also given before.
  if (w.size() != 2) return w[0] + ": expected 1 argument, got " + std::to_string(w.size() - 1);
  if (key.given(h)) return w[0] + ": given twice";
  if (!key.set(h, w[1])) return w[0] + ": " + key.fault + ": " + shortened(w[1]);
  return std::nullopt;
}

// --- Commands: each reads its words into a step, or says what is wrong with them.

struct Arity {
  std::size_t least;
  std::size_t most;
};

// Carries one line's words to its parse function and the fault back. It holds the words by
// reference, so it must not outlive the vector it was made from.
struct LineParser {
  const std::vector<std::string>& w;
  std::string error;

  // Returning nullopt lets a parse function set the fault and leave in one statement, since
  // nullopt converts to an empty optional of any type.
  std::nullopt_t fail(std::string what) {
    error = std::move(what);
    return std::nullopt;
  }
  // The command word itself is not counted. A touch line with two arguments, for instance, gives
  // "touch: expected 3 or 4 arguments, got 2".
  bool arity(Arity a) {
    std::size_t n = w.size() - 1;
    if (n >= a.least && n <= a.most) return true;
    error = w[0] + ": expected " +
            (a.least == a.most ? std::to_string(a.least) : std::to_string(a.least) + " or " + std::to_string(a.most)) +
            " argument" + (a.most == 1 ? "" : "s") + ", got " + std::to_string(n);
    return false;
  }
  // The index is not checked here, so the caller must know that word i exists; for the commands
  // that use it, the arity in the table ensures that. On failure the error is already set, and
  // callers just return nullopt.
  std::optional<double> number(std::size_t i, const char* what, bool nonNegative) {
    auto v = parseNumber(w[i]);
    if (!v || (nonNegative && *v < 0)) {
      error = w[0] + ": " + what + " is not a " + (nonNegative ? "non-negative " : "") + "number: " + shortened(w[i]);
      return std::nullopt;
    }
    return v;
  }
};

std::optional<Command> parseWait(LineParser& p) {
  auto ms = p.number(1, "MS", true);
  if (!ms) return std::nullopt;
  if (*ms > maxWaitMs) return p.fail("wait: MS must be at most 3600000: " + shortened(p.w[1]));
  return Wait{*ms};
}

std::optional<Command> parseFrames(LineParser& p) {
  // parseSeed serves here as a reader of unsigned whole numbers. The limit below also keeps the
  // later cast to int in range.
  auto n = parseSeed(p.w[1]);
  if (!n) return p.fail("frames: N is not a whole number: " + shortened(p.w[1]));
  if (*n > maxFrames) return p.fail("frames: N must be at most 108000: " + shortened(p.w[1]));
  return Frames{static_cast<int>(*n)};
}

std::optional<Command> parseTap(LineParser& p) {
  auto x = p.number(1, "X", false);
  if (!x) return std::nullopt;
  auto y = p.number(2, "Y", false);
  if (!y) return std::nullopt;
  return Tap{*x, *y};
}

std::optional<Command> parseTouch(LineParser& p) {
  auto phase = touchPhase(p.w[1]);
  if (!phase) return p.fail("touch: PHASE must be began, moved, ended or cancelled: " + shortened(p.w[1]));
  auto x = p.number(2, "X", false);
  if (!x) return std::nullopt;
  auto y = p.number(3, "Y", false);
  if (!y) return std::nullopt;
  unsigned id = 1;
  // Five words are the command and four arguments, so the optional ID was given; without it the
  // touch gets ID 1.
  if (p.w.size() == 5) {
    auto asked = parseSeed(p.w[4]);
    if (!asked || *asked < 1 || *asked > 1000)
      return p.fail("touch: ID is not a whole number from 1 to 1000: " + shortened(p.w[4]));
    id = *asked;
  }
  return Touch{*phase, *x, *y, static_cast<int>(id)};
}

// Checks its own count: a name of several words, as SDL's own ("Left Shift") once were, is told as
// a bad name rather than as too many words.
std::optional<Command> parseKey(LineParser& p) {
  const auto& w = p.w;
  const std::string badName = "key: NAME must be lowercase letters and digits, such as back, enter or a: ";
  // For "key Left Shift down" this reports "Left Shift" as a bad name. A line such as "key back"
  // has too few words to get here and is told its argument count instead.
  if (w.size() > 3 && (w.back() == "down" || w.back() == "up"))
    return p.fail(badName + shortened(joined(w, 1, w.size() - 1)));
  if (!p.arity({2, 2})) return std::nullopt;
  if (!platform::isKeyName(w[1])) return p.fail(badName + shortened(w[1]));
  if (w[2] != "down" && w[2] != "up") return p.fail("key: PHASE must be down or up: " + shortened(w[2]));
  return Key{w[1], w[2] == "down" ? platform::KeyPhase::down : platform::KeyPhase::up};
}

std::optional<Command> parseAlert(LineParser& p) {
  // The label is put together again from the remaining words with single spaces, so wider gaps in
  // the script are not kept.
  if (p.w.size() < 2) return p.fail("alert: expected a button label");
  return AlertPress{joined(p.w, 1, p.w.size())};
}

std::optional<Command> parseAd(LineParser& p) {
  if (p.w.size() != 2 || p.w[1] != "close") return p.fail("ad: the only ad command is 'ad close'");
  return AdClose{};
}

// Screenshot and Dump each hold just a name, so one template serves both; w[0] makes the message
// name the right command.
template <typename Output>
std::optional<Command> parseOutput(LineParser& p) {
  if (!isSafeOutputName(p.w[1]))
    return p.fail(p.w[0] + ": NAME must be a relative path of letters, digits, '-', '_', '.' and '/' without '..': " +
                  shortened(p.w[1]));
  return Output{p.w[1]};
}

struct CommandEntry {
  std::string_view name;
  std::optional<Arity> arity;  // checked before parse; none where parse checks the count itself
  std::optional<Command> (*parse)(LineParser&);
};

constexpr CommandEntry commands[] = {
    {"wait", Arity{1, 1}, parseWait},
    {"frames", Arity{1, 1}, parseFrames},
    {"tap", Arity{2, 2}, parseTap},
    {"touch", Arity{3, 4}, parseTouch},
    {"key", std::nullopt, parseKey},
    {"alert", std::nullopt, parseAlert},
    {"ad", std::nullopt, parseAd},
    {"screenshot", Arity{1, 1}, parseOutput<Screenshot>},
    {"dump", Arity{1, 1}, parseOutput<Dump>},
};

const CommandEntry* findCommand(const std::string& name) {
  for (const CommandEntry& entry : commands)
    if (entry.name == name) return &entry;
  return nullptr;
}

}  // namespace

std::string tooLongForAScript(const std::string& file) {
  // The shift by 20 turns bytes back into megabytes: 8 << 20 becomes 8.
  return echoedName(file) + ": longer than " + std::to_string(maxScriptBytes >> 20) + " MB, not a script";
}

bool isSafeOutputName(const std::string& name) {
  if (name.empty() || name.size() > 200 || name.front() == '/') return false;
  std::istringstream in(name);
  std::string part;
  // Looking at whole parts refuses "a/../b" and "a//b", yet lets a name such as "a..b" through,
  // since its dots are not a part by themselves.
  while (std::getline(in, part, '/')) {
    if (part.empty() || part == "." || part == "..") return false;
  }
  // getline gives no empty last part for "shots/", so the loop above does not catch a trailing
  // slash.
  if (name.back() == '/') return false;
  for (char c : name) {
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // hold for bytes above 127.
    bool ok = std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' || c == '/';
    if (!ok) return false;
  }
  return true;
}

ParseResult parseScript(const std::string& file, const std::string& text) {
  Script script;
  script.file = file;
  // An editor's byte-order mark says only that the file is UTF-8, which a script is anyway.
  const std::string_view bom = "\xEF\xBB\xBF";
  const bool marked = std::string_view(text).substr(0, bom.size()) == bom;
  std::istringstream in(marked ? text.substr(bom.size()) : text);
  std::string raw;
  int lineNo = 0;
  bool inHeader = true;
  // Captures lineNo by reference, so the message carries the line being read at the moment of the
  // fault. The result has no script, so steps already parsed are dropped.
  auto fail = [&](const std::string& what) {
    ParseResult r;
    r.error = echoedName(file) + ":" + std::to_string(lineNo) + ": " + printable(what);
    return r;
  };
  while (std::getline(in, raw)) {
    ++lineNo;
    // A '#' starts a comment wherever it stands, even inside a button label. Without one, find
    // gives npos and substr keeps the whole line.
    auto w = words(raw.substr(0, raw.find('#')));
    if (w.empty()) continue;
    const std::string& cmd = w[0];
    if (const HeaderKey* key = findHeaderKey(cmd)) {
      if (!inHeader) return fail(cmd + ": header lines come before the first other command");
      if (auto error = parseHeaderLine(*key, w, script.header)) return fail(*error);
      continue;
    }
    // From here on a header key is refused, so the header is complete before the first step.
    inHeader = false;
    const CommandEntry* entry = findCommand(cmd);
    if (!entry) return fail("unknown command: " + shortened(cmd));
    LineParser p{w, {}};
    std::optional<Command> command;
    // A count outside the arity skips parse, which may index the words freely. The command then
    // stays empty and p.error already says why.
    if (!entry->arity || p.arity(*entry->arity)) command = entry->parse(p);
    if (!command) return fail(p.error);
    // The line number is stored with the step, because comments, blank lines and header lines make
    // it differ from the step's position in the list.
    script.steps.push_back({lineNo, std::move(*command)});
  }
  ParseResult r;
  r.script = std::move(script);
  return r;
}

}  // namespace launcher
