#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/app.hpp"

namespace launcher {

// A number as JSON: whole values as integers, others rounded to three decimals.
nlohmann::json number(double value);
nlohmann::json color(const platform::Color& c);

// The display tree as JSON, one object per display object, children in drawing order.
// A scene's view carries "scene" with the scene's name.
nlohmann::json dumpTree(platform::App& app);
// The same as a `dump` command writes it: indented, text that is not UTF-8 replaced, one newline
// at the end.
std::string dumpText(platform::App& app);

// A display object held in an event field: its type, name, position and the game's own fields.
nlohmann::json objectSummary(const platform::DisplayObject& object);

}  // namespace launcher
