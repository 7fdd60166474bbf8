// The display refresh: after a display setting changed, every readout unit and colour, the
// meter view (both scales, the loudness bars, the dynamics bar, the ten channel bars) and the
// history graph are set up again from the setting members, whatever setting triggered it, so
// the same settings always give the same editor. The controls are only marked dirty; nothing
// is drawn.
#include <algorithm>
#include <string>

#include "controls/graph/IGraphControl.h"
#include "editor/styles/MeterLook.h"
#include "editor/layout/EditorBuild.h"
#include "plugin/controller/EditorController.h"
#include "plugin/controller/MeterLevels.h"
#include "plugin/controller/UnitTextsOfSettings.h"

void EditorController::EndRefreshHold() {
  if (--mRefreshHolds > 0) return;
  if (mDisplayRefreshDue) ApplyDisplaySettings();
  if (mSetupPageDue) ShowSetupPageControls();
}

void EditorController::ApplyDisplaySettings() {
  if (mRefreshHolds > 0) {
    mDisplayRefreshDue = true;
    return;
  }
  mDisplayRefreshDue = false;
  UpdateUnitLabels();
  if (mEditorBuild) {
    mEditorBuild->ApplyReadoutColors(mStyleSets, [this](int param) { return ColorOf(param).color; });
  }
  SetUpMeterView();

  auto* graph = dynamic_cast<IGraphControl*>(EditorControl(mGraphControlIdx));
  if (!graph) return;
  const ReadoutUnitTexts units = UnitTextsOfSettings(*this);
  const std::string loudnessUnit = units.loudnessUnit;
  const double refOffset = Setting(kRefOffset);
  const MeterLevels lm = OrderedMeterLevels(*this, kMaxVal_lm, refOffset);
  IColor lmZones[IMeterControl::kNumZones];
  MeterZoneColors(*this, kColor_MeterSplit1_lmc, lmZones);
  const kveditor::MeterLook& look = kveditor::kMeterLook;
  graph->SetLabelStyle(look.mLmScaleColors[0], look.mLmScaleTextSize, look.mLmScaleColors[1],
                       look.mLmScaleColors[2], look.mLmScaleColors[3], &loudnessUnit);
  // The ratio bands at the PLR and PSR alerts' levels, as their records hold them.
  const MeterSnapshot snapshot = mMeter.TakeSnapshot();
  graph->SetScale(refOffset, lm.max, lm.min, Setting(kLoudness_Target),
                  snapshot.alerts[kAlertPLRMin].mLevel, snapshot.alerts[kAlertPSRMin].mLevel,
                  SettingInt(kScaleLabelMode_lm));
  const kveditor::GraphColors& fixed = look.mGraphColors;
  const IGraphControl::LineColors lines = {
      .mIL = fixed.mIL,
      .mMemory = fixed.mMemory,
      .mRange = fixed.mRange,
      .mLimitLine = fixed.mLimitLine,
      .mRatioHigh = fixed.mRatioHigh,
      .mRatioLow = fixed.mRatioLow,
      .mTarget = fixed.mTarget,
      .mDialog = fixed.mDialog,
      .mMarker = fixed.mMarker,
      .mAlertLow = fixed.mAlertLow,
      .mAlertHigh = fixed.mAlertHigh,
  };
  graph->SetZones(lmZones, lm.split, lines);
}

void EditorController::UpdateUnitLabels() {
  const ControlIndices& c = mControlIdx;
  const ReadoutUnitTexts texts = UnitTextsOfSettings(*this);
  const char* loudnessUnit = texts.loudnessUnit;
  const char* peakUnit = texts.peakUnit;
  const bool dialogue = GatesDialogue();
  const bool lraMode = std::clamp(SettingInt(kLRange_mode), 0, 2) == 0;

  SetControlText(c.mSLCaptionControlIdx, "Short Term (SL)");
  SetControlText(c.mTimeCaptionControlIdx, "Time");
  // The range caption names the dialogue statistics in dialogue gating.
  SetControlText(c.mRangeCaptionControlIdx, texts.rangeCaption);
  SetControlText(c.mPeakCaptionControlIdx, texts.peakCaption);
  SetControlText(c.mCeilingUnitControlIdx, peakUnit);
  SetControlText(c.mILUnitControlIdx, loudnessUnit);
  SetControlText(c.mSLUnitControlIdx, loudnessUnit);
  SetControlText(c.mRangeUnitControlIdx, texts.rangeUnit);
  SetControlText(c.mPeakUnitControlIdx, peakUnit);

  if (!dialogue) {
    SetControlText(c.mILCaptionControlIdx, "Integrated (IL)");
    SetControlHidden(c.mILSubValueControlIdx, true);
    SetControlText(c.mMLCaptionControlIdx, "Momentary (ML)");
    SetControlText(c.mMLUnitControlIdx, loudnessUnit);
    SetControlHidden(c.mMLMaxControlIdx, false);
    SetControlHidden(c.mDialogFrameControlIdx, true);
  } else {
    SetControlText(c.mILCaptionControlIdx, "IL DIAL");
    SetControlHidden(c.mILSubValueControlIdx, false);
    SetControlText(c.mMLCaptionControlIdx, "DIAL Percentage");
    SetControlText(c.mMLUnitControlIdx, "%");
    SetControlHidden(c.mMLMaxControlIdx, true);
    SetControlHidden(c.mDialogFrameControlIdx, false);
  }

  SetControlHidden(c.mRangeLowControlIdx, !lraMode);
  SetControlHidden(c.mRangeHighControlIdx, !lraMode);
}
