#pragma once
// IGraphControl: the history graph of the graph view. It reads the plug-in's running history
// and its stored copy (the memory) through pointers it does not own. The audio thread appends
// to the running list under the plug-in mutex. A drawing pass takes that mutex only to keep
// both lists and copy what the frame needs of the view (KeptGraphLists); it then draws without
// the mutex, since kept records neither change nor go, and takes the mutex once more to let
// the lists go. The curve layers are
// drawn by a few worker threads during the pass, which waits for them before it ends (they
// read the kept records and the control's settings, as the pass itself does), and kept until
// what they show changes.
//
// The control is reached through its operations only: the settings (GraphSettings), the view
// (GraphViewState) and the layout (GraphLayout) are values of their own, each changed through
// the operations below, which keep them whole and mark the control dirty. The control has no
// parameter: MarkDirty(true) only marks it for painting. A gesture that would change a setting
// stores its action code and sends the graph's command; the handler reads the code
// (ActionCode) and writes the result back through the set-up operations.
#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

#include "controls/graph/GraphCurveLayers.h"
#include "controls/graph/GraphDistribution.h"
#include "controls/graph/GraphGrid.h"
#include "controls/graph/GraphKeptPixels.h"
#include "controls/graph/GraphLayout.h"
#include "controls/graph/GraphOverview.h"
#include "controls/graph/GraphPass.h"
#include "controls/graph/GraphRecords.h"
#include "controls/graph/GraphSettings.h"
#include "controls/graph/GraphSurfaces.h"
#include "controls/graph/GraphViewState.h"
#include "controls/graph/HistorySummary.h"
#include "framework/graphics/IControl.h"
#include "history/HistoryList.h"

class IGraphControl : public IControl {
 public:
  // The action codes of SendAction that the control itself sends.
  static constexpr int kActionHover = 8;
  static constexpr int kNumZones = kvgraph::kNumZones;
  static constexpr int kNumSplits = kvgraph::kNumSplits;
  static constexpr int kNumTimeScales = kvgraph::kNumTimeScales;

  // The graph's single colours, as SetZones takes them.
  using LineColors = GraphLineColours;

  // The time factor of a time-scale index (the plot spans 30 s x the factor, that is
  // floor(300 x factor + 0.5) records); any index outside 0..17 gives 1.0.
  static double TimeFactorOf(int index) { return GraphSettings::TimeFactorOf(index); }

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
  // Keeps both lists and copies the frame's view under the plug-in mutex, draws (DrawGraph)
  // without it, and lets the lists go under it again; its result is DrawGraph's. A hidden
  // graph draws nothing.
  bool Draw(IGraphics* graphics) override;
  // The graph draws outside its rectangle: the label column and unit text to its left, the
  // time labels above it.
  IRECT PaintBounds(IGraphics* graphics) override;
  bool DrawsWithoutPlugLock() const override { return true; }
  // A pass of the graph's area alone over the pixels beneath it kept last puts back its kept
  // frame or grid and zones first.
  bool CoversWithKeptPixels(IGraphics* graphics, const IRECT& area, std::uint64_t beneath) override;
  // What a frame is drawn from: the set-up, the curves shown, both lists' counts and revisions
  // and the view, as a pass would take them now (the editor asks under the plug-in mutex, under
  // which the lists change). A frame between two records is then not painted at all.
  bool DescribeLook(ControlLook* look) override;

  // ---- Set-up, each followed by MarkDirty(true) ----
  // The text colour and unscaled label size (the readout text is two sizes larger), the grid
  // colours and the unit shown under the label column (null: none); then the layout.
  void SetLabelStyle(const IColor& textColor, int labelSize, const IColor& gridColor,
                     const IColor& frameColor, const IColor& fineGridColor,
                     const std::string* unitText);
  // The level scale from the loudness meter's maximum and minimum levels (whole decibels after
  // refOffset, grid steps by range), the target line at targetLevel - refOffset, the widths of
  // the PLR and PSR limit bands around the middle of the range, the label mode, and a fresh
  // distribution of one bin per dB of the unrounded range.
  void SetScale(double refOffset, double maxLevel, double minLevel, double targetLevel,
                double plrMinLevel, double psrMinLevel, int scaleLabelMode);
  // The five zone colours (stored at alpha 128), the four zone boundaries (absolute levels,
  // placed on the scale set last) and the single colours.
  void SetZones(const IColor zoneColors[kNumZones], const double splitLevels[kNumSplits],
                const LineColors& colors);
  // The span of a time-scale index.
  void SetTimeScale(int index);
  // The distribution mode (0 off) and the layout it needs.
  void SetDistributionMode(int mode);
  // One curve, band, line or tick switch: the setting's value (0 off).
  void ShowCurve(GraphCurve curve, int value);

