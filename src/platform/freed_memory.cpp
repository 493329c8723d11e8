/*
 * Hands glibc's free heap pages back to the system and reads the resident size from /proc.
 */
#include "platform/freed_memory.h"

#include <cstdlib>  // defines __GLIBC__ with the GNU C library
#include <fstream>
#include <string>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

void ReturnFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

long ResidentKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) {
      // atol skips the padding after the tag and stops at the trailing kB unit.
      return std::atol(line.c_str() + 6);
    }
  }
  return 0;
}
