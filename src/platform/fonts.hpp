#pragma once

#include <string>

namespace platform {

// What is wrong with a TrueType or OpenType file that a font library would open all the same (a
// table past its end); empty when nothing is, or when the file cannot be read at all.
std::string fontProblem(const std::string& path);

}  // namespace platform
