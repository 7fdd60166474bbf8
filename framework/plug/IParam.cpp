/*
 * Keeps one parameter's value in plain units and converts it to and from the normalized range 0 to
 * 1 and to text. A Setup method sets range, step and decimals and empties the display texts, so
 * AddDisplayText has to follow it. The conversions use a power curve until SetCustomShape installs
 * a piecewise linear one. FromNormalized limits and, for kinds other than double, rounds its
 * result; FromNormalizedRaw does not round and feeds ValueText.
 */
#include "framework/plug/IParam.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "framework/plug/PlugText.h"

namespace {
std::string CutText(const char* text) {
  return kvplug::TruncateUtf8(text ? text : "", IParam::kMaxTextBytes);
}
// The upper bound is exclusive at INT_MAX + 1, so 2147483647.5 passes and still truncates to
// INT_MAX. NaN fails both comparisons.
bool InIntRange(double v) {
  return v >= static_cast<double>(INT_MIN) && v < static_cast<double>(INT_MAX) + 1.0;
}
}  // namespace

void IParam::SetTexts(const char* name, const char* label, const char* group) {
  mName = CutText(name);
  mLabel = CutText(label);
  mGroup = CutText(group);
}

void IParam::SetupEnum(const char* name, int defaultIdx, int nEnums, const char* label,
                       const char* group) {
  // Only the first setup sets the kind; a later setup of another sort changes the range but not
  // whether FromNormalized rounds.
  if (mKind == kTypeNone) mKind = kTypeEnum;
  mDisplayTexts.clear();
  SetTexts(name, label, group);
  mValue = mDefault = defaultIdx;
  mMin = 0.0;
  // Four entries give the range 0 to 3. Fewer than two give 0 to 1, so that the range is never
  // empty.
  mMax = nEnums < 2 ? 1.0 : static_cast<double>(nEnums - 1);
  mStep = 1.0;
  mShape = 1.0;
  mDecimals = 0;
}

void IParam::SetupInt(const char* name, int defaultVal, int minVal, int maxVal, const char* label,
                      const char* group) {
  if (mKind == kTypeNone) mKind = kTypeInt;
  mDisplayTexts.clear();
  SetTexts(name, label, group);
  mValue = mDefault = defaultVal;
  mMin = minVal;
  // In double, so that min + 1 cannot overflow.
  mMax = std::max(static_cast<double>(minVal) + 1.0, static_cast<double>(maxVal));
  mStep = 1.0;
  mShape = 1.0;
  mDecimals = 0;
}

void IParam::SetupDouble(const char* name, double defaultVal, double minVal, double maxVal,
                         double step, const char* label, const char* group, double shape) {
  if (mKind == kTypeNone) mKind = kTypeDouble;
  mDisplayTexts.clear();
  SetTexts(name, label, group);
  mValue = mDefault = defaultVal;
  mMin = minVal;
  // The maximum lies at least one step above the minimum: 0 to 0 with step 0.1 becomes 0 to 0.1.
  mMax = std::max(minVal + step, maxVal);
  mStep = step;
  mDecimals = DecimalsOfStep(step);
  // An unusable shape leaves the previous one in force, since ToNormalized divides by it.
  if (shape != 0.0 && std::isfinite(shape) && shape > 0.0) mShape = shape;
}

// Counts how often the step must be multiplied by ten to become whole: 0.25, 2.5, 25 gives 2. A
// step that never gets there, NaN included, stops at kMaxDecimals.
int IParam::DecimalsOfStep(double step) {
  int d = 0;
  double x = step;
  while (d < kMaxDecimals && x != std::floor(x)) {
    ++d;
    x *= 10.0;
  }
  return d;
}

