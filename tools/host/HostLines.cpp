/*
 * Formats a message into one prefixed stderr line. The text goes in as a %s argument, so a percent
 * sign in a file name prints as it stands.
 */
#include "tools/host/HostLines.h"

#include <cstdio>

namespace kvhost {

int Fail(const std::string& message) {
  std::fprintf(stderr, "kvhost: %s\n", message.c_str());
  return 1;
}

void Warn(const std::string& message) {
  std::fprintf(stderr, "kvhost: warning: %s\n", message.c_str());
}

void Note(const std::string& message) { std::fprintf(stderr, "kvhost: %s\n", message.c_str()); }

void PrintAlert(const std::string& line) {
  std::fprintf(stderr, "kvhost: alert: %s\n", line.c_str());
}

void MemoryLine(bool shown, const std::string& text) {
  if (shown) std::fprintf(stderr, "kvhost: memory: %s\n", text.c_str());
}

std::string Kb(long kb) { return std::to_string(kb) + " kB"; }

}  // namespace kvhost
