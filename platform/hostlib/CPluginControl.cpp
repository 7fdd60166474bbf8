/*
 * Converts between the integer a host automates and the index, item or number a control stands
 * for. Each direction passes through a fraction of the range: a plain value becomes a fraction and
 * then an integer up to kControlMax, and the way back reverses this. Discrete controls round to
 * the nearest index and continuous ones to the nearest step, so a host value need not survive a
 * round trip unchanged. List and on/off controls reuse the discrete mapping with indices counted
 * from 0.
 */
#include "platform/hostlib/CPluginControl.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace hostlib {

namespace {

// value in [0, kControlMax] for a fraction in [0, 1] (NaN gives 0).
std::int32_t ValueForFraction(double f) {
  // The negated test catches NaN as well as zero and negative fractions, so none of them reaches
  // llround.
  if (!(f > 0.0)) return 0;
  if (f >= 1.0) return kControlMax;
  return static_cast<std::int32_t>(std::llround(f * static_cast<double>(kControlMax)));
}

double FractionForValue(std::int32_t value) {
  if (value <= 0) return 0.0;
  return static_cast<double>(value) / static_cast<double>(kControlMax);
}

}  // namespace

CPluginControl::CPluginControl(OSType id, const char* name, bool automatable)
    : mID(id), mName(name ? name : ""), mAutomatable(automatable) {}

// Fills only the fields common to all kinds. Overrides call this first and then add their range
// and step. The name pointer refers to the control's own string and is valid only while the
// control lives.
void CPluginControl::Describe(HostControlInfo* info) const {
  info->kind = Kind();
  info->id = mID;
  info->name = mName.c_str();
  info->numItems = 0;
  info->defaultValue = mDefault;
  info->automatable = mAutomatable;
}

// ---- Discrete ----

CPluginControl_Discrete::CPluginControl_Discrete(OSType id, const char* name, long minIdx,
                                                 long maxIdx, long defaultIdx, bool automatable)
    : CPluginControl(id, name, automatable), mMin(minIdx), mMax(std::max(minIdx, maxIdx)) {
  // Sets the current value as well as the default. ValueForIndex needs mMin and mMax, which the
  // initialiser list has already set.
  SetDefaultValue(ValueForIndex(defaultIdx));
}

std::int32_t CPluginControl_Discrete::ValueForIndex(long idx) const {
  // A single-index range has no span to divide by, so its only index maps to 0.
  if (mMax == mMin) return 0;
  idx = std::clamp(idx, mMin, mMax);
  // With indices 0 to 4, index 1 gives 1 / 4, a quarter of kControlMax.
  return ValueForFraction(static_cast<double>(idx - mMin) / static_cast<double>(mMax - mMin));
}

long CPluginControl_Discrete::IndexForValue(std::int32_t value) const {
  const double span = static_cast<double>(mMax - mMin);
  // Rounding gives each index the host values nearest to it. With indices 0 to 2, a fraction of
  // 0.2 scales to 0.4 and gives 0, while 0.3 scales to 0.6 and gives 1.
  return mMin + static_cast<long>(std::llround(FractionForValue(value) * span));
}

std::int32_t CPluginControl_Discrete::ValueForPlain(double plain) const {
  if (std::isnan(plain)) return ValueForIndex(mMin);
  const double lo = static_cast<double>(mMin);
  const double hi = static_cast<double>(mMax);
  // Fractions are dropped, so 2.9 selects index 2. The clamp is done on doubles because casting
  // one that does not fit a long is undefined.
  return ValueForIndex(static_cast<long>(std::clamp(std::trunc(plain), lo, hi)));
}

double CPluginControl_Discrete::PlainForValue(std::int32_t value) const {
  return static_cast<double>(IndexForValue(value));
}

void CPluginControl_Discrete::Describe(HostControlInfo* info) const {
  CPluginControl::Describe(info);
  info->minValue = static_cast<double>(mMin);
  info->maxValue = static_cast<double>(mMax);
  info->step = 1.0;
}

// ---- List ----

CPluginControl_List::CPluginControl_List(OSType id, const char* name,
                                         std::vector<std::string> items, long defaultItem,
                                         bool automatable)
    : CPluginControl_Discrete(id, name, 0, std::max<long>(static_cast<long>(items.size()) - 1, 0),
                              defaultItem, automatable),
      mItems(std::move(items)) {}

void CPluginControl_List::Describe(HostControlInfo* info) const {
  CPluginControl_Discrete::Describe(info);
  // Has to follow the base call, which resets numItems to 0.
  info->numItems = static_cast<std::int32_t>(mItems.size());
}

const char* CPluginControl_List::ItemText(long item) const {
  // An empty list still has the index range 0 to 0, but no text for item 0, so this check returns
  // null for it.
  if (item < 0 || item >= NumItems()) return nullptr;
  return mItems[static_cast<std::size_t>(item)].c_str();
}

// ---- On/off ----

CPluginControl_OnOff::CPluginControl_OnOff(OSType id, const char* name, bool defaultOn,
                                           bool automatable)
    : CPluginControl_List(id, name, {"off", "on"}, defaultOn ? 1 : 0, automatable) {}

// ---- Continuous and linear ----

CPluginControl_Continuous::CPluginControl_Continuous(OSType id, const char* name,
                                                     double minValue, double maxValue,
                                                     double step, double defaultValue,
                                                     bool automatable)
    : CPluginControl(id, name, automatable),
      mMin(minValue),
      mMax(std::max(minValue, maxValue)),
      mStep(step > 0.0 ? step : 0.0) {
  SetDefaultValue(ValueForPlain(defaultValue));
}

std::int32_t CPluginControl_Continuous::ValueForPlain(double plain) const {
  // An empty range would divide by zero. It maps to 0 here, and PlainForValue answers mMin for it.
  if (!(mMax > mMin) || std::isnan(plain)) return 0;
  // Values outside the range need no clamp here, because ValueForFraction limits the result.
  return ValueForFraction((plain - mMin) / (mMax - mMin));
}

double CPluginControl_Continuous::PlainForValue(std::int32_t value) const {
  if (!(mMax > mMin)) return mMin;
  double v = mMin + FractionForValue(value) * (mMax - mMin);
  // Steps are counted from mMin, not from zero. With a range of -12 to 12 and step 0.5, a fraction
  // of 0.51 gives 0.24, which is 24.48 steps above mMin, rounds to 24 and yields 0.
  if (mStep > 0.0) v = mMin + std::round((v - mMin) / mStep) * mStep;
  // Snapping can overshoot when the step does not divide the range: for 0 to 10 with step 4, the
  // top value is 2.5 steps, rounds to 3 and gives 12, which is brought back to 10.
  return std::clamp(v, mMin, mMax);
}

void CPluginControl_Continuous::Describe(HostControlInfo* info) const {
  CPluginControl::Describe(info);
  info->minValue = mMin;
  info->maxValue = mMax;
  info->step = mStep;
}

CPluginControl_Linear::CPluginControl_Linear(OSType id, const char* name, double minValue,
                                             double maxValue, double step, double defaultValue,
                                             bool automatable, int firstPrefix, int lastPrefix)
    : CPluginControl_Continuous(id, name, minValue, maxValue, step, defaultValue, automatable),
      mFirstPrefix(firstPrefix),
      mLastPrefix(lastPrefix) {}

}  // namespace hostlib