bool IParam::SetCustomShape(const std::vector<ValPair>& points) {
  if (points.empty()) {
    mCustomShape = ICustomShape();
    mUseCustomShape = false;
    return true;
  }
  // All points are checked before any is stored, so a refused list leaves the old shape working.
  // Both columns must rise strictly, which keeps the slope divisors above zero and the curve
  // invertible.
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (!std::isfinite(points[i].value) || !std::isfinite(points[i].normalized)) return false;
    if (i > 0 && (points[i].value <= points[i - 1].value ||
                  points[i].normalized <= points[i - 1].normalized))
      return false;
  }
  mCustomShape.mPoints = points;
  mCustomShape.mLo = points.front();
  mCustomShape.mHi = points.back();
  mUseCustomShape = true;
  return true;
}

// A repeated value is stored again, but lookups by value return the first entry. The returned
// pointer is dead once a Setup method clears the list.
const char* IParam::AddDisplayText(int value, const char* text) {
  mDisplayTexts.push_back(DisplayText{value, CutText(text)});
  return mDisplayTexts.back().mText.c_str();
}

double IParam::CustomToPlain(double n) const {
  const auto& s = mCustomShape;
  const int k = s.NumPoints();
  n = std::clamp(n, s.mLo.normalized, s.mHi.normalized);
  if (k == 0) return 0.0;
  if (k == 1) return s.mPoints[0].value;
  // Picks the last segment that starts at or below n; stopping at k - 2 lets the final point use
  // the last segment. With value/normalized points 0/0, 10/0.5 and 100/1, n = 0.75 takes the
  // second segment, slope 180, and gives 135 - 80 = 55.
  int j = 0;
  for (int i = 0; i <= k - 2; ++i)
    if (n >= s.mPoints[i].normalized) j = i;
  const ValPair& a = s.mPoints[j];
  const ValPair& b = s.mPoints[j + 1];
  const double slope = (b.value - a.value) / (b.normalized - a.normalized);
  return n * slope + (b.value - b.normalized * slope);
}

// Inverse of CustomToPlain over the same points: 55 in that example returns 0.75.
double IParam::CustomToNormalized(double v) const {
  const auto& s = mCustomShape;
  const int k = s.NumPoints();
  v = std::clamp(v, s.mLo.value, s.mHi.value);
  if (k == 0) return 0.0;
  if (k == 1) return s.mPoints[0].normalized;
  int j = 0;
  for (int i = 0; i <= k - 2; ++i)
    if (v >= s.mPoints[i].value) j = i;
  const ValPair& a = s.mPoints[j];
  const ValPair& b = s.mPoints[j + 1];
  const double slope = (b.normalized - a.normalized) / (b.value - a.value);
  return v * slope + (b.normalized - b.value * slope);
}

double IParam::FromNormalized(double n) const {
  if (std::isnan(n)) return mValue;
  n = std::clamp(n, 0.0, 1.0);
  const double v =
      mUseCustomShape ? CustomToPlain(n) : mMin + (mMax - mMin) * std::pow(n, mShape);
  if (mKind == kTypeDouble) return std::min(v, mMax);
  // Round to the nearest multiple of the step counted from zero, halves upward; only the
  // upper bound is enforced afterwards. A step that is not a positive number rounds nothing.
  if (!(mStep > 0.0) || !std::isfinite(mStep)) return std::min(v, mMax);
  // With a linear range 0 to 10 and step 1, 0.25 gives 2.5 and becomes 3.
  return std::min(mStep * std::floor(v / mStep + 0.5), mMax);
}

// NaN passes through unchanged, so callers have to deal with it first.
double IParam::Clamp(double value) const {
  if (value < mMin) return mMin;
  return std::min(value, mMax);
}

double IParam::ToNormalized(double value) const {
  if (std::isnan(value)) {
    if (std::isnan(mValue)) return 0.0;
    value = mValue;
  }
  const double v = Clamp(value);
  if (mUseCustomShape) return CustomToNormalized(v);
  // An empty range would divide by zero.
  if (!(mMax > mMin)) return 0.0;
  // Undoes the power curve: 25 in 0 to 100 with shape 2 gives the square root of 0.25, 0.5.
  return std::pow((v - mMin) / (mMax - mMin), 1.0 / mShape);
}

