// Makes the system's D-Bus library keep memory, loaded and unloaded the way SDL does for a real
// window, whose closing keeps the libraries mapped: the project's suppressions must let that off,
// and only that.
#include <dlfcn.h>

#include <cstdio>

#include "platform/sdl/sanitizer.hpp"

int main() {
  void* dbus = dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL);
  if (!dbus) {
    std::printf("no D-Bus library here: nothing to check\n");
    return 0;
  }
  using NewSignal = void* (*)(const char*, const char*, const char*);
  auto newSignal = reinterpret_cast<NewSignal>(dlsym(dbus, "dbus_message_new_signal"));
  if (!newSignal || !newSignal("/org/example/Quilbo", "org.example.Quilbo", "Ping")) return 1;
  platform::sdl::keepLoadedLibrariesToTheEnd();
  dlclose(dbus);
  return 0;
}
