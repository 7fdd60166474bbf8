/*
 * Holds what the meter bars share: the caption, value and peak text styles, the division of the
 * control into caption, LED, body and value areas, and the step from a level to a pixel row.
 * Layout derives all rectangles and scaled styles from mRECT, mScaleY and the label settings, so
 * it runs again after a change to any of them. Derived bars draw with these results and extend the
 * look and the bounds with their own parts.
 */
#include "controls/meters/IMeterBarBase.h"

#include <algorithm>
#include <cmath>

#include "controls/kit/ControlRect.h"
#include "controls/kit/LevelScale.h"
#include "controls/kit/TextPlacement.h"
#include "framework/graphics/IGraphics.h"

namespace {

// A text style of the bars: Verdana, top-aligned, no rotation, quality 3.
IText BarText(int size, const IColor& colour, int align) {
  IText t(size, colour, "Verdana", IText::kStyleNormal, align, IText::kVAlignTop,
          IText::kQualityClearType);
  t.mOrientation = 0;
  return t;
}

// Cuts the fraction: size 11 at scale 1.25 gives 13.
int Scaled(int size, double scale) { return static_cast<int>(size * scale); }

// An empty rectangle is skipped, so a text without ink cannot pull the union towards its
// coordinates.
IRECT UnionOf(const IRECT& a, const IRECT& b) {
  if (b.Empty()) return a;
  if (a.Empty()) return b;
  return a.Union(b);
}

}  // namespace

IMeterBarBase::IMeterBarBase(IPlugBase* plug, IRECT rect, int blendMethod)
    : IControl(plug, kvctl::ResizeRuleOf(rect), -1, IChannelBlend(blendMethod)) {
  const std::string caption = "xxx";
  const std::string empty = "---";
  // Also runs Layout, so the rectangles and text styles are filled before a derived constructor's
  // body begins.
  SetLabelStyle(ColorBlack, 11, &caption, 9, &empty);
}

void IMeterBarBase::Rescale(double scaleX, double scaleY) {
  IControl::Rescale(scaleX, scaleY);
  SetAllRects(GetResizedRECT(this));
  Layout();
}

void IMeterBarBase::SetLabelStyle(const IColor& textColor, int captionSize,
                                  const std::string* caption, int valueSize,
                                  const std::string* emptyText) {
  // A null pointer gives an empty text; it does not keep the previous one.
  mCaption = caption ? *caption : std::string();
  mEmptyText = emptyText ? *emptyText : std::string();
  mCaptionSize = captionSize;
  mValueSize = valueSize;
  mTextColor = mValueColor = textColor;
  // Peak labels stay white whatever textColor is, as they are drawn over the bar.
  mPeakTextColor = ColorWhite;
  Layout();
  MarkDirty(true);
}

void IMeterBarBase::Layout() {
  const IRECT& r = mRECT;
  const int h = r.H();
  const int a = static_cast<int>(0.025 * h);
  const int ledTop = r.top + static_cast<int>(0.05 * h);
  mCaptionRect = IRECT(r.left, r.top, r.right, r.top + a);
  mLedRect = IRECT(r.left, ledTop, r.right, ledTop + a);
  // For a height of 400 the body begins 36 rows below the top and ends 18 above the bottom; the
  // LED area takes rows 20 to 29.
  mBodyRect = IRECT(r.left, r.top + static_cast<int>(0.0903 * h), r.right,
                    r.bottom - static_cast<int>(0.0451 * h));
  // Text sizes follow the vertical scale alone, so a change of width leaves them as they are.
  mCaptionSizeScaled = Scaled(mCaptionSize, mScaleY);
  mValueSizeScaled = Scaled(mValueSize, mScaleY);
  mValueRect = IRECT(r.left, r.bottom - mValueSizeScaled, r.right, r.bottom);
  mCaptionText = BarText(mCaptionSizeScaled, mTextColor, IText::kAlignCenter);
  mValueText = BarText(mValueSizeScaled, mValueColor, IText::kAlignFar);
  mPeakText = BarText(mValueSizeScaled, mPeakTextColor, IText::kAlignFar);
}

// The finiteness test keeps out infinities and NaN; a level of exactly kNoLevelBelow still counts.
bool IMeterBarBase::IsLevel(double level) { return std::isfinite(level) && level >= kNoLevelBelow; }

double IMeterBarBase::Fraction(double x, double minLevel, double range) {
  // The helper takes the two ends of the scale: a bottom of -60 and a range of 66 give a top of 6.
  // The caller has already taken off any offset.
  return kvctl::ScaleFraction(x, minLevel, minLevel + range);
}

int IMeterBarBase::BodyRow(double fraction) const {
  return kvctl::RowForFraction(fraction, mBodyRect.top, mBodyRect.bottom);
}

// g must not be null; callers test it first.
void IMeterBarBase::DrawCaption(IGraphics* g) {
  IRECT box = mCaptionRect;
  g->DrawTextBlock(&mCaptionText, mCaption.c_str(), &box);
}

void IMeterBarBase::AddBarLook(ControlLook* look) const {
  look->Add(mRECT);
  look->Add(mCaptionRect);
  look->Add(mLedRect);
  look->Add(mBodyRect);
  look->Add(mValueRect);
  look->AddText(mCaption);
  look->Add(mCaptionText);
  look->Add(mValueText);
  look->Add(mPeakText);
  look->Add(mBlend);
}

IRECT IMeterBarBase::BoundsWithTexts(IGraphics* g, const char* value, const char* peak,
                                     const IRECT& peakBox) {
  // Starts from the control's own rectangle, so text ink can only enlarge the result. Callers pass
  // null for a text they do not draw.
  IRECT bounds = mRECT;
  bounds = UnionOf(bounds, TextInkBounds(g, &mCaptionText, mCaption.c_str(), mCaptionRect));
  bounds = UnionOf(bounds, TextInkBounds(g, &mValueText, value, mValueRect));
  bounds = UnionOf(bounds, TextInkBounds(g, &mPeakText, peak, peakBox));
  return bounds;
}
