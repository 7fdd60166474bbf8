#pragma once
// IGraphControl: the history graph of the graph view. It reads the plug-in's running history
// (mHistoryList) and its stored copy (mMemoryList) through pointers it does not own. The audio
// thread appends to the running list under the plug-in mutex. A drawing pass takes that mutex
// only to keep both lists (KeptHistory) and copy what the frame needs (the list lengths, the
// view state the audio thread may change); it then draws without the mutex, since kept records
// neither change nor go, and takes the mutex once more to let the lists go. The curve layers are drawn by a few worker
// threads during the pass, which waits for them before it ends (they read the kept records and
// the control's settings, as the pass itself does), and kept until what they show changes.
//
// The view either follows the newest record (mScroll 1) or stands still (mScroll 0) with its
// newest shown record at mViewEnd, which stays within the record count mFrozenEnd taken when
// scrolling stopped. The control has no parameter: MarkDirty(true) only marks it for painting.
#include <cairo.h>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "controls/graph/GraphSurfaces.h"
#include "controls/graph/GraphViewWindow.h"
#include "controls/graph/HistorySummary.h"
#include "framework/graphics/IControl.h"
#include "history/HistoryList.h"
#include "history/KeptHistory.h"

class GraphWorkers;

class IGraphControl : public IControl {
 public:
  // The action codes of SendAction that the control itself sends.
  static constexpr int kActionHover = 8;
  static constexpr int kNumZones = 5;
  static constexpr int kNumSplits = 4;
  static constexpr int kNumTimeScales = 18;

  // The graph's single colours, as SetZones takes them.
  struct LineColors {
    IColor mIL;          // integrated-loudness line
    IColor mMemory;      // memory curve, second curve, overview curve
    IColor mRange;       // loudness-range band
    IColor mLimitLine;   // PLR and PSR limit lines
    IColor mRatioHigh;   // PLR/PSR band well above its limit
    IColor mRatioLow;    // PLR/PSR band well below its limit
    IColor mTarget;      // loudness-target line
    IColor mDialog;      // dialogue-presence band
    IColor mMarker;      // markers
    IColor mAlertLow;    // ticks of the Min alerts of IL, SL and ML
    IColor mAlertHigh;   // ticks of the Max, range and peak alerts
    bool operator==(const LineColors&) const = default;
  };

  // The time factor of a time-scale index (the plot spans 30 s x the factor, that is
  // floor(300 x factor + 0.5) records); any index outside 0..17 gives 1.0.
  static double TimeFactorOf(int index);

  // history and memory are the plug-in's running and stored lists (memory may be null);
  // plugLock is the plug-in's mutex, the plug-in's own when null and a plug-in is given.
  IGraphControl(IPlugBase* plug, IRECT rect, int commandId, double scale, int blendMethod,
                const HistoryList* history = nullptr, const HistoryList* memory = nullptr,
                std::recursive_mutex* plugLock = nullptr);
  ~IGraphControl() override;

  // The action codes the gestures send (the handler's meaning in brackets).
  enum Action {
    kActionNone = 0,        // no gesture since the last one was taken
    kActionStopScroll = 1,  // drag or control-wheel while scrolling
    kActionTimeUp = 2,      // wheel forward: a longer span
    kActionTimeDown = 3,
    kActionRangeUp = 4,  // vertical drag downward
    kActionRangeDown = 5,
    kActionWiden = 6,  // shift-wheel forward
    kActionNarrow = 7,
  };

  void Rescale(double scaleX, double scaleY) override;
  void HandleMouseDown(int x, int y, IMouseMod* mod) override;
  void HandleMouseUp(int x, int y, IMouseMod* mod) override;
  void HandleMouseDrag(int x, int y, int dX, int dY, IMouseMod* mod) override;
  void HandleDoubleClick(int /*x*/, int /*y*/, IMouseMod* /*mod*/) override {}
  void HandleMouseWheel(int x, int y, IMouseMod* mod, int d) override;
  void HandleMouseOver(int x, int y, IMouseMod* mod) override;
  void HandleMouseOut() override;
  // Keeps both lists and copies the frame's view state under the plug-in mutex, draws
  // (DrawGraph) without it, and ends the Keeps under it again; its result is DrawGraph's. A
  // hidden graph draws nothing.
  bool Draw(IGraphics* graphics) override;
  // The graph draws outside its rectangle: the label column and unit text to its left, the
  // time labels above it.
  IRECT PaintBounds(IGraphics* graphics) override;
  bool DrawsWithoutPlugLock() const override { return true; }

