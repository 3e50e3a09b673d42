#pragma once

#include <cstddef>
#include <string>

namespace launcher {

// Text from a script or the command line made safe to echo on a terminal: control bytes, bytes that
// are not UTF-8, the invisible byte-order mark and the backslash itself are written as \xNN (the
// backslash as \\), so an error line stays one line and shows exactly what the file holds.
std::string printable(const std::string& text);

// How much of a value a message echoes, and of a file's name: enough to see which it was.
inline constexpr std::size_t maxEchoed = 60;
inline constexpr std::size_t maxEchoedName = 240;

// A value as a message echoes it: past `most` bytes, cut at a character's edge and followed by how
// long it was ("abc... (1048576 bytes)"), so a value of a megabyte still makes a line one can read.
// Escaping stays printable's, over the whole message.
std::string shortened(const std::string& value, std::size_t most = maxEchoed);

// A file's name as a line echoes it, on its own: cut, then made printable.
std::string echoedName(const std::string& path);

}  // namespace launcher
