#include "controls/graph/IGraphControl.h"

#include "controls/graph/GraphPass.h"
#include "controls/graph/GraphReadout.h"
#include "controls/graph/GraphTimeline.h"
#include "controls/kit/ControlRect.h"
#include "framework/graphics/IGraphics.h"
#include "framework/plug/IPlugBase.h"
#include "platform/imaging/Bitmap.h"

IGraphControl::IGraphControl(IPlugBase* plug, IRECT rect, int commandId, double scale,
                             int blendMethod, const HistoryList* history, const HistoryList* memory,
                             std::recursive_mutex* plugLock)
    : IControl(plug, kvctl::ResizeRuleOf(rect), -1, IChannelBlend(blendMethod)),
      mCommandId(commandId),
      mGuiScale(scale),
      mHistoryList(history),
      mMemoryList(memory),
      mPlugMutex(plugLock ? plugLock : (plug ? &plug->mPlugLock : nullptr)) {
  // The settings start as the look before the editor construction configures the graph.
  ComputeLayout();
  mDistribution.Resize(mSettings.Scale().BinCount());
  SetUp();
}

IGraphControl::~IGraphControl() = default;

void IGraphControl::Rescale(double scaleX, double scaleY) {
  IControl::Rescale(scaleX, scaleY);
  SetAllRects(GetResizedRECT(this));
  mGuiScale = scaleX;
  ComputeLayout();
}

void IGraphControl::ComputeLayout() {
  mLayout = GraphLayout(mRECT, mGuiScale, mSettings.Labels(), mSettings.DistributionMode());
  ++mSetups;
}

void IGraphControl::SetUp() {
  ++mSetups;
  MarkDirty(true);
}

void IGraphControl::SetLabelStyle(const IColor& textColor, int labelSize, const IColor& gridColor,
                                  const IColor& frameColor, const IColor& fineGridColor,
                                  const std::string* unitText) {
  mSettings.SetLabelStyle(GraphLabelStyle(textColor, labelSize, gridColor, frameColor,
                                          fineGridColor, unitText ? *unitText : std::string()));
  ComputeLayout();
  SetUp();
}

void IGraphControl::SetScale(double refOffset, double maxLevel, double minLevel, double targetLevel,
                             double plrMinLevel, double psrMinLevel, int scaleLabelMode) {
  mSettings.SetScale(GraphScale(refOffset, maxLevel, minLevel, targetLevel, plrMinLevel,
                                psrMinLevel, scaleLabelMode));
  mDistribution.Resize(mSettings.Scale().BinCount());
  SetUp();
}

void IGraphControl::SetZones(const IColor zoneColors[kNumZones],
                             const double splitLevels[kNumSplits], const LineColors& colors) {
  mSettings.SetZones(zoneColors, splitLevels, colors);
  SetUp();
}

void IGraphControl::SetTimeScale(int index) {
  mSettings.SetTimeScale(index);
  SetUp();
}

void IGraphControl::SetDistributionMode(int mode) {
  mSettings.SetDistributionMode(mode);
  ComputeLayout();
  SetUp();
}

void IGraphControl::ShowCurve(GraphCurve curve, int value) {
  mSettings.ShowCurve(curve, value);
  MarkDirty(true);
}

void IGraphControl::SetScroll(int on) {
  mView.SetScroll(on, mHistoryList ? mHistoryList->Count() : 0);
  MarkDirty(true);
}

void IGraphControl::ResetView() {
  mView.Reset();
  MarkDirty(true);
}

void IGraphControl::MoveView(int delta) {
  std::unique_lock<std::recursive_mutex> lock;
  if (mPlugMutex) lock = std::unique_lock<std::recursive_mutex>(*mPlugMutex);
  mView.MoveViewEnd(delta, mSettings.TimeFactor());
  MarkDirty(true);
}

void IGraphControl::SendAction(int code) {
  mActionCode = code;
  if (mPlug) mPlug->HandleParamChange(mCommandId);
  mActionCode = kActionNone;
}

IRECT IGraphControl::PaintBounds(IGraphics*) { return mLayout.PaintBounds(mRECT); }

void IGraphControl::DrawAnewNextPass() {
  ++mForgets;
  mFrameDrawn.Forget();
  mGridDrawn.Forget();
  mZones.Forget();
  mCurves.Forget();
  mOverview.Forget();
}

