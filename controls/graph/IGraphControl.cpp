#include "controls/graph/IGraphControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "controls/kit/LevelScale.h"
#include "controls/kit/PlaceholderDrawing.h"
#include "framework/graphics/IGraphics.h"
#include "framework/plug/IPlugBase.h"
#include "plugin/history/HistoryList.h"

namespace {

// The time factor of each time-scale index, whose menu texts say the span it shows (30 s x the
// factor): "10 s", "15 s", "30 s", "1 min", "2 min", "3 min", "4 min", "5 min", "10 min",
// "20 min", "30 min", "1 hr", "2 hr", "3 hr", "4 hr", "5 hr", "10 hr", "24 hr".
constexpr double kTimeFactors[IGraphControl::kNumTimeScales] = {
    0.333, 0.5, 1, 2, 4, 6, 8, 10, 20, 40, 60, 120, 240, 360, 480, 600, 1200, 2880};

// The look before the editor construction configures the graph.
const IColor kGrey(255, 127, 127, 127);
constexpr int kDefaultZones[IGraphControl::kNumZones][3] = {
    {255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 128}};
constexpr double kDefaultSplits[IGraphControl::kNumSplits] = {0.0, -6.0, -12.0, -24.0};

IText GraphText(int size, const IColor& colour, int align) {
  return IText(size, colour, "Verdana", IText::kStyleNormal, align, IText::kVAlignTop,
               IText::kQualityClearType);
}

}  // namespace

IGraphControl::IGraphControl(IPlugBase* plug, IRECT rect, int commandId, double scale,
                             int blendMethod, HistoryList* history, HistoryList* memory,
                             std::recursive_mutex* plugLock)
    : IControl(plug, kvctl::ResizeRuleOf(rect), -1, IChannelBlend(blendMethod)),
      mCommandId(commandId),
      mGuiScale(scale),
      mHistoryList(history),
      mMemoryList(memory),
      mPlugMutex(plugLock ? plugLock : (plug ? &plug->mPlugLock : nullptr)) {
  const std::string unit = "dBFS";
  SetLabelStyle(ColorBlack, 10, ColorBlack, kGrey, kGrey, &unit);
  SetScale(0.0, 6.0, -60.0, -18.0, 12.0, 12.0, 0);
  IColor zones[kNumZones];
  for (int k = 0; k < kNumZones; ++k)
    zones[k] = IColor(255, kDefaultZones[k][0], kDefaultZones[k][1], kDefaultZones[k][2]);
  const LineColors lines = {IColor(160, 255, 255, 255), kGrey, kGrey, IColor(255, 127, 64, 32),
                            IColor(128, 128, 255, 64), IColor(128, 255, 128, 64),
                            IColor(255, 0, 255, 0), IColor(192, 255, 128, 255),
                            IColor(255, 0, 255, 0), IColor(255, 0x23, 0x23, 0xDE),
                            IColor(255, 0xDE, 0x23, 0x23)};
  SetZones(zones, kDefaultSplits, lines);
}

double IGraphControl::TimeFactorOf(int index) {
  return index >= 0 && index < kNumTimeScales ? kTimeFactors[index] : 1.0;
}

void IGraphControl::Rescale(double scaleX, double scaleY) {
  IControl::Rescale(scaleX, scaleY);
  SetAllRects(GetResizedRECT(this));
  mGuiScale = scaleX;
  mLabelSizeScaled = static_cast<int>(mLabelSize * mGuiScale);
  mReadoutSizeScaled = static_cast<int>(mReadoutSize * mGuiScale);
  mLabelText = GraphText(mLabelSizeScaled, mTextColor, IText::kAlignFar);
  mReadoutText = GraphText(mReadoutSizeScaled, mTextColor, IText::kAlignNear);
  ComputeLayout();
}

