// The history graph's mouse and wheel handling. The graph changes no setting itself: a gesture
// that would stores its action code and sends the graph's command, and the handler writes the
// result back through the set-up operations. While stopped, drags and the control-wheel move
// the view end within the records there were when scrolling stopped.
#include <algorithm>
#include <cstdlib>

#include "controls/graph/IGraphControl.h"

namespace {

// The records one drag pixel moves the stopped view.
int DragStep(double f) { return std::max(static_cast<int>(2.0 * f), 1); }

// One wheel notch moves the view by this many drag steps.
constexpr int kWheelSteps = 8;

}  // namespace

void IGraphControl::HandleMouseDown(int x, int y, IMouseMod* mod) {
  mView.PointAt(x, y);
  mView.SetHover(false);
  mView.ClearLatches();
  HandleMouseDrag(x, y, 0, 0, mod);
}

void IGraphControl::HandleMouseUp(int x, int y, IMouseMod*) {
  mView.PointAt(x, y);
  mView.SetHover(true);
  mView.ClearLatches();
}

void IGraphControl::HandleMouseDrag(int x, int y, int dX, int dY, IMouseMod*) {
  mView.PointAt(x, y);
  const bool inPlot = mLayout.Plot().Contains(x, y);
  const bool inOverview = mLayout.Overview().Contains(x, y);
  if (inPlot) {
    if (mView.Scroll() == 1 && !mView.DragsHorizontally() && !mView.DragsVertically()) {
      if (std::abs(dX) > std::abs(dY)) mView.LatchHorizontal();
      if (std::abs(dY) > std::abs(dX)) mView.LatchVertical();
    }
    if (mView.Scroll() != 1) {
      mView.LatchHorizontal();
      mView.LatchVertical();
    }
    if (mView.DragsVertically()) {
      if (dY > 0) SendAction(kActionRangeUp);
      if (dY < 0) SendAction(kActionRangeDown);
    }
    if (mView.Scroll() == 1 && mView.DragsHorizontally()) {
      SendAction(kActionStopScroll);
      MarkDirty(true);
    }
  }
  if (inOverview && mView.Scroll() == 1) {
    SendAction(kActionStopScroll);
    MarkDirty(true);
  }
  if (mView.Scroll() == 0 && dX != 0 && (inPlot || inOverview)) {
    // Dragging the plot to the right shows older records, the overview newer ones.
    const int move = DragStep(mSettings.TimeFactor()) * dX;
    MoveView(inPlot ? -move : move);
  }
}

void IGraphControl::HandleMouseWheel(int x, int y, IMouseMod* mod, int d) {
  mView.PointAt(x, y);
  const bool shift = mod && mod->shift;
  const bool control = mod && mod->control;
  if (shift) {
    if (d > 0) SendAction(kActionWiden);
    if (d < 0) SendAction(kActionNarrow);
  } else if (control) {
    if (mView.Scroll() == 1) {
      SendAction(kActionStopScroll);
      MarkDirty(true);
    } else if (mLayout.Plot().Contains(x, y) && d != 0) {
      MoveView(-kWheelSteps * DragStep(mSettings.TimeFactor()) * d);
    }
  } else {
    if (d > 0) SendAction(kActionTimeUp);
    if (d < 0) SendAction(kActionTimeDown);
  }
}

void IGraphControl::HandleMouseOver(int x, int y, IMouseMod*) {
  mView.PointAt(x, y);
  mView.SetHover(mLayout.Plot().Contains(x, y));
  if (mView.Hover()) SendAction(kActionHover);
  MarkDirty(true);
}

void IGraphControl::HandleMouseOut() {
  mView.Leave();
  MarkDirty(true);
}
