/*
 * Tracks the latency a plug-in reports during one bounce. The first NoteLatency() fixes the figure
 * that Drop() uses up and Tail() returns, so it has to come before the first Drop(). Later calls
 * leave that figure alone and only record what ChangeWarning() tells.
 */
#include "tools/host/BounceAlignment.h"

#include <algorithm>
#include <cstdio>

namespace kvhost {

void BounceAlignment::NoteLatency(long latency, long long at) {
  if (!mStarted) {
    mStarted = true;
    mLatency = mToDrop = std::max(0L, latency);
    mChangedTo = mLatency;
    return;
  }
  // Compared with the last report, not the first: 100, 150, 150, 100 counts as two changes.
  if (latency == mChangedTo) return;
  if (mChanges++ == 0) mChangedAt = at;
  mChangedTo = latency;
}

long BounceAlignment::Drop(long n) {
  // With a latency of 700 frames and blocks of 512 it drops 512, then 188, then nothing.
  const long dropped = std::min(n, mToDrop);
  mToDrop -= dropped;
  return dropped;
}

std::string BounceAlignment::ChangeWarning(const std::string& output, double rate) const {
  if (mChanges == 0) return "";
  char at[32];
  std::snprintf(at, sizeof at, "%g s", static_cast<double>(mChangedAt) / rate);
  const std::string from = std::to_string(mLatency);
  const std::string to = std::to_string(mChangedTo);
  std::string line = "--out " + output + ": the plug-in's latency changed ";
  if (mChanges == 1) {
    line += "from " + from + " to " + to + " frames at " + at;
  } else {
    line += std::to_string(mChanges) + " times from " + at + " on, from " + from + " to " + to +
            " frames at the end";
  }
  line += "; the file is aligned for the " + from + " frames at the start, so from " + at + " on ";
  if (mChanges == 1) {
    const long shift = mChangedTo - mLatency;
    line += "it is " + std::to_string(shift > 0 ? shift : -shift) + " frames " +
            (shift > 0 ? "late" : "early");
  } else {
    line += "it is not aligned with the input";
  }
  return line;
}

}  // namespace kvhost
