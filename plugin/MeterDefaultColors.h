#pragma once
// The default colours of the loudness-meter and peak-meter colour settings, one row per
// colour parameter, in the order of the parameters (the order the defaults are pushed).
#include "meter/ParamIds.h"

struct MeterDefaultColor {
  int param;
  const char* text;
};

inline constexpr MeterDefaultColor kMeterDefaultColors[] = {
    {kColor_MeterPeakLED_lmc, "#FF382D"},
    {kColor_MeterSplit1_lmc, "#FF382D"},
    {kColor_MeterSplit2_lmc, "#B6C0C5"},
    {kColor_MeterSplit3_lmc, "#5F85A7"},
    {kColor_MeterSplit4_lmc, "#386B95"},
    {kColor_MeterSplit5_lmc, "#205079"},
    {kColor_MeterPeakLED_pkc, "#FF382D"},
    {kColor_MeterSplit1_pkc, "#FF382D"},
    {kColor_MeterSplit2_pkc, "#919898"},
    {kColor_MeterSplit3_pkc, "#808689"},
    {kColor_MeterSplit4_pkc, "#505358"},
    {kColor_MeterSplit5_pkc, "#2B2C30"},
};
