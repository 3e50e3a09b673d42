#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "launcher/settings.hpp"

namespace launcher {

struct Options {
  bool headless = false;
  bool demo = false;
  bool fullscreen = false;
  bool verbose = false;  // the window says on standard error how it paints
  std::string script;
  std::string trace;
  std::string record;
  bool bugReport = false;  // record to the state folder (bugReportFile) and say where
  std::string out = ".";
  std::optional<unsigned> seed;
  std::optional<std::string> device;
  std::optional<std::string> visible;
  std::optional<std::string> insets;
  std::optional<std::string> platform;
  std::optional<std::string> apiLevel;
  std::optional<std::string> ads;
  std::optional<std::string> adDelay;
  std::optional<std::string> lang;
};

// What the launcher should do after reading the command line.
struct Parsed {
  std::optional<Options> options;
  int exitCode = 0;     // when there are no options: 0 after --help/--version, 2 on a fault
  std::string message;  // printed by the caller (help text, version, or the one-line fault)
};
Parsed parseCommandLine(int argc, const char* const* argv);

// Where a recording for a bug report goes: $XDG_STATE_HOME/quilbo (an absolute one only, as the
// XDG rules say), else $HOME/.local/state/quilbo; empty when neither is known. The file is named
// after the local time it starts at: recording-YYYYMMDD-HHMMSS.txt.
std::string stateFolder(const char* xdgStateHome, const char* home);
std::string bugReportFile(const std::string& folder, const std::tm& localTime);

// The settings the command line gives, as one layer.
Layer layerOf(const Options& options);

}  // namespace launcher
