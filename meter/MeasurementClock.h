// The measurement's elapsed clock. It counts the frames measured since the measurement
// started, exactly, and derives the timer's hours, minutes, seconds and tenths from them: a
// sum of block durations in seconds drifts below a whole minute (60 s of 512-frame blocks at
// 48 kHz add up to 59.99999...), while a frame count reads 00:01:00.0 after exactly a minute
// at every block size. The timer wraps to 00:00:00.0 after 23:59:59.9.
#pragma once

#include <cstdint>

// A time as the timer shows it.
struct ElapsedTimer {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int tenths = 0;

  bool operator==(const ElapsedTimer&) const = default;
};

class MeasurementClock {
 public:
  void Reset() { mFrames = 0; }
  // Adds a block's frames (nothing for nFrames <= 0). Allocates nothing: the audio thread's.
  void Advance(int nFrames) {
    if (nFrames > 0) mFrames += nFrames;
  }
  std::int64_t Frames() const { return mFrames; }
  // The timer after the frames counted, at `rate` frames a second; all zero for a rate that is
  // no positive number.
  ElapsedTimer Timer(double rate) const;
  // Goes on from a time the timer showed (its tenth's first frame at `rate`) plus
  // `extraFrames`; negative fields count as 0.
  void ContinueFrom(const ElapsedTimer& shown, double rate, std::int64_t extraFrames);

 private:
  std::int64_t mFrames = 0;
};
