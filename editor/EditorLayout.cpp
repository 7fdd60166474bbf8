#include "editor/EditorLayout.h"

#include <cstdio>

#include "controls/IBitmapControlExt.h"
#include "controls/IBitmapControl_SVG1.h"
#include "controls/IControlClick.h"
#include "controls/IDynaMeterControl.h"
#include "controls/IGraphControl.h"
#include "controls/IMeterControl.h"
#include "controls/IParameterButton_SVG1.h"
#include "controls/IParameterButton_SVG1Stepped.h"
#include "controls/IRadioButtonsControl7_SVG1.h"
#include "controls/ISwitchControl_SVG1.h"
#include "controls/ITextControl_SVG1.h"
#include "framework/graphics/IGraphics.h"
#include "plugin/Korvanelle.h"

namespace {

constexpr double kImageResolution = 3.0;
constexpr int kMaxTooltip = 79;
const IColor kWhite(255, 255, 255, 255);

// Image resources: id, file.
constexpr int kImageReadoutLed = 110;
constexpr int kImageBackground = 112;

// The page lists, in the order of mSetupPageLists.
enum PageList { kMeterViewList = 0, kGraphViewList = 1 };

// A rectangle given as left, top, width and height at GUI scale 1.0, in the edge form the
// control constructors take.
IRECT Box(int left, int top, int width, int height) {
  return IRECT(left, top, left + width, top + height);
}

class Builder {
 public:
  Builder(Korvanelle* plug, IGraphics* graphics) : mPlug(plug), mGraphics(graphics) {}

  IStyleSet* Style(int k) const {
    const auto& sets = mPlug->mStyleSets;
    return k >= 0 && static_cast<std::size_t>(k) < sets.size() ? sets[static_cast<std::size_t>(k)].get()
                                                              : nullptr;
  }

  // Appends the control, gives it its tooltip (at most 79 characters) and its page list.
  int Add(IControl* control, const char* tooltip = nullptr, int pageList = -1) {
    const int idx = mGraphics->AppendControl(control);
    if (tooltip) {
      if (IControl* c = mGraphics->GetControl(idx)) c->mTooltip = std::string(tooltip).substr(0, kMaxTooltip);
    }
    if (pageList >= 0) mPlug->mSetupPageLists[pageList].push_back(idx);
    return idx;
  }

  int Text(int style, int left, int top, int width, int height, const char* text,
           const char* tooltip = nullptr, int pageList = -1) {
    return Add(new ITextControl_SVG1(mPlug, Box(left, top, width, height), Style(style), text),
               tooltip, pageList);
  }

  int Panel(int style, int left, int top, int width, int height, int pageList = -1) {
    return Add(new IBitmapControl_SVG1(mPlug, Box(left, top, width, height), Style(style)),
               nullptr, pageList);
  }

