// The handler's actions for the meters' levels, scale labels and colours and the readout
// colours. Levels are snapped to tenths; while the user edits one in the editor it is kept
// between its neighbours (maximum > split 1 > ... > split 4 > minimum, at least 0.1 apart) by
// correcting the parameter. Every action ends with the display refresh.
#include <cmath>

#include "plugin/Korvanelle.h"
#include "meter/ParameterTable.h"

namespace {

constexpr int kRangeEnd = -1;  // the parameter range's end (beyond it by the margin)
constexpr double kLevelMargin = 0.1;

// A level's neighbours: the parameters whose members bound it from below and from above.
struct LevelBounds {
  int param;
  int lower;
  int upper;
};

// clang-format off
constexpr LevelBounds kLevelBounds[] = {
    {kMaxVal_lm,          kMeterSplit_lm_Val1, kRangeEnd},
    {kMeterSplit_lm_Val1, kMeterSplit_lm_Val2, kMaxVal_lm},
    {kMeterSplit_lm_Val2, kMeterSplit_lm_Val3, kMeterSplit_lm_Val1},
    {kMeterSplit_lm_Val3, kMeterSplit_lm_Val4, kMeterSplit_lm_Val2},
    {kMeterSplit_lm_Val4, kMinVal_lm,          kMeterSplit_lm_Val3},
    {kMinVal_lm,          kRangeEnd,           kMeterSplit_lm_Val4},
    {kMaxVal_pk,          kMeterSplit_pk_Val1, kRangeEnd},
    {kMeterSplit_pk_Val1, kMeterSplit_pk_Val2, kMaxVal_pk},
    {kMeterSplit_pk_Val2, kMeterSplit_pk_Val3, kMeterSplit_pk_Val1},
    {kMeterSplit_pk_Val3, kMeterSplit_pk_Val4, kMeterSplit_pk_Val2},
    {kMeterSplit_pk_Val4, kMinVal_pk,          kMeterSplit_pk_Val3},
    {kMinVal_pk,          kRangeEnd,           kMeterSplit_pk_Val4},
};
// clang-format on

}  // namespace

double Korvanelle::ClampParamRange(int paramIdx, double value, double lower, double upper,
                                   double margin) {
  if (!mController.UserGesture()) return value;
  if (value <= lower) value = PushParamValue(paramIdx, lower + margin);
  if (value >= upper) value = PushParamValue(paramIdx, upper - margin);
  return value;
}

void Korvanelle::OnMeterLevel(int index) {
  const ParamSpec* def = ParamSpecAt(index);
  for (const LevelBounds& b : kLevelBounds) {
    if (b.param != index) continue;
    StoreSetting(index, std::floor(GetParam(index)->mValue * 10.0 + 0.5) / 10.0);
    const double lower =
        b.lower == kRangeEnd ? def->minValue - kLevelMargin : mController.Setting(b.lower);
    const double upper =
        b.upper == kRangeEnd ? def->maxValue + kLevelMargin : mController.Setting(b.upper);
    StoreSetting(index,
                 ClampParamRange(index, mController.Setting(index), lower, upper, kLevelMargin));
  }
  mController.ApplyDisplaySettings();
}

void Korvanelle::StoreAndRefresh(int index) {
  StoreParam(index);
  mController.ApplyDisplaySettings();
}

void Korvanelle::OnMeterColor(int index) {
  StoreParam(index);
  mController.RedrawColorPanels(ColorPanels::kMeterColors);
  mController.ApplyDisplaySettings();
}

void Korvanelle::OnReadoutColor(int index) {
  StoreParam(index);
  mController.RedrawColorPanels(ColorPanels::kReadoutColors);
  mController.ApplyDisplaySettings();
}