  // The text colour and unscaled label size (the readout text is two sizes larger), the grid
  // colours and the unit shown under the label column (null: none); then the layout and
  // MarkDirty(true).
  void SetLabelStyle(const IColor& textColor, int labelSize, const IColor& gridColor,
                     const IColor& frameColor, const IColor& fineGridColor,
                     const std::string* unitText);
  // The level scale from the loudness meter's maximum and minimum levels (whole decibels after
  // refOffset, grid steps by range), the target line at targetLevel - refOffset, the widths of
  // the PLR and PSR limit bands around the middle of the range, the label mode, and a fresh
  // distribution of one bin per dB of the unrounded range. Then MarkDirty(true).
  void SetScale(double refOffset, double maxLevel, double minLevel, double targetLevel,
                double plrMinLevel, double psrMinLevel, int scaleLabelMode);
  // The five zone colours (stored at alpha 128), the four zone boundaries (absolute levels,
  // placed on the scale set last) and the single colours. Then MarkDirty(true).
  void SetZones(const IColor zoneColors[kNumZones], const double splitLevels[kNumSplits],
                const LineColors& colors);
  // mTimeFactor from the time-scale index; then MarkDirty(true).
  void SetTimeScale(int index);
  // The distribution mode (0 off) and the layout it needs; then MarkDirty(true).
  void SetDistributionMode(int mode);
  // The plot, overview, label, distribution and distribution-inner rectangles from the control
  // rectangle, the GUI scale, the label size and the distribution mode.
  void ComputeLayout();
  // The fraction of the plot height at which a shown level lies (0 bottom, 1 top); 0 for a
  // scale without height.
  double PositionOf(double level) const;
  // The view window of the frame being drawn (or of the state now, outside a pass).
  GraphViewWindow ViewWindow() const;
  // Grid lines, labels and unit text; true.
  bool DrawScaleLabels(IGraphics* g, bool withDistribution);
  // The zone background of the plot (and of the distribution strip); true.
  bool DrawLevelZones(IGraphics* g, bool withDistribution);
  // The distribution bins over the view window (frame first), and their outline on the two
  // strip contexts; FinishDistribution fills and strokes them.
  void DrawDistribution(const GraphViewWindow& w, cairo_t* outline, cairo_t* area);
  void FinishDistribution(cairo_t* outline, cairo_t* area);
  void DrawReadoutBox(IGraphics* g, const GraphViewWindow& w);
  void DrawOverview(IGraphics* g, const GraphViewWindow& w);
  // Composites a surface of dest's size at dest.
  void BlitSurface(IGraphics* g, const IRECT* dest, cairo_surface_t* surface);

  // mScroll := on; stopping freezes the view at the current record count.
  void SetScroll(int on);
  // Both view ends to 0 and the hover readout off, after the history was emptied.
  void ResetView();
  // Stores the action code, sends mCommandId to the plug-in's HandleParamChange, which reads
  // mActionCode during the call, and clears the code again.
  void SendAction(int code);

  IRECT mPlotRect;
  IRECT mOverviewRect;
  IRECT mLabelRect;      // dB labels, left of the control's rectangle
  IRECT mDistRect;       // distribution strip left of the plot (negative width when off)
  IRECT mDistInnerRect;  // the strip's drawing area
  int mLabelSize = 10;
  int mReadoutSize = 12;
  int mLabelSizeScaled = 10;
  int mReadoutSizeScaled = 12;
  IColor mTextColor = ColorBlack;
  IText mLabelText;
  IText mReadoutText;
  IColor mFrameColor = IColor(255, 127, 127, 127);
  IColor mFineGridColor = IColor(255, 127, 127, 127);
  IColor mGridColor = ColorBlack;
  double mTargetLevel = -18.0;  // loudness target minus reference offset
  double mPLRMinLevel = 12.0;
  double mPSRMinLevel = 12.0;
  double mMaxLevel = 6.0;  // shown level at the top of the plot
  double mMinLevel = -60.0;
  double mSplitLevels[kNumSplits] = {0.0, -6.0, -12.0, -24.0};  // zone edges, offset applied
  double mRange = 66.0;
  double mMidLevel = -27.0;  // centre line of the PLR and PSR bands
  double mTargetPos = 0.0;
  double mPLRLowPos = 0.0, mPLRHighPos = 0.0;
  double mPSRLowPos = 0.0, mPSRHighPos = 0.0;
  double mSplitPos[kNumSplits] = {};
  double mMajorStep = 12.0, mMinorStep = 6.0;
  double mRefOffset = 0.0;
  std::string mUnitText;
  IColor mZoneColors[kNumZones];
  LineColors mColors;
  int mScaleLabelMode = 0;
  std::vector<int> mDistBins;  // one per dB from mMinLevel up; counted while drawing
  int mDistBinCount = 0;