void IGraphControl::SetLabelStyle(const IColor& textColor, int labelSize, const IColor& gridColor,
                                  const IColor& frameColor, const IColor& fineGridColor,
                                  const std::string* unitText) {
  mTextColor = textColor;
  mGridColor = gridColor;
  mFrameColor = frameColor;
  mFineGridColor = fineGridColor;
  mUnitText = unitText ? *unitText : std::string();
  mLabelSize = labelSize;
  mReadoutSize = labelSize + 2;
  mLabelSizeScaled = static_cast<int>(mLabelSize * mGuiScale);
  mReadoutSizeScaled = static_cast<int>(mReadoutSize * mGuiScale);
  mLabelText = GraphText(mLabelSizeScaled, mTextColor, IText::kAlignFar);
  mReadoutText = GraphText(mReadoutSizeScaled, mTextColor, IText::kAlignNear);
  ComputeLayout();
  MarkDirty(true);
}

double IGraphControl::PositionOf(double level) const {
  return mRange > 0.0 ? (level - mMinLevel) / mRange : 0.0;
}

void IGraphControl::SetScale(double refOffset, double maxLevel, double minLevel,
                             double targetLevel, double plrMinLevel, double psrMinLevel,
                             int scaleLabelMode) {
  mRefOffset = refOffset;
  const kvctl::WholeDbScale scale = kvctl::WholeDbScaleOf(maxLevel, minLevel, refOffset);
  mMaxLevel = scale.top;
  mMinLevel = scale.bottom;
  mRange = scale.range;
  mMidLevel = (mMaxLevel + mMinLevel) * 0.5;
  mMajorStep = scale.majorStep;
  mMinorStep = scale.minorStep;
  mTargetLevel = targetLevel - refOffset;
  mPLRMinLevel = plrMinLevel;
  mPSRMinLevel = psrMinLevel;
  mTargetPos = PositionOf(mTargetLevel);
  mPLRLowPos = PositionOf(mMidLevel - mPLRMinLevel / 2.0);
  mPLRHighPos = PositionOf(mMidLevel + mPLRMinLevel / 2.0);
  mPSRLowPos = PositionOf(mMidLevel - mPSRMinLevel / 2.0);
  mPSRHighPos = PositionOf(mMidLevel + mPSRMinLevel / 2.0);
  mScaleLabelMode = scaleLabelMode;
  // One bin per dB of the unrounded levels; a minimum above the maximum has none.
  const double span = maxLevel - minLevel;
  mDistBinCount = span >= 1.0 && std::isfinite(span) ? static_cast<int>(span) : 0;
  mDistBins.assign(static_cast<std::size_t>(std::max(mDistBinCount, 1)), 0);
  MarkDirty(true);
}

void IGraphControl::SetZones(const IColor zoneColors[kNumZones],
                             const double splitLevels[kNumSplits], const LineColors& colors) {
  for (int k = 0; k < kNumZones; ++k) {
    mZoneColors[k] = zoneColors[k];
    mZoneColors[k].A = 128;
  }
  for (int k = 0; k < kNumSplits; ++k) {
    mSplitLevels[k] = splitLevels[k] - mRefOffset;
    mSplitPos[k] = PositionOf(mSplitLevels[k]);
  }
  mColors = colors;
  MarkDirty(true);
}

void IGraphControl::SetTimeScale(int index) {
  mTimeFactor = TimeFactorOf(index);
  MarkDirty(true);
}

void IGraphControl::SetDistributionMode(int mode) {
  mDistributionMode = mode;
  ComputeLayout();
  MarkDirty(true);
}

void IGraphControl::ComputeLayout() {
  const IRECT& r = mRECT;
  const double s = mGuiScale;
  const int w = mDistributionMode != 0 ? static_cast<int>(50 * s) : 0;
  const int plotBottom = r.top + static_cast<int>(0.94 * r.H());
  const int right = r.right - static_cast<int>(2 * s);
  mPlotRect = IRECT(r.left + w, r.top, right, plotBottom);
  mOverviewRect = IRECT(r.left + w, plotBottom + 2, right, r.bottom);
  mLabelRect = IRECT(r.left - 3 * mLabelSizeScaled + 2, r.top, r.left - 2, plotBottom);
  mDistRect = IRECT(r.left, r.top, r.left + w - 4, plotBottom);
  const int distW = mDistRect.right - mDistRect.left;
  mDistInnerRect = IRECT(r.left + static_cast<int>(0.1 * distW), r.top,
                         mDistRect.right - static_cast<int>(0.05 * distW), plotBottom);
}

