// Leaks on purpose: LeakSanitizer must still report it with the project's suppressions in force.
#include <cstdio>

namespace {
char* volatile lost = nullptr;
}

int main() {
  lost = new char[64];
  lost[0] = 1;
  std::printf("%d\n", lost[0]);
  lost = nullptr;
  return 0;
}
