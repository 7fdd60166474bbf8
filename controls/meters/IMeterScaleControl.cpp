/*
 * Draws the level scale beside a group of bars: tick lines, signed level labels and a unit.
 * SetScale fixes the levels and steps, while SetLabelStyle and Rescale go through Layout to fix
 * the geometry and text style. ForEachTick turns the levels into ticks, and drawing, look
 * description and paint bounds all take their ticks from it, so the three agree on what is shown.
 * Painting changes none of this state.
 */
#include "controls/meters/IMeterScaleControl.h"

#include <algorithm>
#include <cstdio>

#include "controls/kit/ControlRect.h"
#include "controls/kit/LevelScale.h"
#include "controls/kit/TextPlacement.h"
#include "framework/graphics/IGraphics.h"

namespace {

// clang-format off
constexpr double kEbuTicks[IMeterScaleControl::kNumTableTicks] =
    {27, 18, 9, 6, 3, 0, -3, -6, -9, -18, -23, -27, -36, -45, -54, -63, -72};
// Differs from the table above in one entry, -24 instead of -23. Each table needs its full
// kNumTableTicks entries, since a shorter list would be filled up with zeros and give extra ticks
// at 0.
constexpr double kBs1770Ticks[IMeterScaleControl::kNumTableTicks] =
    {27, 18, 9, 6, 3, 0, -3, -6, -9, -18, -24, -27, -36, -45, -54, -63, -72};
constexpr double kKSystemTicks[IMeterScaleControl::kNumTableTicks] =
    {20, 16, 12, 8, 4, 0, -4, -8, -12, -16, -20, -24, -28, -32, -36, -40, -44};
// clang-format on

}  // namespace

IMeterScaleControl::IMeterScaleControl(IPlugBase* plug, IRECT rect, int blendMethod)
    : IControl(plug, kvctl::ResizeRuleOf(rect), -1, IChannelBlend(blendMethod)) {
  const std::string unit = "dBFS";
  SetLabelStyle(10, ColorBlack, ColorBlack, IColor(255, 127, 127, 127), IColor(255, 127, 127, 127),
                &unit);
  SetScale(0.0, 6.0, -60.0, kLabelStd);
}

const double* IMeterScaleControl::TableTicks(int labelMode) {
  switch (labelMode) {
    case kLabelEbu: return kEbuTicks;
    case kLabelBs1770: return kBs1770Ticks;
    case kLabelKSystem: return kKSystemTicks;
    default: return nullptr;
  }
}

// Layout reads mRECT and mScaleY, so it has to come after both the base call and the new
// rectangle.
void IMeterScaleControl::Rescale(double scaleX, double scaleY) {
  IControl::Rescale(scaleX, scaleY);
  SetAllRects(GetResizedRECT(this));
  Layout();
}

// Relies on a scale with range and height; ForEachTick returns early without them, so its visitors
// can call this freely.
int IMeterScaleControl::TickRow(double level) const {
  return kvctl::RowForFraction(kvctl::ScaleFraction(level, mMinLevel, mMaxLevel), mTickRect.top,
                               mTickRect.bottom);
}

// The label is top-aligned, so the box's top edge places it: at size 10 and row 100 it starts at
// row 95, which centres it on the tick.
IRECT IMeterScaleControl::LabelBox(int row) const {
  const int s = mLabelSizeScaled, half = s / 2;
  return IRECT(mLabelLeft - 2, row - half, mTickRect.left - 2, row - half + (s - half));
}

// Starts half a text size below the ticks, clear of a label centred on the bottom edge.
IRECT IMeterScaleControl::UnitBox() const {
  const int s = mLabelSizeScaled, half = s / 2, B = mTickRect.bottom;
  return IRECT(mLabelLeft - 2, B + half, mTickRect.left - 2, B + half + s + half);
}

template <class Visit>
void IMeterScaleControl::ForEachTick(Visit&& visit) const {
  // No range or no height: no level has a row.
  if (!(mRange > 0.0) || mTickRect.H() <= 0) return;
  if (mLabelMode == kLabelStd) {
    const int minor = static_cast<int>(mMinorStep), major = static_cast<int>(mMajorStep);
    // A step below 1 truncates to 0, which would make the modulo divide by zero.
    if (minor > 0) {
      for (double d = mMaxLevel; d >= mMinLevel; d -= 1.0)
        if (static_cast<int>(d) % minor == 0) visit(Tick{d, &mMinorColor, true, false});
    }
    // Major ticks keep one major step away from both ends, whose own labels follow. With 6, -60
    // and a step of 12 the loop runs from -6 to -48 and visits -12, -24, -36 and -48.
    if (major > 0 && mMaxLevel - mMajorStep >= mMinLevel + mMajorStep) {
      for (double d = mMaxLevel - mMajorStep; d >= mMinLevel + mMajorStep; d -= 1.0)
        if (static_cast<int>(d) % major == 0) visit(Tick{d, &mMajorColor, true, true});
    }
    visit(Tick{mMaxLevel, &mMajorColor, true, true});
    visit(Tick{mMinLevel, &mMajorColor, true, true});
    // Visited last, so the zero line is drawn over any minor or major line in its row.
    if (mMinLevel <= 0.0 && 0.0 <= mMaxLevel) visit(Tick{0.0, &mZeroColor, false, true});
    return;
  }
  if (const double* table = TableTicks(mLabelMode)) {
    // Both ends count as inside: a range of -60 to 6 keeps the first table's entries from 6 to
    // -54.
    for (int i = 0; i < kNumTableTicks; ++i)
      if (table[i] >= mMinLevel && table[i] <= mMaxLevel)
        visit(Tick{table[i], &mZeroColor, false, true});
  }
}

