#pragma once
// The points a frame's curve layers are drawn through, worked out once for the frame: up to
// seven layer jobs walk the same records (the main curve for its area and stroke, each in two
// halves), and each would otherwise look every record up and place it anew. For each record
// at the window's steps: whether it is there, its plot x, and each curve's value with its
// plot y. Read by the jobs at once; only Prepare writes.
#include <vector>

#include "controls/graph/GraphPass.h"

class GraphCurvePoints {
 public:
  // The values a curve is drawn from: ML or SL, of the history or of the memory.
  enum Curve { kMomentary, kShortTerm, kMemoryMomentary, kMemoryShortTerm, kNumCurves };

  // The points of the window's steps, from the step before its start to the last step it draws.
  void Prepare(const GraphPass& p, const GraphViewWindow& w);

  // The position of record i, a step of the window from the step before its start to its last
  // step: the next step's is one more. The points are read by position.
  int PositionOf(int i) const { return (i - mFirst) / mStep; }
  // Whether the record at position at is there; its plot x when it is.
  bool Has(int at) const { return mPoints[Slot(at)].has; }
  int X(int at) const { return mPoints[Slot(at)].x; }
  // Whether the memory holds the record at position at.
  bool HasMemory(int at) const { return mPoints[Slot(at)].hasMemory; }
  // The curve's stored loudness at position at (NaN where there is none) and, where it is a
  // number, its plot y: from the plot's height at the plot bottom up to 0 at its top.
  double Value(Curve c, int at) const { return mPoints[Slot(at)].value[c]; }
  int Y(Curve c, int at) const { return mPoints[Slot(at)].y[c]; }

 private:
  struct Point {
    bool has = false, hasMemory = false;
    int x = 0;
    double value[kNumCurves] = {};
    int y[kNumCurves] = {};
  };
  static std::size_t Slot(int at) { return static_cast<std::size_t>(at); }

  std::vector<Point> mPoints;  // kept from frame to frame: it grows to the longest window
  int mFirst = 0;
  int mStep = 1;
};
