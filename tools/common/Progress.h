// A progress line on stderr while a long file is processed: position, length and speed
// against real time, redrawn a few times a second in place. Only when stderr is a terminal and
// the audio is longer than a few seconds; elsewhere (a log, a pipe, a test) nothing is written.
#pragma once

#include <chrono>
#include <string>

namespace kvtool {

class Progress {
 public:
  // totalFrames <= 0: the length is not known (the line shows the position only).
  Progress(const std::string& tool, double sampleRate, long long totalFrames);
  // Clears the line.
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Audio processed so far.
  void Update(long long frames);
  // Removes the line (before a warning or the report is printed).
  void Clear();

  // The line for a position, e.g. "kvhost: 00:12:30 of 00:45:00 (27%), 85x real time".
  static std::string Line(const std::string& tool, double seconds, double totalSeconds,
                          double wallSeconds);

 private:
  using Clock = std::chrono::steady_clock;
  void Put(const std::string& text) const;
  int mTerminal = -1;  // a descriptor of the terminal stderr was when the line started
  std::string mTool;
  double mRate;
  long long mTotal;
  bool mActive = false;
  bool mShown = false;
  Clock::time_point mStart;
  Clock::time_point mLastDraw;
};

}  // namespace kvtool
