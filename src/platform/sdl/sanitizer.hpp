#pragma once

namespace platform::sdl {

// In a build with AddressSanitizer: keeps every library loaded so far mapped until the process
// ends. SDL unloads the system's GL driver and D-Bus as it quits, before LeakSanitizer counts;
// what they hold for the process's life would then look leaked, with no name to tell it from
// ours. Kept mapped, it stays reachable. Does nothing in other builds.
void keepLoadedLibrariesToTheEnd();

}  // namespace platform::sdl
