#include <iostream>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "launcher/driver.hpp"

int main(int argc, char** argv) {
#ifdef __GLIBC__
  // glibc raises the size at which a block gets pages of its own each time such a block is freed.
  // Soon a board's pictures are carved from the heap instead, and the holes they leave stay resident
  // for good: in the window, memory crept up board after board. Fixed, they go back when freed.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
  return launcher::run(argc, argv, std::cout, std::cerr);
}