  Korvanelle* mPlug;
  IGraphics* mGraphics;
};

// The hidden "OUT:" value boxes, the background image and the export trigger.
void BuildHeader(Builder& b) {
  Korvanelle* plug = b.mPlug;
  IGraphics* g = b.mGraphics;
  ControlIndices& idx = plug->mControlIdx;
  IImage bg = g->LoadBitmapResource(kImageBackground, "resources/img/bg.png", 1, false);
  idx.mBackgroundControlIdx = b.Add(new IBitmapControlExt(plug, 0, 0, &bg, 0));

  // One box per output parameter, in parameter order; the index table follows the order in
  // which the outputs are written.
  static constexpr int kOutEntryOfParam[ControlIndices::kNumOut] = {0, 1, 2,  3,  4,  5,  8,  6,  7,
                                                                    9, 10, 11, 12, 13, 14, 15, 16, 17};
  for (int i = 0; i < ControlIndices::kNumOut; ++i) {
    const int param = kOut_IL + i;
    const int c = b.Add(new IParameterButton_SVG1(plug, Box(0, 0, 64, 24), param, b.Style(42)));
    idx.mOutControlIdx[kOutEntryOfParam[i]] = c;
    g->HideParamControls(param, true);
  }

  // The automatic export's trigger: no rectangle, never drawn, fired by the audio block.
  plug->mTriggerControlIdx = b.Add(new ISwitchControl_SVG1(plug, IRECT(0, 0, 0, 0), kTrigger, nullptr));
  plug->mAutoExportPending = false;

  b.Text(51, 342, 3, 64, 12, "Pre-Gain");
  idx.mPreGainControlIdx = b.Add(
      new IParameterButton_SVG1Stepped(plug, Box(340, 18, 64, 24), kPreGain, b.Style(69)),
      "Adds pre-gain to audio");
  b.Text(51, 406, 30, 64, 12, "dB");
}

// The six readout cells: IL, SL, ML on the left; time, range and peak on the right.
void BuildReadoutPanel(Builder& b) {
  Korvanelle* plug = b.mPlug;
  ControlIndices& idx = plug->mControlIdx;
  const char* const* units = Korvanelle::UnitStringTable;

  idx.mReadoutPanelControlIdx = b.Panel(21, 6, 54, 292, 316);
  idx.mILPanelControlIdx = b.Panel(10, 16, 64, 134, 92);
  b.Panel(12, 16, 166, 134, 92);
  b.Panel(14, 16, 268, 134, 92);
  b.Panel(20, 154, 64, 134, 92);
  b.Panel(16, 154, 166, 134, 92);
  b.Panel(18, 154, 268, 134, 92);
  b.Panel(92, 24, 88, 120, 42);
  idx.mDialogFrameControlIdx = b.Panel(105, 24, 88, 120, 42);
  b.Panel(93, 24, 190, 120, 42);
  b.Panel(94, 24, 292, 120, 42);
  b.Panel(95, 162, 88, 120, 42);
  b.Panel(96, 162, 190, 120, 42);
  b.Panel(97, 162, 292, 120, 42);

  // The texts that depend on the settings at build time.
  std::snprintf(plug->mNoValueText, sizeof plug->mNoValueText, "%s", "---");
  const int unitMode = static_cast<int>(plug->mSettingValues[kUnitMode]);
  const int rangeMode = static_cast<int>(plug->mSettingValues[kLRange_mode]);
  const int peakMode = static_cast<int>(plug->mSettingValues[kTruePeak_mode]);
  const bool absolute = plug->mSettingValues[kRefOffset] == 0.0;
  char loudnessUnit[20], rangeUnit[20], peakUnit[20];
  std::snprintf(loudnessUnit, sizeof loudnessUnit, "%s%s", units[unitMode], units[absolute ? 3 : 4]);
  std::snprintf(rangeUnit, sizeof rangeUnit, "%s", units[6 + unitMode]);
  std::snprintf(peakUnit, sizeof peakUnit, "%s%s", units[0], units[peakMode == 1 ? 5 : 3]);
  const char* none = plug->mNoValueText;

  idx.mILCaptionControlIdx = b.Text(86, 24, 64, 120, 20, "Integrated (IL)");
  idx.mSLCaptionControlIdx = b.Text(87, 24, 166, 120, 20, "Short Term (SL)");
  idx.mMLCaptionControlIdx = b.Text(88, 24, 268, 120, 20, "Momentary (ML)");
  idx.mTimeCaptionControlIdx = b.Text(89, 162, 64, 120, 20, "Time");
  idx.mRangeCaptionControlIdx = b.Text(90, 162, 166, 120, 20, units[13 + rangeMode]);
  idx.mPeakCaptionControlIdx = b.Text(91, 162, 268, 120, 20, units[11 + peakMode]);
  idx.mILValueControlIdx = b.Text(9, 32, 96, 96, 24, none);
  b.Add(new IControlClick(plug, Box(32, 96, 96, 24), kCmdResetAlertsIL),
        "Integrated (Program) Loudness (in Dialog mode: IL Dialog),click to reset alerts");
  idx.mSLValueControlIdx = b.Text(11, 32, 198, 96, 24, none);
  b.Add(new IControlClick(plug, Box(32, 198, 96, 24), kCmdResetAlertsSL),
        "Short Term Loudness, Click to reset alerts");
  idx.mMLValueControlIdx = b.Text(13, 32, 300, 96, 24, none);
  b.Add(new IControlClick(plug, Box(32, 300, 96, 24), kCmdResetAlertsML),
        "Momentary Loudness, (in Dialog mode: dialog percentage),click to reset alerts");
  idx.mTimeValueControlIdx =
      b.Text(19, 168, 97, 104, 24, "00:00:00.0", "Time format: elapsed/time code/system time");
  idx.mRangeValueControlIdx = b.Text(15, 168, 198, 96, 24, none);
  b.Add(new IControlClick(plug, Box(168, 198, 96, 24), kCmdResetAlertsRange),
        "LRA/PLR/PSR, (in Dialog mode: LRA Dialog),click to reset alerts");
  idx.mPeakValueControlIdx = b.Text(17, 168, 300, 96, 24, none);
  b.Add(new IControlClick(plug, Box(168, 300, 96, 24), kCmdResetAlertsPeak),
        "Max. True Peak,click to reset alerts");
  idx.mILSubValueControlIdx = b.Text(71, 24, 137, 72, 14, none, "Integrated Loudness");
  if (IControl* c = b.mGraphics->GetControl(idx.mILSubValueControlIdx)) c->SetHidden(true);
  idx.mSLMaxControlIdx = b.Text(71, 24, 239, 72, 14, none, "Max. Short Term Loudness");
  idx.mMLMaxControlIdx = b.Text(72, 24, 341, 72, 14, none, "Max. Momentary Loudness");
  idx.mRangeSubValueControlIdx = b.Text(73, 160, 239, 72, 14, none, "PSR/PLR, (in Dialog mode: LRA)");
  idx.mILAlertCountControlIdx = b.Text(75, 14, 117, 32, 10, none);
  idx.mSLAlertCountControlIdx = b.Text(76, 14, 219, 32, 10, none);
  idx.mPeakAlertCountControlIdx = b.Text(77, 150, 321, 32, 10, none);
  idx.mRangeLowControlIdx = b.Text(78, 160, 220, 32, 10, none);
  idx.mRangeHighControlIdx = b.Text(79, 245, 220, 32, 10, none);
  idx.mILUnitControlIdx = b.Text(80, 106, 136, 46, 16, loudnessUnit);
  idx.mSLUnitControlIdx = b.Text(81, 106, 238, 46, 16, loudnessUnit);
  idx.mMLUnitControlIdx = b.Text(82, 106, 340, 46, 16, loudnessUnit);
  idx.mTimeFormatControlIdx = b.Text(83, 199, 136, 80, 16, "hh:mm:ss.s");
  idx.mRangeUnitControlIdx = b.Text(84, 242, 238, 46, 16, rangeUnit);
  idx.mPeakUnitControlIdx = b.Text(85, 242, 340, 46, 16, peakUnit);

  IImage led = b.mGraphics->LoadBitmapResource(kImageReadoutLed, "resources/img/readoutLED.png", 4, false);
  idx.mILLedControlIdx = b.Add(new IBitmapControlExt(plug, 30, 92, &led, 0));
  idx.mSLLedControlIdx = b.Add(new IBitmapControlExt(plug, 30, 194, &led, 0));
  idx.mMLLedControlIdx = b.Add(new IBitmapControlExt(plug, 30, 296, &led, 0));
  idx.mRangeLedControlIdx = b.Add(new IBitmapControlExt(plug, 168, 194, &led, 0));
  idx.mPeakLedControlIdx = b.Add(new IBitmapControlExt(plug, 168, 296, &led, 0));
}

// The limiter's ceiling unit (the rest of the loudness-match and limiter strip comes with its
// controls).
void BuildLimiterStrip(Builder& b) {
  const int peakMode = static_cast<int>(b.mPlug->mSettingValues[kTruePeak_mode]);
  char peakUnit[20];
  std::snprintf(peakUnit, sizeof peakUnit, "%s%s", Korvanelle::UnitStringTable[0],
                Korvanelle::UnitStringTable[peakMode == 1 ? 5 : 3]);
  b.Text(22, 191, 376, 30, 12, "Limiter");
  b.Add(new ISwitchControl_SVG1(b.mPlug, Box(192, 397, 26, 24), kEnableLimiter, b.Style(27)),
        "Enable Peak/TP Limiter");
  b.Add(new IParameterButton_SVG1Stepped(b.mPlug, Box(222, 395, 48, 24), kPeak_Limit, b.Style(70)),
        "Peak/TP limiter ceiling");
  b.mPlug->mControlIdx.mCeilingUnitControlIdx = b.Text(108, 271, 407, 30, 12, peakUnit);
}

// The loudness bars, the range bar and the ten channel peak bars.
void BuildMeterView(Builder& b) {
  Korvanelle* plug = b.mPlug;
  int* meters = plug->mControlIdx.mMeterControlIdx;
  b.Panel(35, 324, 54, 476, 370, kMeterViewList);
  meters[ControlIndices::kSLMeter] =
      b.Add(new IMeterControl(plug, Box(376, 64, 32, 354), kCmdResetAlertsSL, 0), nullptr, kMeterViewList);
  meters[ControlIndices::kMLMeter] =
      b.Add(new IMeterControl(plug, Box(416, 64, 32, 354), kCmdResetAlertsML, 0), nullptr, kMeterViewList);
  meters[ControlIndices::kRangeBar] =
      b.Add(new IDynaMeterControl(plug, Box(456, 64, 32, 354), 0), nullptr, kMeterViewList);
  for (int i = 0; i < 10; ++i) {
    meters[ControlIndices::kFirstPeakMeter + i] = b.Add(
        new IMeterControl(plug, Box(544 + 24 * i, 64, 16, 354), kCmdResetAlertsPeakMeter, 0), nullptr,
        kMeterViewList);
  }
}

// The history graph with its panel.
void BuildGraphView(Builder& b) {
  Korvanelle* plug = b.mPlug;
  b.Panel(35, 324, 80, 468, 344, kGraphViewList);
  auto* graph = new IGraphControl(plug, Box(360, 94, 432, 328), kCmdGraphMouseAction, plug->GUIScale().mScaleX,
                                  0, &plug->mHistory, &plug->mStoredHistory, &plug->mPlugLock);
  plug->mGraphControlIdx = b.Add(graph, nullptr, kGraphViewList);
  graph->SetScroll(plug->mGraphScroll);
}

// The row of set-up page tabs.
void BuildSetupTabs(Builder& b) {
  IStyleSet* styles[IRadioButtonsControl7_SVG1::kNumStyles] = {};
  b.mPlug->mControlIdx.mSetupTabsControlIdx =
      b.Add(new IRadioButtonsControl7_SVG1(b.mPlug, Box(320, 372, 448, 24), kSetupPage, styles));
}

void Rescale(Korvanelle* plug, IGraphics* graphics) {
  const IPlugGUIScale& scale = plug->GUIScale();
  graphics->mScaleX = scale.mScaleX;
  graphics->mScaleY = scale.mScaleY;
  graphics->mBitmapScaleX = kImageResolution;
  graphics->mBitmapScaleY = kImageResolution;
  graphics->RescaleControls(static_cast<int>(scale.mBaseWidth), static_cast<int>(scale.mBaseHeight),
                            scale.mScaleX, scale.mScaleY);
}

}  // namespace