  // ---- The view ----
  // Scrolling on or off; stopping freezes the view at the current record count.
  void SetScroll(int on);
  // Both view ends to 0 and the hover readout off, after the history was emptied.
  void ResetView();
  // The stopped view moved by delta records (newer for a positive delta), within the records
  // there were when scrolling stopped, as the gestures move it.
  void MoveView(int delta);

  // Stores the action code, sends the graph's command to the plug-in's HandleParamChange,
  // which reads ActionCode() during the call, and clears the code again.
  void SendAction(int code);
  int ActionCode() const { return mActionCode; }
  int CommandId() const { return mCommandId; }

  const GraphSettings& Settings() const { return mSettings; }
  const GraphViewState& View() const { return mView; }
  const GraphLayout& Layout() const { return mLayout; }
  // The distribution bins as the last pass counted them.
  const GraphDistribution& Distribution() const { return mDistribution; }
  const HistoryList* HistoryShown() const { return mHistoryList; }
  const HistoryList* MemoryShown() const { return mMemoryList; }
  std::recursive_mutex* PlugMutex() const { return mPlugMutex; }

  // ---- For the checks of the kept pictures ----
  // The surfaces kept from frame to frame and the summary of the running list.
  const GraphSurfaces& Surfaces() const { return mSurfaces; }
  const HistorySummary& Summary() const { return mHistorySummary; }
  // The walks over every record go record by record instead of taking whole blocks of the
  // summary (the same pixels).
  void WalkRecordByRecord(bool on) { mWalkByBlocks = !on; }
  // The main curve's zone colours are worked out for every pixel instead of taken from the
  // pixels rendered once (the same pixels).
  void PaintZonesPixelByPixel(bool on) { mCurves.PaintZonesPixelByPixel(on); }
  // A curve stroke drawn in half the plot takes every segment instead of leaving out those
  // beyond its rows (the same pixels).
  void StrokeEverySegment(bool on) { mCurves.StrokeEverySegment(on); }
  // The next pass draws every part anew instead of putting back what it kept; or the overview
  // strip alone.
  void DrawAnewNextPass();
  void DrawOverviewAnewNextPass() {
    mOverview.Forget();
    ++mForgets;
  }

 protected:
  // Draws the whole graph from the pass's records and view, both lists kept; called without
  // the mutex. Returns false when the pass stopped at a record out of time order.
  virtual bool DrawGraph(IGraphics* graphics);
  // The records of the pass being drawn (null outside a pass).
  const GraphRecords* PassRecords() const { return mPassRecords; }

 private:
  // The layout from the rectangle, the GUI scale, the label style and the distribution.
  void ComputeLayout();
  // Everything a whole frame is drawn from besides the pixels beneath it.
  struct FrameInputs {
    unsigned setups = 0;
    std::array<int, static_cast<std::size_t>(GraphCurve::kCount)> curves{};
    int historyCount = 0, memoryCount = 0;
    unsigned historyRevision = 0, memoryRevision = 0;
    int scroll = 0, frozenEnd = 0, viewEnd = 0, mouseX = 0, mouseY = 0;
    bool hover = false, walkByBlocks = true;
    int blendMethod = 0;
    float blendWeight = 0.0f;
    bool operator==(const FrameInputs&) const = default;
  };
  FrameInputs FrameInputsOf(const GraphRecords& records) const;
  // The same of the lists and the view as they are now.
  FrameInputs CurrentFrameInputs() const;
  FrameInputs FrameInputsOf(int historyCount, int memoryCount, unsigned historyRevision,
                            unsigned memoryRevision, const GraphViewState& view) const;
  // The graph's area of the back buffer when this paint covers it whole and nothing beyond it,
  // so that what the pass draws can be kept; empty otherwise.
  IRECT KeepableArea(IGraphics* graphics);
  // Whether the pixels beneath area are those kept in mUnder because they are the backdrop
  // numbered serial, as they were at the last keep.
  bool UnderKnown(const IRECT& area, std::uint64_t serial) const;
  // Whether the grid and zones kept over mUnder are those of the current set-up.
  bool GridKept() const;
  // The frame, drawn (keep: keeping the grid and zones it drew, or putting them back).
  bool DrawFrame(IGraphics* graphics, const GraphPass& pass, bool keep);
  // Marks a set-up that may change what the kept pictures show, and the control dirty.
  void SetUp();