bool IGraphControl::Draw(IGraphics* graphics) {
  if (kvctl::HiddenOrWithoutArea(*this)) return true;
  mKept.Take(mHistoryList, mMemoryList, mPlugMutex, [this] { mPassView = mView; });
  mHistorySummary.Update(mHistoryList, mKept.HistoryRevision(), mKept.History());
  mMemorySummary.Update(mMemoryList, mKept.MemoryRevision(), mKept.Memory());
  const GraphRecords records(mKept, mHistorySummary, mMemorySummary, mWalkByBlocks);
  mPassRecords = &records;
  const bool result = graphics ? DrawGraph(graphics) : true;
  mLastPassWhole = result;
  mCurves.Finish();  // no layer job may read the records once they are let go
  mPassRecords = nullptr;
  mKept.Release();
  return result;
}

IRECT IGraphControl::KeepableArea(IGraphics* g) {
  const kvimg::Bitmap* b = g->GetDrawBitmap();
  // A paint that logs its texts draws every one of them.
  if (!b || g->mTextLog) return IRECT();
  const IRECT all(0, 0, b->Width(), b->Height());
  const IRECT area = PaintBounds(g).Intersect(all);
  if (area.W() <= 0 || area.H() <= 0 || !(g->mDrawRECT.Intersect(all) == area)) return IRECT();
  return area;
}

IGraphControl::FrameInputs IGraphControl::FrameInputsOf(const GraphRecords& rec) const {
  return FrameInputsOf(rec.Count(), rec.HaveMemory() ? rec.MemoryCount() : -1,
                       rec.HistoryRevision(), rec.MemoryRevision(), mPassView);
}

IGraphControl::FrameInputs IGraphControl::CurrentFrameInputs() const {
  return FrameInputsOf(mHistoryList ? mHistoryList->Count() : 0,
                       mMemoryList ? mMemoryList->Count() : -1,
                       mHistoryList ? mHistoryList->Revision() : 0,
                       mMemoryList ? mMemoryList->Revision() : 0, mView);
}

IGraphControl::FrameInputs IGraphControl::FrameInputsOf(int historyCount, int memoryCount,
                                                        unsigned historyRevision,
                                                        unsigned memoryRevision,
                                                        const GraphViewState& view) const {
  FrameInputs in;
  in.setups = mSetups;
  for (int c = 0; c < static_cast<int>(GraphCurve::kCount); ++c)
    in.curves[static_cast<std::size_t>(c)] = mSettings.Curves().Value(static_cast<GraphCurve>(c));
  in.historyCount = historyCount;
  in.memoryCount = memoryCount;
  in.historyRevision = historyRevision;
  in.memoryRevision = memoryRevision;
  in.scroll = view.Scroll();
  in.frozenEnd = view.FrozenEnd();
  in.viewEnd = view.ViewEnd();
  in.mouseX = view.MouseX();
  in.mouseY = view.MouseY();
  in.hover = view.Hover();
  in.walkByBlocks = mWalkByBlocks;
  in.blendMethod = mBlend.mMethod;
  in.blendWeight = mBlend.mWeight;
  return in;
}

bool IGraphControl::DescribeLook(ControlLook* look) {
  // A pass that stopped at a record out of time order is drawn again whenever it is asked for.
  if (!mLastPassWhole) return false;
  const FrameInputs in = CurrentFrameInputs();
  look->Add(mRECT);
  look->Add(mForgets);
  look->Add(mHistoryList);
  look->Add(mMemoryList);
  look->Add(in.setups);
  for (int v : in.curves) look->Add(v);
  look->Add(in.historyCount);
  look->Add(in.memoryCount);
  look->Add(in.historyRevision);
  look->Add(in.memoryRevision);
  look->Add(in.scroll);
  look->Add(in.frozenEnd);
  look->Add(in.viewEnd);
  look->Add(in.mouseX);
  look->Add(in.mouseY);
  look->Add(in.hover);
  look->Add(in.walkByBlocks);
  look->Add(in.blendMethod);
  look->Add(in.blendWeight);
  return true;
}

bool IGraphControl::UnderKnown(const IRECT& area, std::uint64_t serial) const {
  return serial != 0 && serial == mUnderSerial && mUnder.Kept() && mUnder.Area() == area;
}

bool IGraphControl::GridKept() const { return mGridDrawn.Kept() && mGridSetups == mSetups; }

