#pragma once

#include <memory>
#include <string>

#include "launcher/scriptrun.hpp"
#include "platform/app.hpp"
#include "platform/sdl/screenshot.hpp"

namespace launcher {

// The --out folder: where a run's screenshots and dumps go, and never outside it.
class OutputFolder {
 public:
  OutputFolder(std::string dir, std::string assets);
  ~OutputFolder();
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  // Write under the folder, each file whole or not at all (see OutputFile); false with `why` when
  // the file cannot be written or its path,
  // symbolic links followed, leads outside the folder. A screenshot named without an extension is
  // written with ".png" added.
  bool screenshot(platform::App& app, const std::string& name, std::string& why);
  bool dump(platform::App& app, const std::string& name, std::string& why);
  // Sets a scripted run's screenshots and dumps to be written here; the folder must outlive it.
  void hook(ScriptHooks& hooks);

 private:
  bool prepare(const std::string& name, std::string& path, std::string& why) const;
  // Puts `bytes` at `path` whole, or leaves what was there; false with `why`.
  static bool write(const std::string& path, const std::string& bytes, const char* what, std::string& why);
  std::string dir_;
  std::string assets_;
  std::unique_ptr<platform::sdl::Screenshotter> shots_;
};

}  // namespace launcher