void BuildControlStyles(Korvanelle* /*plug*/) {}

void BuildEditorLayout(Korvanelle* plug, IGraphics* graphics, int mode) {
  if (!plug || !graphics) return;
  if (mode == 1) {
    graphics->PurgeScaledBitmaps();
    Rescale(plug, graphics);
    return;
  }
  if (mode != 0) return;

  if (plug->mLogExportPath.empty()) plug->mLogExportPath = plug->mProductFolder;
  for (auto& list : plug->mSetupPageLists) list.clear();
  plug->mControlIdx = ControlIndices{};
  plug->mGraphControlIdx = -1;
  plug->mTriggerControlIdx = -1;
  graphics->AddBackgroundPanel(&kWhite);
  graphics->mHandleMouseOver = true;
  graphics->PurgeScaledBitmaps();
  const IPlugGUIScale& scale = plug->GUIScale();
  graphics->mScaleX = scale.mScaleX;
  graphics->mScaleY = scale.mScaleY;
  graphics->mBitmapScaleX = kImageResolution;
  graphics->mBitmapScaleY = kImageResolution;

  Builder b(plug, graphics);
  BuildHeader(b);
  BuildReadoutPanel(b);
  BuildLimiterStrip(b);
  BuildMeterView(b);
  BuildGraphView(b);
  BuildSetupTabs(b);

  Rescale(plug, graphics);
}
