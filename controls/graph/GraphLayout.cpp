#include "controls/graph/GraphLayout.h"

#include <algorithm>

namespace {

IText GraphText(int size, const IColor& colour, int align) {
  return IText(size, colour, "Verdana", IText::kStyleNormal, align, IText::kVAlignTop,
               IText::kQualityClearType);
}

}  // namespace

GraphLayout::GraphLayout(const IRECT& r, double guiScale, const GraphLabelStyle& labels,
                         int distributionMode)
    : mGuiScale(guiScale),
      mLabelSize(static_cast<int>(labels.LabelSize() * guiScale)),
      mReadoutSize(static_cast<int>(labels.ReadoutSize() * guiScale)),
      mLabelText(GraphText(mLabelSize, labels.Text(), IText::kAlignFar)),
      mReadoutText(GraphText(mReadoutSize, labels.Text(), IText::kAlignNear)) {
  const double s = mGuiScale;
  const int w = distributionMode != 0 ? static_cast<int>(50 * s) : 0;
  const int plotBottom = r.top + static_cast<int>(0.94 * r.H());
  const int right = r.right - static_cast<int>(2 * s);
  mPlot = IRECT(r.left + w, r.top, right, plotBottom);
  mOverview = IRECT(r.left + w, plotBottom + 2, right, r.bottom);
  mLabels = IRECT(r.left - 3 * mLabelSize + 2, r.top, r.left - 2, plotBottom);
  mStrip = IRECT(r.left, r.top, r.left + w - 4, plotBottom);
  const int distW = mStrip.right - mStrip.left;
  mStripInner = IRECT(r.left + static_cast<int>(0.1 * distW), r.top,
                      mStrip.right - static_cast<int>(0.05 * distW), plotBottom);
}

IRECT GraphLayout::PaintBounds(const IRECT& rect) const {
  // The label texts are right-aligned and not clipped: a long one may reach a label size
  // further left. The time labels stand a label size above the plot; the unit text ends two
  // and a half sizes below the label column.
  const int ls = mLabelSize;
  const int unitBottom = mLabels.bottom + ls / 2 + ls + ls / 2 + 1;
  return IRECT(std::min(rect.left, mLabels.left - 2 - ls), rect.top - ls - 1, rect.right,
               std::max(rect.bottom, unitBottom));
}
