#pragma once

#include <string>

#include "platform/display.hpp"

namespace sdltest {

// The first visible text that reads `label`, searched depth first, or null.
inline const platform::Text* findText(const platform::DisplayObject& o, const std::string& label) {
  if (auto* text = platform::as<platform::Text>(&o))
    return text->text == label && text->worldVisible() ? text : nullptr;
  if (auto* group = platform::as<platform::Group>(&o)) {
    for (const auto& child : group->children())
      if (const platform::Text* found = findText(*child, label)) return found;
  }
  return nullptr;
}

}  // namespace sdltest
