// A library that keeps memory in its own globals, unloaded before LeakSanitizer counts, as SDL
// does with the system's GL driver when a window closes. Kept mapped by
// keepLoadedLibrariesToTheEnd(), its memory is still reachable; with `--unload` it is not, which
// shows the check would see it. Usage: lsan_unloaded_library LIBRARY [--unload]
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "platform/sdl/sanitizer.hpp"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const bool unload = argc > 2 && std::strcmp(argv[2], "--unload") == 0;
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::printf("cannot load %s: %s\n", argv[1], dlerror());
    return 1;
  }
  auto hold = reinterpret_cast<void (*)()>(dlsym(library, "holdForever"));
  if (!hold) return 1;
  hold();
  if (!unload) platform::sdl::keepLoadedLibrariesToTheEnd();
  dlclose(library);
  return 0;
}
