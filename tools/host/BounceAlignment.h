// --out written as a host bounces a track offline: a plug-in with a latency of L frames gives
// its output L frames late, so the first L frames it renders are dropped and L frames of
// silence are fed after the input to bring out its last L frames; the file is then aligned
// with the input and as long. The latency compensated is the one the plug-in reports at the
// start of the bounce, once its first block has begun (a plug-in reports a change of its
// latency at the start of a block). A later change is not compensated, as in a host's
// bounce: one line tells where it came and what it shifts.
#pragma once

#include <string>

namespace kvhost {

class BounceAlignment {
 public:
  // The latency reported after a block of the input that began at frame `at`.
  void NoteLatency(long latency, long long at);
  // Of the next n frames rendered, how many at their start are dropped.
  long Drop(long n);
  // The frames of silence to feed after the input.
  long Tail() const { return mStarted ? mLatency : 0; }
  long Latency() const { return mLatency; }
  // The line about a change of the latency during the run; empty when there was none.
  std::string ChangeWarning(const std::string& output, double rate) const;

 private:
  bool mStarted = false;
  long mLatency = 0;
  long mToDrop = 0;
  long long mChanges = 0;
  long mChangedTo = 0;
  long long mChangedAt = 0;
};

}  // namespace kvhost