  int mCommandId = -1;
  double mGuiScale = 1.0;
  int mActionCode = kActionNone;
  double mTimeFactor = 0.5;  // the plot spans 30 s x this
  int mDistributionMode = 0;
  int mScroll = 1;
  int mShowIL = 0;
  int mShowSL = 0;
  int mShowML = 0;
  int mShowLRA = 0;
  int mShowPLR = 0;
  int mShowPSR = 0;
  int mShowAlertLM = 0;
  int mShowAlertPeak = 0;
  int mShowAlertRange = 0;
  int mShowLoudnessTarget = 0;
  int mShowDialogPresence = 0;
  int mShowMemory = 0;
  int mFrozenEnd = 0;  // the view anchor: record count when scrolling stopped
  int mViewEnd = 0;    // one past the newest record shown while stopped
  int mMouseX = -1;
  int mMouseY = -1;
  bool mHover = false;
  const HistoryList* mHistoryList = nullptr;
  const HistoryList* mMemoryList = nullptr;
  bool mDragHorizontal = false;
  bool mDragVertical = false;
  std::recursive_mutex* mPlugMutex = nullptr;
  // Both lists as a pass reads them, kept from its start to its end.
  KeptHistory mKeptHistory;
  KeptHistory mKeptMemory;

  // What a pass reads of the state that other threads change, copied under the mutex.
  struct FrameState {
    HistoryList::ReadView history;
    HistoryList::ReadView memory;
    bool haveMemory = false;
    unsigned historyRevision = 0;
    unsigned memoryRevision = 0;
    int scroll = 1;
    int frozenEnd = 0;
    int viewEnd = 0;
    int mouseX = -1;
    int mouseY = -1;
    bool hover = false;
  };
  FrameState mFrame;

  // The plot surfaces, kept across frames.
  GraphSurfaces mSurfaces;
  // The records' times and flags, kept across frames.
  HistorySummary mHistorySummary;
  HistorySummary mMemorySummary;
  std::vector<uint16_t> mOverviewColumns;  // flags per overview column, one frame's

  // The overview strip but its window box changes only with the records and the settings: its
  // pixels are kept with the pixels it was drawn over, and put back while both are the same.
  struct OverviewInputs {
    int n = 0, step = 0, mark = 0, plotLeft = 0;
    unsigned historyRevision = 0, generation = 0;
    IRECT strip;
    std::array<int, 7> shown{};
    std::array<double, 6> levels{};  // NaN never equals, so it always draws anew
    LineColors colors;
    IColor frame;
    int blendMethod = 0;
    float blendWeight = 0.0f;
    bool operator==(const OverviewInputs&) const = default;
  };
  struct KeptOverview {
    OverviewInputs inputs;
    IRECT area;  // the back-buffer pixels the strip may touch
    std::vector<uint32_t> under;  // area's pixels before the strip was drawn, row by row
    std::vector<uint32_t> drawn;  // and after
    bool kept = false;
  };
  KeptOverview mKeptOverview;
  // The strip's frame, markers, bands, ticks and curve (without the window box).
  void DrawOverviewStrip(IGraphics* g, const GraphViewWindow& w, int n);