// Without a custom shape n is not limited, so 1.5 on a linear 0 to 10 gives 15. A negative n under
// a fractional shape makes pow return NaN, and the current value is used instead.
double IParam::FromNormalizedRaw(double n) const {
  if (std::isnan(n)) return mValue;
  if (mUseCustomShape) return CustomToPlain(n);
  const double v = mMin + (mMax - mMin) * std::pow(n, mShape);
  return std::isnan(v) ? mValue : v;
}

// The value is limited to the range but not snapped to the step; NaN and infinities change
// nothing.
bool IParam::SetPlainClamped(double value) {
  if (!std::isfinite(value)) return false;
  mValue = Clamp(value);
  return true;
}

const IParam::DisplayText* IParam::TextForTruncated(double v) const {
  if (!InIntRange(v)) return nullptr;  // also rejects NaN
  // Truncation goes toward zero, so 2.9 finds the text for 2 and -0.5 the text for 0.
  const int key = static_cast<int>(std::trunc(v));
  for (const DisplayText& t : mDisplayTexts)
    if (t.mValue == key) return &t;
  return nullptr;
}

std::string IParam::ValueText(double value, bool isNormalized, bool withDisplayText) const {
  double v = isNormalized ? FromNormalizedRaw(value) : value;
  if (withDisplayText && !mDisplayTexts.empty()) {
    const DisplayText* t = TextForTruncated(v);
    if (t && !t->mText.empty()) return t->mText;
  }
  // The sign flips only after the text lookup, so display texts are keyed by the value as stored.
  if (mShowNegated) v = -v;
  std::string text;
  if (mDecimals != 0) {
    text = kvplug::FormatFixed(v, std::clamp(mDecimals, 0, kMaxDecimals));
  } else {
    // Halves go upward: 2.5 becomes 3 and -2.5 becomes -2.
    const double r = std::floor(v + 0.5);
    if (std::isnan(r)) {
      text = "nan";
    } else {
      // Clamp into the int range before converting.
      const double c = std::clamp(r, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX));
      text = kvplug::FormatInt(static_cast<long long>(c));
    }
  }
  // One byte stays free for the terminator in FormatValueText's buffer.
  return kvplug::TruncateUtf8(text, kValueTextSize - 1);
}

// The caller's buffer must hold kValueTextSize bytes.
void IParam::FormatValueText(double value, bool isNormalized, char* out,
                             bool withDisplayText) const {
  if (!out) return;
  kvplug::CopyBounded(out, kValueTextSize, ValueText(value, isNormalized, withDisplayText));
}

const char* IParam::GetDisplayTextForValue(int value) const {
  for (const DisplayText& t : mDisplayTexts)
    if (t.mValue == value) return t.mText.c_str();
  return "";
}

// The unit is dropped while the current value shows as a display text. An empty text does not
// count, just as ValueText then falls back to the number.
const char* IParam::UnitLabelText() const {
  const DisplayText* t = TextForTruncated(mValue);
  if (t && !t->mText.empty()) return "";
  return mLabel.c_str();
}

const char* IParam::DisplayTextAt(int idx, int* valueOut) const {
  if (idx < 0 || idx >= DisplayTextCount()) return "";
  const DisplayText& t = mDisplayTexts[static_cast<std::size_t>(idx)];
  if (valueOut) *valueOut = t.mValue;
  return t.mText.c_str();
}

// The comparison is exact, including case, and the first match wins. valueOut may be null to test
// for presence, and is untouched on false.
bool IParam::FindDisplayTextValue(const char* text, int* valueOut) const {
  if (!text) return false;
  for (const DisplayText& t : mDisplayTexts) {
    if (t.mText == text) {
      if (valueOut) *valueOut = t.mValue;
      return true;
    }
  }
  return false;
}
