#pragma once
// What the history graph's view is at: following the newest record (scroll 1) or standing
// still (scroll 0) with its newest shown record at the view end, which moves within the record
// count taken when scrolling stopped (the frozen end); the pointer, whether it hovers over the
// plot (the readout box), and the direction latches of a drag.
class GraphViewState {
 public:
  int Scroll() const { return mScroll; }
  int FrozenEnd() const { return mFrozenEnd; }  // the record count when scrolling stopped
  int ViewEnd() const { return mViewEnd; }      // one past the newest record shown while stopped
  int MouseX() const { return mMouseX; }        // -1 once the pointer left
  int MouseY() const { return mMouseY; }
  bool Hover() const { return mHover; }
  bool DragsHorizontally() const { return mDragHorizontal; }
  bool DragsVertically() const { return mDragVertical; }

  // Scrolling on or off; stopping freezes the view at recordCount.
  void SetScroll(int on, int recordCount);
  // Both view ends to 0 and the hover readout off, after the history was emptied.
  void Reset();
  // The view end moved by delta records, kept within [lowest, FrozenEnd()], lowest being two
  // segments of the time factor's records (FrozenEnd() when that is below it).
  void MoveViewEnd(int delta, double timeFactor);
  void PointAt(int x, int y) {
    mMouseX = x;
    mMouseY = y;
  }
  void SetHover(bool hover) { mHover = hover; }
  // The pointer left the control.
  void Leave();
  void LatchHorizontal() { mDragHorizontal = true; }
  void LatchVertical() { mDragVertical = true; }
  void ClearLatches() { mDragHorizontal = mDragVertical = false; }

 private:
  int mScroll = 1;
  int mFrozenEnd = 0;
  int mViewEnd = 0;
  int mMouseX = -1;
  int mMouseY = -1;
  bool mHover = false;
  bool mDragHorizontal = false;
  bool mDragVertical = false;
};
