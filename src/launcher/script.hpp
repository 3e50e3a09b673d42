#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "launcher/settings.hpp"
#include "platform/display.hpp"
#include "platform/keys.hpp"

namespace launcher {

// The most a script may ask for, so that every script ends: an hour of game time at once.
inline constexpr double maxWaitMs = 3600000;
inline constexpr unsigned maxFrames = 108000;  // an hour at 30 frames a second

// The longest script read. A game's script is a few KB and a recording of an hour far under a few
// MB, so anything longer is no script of ours, and a device such as /dev/zero is refused rather than
// read without end.
inline constexpr std::size_t maxScriptBytes = std::size_t{8} << 20;
// The line that refuses a longer one: "FILE: longer than 8 MB, not a script".
std::string tooLongForAScript(const std::string& file);

// A script's header sets what the options set; an option on the command line wins.
using Header = Layer;

struct Wait {
  double ms;
};
struct Frames {
  int count;
};
struct Tap {
  double x;
  double y;
};
struct Touch {
  platform::TouchPhase phase;
  double x;
  double y;
  int id;
};
struct Key {
  std::string name;
  platform::KeyPhase phase;
};
struct AlertPress {
  std::string label;
};
struct AdClose {};
struct Screenshot {
  std::string name;
};
struct Dump {
  std::string name;
};

using Command = std::variant<Wait, Frames, Tap, Touch, Key, AlertPress, AdClose, Screenshot, Dump>;

struct Step {
  int line;
  Command command;
};

struct Script {
  std::string file;
  Header header;
  std::vector<Step> steps;
};

// Parses a script; on a fault returns the one-line message "FILE:LINE: what is wrong".
struct ParseResult {
  std::optional<Script> script;
  std::string error;
};
ParseResult parseScript(const std::string& file, const std::string& text);

// A name a script may write under its output folder: relative, no "..", no odd characters.
bool isSafeOutputName(const std::string& name);

}  // namespace launcher
