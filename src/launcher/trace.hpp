#pragma once

#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/app.hpp"

namespace launcher {

// Writes what the game did as JSON Lines: every record has frame, t and kind, in the order
// things happened. Other tools parse this; fields are only ever added.
class Trace {
 public:
  explicit Trace(std::ostream& out) : out_(out) {}
  // Connects the observers; records from then on, until the trace goes.
  void attach(platform::App& app);
  void write(nlohmann::ordered_json record);
  // Pushes out what is buffered; false once any record could not be written (a full disk), after
  // which the run has to stop rather than end with a trace that silently lacks its tail.
  bool flush();
  bool failed() const { return failed_; }

 private:
  nlohmann::ordered_json begin(const char* kind) const;
  std::ostream& out_;
  platform::App* app_ = nullptr;
  std::vector<platform::Connection> observing_;
  bool failed_ = false;
};

// The end of a "cannot write the X PATH" line for the system's error `error` (errno): " (is the disk
// full?)" when it is, or the quota is used up; ": " and the system's reason otherwise; nothing for 0.
std::string writeFault(int error);

}  // namespace launcher