void IGraphControl::HandleMouseOver(int x, int y, IMouseMod*) {
  mMouseX = x;
  mMouseY = y;
  mHover = mRECT.Contains(x, y);
  if (mHover) SendAction(kActionHover);
  MarkDirty(true);
}

void IGraphControl::HandleMouseOut() {
  mMouseX = mMouseY = -1;
  mHover = false;
  MarkDirty(true);
}

void IGraphControl::SetScroll(int on) {
  mScroll = on;
  if (on == 0) mFrozenEnd = mViewEnd = mHistoryList ? mHistoryList->Count() : 0;
  MarkDirty(true);
}

void IGraphControl::ResetView() {
  mViewEnd = mFrozenEnd = 0;
  mHover = false;
  MarkDirty(true);
}

void IGraphControl::SendAction(int code) {
  mActionCode = code;
  if (mPlug) mPlug->HandleParamChange(mCommandId);
  mActionCode = 0;
}

bool IGraphControl::Draw(IGraphics* graphics) {
  if (kvctl::NothingToDraw(*this)) return true;
  // Declared in this order so the Keeps end (and a deferred emptying runs) before the mutex
  // is given back.
  std::unique_lock<std::recursive_mutex> lock;
  if (mPlugMutex) lock = std::unique_lock<std::recursive_mutex>(*mPlugMutex);
  std::optional<HistoryList::Keep> keepHistory;
  std::optional<HistoryList::Keep> keepMemory;
  if (mHistoryList) keepHistory.emplace(*mHistoryList);
  if (mMemoryList) keepMemory.emplace(*mMemoryList);
  const bool result = DrawGraph(graphics);
  keepMemory.reset();
  keepHistory.reset();
  return result;
}

namespace {

// The short-term loudness of the records [first, end) of list, one record per pixel column
// from x0, on the meters' scale.
void DrawShortTermLine(IGraphics* g, const HistoryList& list, int first, int end, int x0,
                       int top, int bottom, const IColor& colour) {
  int prevX = 0, prevY = 0;
  bool havePrev = false;
  for (int i = first; i < end; ++i) {
    const HistoryRecord* r = list.At(i);
    if (!r) break;
    const int x = x0 + (i - first);
    const int y = kvctl::RowForFraction(kvctl::ScaleFraction(r->shortTerm), top, bottom - 1);
    if (havePrev)
      g->DrawLine(&colour, static_cast<float>(prevX), static_cast<float>(prevY),
                  static_cast<float>(x), static_cast<float>(y));
    prevX = x;
    prevY = y;
    havePrev = true;
  }
}

}  // namespace

bool IGraphControl::DrawGraph(IGraphics* graphics) {
  if (!graphics) return true;
  kvctl::DrawOutline(graphics, mRECT, &mBlend);
  const int count = mHistoryList ? mHistoryList->Count() : 0;
  const int end = mScroll == 1 ? count : std::clamp(mViewEnd, 0, count);
  const int columns = std::max(mRECT.W() - 2, 0);
  const int first = std::max(end - columns, 0);
  const int top = mRECT.top + 1, bottom = mRECT.bottom - 1;
  if (mMemoryList) {
    const int memEnd = std::min(end, mMemoryList->Count());
    DrawShortTermLine(graphics, *mMemoryList, first, memEnd, mRECT.left + 1, top, bottom,
                      kvctl::kFillGrey);
  }
  if (mHistoryList)
    DrawShortTermLine(graphics, *mHistoryList, first, end, mRECT.left + 1, top, bottom,
                      kvctl::kLineLight);
  char text[48];
  std::snprintf(text, sizeof text, "%d records%s", count, mScroll == 1 ? "" : " (stopped)");
  IRECT band(mRECT.left, mRECT.top, mRECT.right, std::min(mRECT.top + 16, mRECT.bottom));
  kvctl::DrawCentredText(graphics, mText, text, band);
  return true;
}