bool IGraphControl::CoversWithKeptPixels(IGraphics* g, const IRECT& area, std::uint64_t beneath) {
  // Over pixels beneath it knows, a pass of its area alone puts back the frame or the grid
  // over the whole area before it draws anything else.
  if (kvctl::HiddenOrWithoutArea(*this)) return false;
  const IRECT keepable = KeepableArea(g);
  return keepable.W() > 0 && keepable == area && UnderKnown(area, beneath) && GridKept();
}

bool IGraphControl::DrawGraph(IGraphics* g) {
  const GraphRecords& rec = *mPassRecords;
  const GraphPass pass{mLayout, mSettings, rec, mPassView, mBlend, mSetups};
  // What a pass draws is kept when it paints the graph's whole area and nothing beyond it, and
  // put back while the pixels beneath and what it is drawn from stay the same: the grid and
  // zones of a frame whose window moved, and a frame drawn again from the same inputs.
  kvimg::Bitmap* b = g->GetDrawBitmap();
  const IRECT area = KeepableArea(g);
  const bool keep = area.W() > 0;
  if (keep) {
    // Pixels beneath that are the backdrop they were at the last keep need no comparing.
    const std::uint64_t serial = g->BackdropSerial(this, area);
    if (!UnderKnown(area, serial) && !mUnder.Same(*b, area)) {
      mUnder.Keep(*b, area);
      mGridDrawn.Forget();
      mFrameDrawn.Forget();
      mFrameDrawnOnce = false;
    }
    mUnderSerial = serial;
  }
  const FrameInputs in = FrameInputsOf(rec);
  const bool again = keep && mFrameDrawnOnce && in == mFrameInputs;
  if (again && mFrameDrawn.Kept()) {
    mFrameDrawn.PutBack(*b);
    return mFrameResult;
  }
  const bool result = DrawFrame(g, pass, keep);
  if (keep) {
    // A frame is kept once it is drawn a second time from the same inputs: most frames follow
    // a record that changed them and are never asked for again, and copying them out costs
    // what putting one back saves.
    if (again)
      mFrameDrawn.Keep(*b, area);
    else
      mFrameDrawn.Forget();
    mFrameDrawnOnce = true;
    mFrameInputs = in;
    mFrameResult = result;
  }
  return result;
}

bool IGraphControl::DrawFrame(IGraphics* g, const GraphPass& pass, bool keep) {
  const GraphRecords& rec = pass.records;
  kvimg::Bitmap* b = g->GetDrawBitmap();
  const bool strip = mSettings.DistributionMode() > 0;
  // The frames, the level grid with its labels and the zones change only with the set-up.
  const bool gridKept = keep && GridKept();
  if (gridKept) {
    mGridDrawn.PutBack(*b);
  } else {
    const IColor& frame = mSettings.Labels().Frame();
    g->DrawRect(&frame, &mLayout.Plot(), &mBlend);
    if (strip) g->DrawRect(&frame, &mLayout.Strip(), &mBlend);
    kvgraph::DrawScaleLabels(g, pass, strip);
  }
  const GraphViewWindow w = ComputeViewWindow(
      mSettings.TimeFactor(), rec.Count(), mPassView.Scroll(), mPassView.ViewEnd(),
      [&rec](int i) { return static_cast<int64_t>(rec.Sum(i).time); });
  // The curve layers are drawn on the workers while this thread draws under them.
  if (w.valid) mCurves.Start(pass, w, mSurfaces, mDistribution);
  if (!gridKept) {
    mZones.Draw(g, pass, mSurfaces, strip);
    if (keep) {
      mGridDrawn.Keep(*b, mUnder.Area());
      mGridSetups = mSetups;
    }
  }
  if (!w.valid) return true;
  if (w.start < w.end && !kvgraph::DrawTimeAxis(g, pass, w)) return false;
  if (mSettings.Shown(GraphCurve::kLoudnessTarget))
    kvgraph::DrawLevelLine(g, pass, mSettings.LineColours().mTarget, mSettings.Scale().TargetPos(),
                           1);
  if (w.start < w.end && !kvgraph::DrawTicksAndMarkers(g, pass, w)) return false;
  mCurves.Draw(g, pass, w, mSurfaces, mDistribution);
  if (mSettings.Shown(GraphCurve::kIL)) kvgraph::DrawILLine(g, pass, w);
  if (mPassView.Hover()) kvgraph::DrawReadoutBox(g, pass, w);
  mOverview.Draw(g, pass, w);
  return true;
}
