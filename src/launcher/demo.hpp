#pragma once

#include <ostream>
#include <string>

#include "launcher/options.hpp"

namespace launcher {

// A whole game played headless by the program itself: title, a menu, a board won pair by pair,
// the won overlay and back, with screenshots and a trace in a folder it names.
int runDemo(const Options& options, const std::string& assets, std::ostream& out, std::ostream& err);

}  // namespace launcher
