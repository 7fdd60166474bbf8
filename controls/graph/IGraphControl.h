#pragma once
// IGraphControl: the history graph of the graph view. It reads the plug-in's running history
// (mHistoryList) and its stored copy (mMemoryList) through pointers it does not own. The audio
// thread appends to the running list under the plug-in mutex, so a drawing pass holds that
// mutex from start to end and a Keep on both lists: an emptying asked for meanwhile waits until
// the pass is over.
//
// The view either follows the newest record (mScroll 1) or stands still (mScroll 0) with its
// newest shown record at mViewEnd, which stays within the record count mFrozenEnd taken when
// scrolling stopped. The control has no parameter: MarkDirty(true) only marks it for painting.
#include <mutex>

#include "framework/graphics/IControl.h"

class HistoryList;

class IGraphControl : public IControl {
 public:
  // The action codes of SendAction that the control itself sends.
  static constexpr int kActionHover = 8;

  // history and memory are the plug-in's running and stored lists (memory may be null);
  // plugLock is the plug-in's mutex, the plug-in's own when null and a plug-in is given.
  IGraphControl(IPlugBase* plug, IRECT rect, int commandId, double scale, int blendMethod,
                HistoryList* history = nullptr, HistoryList* memory = nullptr,
                std::recursive_mutex* plugLock = nullptr);

  void Rescale(double scaleX, double scaleY) override;
  void HandleDoubleClick(int /*x*/, int /*y*/, IMouseMod* /*mod*/) override {}
  void HandleMouseOver(int x, int y, IMouseMod* mod) override;
  void HandleMouseOut() override;
  // Holds the plug-in mutex and a Keep on both lists around DrawGraph; its result is
  // DrawGraph's. A hidden graph draws nothing.
  bool Draw(IGraphics* graphics) override;

  // mScroll := on; stopping freezes the view at the current record count.
  void SetScroll(int on);
  // Both view ends to 0 and the hover readout off, after the history was emptied.
  void ResetView();
  // Stores the action code, sends mCommandId to the plug-in's HandleParamChange, which reads
  // mActionCode during the call, and clears the code again.
  void SendAction(int code);

  int mCommandId = -1;
  double mGuiScale = 1.0;
  int mActionCode = 0;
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
  HistoryList* mHistoryList = nullptr;
  HistoryList* mMemoryList = nullptr;
  std::recursive_mutex* mPlugMutex = nullptr;

 protected:
  // Draws the plot; called with the plug-in mutex held and both lists kept. For now: the
  // outline, the record count and the short-term loudness of the shown records as a line.
  virtual bool DrawGraph(IGraphics* graphics);
};
