#include "controls/meters/IMeterScaleControl.h"

#include "controls/kit/LevelScale.h"
#include "controls/kit/PlaceholderDrawing.h"

namespace {

// clang-format off
constexpr double kEbuTicks[IMeterScaleControl::kNumTableTicks] =
    {27, 18, 9, 6, 3, 0, -3, -6, -9, -18, -23, -27, -36, -45, -54, -63, -72};
constexpr double kBs1770Ticks[IMeterScaleControl::kNumTableTicks] =
    {27, 18, 9, 6, 3, 0, -3, -6, -9, -18, -24, -27, -36, -45, -54, -63, -72};
constexpr double kKSystemTicks[IMeterScaleControl::kNumTableTicks] =
    {20, 16, 12, 8, 4, 0, -4, -8, -12, -16, -20, -24, -28, -32, -36, -40, -44};
// clang-format on

}  // namespace

IMeterScaleControl::IMeterScaleControl(IPlugBase* plug, IRECT rect, int blendMethod)
    : IControl(plug, kvctl::ResizeRuleOf(rect), -1, IChannelBlend(blendMethod)) {
  const std::string unit = "dBFS";
  SetLabelStyle(10, ColorBlack, ColorBlack, IColor(255, 127, 127, 127),
                IColor(255, 127, 127, 127), &unit);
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

void IMeterScaleControl::Rescale(double scaleX, double scaleY) {
  IControl::Rescale(scaleX, scaleY);
  SetAllRects(GetResizedRECT(this));
  Layout();
}

bool IMeterScaleControl::Draw(IGraphics*) { return true; }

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
  mLabelSizeScaled = static_cast<int>(mLabelSize * mScaleY);
  mLabelText = IText(mLabelSizeScaled, mTextColor, "Verdana", IText::kStyleNormal,
                     IText::kAlignFar, IText::kVAlignTop, IText::kQualityClearType);
  mLabelLeft = mRECT.left - 3 * mLabelSizeScaled;
}
