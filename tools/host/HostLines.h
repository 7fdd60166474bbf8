// kvhost's own lines on stderr, each one line with the program's prefix: a failure (the run
// ends with exit status 1), a warning, a note, an alert the plug-in raised and, with --memory,
// the resident memory.
#pragma once

#include <string>

namespace kvhost {

// "kvhost: MESSAGE"; returns the exit status of a failed run, 1.
int Fail(const std::string& message);
// "kvhost: warning: MESSAGE".
void Warn(const std::string& message);
// "kvhost: MESSAGE", for what the run tells that is no failure.
void Note(const std::string& message);
// "kvhost: alert: LINE".
void PrintAlert(const std::string& line);
// "kvhost: memory: TEXT" when `shown` (--memory).
void MemoryLine(bool shown, const std::string& text);
// A resident size as the memory lines give it: "1234 kB".
std::string Kb(long kb);

}  // namespace kvhost
