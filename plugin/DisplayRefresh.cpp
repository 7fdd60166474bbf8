// The display refresh: after a display setting changed, every readout unit and colour, both
// meter scales, the loudness bars, the dynamics bar, the ten channel bars and the history
// graph are set up again from the setting members, whatever setting triggered it, so the same
// settings always give the same editor. The controls are only marked dirty; nothing is drawn.
#include <algorithm>
#include <iterator>
#include <cmath>
#include <functional>
#include <string>

#include "controls/graph/IGraphControl.h"
#include "controls/meters/IDynaMeterControl.h"
#include "controls/meters/IMeterControl.h"
#include "controls/meters/IMeterScaleControl.h"
#include "dsp/ChannelRouting.h"
#include "plugin/Korvanelle.h"
#include "plugin/ReadoutUnitTexts.h"

namespace {

// Entries of Korvanelle::UnitStringTable: the dynamics bar's caption by range mode.
constexpr int kRangeCaptionBase = 13;
constexpr int kNumRangeModes = 3;

// The six levels of a meter group (maximum, four splits, minimum) as a meter needs them. The
// host may store them in any order: a maximum below the minimum is swapped with it, the splits
// fall from split 1 to split 4 inside the range, and a range without height keeps one decibel
// above its bottom. The parameters keep what the host wrote.
struct MeterLevels {
  double max = 0.0;
  double split[IMeterControl::kNumSplits] = {};
  double min = 0.0;
};

MeterLevels OrderedLevels(const Korvanelle& k, int maxParam, double refOffset) {
  MeterLevels m;
  m.max = std::max(k.Setting(maxParam), k.Setting(maxParam + 5));
  m.min = std::min(k.Setting(maxParam), k.Setting(maxParam + 5));
  if (std::floor(m.max - refOffset + 0.5) <= std::floor(m.min - refOffset + 0.5)) m.max = m.min + 1.0;
  for (int i = 0; i < IMeterControl::kNumSplits; ++i)
    m.split[i] = std::clamp(k.Setting(maxParam + 1 + i), m.min, m.max);
  std::sort(std::begin(m.split), std::end(m.split), std::greater<double>());
  return m;
}

// The zone colours of a meter group: the colours of its five split parameters.
void ZoneColors(const Korvanelle& k, int firstSplitColor, IColor out[IMeterControl::kNumZones]) {
  for (int z = 0; z < IMeterControl::kNumZones; ++z) {
    out[z] = k.mColorRecords[static_cast<std::size_t>(firstSplitColor + z)].color;
  }
}

template <class Control>
Control* ControlAt(const Korvanelle& k, int idx) {
  return dynamic_cast<Control*>(k.EditorControl(idx));
}

}  // namespace

void Korvanelle::ApplyDisplaySettings() {
  UpdateUnitLabels();
  ApplyReadoutColors();

  const ReadoutUnitTexts units = ReadoutUnitTextsOf(*this);
  const std::string loudnessUnit = units.loudnessUnit;
  const std::string peakUnit = units.peakUnit;
  const std::string noValue = mNoValueText;
  const double refOffset = Setting(kRefOffset);
  const MeterLevels lm = OrderedLevels(*this, kMaxVal_lm, refOffset);
  const MeterLevels pk = OrderedLevels(*this, kMaxVal_pk, 0.0);
  IColor lmZones[IMeterControl::kNumZones], pkZones[IMeterControl::kNumZones];
  ZoneColors(*this, kColor_MeterSplit1_lmc, lmZones);
  ZoneColors(*this, kColor_MeterSplit1_pkc, pkZones);
  const IColor lmLed = mColorRecords[kColor_MeterPeakLED_lmc].color;
  const IColor pkLed = mColorRecords[kColor_MeterPeakLED_pkc].color;
  const int* meters = mControlIdx.mMeterControlIdx;

  if (auto* scale = ControlAt<IMeterScaleControl>(*this, meters[ControlIndices::kLoudnessScale])) {
    scale->SetLabelStyle(mLmScaleTextSize, mLmScaleColors[0], mLmScaleColors[1], mLmScaleColors[2],
                         mLmScaleColors[3], &loudnessUnit);
    scale->SetScale(refOffset, lm.max, lm.min, SettingInt(kScaleLabelMode_lm));
  }
  const std::string captions[] = {"SL", "ML"};
  for (int bar : {ControlIndices::kSLMeter, ControlIndices::kMLMeter}) {
    auto* meter = ControlAt<IMeterControl>(*this, meters[bar]);
    if (!meter) continue;
    meter->SetLabelStyle(mLmCaptionColor, mLmCaptionSize,
                         &captions[bar == ControlIndices::kSLMeter ? 0 : 1], mLmValueSize, &noValue);
    meter->SetColors(lmLed, lmZones, mLmPeakLineColor);
    meter->SetScale(refOffset, lm.max, lm.split, lm.min);
  }
  if (auto* dyna = ControlAt<IDynaMeterControl>(*this, meters[ControlIndices::kRangeBar])) {
    const std::string caption =
        UnitStringTable[kRangeCaptionBase + std::clamp(SettingInt(kLRange_mode), 0, kNumRangeModes - 1)];
    dyna->SetLabelStyle(mLmCaptionColor, mLmCaptionSize, &caption, mLmValueSize, &noValue);
    dyna->SetColors(lmZones[IMeterControl::kNumZones - 1], mGraphColors[4], mGraphColors[5],
                    mLmPeakLineColor);
    dyna->SetScale(refOffset, lm.max, lm.min);
  }
  if (auto* scale = ControlAt<IMeterScaleControl>(*this, meters[ControlIndices::kPeakScale])) {
    scale->SetLabelStyle(mPkScaleTextSize, mPkScaleColors[0], mPkScaleColors[1], mPkScaleColors[2],
                         mPkScaleColors[3], &peakUnit);
    scale->SetScale(0.0, pk.max, pk.min, SettingInt(kScaleLabelMode_pk));
  }
  const int routing = std::clamp(mChannelRouting, 0, kNumRoutings - 1);
  for (int ch = 0; ch < kNumChannels; ++ch) {
    auto* meter = ControlAt<IMeterControl>(*this, meters[ControlIndices::kFirstPeakMeter + ch]);
    if (!meter) continue;
    const std::string caption = RoutingLabelTable[routing][ch];
    meter->SetLabelStyle(mPkCaptionColor, mPkCaptionSize, &caption, mPkValueSize, &noValue);
    meter->SetColors(pkLed, pkZones, mPkPeakLineColor);
    meter->SetScale(0.0, pk.max, pk.split, pk.min);
  }

  if (auto* graph = ControlAt<IGraphControl>(*this, mGraphControlIdx)) {
    graph->SetLabelStyle(mLmScaleColors[0], mLmScaleTextSize, mLmScaleColors[1], mLmScaleColors[2],
                         mLmScaleColors[3], &loudnessUnit);
    graph->SetScale(refOffset, lm.max, lm.min, Setting(kLoudness_Target),
                    mAlerts[kAlertPLRMin].mLevel, mAlerts[kAlertPSRMin].mLevel,
                    SettingInt(kScaleLabelMode_lm));
    const IGraphControl::LineColors lines = {
        mGraphColors[0], mGraphColors[1], mGraphColors[2], mGraphColors[3],
        mGraphColors[4], mGraphColors[5], mGraphColors[7], mGraphColors[9],
        mGraphColors[10], mGraphColor1.color, mGraphColor2.color};
    graph->SetZones(lmZones, lm.split, lines);
  }
}
