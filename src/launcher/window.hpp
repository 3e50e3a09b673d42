#pragma once

#include <ostream>
#include <string>

#include "launcher/options.hpp"

namespace launcher {

// The game in a window; with --record, also writes the script of the run. Where no window can
// open, it plays the demo instead.
int runInWindow(const Options& options, const std::string& assets, std::ostream& err);

}  // namespace launcher