bool IMeterScaleControl::Draw(IGraphics* g) {
  if (!g) return true;
  const float L = static_cast<float>(mTickRect.left), R = static_cast<float>(mTickRect.right);
  char text[32];
  ForEachTick([&](const Tick& t) {
    const int y = TickRow(t.level);
    g->DrawLine(t.colour, L, static_cast<float>(y), R, static_cast<float>(y), &mBlend, t.antiAlias);
    if (!t.labelled) return;
    kvctl::FormatSigned(t.level, text, sizeof text);
    IRECT box = LabelBox(y);
    g->DrawTextBlock(&mLabelText, text, &box);
  });
  IRECT unit = UnitBox();
  g->DrawTextBlock(&mLabelText, mUnit.c_str(), &unit);
  return true;
}

bool IMeterScaleControl::DescribeLook(ControlLook* look) {
  look->Add(mTickRect);
  look->Add(mLabelLeft);
  look->Add(mLabelText);
  look->Add(mBlend);
  // Rows stand in for levels, so a changed scale that lands on the same rows looks the same; a
  // labelled tick adds its level because the printed text depends on it.
  ForEachTick([&](const Tick& t) {
    look->Add(TickRow(t.level));
    look->Add(*t.colour);
    look->Add(t.antiAlias);
    look->Add(t.labelled);
    if (t.labelled) look->Add(t.level);
  });
  look->AddText(mUnit);
  return true;
}

IRECT IMeterScaleControl::PaintBounds(IGraphics* g) {
  // A tick line covers its end column and, anti-aliased, may touch the rows beside it.
  IRECT bounds(mRECT.left, mRECT.top - 1, mRECT.right + 1, mRECT.bottom + 2);
  // A text without ink must not stretch the bounds.
  auto add = [&bounds](const IRECT& ink) {
    if (!ink.Empty()) bounds = bounds.Union(ink);
  };
  char text[32];
  ForEachTick([&](const Tick& t) {
    if (!t.labelled) return;
    kvctl::FormatSigned(t.level, text, sizeof text);
    add(TextInkBounds(g, &mLabelText, text, LabelBox(TickRow(t.level))));
  });
  add(TextInkBounds(g, &mLabelText, mUnit.c_str(), UnitBox()));
  return bounds;
}

void IMeterScaleControl::SetLabelStyle(int labelSize, const IColor& textColor,
                                       const IColor& zeroColor, const IColor& majorColor,
                                       const IColor& minorColor, const std::string* unit) {
  mLabelSize = labelSize;
  mTextColor = textColor;
  mZeroColor = zeroColor;
  mMajorColor = majorColor;
  mMinorColor = minorColor;
  mUnit = unit ? *unit : std::string();
  Layout();
  MarkDirty(true);
}

// No Layout here: rectangle, label column and text style do not depend on the levels.
void IMeterScaleControl::SetScale(double refOffset, double maxLevel, double minLevel,
                                  int labelMode) {
  const kvctl::WholeDbScale scale = kvctl::WholeDbScaleOf(maxLevel, minLevel, refOffset);
  mMaxLevel = scale.top;
  mMinLevel = scale.bottom;
  mRange = scale.range;
  mMajorStep = scale.majorStep;
  mMinorStep = scale.minorStep;
  mLabelMode = labelMode;
  MarkDirty(true);
}

void IMeterScaleControl::Layout() {
  mTickRect = mRECT;
  // Truncates, so size 10 at scale 1.25 gives 12 and a label column starting 36 pixels left of the
  // rectangle.
  mLabelSizeScaled = static_cast<int>(mLabelSize * mScaleY);
  mLabelText = IText(mLabelSizeScaled, mTextColor, "Verdana", IText::kStyleNormal, IText::kAlignFar,
                     IText::kVAlignTop, IText::kQualityClearType);
  mLabelLeft = mRECT.left - 3 * mLabelSizeScaled;
}
