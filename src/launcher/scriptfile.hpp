#pragma once

#include <optional>
#include <string>

namespace launcher {

// The text of the script a command line names, or the one line that says why there is none. Any
// file the system can open is read, a pipe or a device too, but never more than maxScriptBytes, and
// a named pipe that no one writes to is refused within half a second rather than waited on.
struct ScriptText {
  std::optional<std::string> text;
  std::string error;
};
ScriptText readScriptFile(const std::string& path);

}  // namespace launcher
