// The meter view's set-up: the look, captions and scales of both meter scales, the SL and ML
// bars, the dynamics bar and the ten channel bars, from the setting members and the meters'
// fixed look (editor/styles/MeterLook.h). The editor build runs it once the view exists; the
// display refresh runs it after every display setting. The controls are only marked dirty.
#include <algorithm>
#include <string>

#include "controls/meters/IDynaMeterControl.h"
#include "controls/meters/IMeterControl.h"
#include "controls/meters/IMeterScaleControl.h"
#include "dsp/ChannelRouting.h"
#include "editor/styles/MeterLook.h"
#include "plugin/controller/EditorController.h"
#include "plugin/controller/MeterLevels.h"
#include "plugin/controller/UnitTextsOfSettings.h"

namespace {

// Entries of EditorController::UnitStringTable: the dynamics bar's caption by range mode.
constexpr int kRangeCaptionBase = 13;
// Bounds the mode before it indexes the captions: modes 0 to 2 select table entries 13 to 15.
constexpr int kNumRangeModes = 3;

// Gives null when the control at idx is not a Control, so the callers test the result and leave
// that control untouched.
template <class Control>
Control* ControlAt(const EditorController& controller, int idx) {
  return dynamic_cast<Control*>(controller.EditorControl(idx));
}

}  // namespace

// Settings are read and put in order before the controls are touched, so a group's scale and its
// bars get the same limits and cannot disagree. The method changes no member of the controller
// itself, and running it again simply applies the current settings anew.
void EditorController::SetUpMeterView() {
  const ReadoutUnitTexts units = UnitTextsOfSettings(*this);
  // SetLabelStyle takes its texts by the address of a std::string, so they need named objects that
  // live through the calls below.
  const std::string loudnessUnit = units.loudnessUnit;
  const std::string peakUnit = units.peakUnit;
  const std::string noValue = mNoValueText;
  const double refOffset = Setting(kRefOffset);
  const MeterLevels lm = OrderedMeterLevels(*this, kMaxVal_lm, refOffset);
  // Peak levels take no reference offset. The 0.0 here has to match the 0.0 passed to the peak
  // SetScale calls, because the check for a range without height rounds relative to the offset.
  const MeterLevels pk = OrderedMeterLevels(*this, kMaxVal_pk, 0.0);
  IColor lmZones[IMeterControl::kNumZones], pkZones[IMeterControl::kNumZones];
  MeterZoneColors(*this, kColor_MeterSplit1_lmc, lmZones);
  MeterZoneColors(*this, kColor_MeterSplit1_pkc, pkZones);
  const IColor lmLed = ColorOf(kColor_MeterPeakLED_lmc).color;
  const IColor pkLed = ColorOf(kColor_MeterPeakLED_pkc).color;
  const int* meters = mControlIdx.mMeterControlIdx;
  const kveditor::MeterLook& look = kveditor::kMeterLook;

  if (auto* scale = ControlAt<IMeterScaleControl>(*this, meters[ControlIndices::kLoudnessScale])) {
    scale->SetLabelStyle(look.mLmScaleTextSize, look.mLmScaleColors[0], look.mLmScaleColors[1],
                         look.mLmScaleColors[2], look.mLmScaleColors[3], &loudnessUnit);
    scale->SetScale(refOffset, lm.max, lm.min, SettingInt(kScaleLabelMode_lm));
  }
  const std::string captions[] = {"SL", "ML"};
  // A missing bar is skipped with continue, so the other one is still set up.
  for (int bar : {ControlIndices::kSLMeter, ControlIndices::kMLMeter}) {
    auto* meter = ControlAt<IMeterControl>(*this, meters[bar]);
    if (!meter) continue;
    meter->SetLabelStyle(look.mLmCaptionColor, look.mLmCaptionSize,
                         &captions[bar == ControlIndices::kSLMeter ? 0 : 1], look.mLmValueSize,
                         &noValue);
    meter->SetColors(lmLed, lmZones, look.mLmPeakLineColor);
    meter->SetScale(refOffset, lm.max, lm.split, lm.min);
  }
  if (auto* dyna = ControlAt<IDynaMeterControl>(*this, meters[ControlIndices::kRangeBar])) {
    // A stored mode outside the range takes the nearest caption: 5 is clamped to 2 and reads entry
    // 15, while -1 becomes 0 and reads entry 13.
    const std::string caption =
        UnitStringTable[kRangeCaptionBase +
                        std::clamp(SettingInt(kLRange_mode), 0, kNumRangeModes - 1)];
    dyna->SetLabelStyle(look.mLmCaptionColor, look.mLmCaptionSize, &caption, look.mLmValueSize,
                        &noValue);
    // The dynamics bar has no split zones of its own. It borrows the last loudness zone colour and
    // takes the loudness limits without splits, which keeps it aligned with the SL and ML bars.
    dyna->SetColors(lmZones[IMeterControl::kNumZones - 1], look.mGraphColors.mRatioHigh,
                    look.mGraphColors.mRatioLow, look.mLmPeakLineColor);
    dyna->SetScale(refOffset, lm.max, lm.min);
  }
  if (auto* scale = ControlAt<IMeterScaleControl>(*this, meters[ControlIndices::kPeakScale])) {
    scale->SetLabelStyle(look.mPkScaleTextSize, look.mPkScaleColors[0], look.mPkScaleColors[1],
                         look.mPkScaleColors[2], look.mPkScaleColors[3], &peakUnit);
    scale->SetScale(0.0, pk.max, pk.min, SettingInt(kScaleLabelMode_pk));
  }
  // The routing picks a row of the label table, so it is clamped first; an index outside the table
  // would read past its rows.
  const int routing = std::clamp(SettingInt(kChannelRouting), 0, kNumRoutings - 1);
  for (int ch = 0; ch < Meter::kNumChannels; ++ch) {
    auto* meter = ControlAt<IMeterControl>(*this, meters[ControlIndices::kFirstPeakMeter + ch]);
    if (!meter) continue;
    // Captions follow the routing while the bar's control index follows the channel number, so a
    // routing change renames the bars without moving them.
    const std::string caption = RoutingLabelTable[routing][ch];
    meter->SetLabelStyle(look.mPkCaptionColor, look.mPkCaptionSize, &caption, look.mPkValueSize,
                         &noValue);
    meter->SetColors(pkLed, pkZones, look.mPkPeakLineColor);
    meter->SetScale(0.0, pk.max, pk.split, pk.min);
  }
}
