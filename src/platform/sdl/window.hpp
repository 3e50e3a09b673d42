#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/app.hpp"
#include "platform/letterbox.hpp"
#include "platform/sdl/report.hpp"

namespace platform::sdl {

struct WindowOptions {
  std::string assetDir;
  std::string title;        // the game's name: the engine knows no game
  bool fullscreen = false;  // F11 toggles it while running
  // The window's size in window coordinates; 0 x 0: about 85% of the desktop's height at 600:1024.
  int width = 0;
  int height = 0;
  // Ends the run after this many frames (0: only when the application asks to exit).
  int maxFrames = 0;
  // When set, the window's last picture is saved here as PNG as the run ends.
  std::string screenshotPath;
  // Replaces the calendar time the game reads (for a replayable run).
  std::optional<long long> calendarSeconds;
  // Width over height of the default window (0: the content's 600:1024).
  double aspect = 0;
  // How much of the margins shows, and the border beyond.
  LetterboxSettings letterbox;
  // Adjusts the device profile made from the window's first size (platform, insets...).
  std::function<void(DeviceProfile&)> adjustProfile;
  // Called after every frame that ran.
  std::function<void(App&)> afterFrame;
  Reporter::Sink report;  // the backend's own problems; standard error when empty
};

// Opens the window, makes the application with a device profile from the window's first size,
// runs `startup` and then the engine's frame loop at 30 frames per second until the application
// asks to exit (the window's close button asks too). A minimised or hidden window stops game time
// until it is shown again. Returns the process exit code: 0, or 1 when no window opens.
int runWindow(const WindowOptions& options, const std::function<void(App&)>& startup);

}  // namespace platform::sdl
