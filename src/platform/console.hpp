#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/history.hpp"
#include "platform/signal.hpp"

namespace platform {

// Plain lines to standard output, unbuffered; observers (a trace) see each line too.
class Console {
 public:
  void print(const std::string& line);
  // Writes nothing to standard output (tests), observers still see every line.
  void setQuiet(bool quiet) { quiet_ = quiet; }
  Connection observe(std::function<void(const std::string&)> observer) {
    return observers_.connect(std::move(observer));
  }
  // The latest lines; keepWholeLog() keeps all of them from then on.
  const std::vector<std::string>& lines() const { return lines_.entries(); }
  void keepWholeLog() { lines_.keepWhole(); }

 private:
  bool quiet_ = false;
  History<std::string> lines_;
  Signal<const std::string&> observers_;
};

// A readable multi-line rendering of a table: keys sorted, nested tables indented.
std::string prettyPrint(const nlohmann::json& table);

}  // namespace platform