  // Everything the zone background and the curve surfaces are drawn from: a frame whose inputs
  // equal those of the surfaces kept composites them again instead of drawing them.
  struct ZoneInputs {
    int w = 0, h = 0, stripW = 0, stripH = 0;
    unsigned generation = 0;
    IColor zones[kNumZones];
    double splits[kNumSplits] = {};
    bool operator==(const ZoneInputs&) const = default;
  };
  struct CurveInputs {
    int start = 0, end = 0, step = 0, span = 0;
    int64_t tNewest = 0;
    unsigned historyRevision = 0, memoryRevision = 0;
    int memoryCount = 0;
    int w = 0, h = 0, distW = 0, distH = 0;
    IRECT dist;  // the distribution's drawing area within the strip
    unsigned generation = 0;
    std::array<int, 9> shown{};
    std::array<double, 12> levels{};  // NaN never equals, so it always draws anew
    LineColors colors;
    IColor zones[kNumZones];
    bool operator==(const CurveInputs&) const = default;
  };
  CurveInputs CurveInputsOf(const GraphViewWindow& w) const;
  // The walks over every record take whole blocks of the summary where they can (off: record
  // by record, the same pixels; for the checks that both agree).
  bool mWalkByBlocks = true;
  // Counts the set-up calls, which may change what the kept surfaces show.
  unsigned mSettingsGeneration = 0;
  ZoneInputs mZoneInputs;
  bool mZonesKept = false;
  CurveInputs mCurveInputs;
  bool mCurvesKept = false;
  bool mCurvesAnySegment = false;  // the kept curves drew a segment
  bool mCurvesStrip = false;       // the kept curves include the distribution strip
  bool mCurvesPending = false;     // layers started and not yet composited
  std::unique_ptr<GraphWorkers> mWorkers;  // made at the first frame that draws curves

 protected:
  // Draws the whole graph from mFrame, both lists kept; called without the mutex. Returns
  // false when the pass stopped at a record out of time order.
  virtual bool DrawGraph(IGraphics* graphics);
  // The records reached through the frame's views.
  const HistoryRecord* Rec(int i) const { return mFrame.history.At(i); }
  const HistoryRecord* Mem(int i) const {
    return mFrame.haveMemory ? mFrame.memory.At(i) : nullptr;
  }
  const RecordSummary& Sum(int i) const { return *mHistorySummary.At(i); }
  // The history summary's block at record i for a walk over [from, to) (none while the walks
  // go record by record).
  const SummaryBlock* WholeBlockAt(int i, int from, int to, int* size) const {
    if (!mWalkByBlocks) {
      *size = 1;
      return nullptr;
    }
    return mHistorySummary.WholeBlockAt(i, from, to, size);
  }
  const RecordSummary* MemSum(int i) const {
    return mFrame.haveMemory ? mMemorySummary.At(i) : nullptr;
  }
  // The frame state from the members and lists (under the mutex).
  void TakeFrameState();
  // The view end of a move by delta records, kept within [lowest, mFrozenEnd].
  int ClampViewEnd(int end) const;

 private:
  void DrawTimeAxis(IGraphics* g, const GraphViewWindow& w, bool* inOrder);
  void DrawTicksAndMarkers(IGraphics* g, const GraphViewWindow& w, bool* inOrder);
  void DrawCurves(IGraphics* g, const GraphViewWindow& w);
  // Starts drawing the curve, band and distribution layers of the window into their surfaces
  // on the workers, unless the surfaces kept show them already.
  void StartCurves(const GraphViewWindow& w);
  // Waits for the layers started and composites each group into its bottom surface (kBands,
  // kStripArea), in the editor's byte order.
  void FinishCurves();
  // One job of a frame's layers (the job table of the layers' file).
  void DrawLayer(int job, const GraphViewWindow& w);
  // The second curve, memory curve, area or stroke layer, within the given rows of the plot,
  // into its cleared surface; false when the layer is not shown (the surface stays clear).
  bool DrawCurveLayer(cairo_surface_t* surface, const GraphViewWindow& w, int layer,
                      GraphSurfaces::Rows rows);
  // The path of the main curve (ML when momentary, else SL), of its area or of the memory
  // curve over the window.
  void WalkCurve(cairo_t* cr, const GraphViewWindow& w, bool momentary, bool area,
                 bool memory) const;
  // The LRA, dialogue, PLR and PSR bands, filled.
  void DrawBands(cairo_t* cr, const GraphViewWindow& w) const;
  // Whether the window draws a curve segment (the limit lines go with the curves).
  bool AnySegment(const GraphViewWindow& w) const;
  void DrawILLine(IGraphics* g, const GraphViewWindow& w);
  void DrawHLine(IGraphics* g, const IColor& colour, double pos, int thickness);
  // The plot pixel x of a record time.
  int XOf(const GraphViewWindow& w, int64_t t) const;
};
