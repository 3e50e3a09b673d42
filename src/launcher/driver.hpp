#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "launcher/options.hpp"
#include "launcher/script.hpp"

namespace launcher {

// The program: reads the command line and runs the game in a window, headless on a script, or
// the demo. Returns the exit code (0 done, 2 bad option or script, 3 a command that failed).
int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

// Runs a parsed script headless with the command line's options.
int runScript(const Options& options, const Script& script, const std::string& assets, std::ostream& err);

// Where the game's pictures, sounds and fonts are: beside the program when installed, else the
// source tree's folder. When neither holds them it says so in one line on `err` (when given) and
// gives the last place, where the game plays on with placeholders, silence and the system font.
std::string assetDir(const char* argv0, std::ostream* err = nullptr);
// Where the compiled catalogues are for the game whose assets are `assets`: share/locale beside
// share/quilbo when installed, the build tree's locale/ for the source tree's assets.
std::string localeDir(const std::string& assets);
// The first of `places` that holds the game's assets, else the last one, said in one line.
std::string pickAssetDir(const std::vector<std::string>& places, std::ostream* err);

}  // namespace launcher
