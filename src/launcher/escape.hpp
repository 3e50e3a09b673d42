#pragma once

#include <string>

namespace launcher {

// Text from a script or the command line made safe to echo on a terminal: control bytes, bytes that
// are not UTF-8 and the backslash itself are written as \xNN (the backslash as \\), so an error line
// stays one line and shows exactly what the file holds.
std::string printable(const std::string& text);

}  // namespace launcher
