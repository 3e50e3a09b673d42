#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace launcher::test {

// The whole file as it is on disk; "" when it cannot be read.
inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace launcher::test
