#include "launcher/script.hpp"

#include <sstream>
#include <string_view>

#include "launcher/escape.hpp"

namespace launcher {

namespace {

std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

std::optional<platform::TouchPhase> touchPhase(const std::string& w) {
  if (w == "began") return platform::TouchPhase::began;
  if (w == "moved") return platform::TouchPhase::moved;
  if (w == "ended") return platform::TouchPhase::ended;
  if (w == "cancelled") return platform::TouchPhase::cancelled;
  return std::nullopt;
}

struct LineParser {
  const std::vector<std::string>& w;
  std::string error;

  bool arity(std::size_t least, std::size_t most) {
    std::size_t n = w.size() - 1;
    if (n >= least && n <= most) return true;
    error = w[0] + ": expected " +
            (least == most ? std::to_string(least) : std::to_string(least) + " or " + std::to_string(most)) +
            " argument" + (most == 1 ? "" : "s") + ", got " + std::to_string(n);
    return false;
  }
  std::optional<double> number(std::size_t i, const char* what, bool nonNegative) {
    auto v = parseNumber(w[i]);
    if (!v || (nonNegative && *v < 0)) {
      error = w[0] + ": " + what + " is not a " + (nonNegative ? "non-negative " : "") + "number: " + shortened(w[i]);
      return std::nullopt;
    }
    return v;
  }
};

// Header lines: the value is checked here, so a bad one is refused before anything runs.
bool parseHeaderLine(const std::vector<std::string>& w, Header& h, std::string& error) {
  const std::string& key = w[0];
  struct Slot {
    const char* name;
    std::optional<std::string>* field;
    bool (*valid)(const std::string&);
    const char* expected;
  };
  const Slot slots[] = {
      {"visible", &h.visible, [](const std::string& v) { return parseSize(v).has_value(); }, "WxH"},
      {"insets", &h.insets, [](const std::string& v) { return parseInsets(v).has_value(); }, "T,L,B,R"},
      {"platform", &h.platform, [](const std::string& v) { return parsePlatform(v).has_value(); },
       "android, ios or desktop"},
      {"api-level", &h.apiLevel, [](const std::string& v) { return parseApiLevel(v).has_value(); }, "N or none"},
      {"device", &h.device, [](const std::string& v) { return findDevice(v) != nullptr; }, "a device name"},
      {"ads", &h.ads, [](const std::string& v) { return parseAdsMode(v).has_value(); },
       "auto, manual, fail-load, fail-show, silent or off"},
      {"ad-delay", &h.adDelay, [](const std::string& v) { return parseDelay(v).has_value(); }, "ms from 0 to 3600000"},
  };
  if (w.size() != 2) {
    error = key + ": expected 1 argument, got " + std::to_string(w.size() - 1);
    return false;
  }
  if (key == "seed") {
    if (h.seed) return error = "seed: given twice", false;
    h.seed = parseSeed(w[1]);
    if (!h.seed) return error = "seed: not a whole number from 0 to 4294967295: " + shortened(w[1]), false;
    return true;
  }
  for (const auto& slot : slots) {
    if (key != slot.name) continue;
    if (*slot.field) return error = key + ": given twice", false;
    if (!slot.valid(w[1])) return error = key + ": expected " + slot.expected + ": " + shortened(w[1]), false;
    *slot.field = w[1];
    return true;
  }
  return false;
}

bool isHeaderKey(const std::string& w) {
  for (const char* k : {"seed", "visible", "insets", "platform", "api-level", "device", "ads", "ad-delay"})
    if (w == k) return true;
  return false;
}

}  // namespace

std::string tooLongForAScript(const std::string& file) {
  return echoedName(file) + ": longer than " + std::to_string(maxScriptBytes >> 20) + " MB, not a script";
}

bool isSafeOutputName(const std::string& name) {
  if (name.empty() || name.size() > 200 || name.front() == '/') return false;
  std::istringstream in(name);
  std::string part;
  while (std::getline(in, part, '/')) {
    if (part.empty() || part == "." || part == "..") return false;
  }
  if (name.back() == '/') return false;
  for (char c : name) {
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
  auto fail = [&](const std::string& what) {
    ParseResult r;
    r.error = echoedName(file) + ":" + std::to_string(lineNo) + ": " + printable(what);
    return r;
  };
  while (std::getline(in, raw)) {
    ++lineNo;
    std::string line = raw.substr(0, raw.find('#'));
    auto w = words(line);
    if (w.empty()) continue;
    const std::string& cmd = w[0];
    if (isHeaderKey(cmd)) {
      if (!inHeader) return fail(cmd + ": header lines come before the first other command");
      std::string error;
      if (!parseHeaderLine(w, script.header, error)) return fail(error);
      continue;
    }
    inHeader = false;
    LineParser p{w, {}};
    std::optional<Command> command;
    if (cmd == "wait") {
      if (p.arity(1, 1))
        if (auto ms = p.number(1, "MS", true)) {
          if (*ms > maxWaitMs)
            p.error = "wait: MS must be at most 3600000: " + shortened(w[1]);
          else
            command = Wait{*ms};
        }
    } else if (cmd == "frames") {
      if (p.arity(1, 1)) {
        auto n = parseSeed(w[1]);
        if (!n)
          p.error = "frames: N is not a whole number: " + shortened(w[1]);
        else if (*n > maxFrames)
          p.error = "frames: N must be at most 108000: " + shortened(w[1]);
        else
          command = Frames{static_cast<int>(*n)};
      }
    } else if (cmd == "tap") {
      if (p.arity(2, 2)) {
        auto x = p.number(1, "X", false);
        auto y = x ? p.number(2, "Y", false) : std::nullopt;
        if (x && y) command = Tap{*x, *y};
      }
    } else if (cmd == "touch") {
      if (p.arity(3, 4)) {
        auto phase = touchPhase(w[1]);
        if (!phase) {
          p.error = "touch: PHASE must be began, moved, ended or cancelled: " + shortened(w[1]);
        } else {
          auto x = p.number(2, "X", false);
          auto y = x ? p.number(3, "Y", false) : std::nullopt;
          std::optional<unsigned> id = 1U;
          if (x && y && w.size() == 5) {
            id = parseSeed(w[4]);
            if (!id || *id < 1 || *id > 1000)
              p.error = "touch: ID is not a whole number from 1 to 1000: " + shortened(w[4]);
          }
          if (x && y && p.error.empty()) command = Touch{*phase, *x, *y, static_cast<int>(*id)};
        }
      }
    } else if (cmd == "key") {
      const std::string badName = "key: NAME must be lowercase letters and digits, such as back, enter or a: ";
      if (w.size() > 3 && (w.back() == "down" || w.back() == "up")) {
        // A name of several words, as SDL's own ("Left Shift") once were.
        std::string name = w[1];
        for (std::size_t i = 2; i + 1 < w.size(); ++i) name += " " + w[i];
        p.error = badName + shortened(name);
      } else if (p.arity(2, 2)) {
        if (!platform::isKeyName(w[1]))
          p.error = badName + shortened(w[1]);
        else if (w[2] == "down" || w[2] == "up")
          command = Key{w[1], w[2] == "down" ? platform::KeyPhase::down : platform::KeyPhase::up};
        else
          p.error = "key: PHASE must be down or up: " + shortened(w[2]);
      }
    } else if (cmd == "alert") {
      if (w.size() < 2) {
        p.error = "alert: expected a button label";
      } else {
        std::string label = w[1];
        for (std::size_t i = 2; i < w.size(); ++i) label += " " + w[i];
        command = AlertPress{label};
      }
    } else if (cmd == "ad") {
      if (w.size() == 2 && w[1] == "close")
        command = AdClose{};
      else
        p.error = "ad: the only ad command is 'ad close'";
    } else if (cmd == "screenshot" || cmd == "dump") {
      if (p.arity(1, 1)) {
        if (!isSafeOutputName(w[1]))
          p.error = cmd + ": NAME must be a relative path of letters, digits, '-', '_', '.' and '/' without '..': " +
                    shortened(w[1]);
        else if (cmd == "screenshot")
          command = Screenshot{w[1]};
        else
          command = Dump{w[1]};
      }
    } else {
      p.error = "unknown command: " + shortened(cmd);
    }
    if (!command) return fail(p.error);
    script.steps.push_back({lineNo, *command});
  }
  ParseResult r;
  r.script = std::move(script);
  return r;
}

}  // namespace launcher
