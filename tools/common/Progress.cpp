/*
 * Redraws one status line in place on the terminal behind stderr and wipes it on request or when
 * the object goes. The constructor decides once whether there is a line at all. Update() then
 * skips calls that come too soon, builds the text with Line() and hands it to Put(). mShown
 * records that a line is standing, so Clear() sends nothing when there is none to wipe.
 */
#include "tools/common/Progress.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>

namespace kvtool {

namespace {

// Shorter audio is done before a line would help.
constexpr double kMinSeconds = 10.0;
constexpr double kRedrawSeconds = 0.25;

std::string ClockText(double seconds) {
  const long long s = static_cast<long long>(std::floor(seconds));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  return buf;
}

}  // namespace

Progress::Progress(const std::string& tool, double sampleRate, long long totalFrames)
    : mTool(tool), mRate(sampleRate), mTotal(totalFrames) {
  // An unknown length counts as long enough; a known one needs 10 s, which is 480000 frames at
  // 48000 Hz.
  const bool longEnough =
      totalFrames <= 0 || static_cast<double>(totalFrames) >= kMinSeconds * sampleRate;
  // The line goes to the terminal itself, so that a reader thread that catches what a decoder
  // prints on stderr meanwhile does not catch it.
  if (sampleRate > 0.0 && longEnough && isatty(STDERR_FILENO) == 1) mTerminal = dup(STDERR_FILENO);
  mActive = mTerminal >= 0;
  mStart = mLastDraw = Clock::now();
}

Progress::~Progress() {
  // Has to come before close(), since Put() still writes to the descriptor.
  Clear();
  if (mTerminal >= 0) close(mTerminal);
}

std::string Progress::Line(const std::string& tool, double seconds, double totalSeconds,
                           double wallSeconds) {
  std::string line = tool + ": " + ClockText(seconds);
  if (totalSeconds > 0.0) {
    char share[16];
    // The share is rounded down, so 750 s of 2700 s gives 27%, and it is capped at 100% should the
    // position pass the stated length.
    std::snprintf(share, sizeof share, " (%d%%)",
                  static_cast<int>(std::floor(100.0 * std::fmin(1.0, seconds / totalSeconds))));
    line += " of " + ClockText(totalSeconds) + share;
  }
  if (wallSeconds > 0.0) {
    char speed[32];
    std::snprintf(speed, sizeof speed, ", %.0fx real time", seconds / wallSeconds);
    line += speed;
  }
  return line;
}

void Progress::Update(long long frames) {
  if (!mActive) return;
  const Clock::time_point now = Clock::now();
  // mLastDraw starts out equal to mStart, so the first line too waits a quarter of a second.
  if (std::chrono::duration<double>(now - mLastDraw).count() < kRedrawSeconds) return;
  mLastDraw = now;
  const double wall = std::chrono::duration<double>(now - mStart).count();
  const std::string line =
      Line(mTool, static_cast<double>(frames) / mRate,
           mTotal > 0 ? static_cast<double>(mTotal) / mRate : 0.0, wall);
  Put("\r" + line + "\033[K");
  mShown = true;
}

void Progress::Clear() {
  if (!mShown) return;
  Put("\r\033[K");
  mShown = false;
}

void Progress::Put(const std::string& text) const {
  std::fflush(stderr);  // what the tool printed before comes first
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = write(mTerminal, text.data() + done, text.size() - done);
    // A write interrupted by a signal is tried again and a partial one goes on from `done`; on
    // another failure the rest of the text is given up without a message.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace kvtool
