// A library that keeps memory for the process's life in a global of its own, as a GL driver does.
#include <cstdlib>

namespace {
void* volatile kept = nullptr;
}

extern "C" __attribute__((visibility("default"))) void holdForever() { kept = std::malloc(48); }
