// The history graph's mouse and wheel handling. The graph changes no setting itself: a gesture
// that would stores its action code and sends the graph's command, and the handler writes the
// result back through the set-up operations. While stopped, drags and the control-wheel move
// the view end within the records there were when scrolling stopped.
#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "controls/graph/IGraphControl.h"

namespace {

// The records one drag pixel moves the stopped view.
int DragStep(double f) { return std::max(static_cast<int>(2.0 * f), 1); }

// One wheel notch moves the view by this many drag steps.
constexpr int kWheelSteps = 8;

}  // namespace

int IGraphControl::ClampViewEnd(int end) const {
  const int whole = static_cast<int>(mTimeFactor);
  const int lowest = whole > 0 ? 2 * whole : 2;
  return std::min(std::max(end, lowest), mFrozenEnd);
}

void IGraphControl::HandleMouseDown(int x, int y, IMouseMod* mod) {
  mMouseX = x;
  mMouseY = y;
  mHover = mDragHorizontal = mDragVertical = false;
  HandleMouseDrag(x, y, 0, 0, mod);
}

void IGraphControl::HandleMouseUp(int x, int y, IMouseMod*) {
  mMouseX = x;
  mMouseY = y;
  mHover = true;
  mDragHorizontal = mDragVertical = false;
}

void IGraphControl::HandleMouseDrag(int x, int y, int dX, int dY, IMouseMod*) {
  mMouseX = x;
  mMouseY = y;
  const bool inPlot = mPlotRect.Contains(x, y);
  const bool inOverview = mOverviewRect.Contains(x, y);
  if (inPlot) {
    if (mScroll == 1 && !mDragHorizontal && !mDragVertical) {
      if (std::abs(dX) > std::abs(dY)) mDragHorizontal = true;
      if (std::abs(dY) > std::abs(dX)) mDragVertical = true;
    }
    if (mScroll != 1) mDragHorizontal = mDragVertical = true;
    if (mDragVertical) {
      if (dY > 0) SendAction(kActionRangeUp);
      if (dY < 0) SendAction(kActionRangeDown);
    }
    if (mScroll == 1 && mDragHorizontal) {
      SendAction(kActionStopScroll);
      MarkDirty(true);
    }
  }
  if (inOverview && mScroll == 1) {
    SendAction(kActionStopScroll);
    MarkDirty(true);
  }
  if (mScroll == 0 && dX != 0 && (inPlot || inOverview)) {
    // Dragging the plot to the right shows older records, the overview newer ones.
    const int move = DragStep(mTimeFactor) * dX;
    std::unique_lock<std::recursive_mutex> lock;
    if (mPlugMutex) lock = std::unique_lock<std::recursive_mutex>(*mPlugMutex);
    mViewEnd = ClampViewEnd(inPlot ? mViewEnd - move : mViewEnd + move);
    MarkDirty(true);
  }
}

void IGraphControl::HandleMouseWheel(int x, int y, IMouseMod* mod, int d) {
  mMouseX = x;
  mMouseY = y;
  const bool shift = mod && mod->shift;
  const bool control = mod && mod->control;
  if (shift) {
    if (d > 0) SendAction(kActionWiden);
    if (d < 0) SendAction(kActionNarrow);
  } else if (control) {
    if (mScroll == 1) {
      SendAction(kActionStopScroll);
      MarkDirty(true);
    } else if (mPlotRect.Contains(x, y) && d != 0) {
      std::unique_lock<std::recursive_mutex> lock;
      if (mPlugMutex) lock = std::unique_lock<std::recursive_mutex>(*mPlugMutex);
      mViewEnd = ClampViewEnd(mViewEnd - kWheelSteps * DragStep(mTimeFactor) * d);
      MarkDirty(true);
    }
  } else {
    if (d > 0) SendAction(kActionTimeUp);
    if (d < 0) SendAction(kActionTimeDown);
  }
}

void IGraphControl::HandleMouseOver(int x, int y, IMouseMod*) {
  mMouseX = x;
  mMouseY = y;
  mHover = mPlotRect.Contains(x, y);
  if (mHover) SendAction(kActionHover);
  MarkDirty(true);
}

void IGraphControl::HandleMouseOut() {
  mMouseX = mMouseY = -1;
  mHover = false;
  MarkDirty(true);
}
