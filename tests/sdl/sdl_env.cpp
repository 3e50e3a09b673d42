#include <cstdlib>

// Every test here runs without a display or a sound card: SDL reads these when it starts.
namespace {
const bool dummyDrivers = [] {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  return true;
}();
}  // namespace
