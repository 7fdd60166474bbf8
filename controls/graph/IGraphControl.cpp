#include "controls/graph/IGraphControl.h"

#include "controls/graph/GraphWorkers.h"

#include <algorithm>
#include <cmath>

#include "controls/kit/LevelScale.h"
#include "controls/kit/ControlRect.h"
#include "framework/plug/IPlugBase.h"
#include "history/HistoryList.h"

namespace {

// The time factor of each time-scale index, whose menu texts say the span it shows (30 s x the
// factor): "10 s", "15 s", "30 s", "1 min", "2 min", "3 min", "4 min", "5 min", "10 min",
// "20 min" (40, so that it spans the 20 minutes it names), "30 min", "1 hr", "2 hr", "3 hr",
// "4 hr", "5 hr", "10 hr", "24 hr".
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
                             int blendMethod, const HistoryList* history, const HistoryList* memory,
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
  const LineColors lines = {
      .mIL = IColor(160, 255, 255, 255),
      .mMemory = kGrey,
      .mRange = kGrey,
      .mLimitLine = IColor(255, 127, 64, 32),
      .mRatioHigh = IColor(128, 128, 255, 64),
      .mRatioLow = IColor(128, 255, 128, 64),
      .mTarget = IColor(255, 0, 255, 0),
      .mDialog = IColor(192, 255, 128, 255),
      .mMarker = IColor(255, 0, 255, 0),
      .mAlertLow = IColor(255, 0x23, 0x23, 0xDE),
      .mAlertHigh = IColor(255, 0xDE, 0x23, 0x23),
  };
  SetZones(zones, kDefaultSplits, lines);
}

IGraphControl::~IGraphControl() { FinishCurves(); }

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
  ++mSettingsGeneration;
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
  ++mSettingsGeneration;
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
  ++mSettingsGeneration;
  MarkDirty(true);
}

void IGraphControl::SetTimeScale(int index) {
  mTimeFactor = TimeFactorOf(index);
  ++mSettingsGeneration;
  MarkDirty(true);
}

void IGraphControl::SetDistributionMode(int mode) {
  mDistributionMode = mode;
  ComputeLayout();
  ++mSettingsGeneration;
  MarkDirty(true);
}

void IGraphControl::ComputeLayout() {
  ++mSettingsGeneration;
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
  mActionCode = kActionNone;
}

IRECT IGraphControl::PaintBounds(IGraphics*) {
  // The label texts are right-aligned and not clipped: a long one may reach a label size
  // further left. The time labels stand a label size above the plot; the unit text ends two
  // and a half sizes below the label column.
  const int ls = mLabelSizeScaled;
  const int unitBottom = mLabelRect.bottom + ls / 2 + ls + ls / 2 + 1;
  return IRECT(std::min(mRECT.left, mLabelRect.left - 2 - ls), mRECT.top - ls - 1, mRECT.right,
               std::max(mRECT.bottom, unitBottom));
}

GraphViewWindow IGraphControl::ViewWindow() const {
  return ComputeViewWindow(mTimeFactor, mFrame.history.Count(), mFrame.scroll, mFrame.viewEnd,
                           [this](int i) { return static_cast<int64_t>(Sum(i).time); });
}

void IGraphControl::TakeFrameState() {
  FrameState& f = mFrame;
  if (mHistoryList) mKeptHistory.Take(*mHistoryList, mPlugMutex);
  if (mMemoryList) mKeptMemory.Take(*mMemoryList, mPlugMutex);
  f.history = mKeptHistory.View();
  f.haveMemory = mMemoryList != nullptr;
  f.memory = mKeptMemory.View();
  f.historyRevision = mHistoryList ? mHistoryList->Revision() : 0;
  f.memoryRevision = mMemoryList ? mMemoryList->Revision() : 0;
  f.scroll = mScroll;
  f.frozenEnd = mFrozenEnd;
  f.viewEnd = mViewEnd;
  f.mouseX = mMouseX;
  f.mouseY = mMouseY;
  f.hover = mHover;
}

bool IGraphControl::Draw(IGraphics* graphics) {
  if (kvctl::HiddenOrWithoutArea(*this)) return true;
  {
    std::unique_lock<std::recursive_mutex> lock;
    if (mPlugMutex) lock = std::unique_lock<std::recursive_mutex>(*mPlugMutex);
    TakeFrameState();
  }
  mHistorySummary.Update(mHistoryList, mFrame.historyRevision, mFrame.history);
  mMemorySummary.Update(mMemoryList, mFrame.memoryRevision, mFrame.memory);
  const bool result = graphics ? DrawGraph(graphics) : true;
  FinishCurves();  // no layer job may read the records once they are let go
  mFrame.history = HistoryList::ReadView();
  mFrame.memory = HistoryList::ReadView();
  mKeptMemory.Release();
  mKeptHistory.Release();
  return result;
}
