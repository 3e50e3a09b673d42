#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

// Plain lines to standard output, unbuffered; observers (a trace) see each line too.
class Console {
 public:
  void print(const std::string& line);
  // Writes nothing to standard output (tests), observers still see every line.
  void setQuiet(bool quiet) { quiet_ = quiet; }
  void addObserver(std::function<void(const std::string&)> observer) { observers_.push_back(std::move(observer)); }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  bool quiet_ = false;
  std::vector<std::string> lines_;
  std::vector<std::function<void(const std::string&)>> observers_;
};

// A readable multi-line rendering of a table: keys sorted, nested tables indented.
std::string prettyPrint(const nlohmann::json& table);

}  // namespace platform
