#pragma once

#include <cstdint>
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
  // The window's size in window coordinates; 0 x 0: as tall as the desktop's usable area allows
  // with the window's decorations, at `aspect`.
  int width = 0;
  int height = 0;
  // Ends the run after this many frames (0: only when the application asks to exit).
  int maxFrames = 0;
  // When set, the window's last picture is saved here as PNG as the run ends.
  std::string screenshotPath;
  // Replaces the calendar time the game reads (for a replayable run).
  std::optional<long long> calendarSeconds;
  // Width over height of the default window (0: the content's own shape).
  double aspect = 0;
  // How much of the margins shows, and the border beyond.
  LetterboxSettings letterbox;
  // Adjusts the device profile made from the window's first size (platform, insets...).
  std::function<void(DeviceProfile&)> adjustProfile;
  // Called after every frame that ran.
  std::function<void(App&)> afterFrame;
  Reporter::Sink report;  // the backend's own problems; standard error when empty
  // Told how the window paints and why (which renderer, GPU or none); nobody when empty.
  Reporter::Sink verbose;
  // Refuses a video driver that shows nobody a window (off-screen, dummy): the run returns
  // `noDisplay` with `report` told why, instead of playing unseen until killed.
  bool requireVisibleDriver = false;
};

// Exit code of runWindow when no window could be shown.
inline constexpr int noDisplay = 1;

// Whether SDL's video driver `name` shows its windows to a person.
bool showsWindows(const std::string& name);

struct WindowSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// The first window's inner size: the largest at `aspect` (width over height) that fits, with
// decorations of `frame` around it, in a usable desktop area of `usable`.
WindowSize firstWindowSize(WindowSize usable, WindowSize frame, double aspect);

// F11 goes to full screen and back to the window as it was: one that was maximised is
// maximised again, which leaving full screen does not do by itself everywhere.
class FullscreenSwitch {
 public:
  struct Change {
    bool fullscreen = false;  // full screen from now on
    bool maximise = false;    // back in a window that must be maximised again
  };
  // `windowFlags`: SDL's flags of the window as it is now.
  Change toggle(std::uint32_t windowFlags);

 private:
  bool wasMaximised_ = false;
};

// How the window paints: with the GPU through SDL's hardware renderer, or without one through
// SDL's software renderer straight to the window's surface, so no OpenGL library is loaded.
struct RendererChoice {
  bool software = false;
  std::string why;
};
// No render node in /dev/dri means no GPU; an OpenGL that rasterises in software (llvmpipe,
// softpipe) costs far more than painting ourselves. `glRenderer`: OpenGL's renderer string,
// empty when not asked yet.
RendererChoice chooseRenderer(bool renderNode, const std::string& glRenderer);

// Opens the window, makes the application with a device profile from the window's first size,
// runs `startup` and then the engine's frame loop at 30 frames per second until the application
// asks to exit (the window's close button asks too). The part of the content plane that the first
// size shows stays the visible area for the whole run, letterboxed into whatever size the window
// takes later, so nothing laid out for the screen edges leaves the screen. A minimised or hidden window stops game time
// until it is shown again. Returns the process exit code: 0, or 1 when no window opens.
int runWindow(const WindowOptions& options, const std::function<void(App&)>& startup);

}  // namespace platform::sdl
