/*
 * Moves the view ends and the pointer state; the view end set here never passes the frozen end.
 */
#include "controls/graph/GraphViewState.h"

#include <algorithm>

void GraphViewState::SetScroll(int on, int recordCount) {
  mScroll = on;
  if (on == 0) mFrozenEnd = mViewEnd = recordCount;
}

void GraphViewState::Reset() {
  mViewEnd = mFrozenEnd = 0;
  mHover = false;
}

void GraphViewState::MoveViewEnd(int delta, double timeFactor) {
  const int whole = static_cast<int>(timeFactor);
  const int lowest = whole > 0 ? 2 * whole : 2;
  // The frozen end wins over lowest: with 5 records and factor 4, lowest is 8 but the view ends at
  // 5.
  mViewEnd = std::min(std::max(mViewEnd + delta, lowest), mFrozenEnd);
}

void GraphViewState::Leave() {
  mMouseX = mMouseY = -1;
  mHover = false;
}
