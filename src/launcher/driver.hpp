#pragma once

#include <iosfwd>
#include <string>

#include "launcher/options.hpp"
#include "launcher/script.hpp"

namespace launcher {

// The program: reads the command line and runs the game in a window, headless on a script, or
// the demo. Returns the exit code (0 done, 2 bad option or script, 3 a command that failed).
int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

// Runs a parsed script headless with the command line's options.
int runScript(const Options& options, const Script& script, const std::string& assets, std::ostream& err);

// Where the game's pictures, sounds and fonts are.
std::string assetDir(const char* argv0);

}  // namespace launcher
