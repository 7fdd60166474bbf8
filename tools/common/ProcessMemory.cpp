#include "tools/common/ProcessMemory.h"

#include <cstdio>
#include <cstring>

#include <malloc.h>

namespace kvtool {

namespace {

// The kB figure of one "Name:   123 kB" line of /proc/self/status.
long StatusKb(const char* name) {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kb = -1;
  const std::size_t n = std::strlen(name);
  while (std::fgets(line, sizeof line, f)) {
    if (std::strncmp(line, name, n) == 0 && line[n] == ':') {
      if (std::sscanf(line + n + 1, "%ld", &kb) != 1) kb = -1;
      break;
    }
  }
  std::fclose(f);
  return kb;
}

}  // namespace

long ResidentKb() { return StatusKb("VmRSS"); }

long PeakResidentKb() { return StatusKb("VmHWM"); }

bool ResetPeak() {
  // "5" resets the peak resident figure of the process to what is resident now.
  std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
  if (!f) return false;
  const bool ok = std::fputs("5", f) >= 0;
  return std::fclose(f) == 0 && ok;
}

void ReturnFreeMemory() { malloc_trim(0); }

}  // namespace kvtool