  int mCommandId = -1;
  double mGuiScale = 1.0;
  int mActionCode = kActionNone;
  const HistoryList* mHistoryList = nullptr;
  const HistoryList* mMemoryList = nullptr;
  std::recursive_mutex* mPlugMutex = nullptr;

  GraphSettings mSettings;
  GraphLayout mLayout;
  GraphViewState mView;
  // Counts the set-up calls and layouts, which may change what the kept pictures show.
  unsigned mSetups = 0;
  // Counts the passes asked to draw anew, which the editor must paint whatever the look.
  unsigned mForgets = 0;
  // The last pass drew every record (it stopped at none out of time order).
  bool mLastPassWhole = true;

  // Of the pass being drawn: the lists kept for it, what it reads of them, and the view as it
  // was when they were kept.
  KeptGraphLists mKept;
  const GraphRecords* mPassRecords = nullptr;
  GraphViewState mPassView;

  // Kept across frames: the records' times and flags, the surfaces and the pictures drawn
  // into them or into the editor.
  HistorySummary mHistorySummary;
  HistorySummary mMemorySummary;
  bool mWalkByBlocks = true;
  GraphSurfaces mSurfaces;
  GraphZoneLayer mZones;
  GraphDistribution mDistribution;
  GraphCurveLayers mCurves;
  GraphOverview mOverview;
  // The graph's area of the back buffer beneath the graph at the last pass that kept it (and
  // the serial of the backdrop those pixels were, 0 when unknown), with the grid and zones
  // drawn over it (at the set-up count then) and the whole frame drawn last over it (its
  // inputs and result; its pixels once it was drawn twice from those inputs).
  GraphKeptPixels mUnder;
  std::uint64_t mUnderSerial = 0;
  GraphKeptPixels mGridDrawn;
  unsigned mGridSetups = 0;
  GraphKeptPixels mFrameDrawn;
  FrameInputs mFrameInputs;
  bool mFrameDrawnOnce = false;  // a frame was drawn over mUnder from mFrameInputs
  bool mFrameResult = true;
};

// The graph is no open struct: its parts are values of their own types that only their
// constructors and operations set (none is an aggregate, whose fields anyone may set), and what
// the control hands out of them is read-only.
static_assert(!std::is_aggregate_v<GraphSettings> && !std::is_aggregate_v<GraphScale> &&
              !std::is_aggregate_v<GraphZones> && !std::is_aggregate_v<GraphLabelStyle> &&
              !std::is_aggregate_v<GraphCurves> && !std::is_aggregate_v<GraphLayout> &&
              !std::is_aggregate_v<GraphViewState> && !std::is_aggregate_v<GraphDistribution> &&
              !std::is_aggregate_v<KeptGraphLists> && !std::is_aggregate_v<GraphRecords>);
// A drawing pass hands its parts to the drawing files read-only.
static_assert(std::is_same_v<decltype(GraphPass::layout), const GraphLayout&> &&
              std::is_same_v<decltype(GraphPass::settings), const GraphSettings&> &&
              std::is_same_v<decltype(GraphPass::records), const GraphRecords&> &&
              std::is_same_v<decltype(GraphPass::view), const GraphViewState&> &&
              std::is_same_v<decltype(GraphPass::blend), const IChannelBlend&>);
static_assert(
    std::is_same_v<decltype(std::declval<IGraphControl&>().Settings()), const GraphSettings&> &&
    std::is_same_v<decltype(std::declval<IGraphControl&>().View()), const GraphViewState&> &&
    std::is_same_v<decltype(std::declval<IGraphControl&>().Layout()), const GraphLayout&> &&
    std::is_same_v<decltype(std::declval<IGraphControl&>().Distribution()),
                   const GraphDistribution&>);
