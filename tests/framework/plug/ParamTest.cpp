// IParam.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "framework/plug/IParam.h"

namespace {

// Takes a plug-in parameter through set-up, the mapping between plain and normalized values, and
// formatting as text. Set-up fixes range, step, default and decimals; FromNormalized and
// ToNormalized apply the range together with a power or custom shape, and FormatValueText accepts
// either kind of value. The Text helper fills its buffer with 'x' first, so the terminator it
// finds was written by the call and not left there by chance.
std::string Text(const IParam& p, double v, bool normalized = false, bool display = true) {
  char out[IParam::kValueTextSize];
  std::memset(out, 'x', sizeof out);
  p.FormatValueText(v, normalized, out, display);
  EXPECT_LT(std::strlen(out), sizeof out);
  return out;
}

TEST(IParam, ConstructedRecord) {
  IParam p;
  EXPECT_EQ(p.mKind, IParam::kTypeNone);
  EXPECT_EQ(p.mValue, 0.0);
  EXPECT_EQ(p.mMin, 0.0);
  EXPECT_EQ(p.mMax, 1.0);
  EXPECT_EQ(p.mStep, 1.0);
  // Shape is an exponent on the normalized value, so 1.0 is the linear mapping.
  EXPECT_EQ(p.mShape, 1.0);
  EXPECT_EQ(p.mDefault, 0.0);
  EXPECT_FALSE(p.mUseCustomShape);
  EXPECT_EQ(p.mDecimals, 0);
  EXPECT_STREQ(p.NameText(), "");
  EXPECT_TRUE(p.mAutomatable);
  EXPECT_TRUE(p.mInPreset);
  EXPECT_FALSE(p.mShowNegated);
  EXPECT_EQ(p.DisplayTextCount(), 0);
}

// One table of set-ups and what they give.
struct SetupCase {
  // Names the row in failure output through SCOPED_TRACE.
  const char* what;
  // Written as plain numbers in the table: 2 for int, 3 for enum, 4 for double.
  int kind;
  // The one value is compared with both mValue and mDefault, since set-up gives them the same
  // start.
  double min, max, step, value;
  int decimals;
};

TEST(IParam, SetupTable) {
  IParam e1, e3, i1, i2, d1, d2, d3, d4, d5;
  // The last argument is the number of entries, so max is count - 1, but at least 1: a range of
  // 0..0 could not be mapped onto 0..1.
  e1.SetupEnum("E1", 0, 1);
  e3.SetupEnum("E3", 2, 3);
  i1.SetupInt("I1", 5, 0, 10);
  // A max that does not lie above min is replaced by min + step: 5 + 1 = 6 here, and 0 + 0.5 = 0.5
  // for d2.
  i2.SetupInt("I2", 5, 5, 3);
  d1.SetupDouble("D1", -7.0, -60.0, 0.0, 0.1);
  d2.SetupDouble("D2", 0.0, 0.0, 0.0, 0.5);
  d3.SetupDouble("D3", 1.0, 0.0, 10.0, 1.0);
  d4.SetupDouble("D4", 0.5, 0.0, 1.0, 0.25);
  // Decimals follow from the step and stop at six, although this step would need nine.
  d5.SetupDouble("D5", 0.5, 0.0, 1.0, 0.000000001);
  const struct {
    const IParam* p;
    SetupCase c;
  } table[] = {
      {&e1, {"enum of one entry gives 0..1", 3, 0, 1, 1, 0, 0}},
      {&e3, {"enum of three", 3, 0, 2, 1, 2, 0}},
      {&i1, {"int 0..10", 2, 0, 10, 1, 5, 0}},
      {&i2, {"int min 5 max 3 gives 5..6", 2, 5, 6, 1, 5, 0}},
      {&d1, {"double step 0.1", 4, -60, 0, 0.1, -7, 1}},
      {&d2, {"double 0..0 step 0.5 gives 0..0.5", 4, 0, 0.5, 0.5, 0, 1}},
      {&d3, {"double step 1", 4, 0, 10, 1, 1, 0}},
      {&d4, {"double step 0.25", 4, 0, 1, 0.25, 0.5, 2}},
      {&d5, {"double step with nine decimals gives 6", 4, 0, 1, 1e-9, 0.5, 6}},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.c.what);
    EXPECT_EQ(row.p->mKind, row.c.kind);
    EXPECT_DOUBLE_EQ(row.p->mMin, row.c.min);
    EXPECT_DOUBLE_EQ(row.p->mMax, row.c.max);
    EXPECT_DOUBLE_EQ(row.p->mStep, row.c.step);
    EXPECT_DOUBLE_EQ(row.p->mValue, row.c.value);
    EXPECT_DOUBLE_EQ(row.p->mDefault, row.c.value);
    EXPECT_EQ(row.p->mDecimals, row.c.decimals);
  }
}

TEST(IParam, SetupKeepsKindAndShape) {
  IParam p;
  p.SetupInt("A", 1, 0, 4);
  p.SetupDouble("B", 0.5, 0.0, 1.0, 0.1, "", "", 0.0);
  EXPECT_EQ(p.mKind, IParam::kTypeInt);  // a kind set before stays
  EXPECT_EQ(p.mShape, 1.0);              // shape 0.0 keeps the shape
  p.SetupDouble("B", 0.5, 0.0, 1.0, 0.1, "", "", 2.0);
  EXPECT_EQ(p.mShape, 2.0);
  p.SetupDouble("B", 0.5, 0.0, 1.0, 0.1, "", "", 0.0);
  EXPECT_EQ(p.mShape, 2.0);
  p.AddDisplayText(0, "zero");
  p.SetupEnum("C", 0, 2);
  EXPECT_EQ(p.DisplayTextCount(), 0);  // set-up removes display texts
}

TEST(IParam, TextsAreCut) {
  IParam p;
  const std::string longName(40, 'n');
  p.SetupInt(longName.c_str(), 0, 0, 1, "label", "group");
  // 40 characters are cut to 31 bytes.
  EXPECT_EQ(std::strlen(p.NameText()), 31u);
  // Never inside a UTF-8 sequence: 30 ASCII bytes then a two-byte letter.
  p.SetupInt((std::string(30, 'a') + "\xC3\xA9").c_str(), 0, 0, 1);
  // Only one of the 31 bytes is left for a letter of two, so the whole letter is dropped.
  EXPECT_EQ(std::string(p.NameText()), std::string(30, 'a'));
}

TEST(IParam, IntNormalisation) {
  IParam p;
  p.SetupInt("I", 0, 0, 10);
  // 0.54 * 10 = 5.4, which rounds to the nearest whole step, 5.
  EXPECT_EQ(p.FromNormalized(0.54), 5.0);
  EXPECT_EQ(p.FromNormalized(0.55), 6.0);  // 5.5 rounds up
  EXPECT_EQ(p.FromNormalized(0.0), 0.0);
  EXPECT_EQ(p.FromNormalized(1.0), 10.0);
  EXPECT_EQ(p.FromNormalized(-1.0), 0.0);
  EXPECT_EQ(p.FromNormalized(2.0), 10.0);
  // Plain values outside the range are clamped before the mapping, so the result stays within
  // 0..1.
  EXPECT_EQ(p.ToNormalized(12), 1.0);
  EXPECT_EQ(p.ToNormalized(-3), 0.0);
  EXPECT_DOUBLE_EQ(p.ToNormalized(5), 0.5);
}

TEST(IParam, DoubleNormalisationEndsAndMiddle) {
  IParam p;
  p.SetupDouble("G", 0.0, -60.0, 0.0, 0.1);
  // The two ends must come back exactly, so they are compared with EXPECT_EQ; values between them
  // may carry a rounding error.
  EXPECT_EQ(p.FromNormalized(0.0), -60.0);
  EXPECT_EQ(p.FromNormalized(1.0), 0.0);
  EXPECT_DOUBLE_EQ(p.FromNormalized(0.5), -30.0);
  EXPECT_EQ(p.ToNormalized(-60.0), 0.0);
  EXPECT_EQ(p.ToNormalized(0.0), 1.0);
  // (-15 + 60) / 60 = 0.75.
  EXPECT_DOUBLE_EQ(p.ToNormalized(-15.0), 0.75);
  // A double parameter keeps its value unrounded.
  const double n = p.ToNormalized(-7.06);
  EXPECT_NEAR(p.FromNormalized(n), -7.06, 1e-12);
  // Shape 2: n^2.
  IParam s;
  s.SetupDouble("S", 0.0, 0.0, 100.0, 0.1, "", "", 2.0);
  // 100 * 0.5^2 = 25, and back again the square root of 25 / 100 is 0.5.
  EXPECT_DOUBLE_EQ(s.FromNormalized(0.5), 25.0);
  EXPECT_DOUBLE_EQ(s.ToNormalized(25.0), 0.5);
}

TEST(IParam, StepRoundingCountsFromZero) {
  IParam p;
  p.SetupInt("I", 0, 0, 10);
  p.mStep = 3.0;  // a grid 0, 3, 6, 9 counted from zero; the upper bound is enforced
  // The value is rounded to a whole number of steps: 4 / 3 = 1.33 gives one step, 3; 5 / 3 = 1.67
  // gives two, 6; 10 / 3 = 3.33 gives three, 9.
  EXPECT_EQ(p.FromNormalized(0.4), 3.0);   // 4 -> 3
  EXPECT_EQ(p.FromNormalized(0.5), 6.0);   // 5 -> 6
  EXPECT_EQ(p.FromNormalized(1.0), 9.0);   // 10 -> 9
  EXPECT_EQ(p.FromNormalized(0.95), 9.0);  // 9.5 -> 9 (10.5 would pass max)
}

TEST(IParam, RawMapping) {
  IParam p;
  p.SetupDouble("R", 0.0, 0.0, 10.0, 0.1);
  // The raw mapping does not clamp, so 1.5 runs past the range to 10 * 1.5 = 15, where
  // FromNormalized stops at 10.
  EXPECT_DOUBLE_EQ(p.FromNormalizedRaw(1.5), 15.0);
  EXPECT_DOUBLE_EQ(p.FromNormalized(1.5), 10.0);
  EXPECT_DOUBLE_EQ(p.FromNormalizedRaw(-0.5), -5.0);
}

TEST(IParam, CustomShape) {
  IParam p;
  p.SetupDouble("C", 0.0, 0.0, 100.0, 0.1);
  // Each point pairs a plain value with its normalized position, and values between points are
  // interpolated linearly. 0.25 is halfway from 0 to 0.5, giving 5, halfway from 0 to 10; 0.75 is
  // halfway along the second segment, giving 10 + 90 / 2 = 55.
  ASSERT_TRUE(p.SetCustomShape({{0.0, 0.0}, {10.0, 0.5}, {100.0, 1.0}}));
  EXPECT_DOUBLE_EQ(p.FromNormalized(0.25), 5.0);
  EXPECT_DOUBLE_EQ(p.FromNormalized(0.75), 55.0);
  EXPECT_DOUBLE_EQ(p.ToNormalized(5.0), 0.25);
  EXPECT_DOUBLE_EQ(p.ToNormalized(55.0), 0.75);
  EXPECT_DOUBLE_EQ(p.FromNormalizedRaw(1.5), 100.0);  // the shape bounds n by its end points
  EXPECT_FALSE(p.SetCustomShape({{0.0, 0.0}, {0.0, 1.0}}));  // not strictly ascending
  // A refused list leaves the earlier shape in force.
  EXPECT_TRUE(p.mUseCustomShape);
  // An empty list is no error: it removes the custom shape.
  EXPECT_TRUE(p.SetCustomShape({}));
  EXPECT_FALSE(p.mUseCustomShape);
}

TEST(IParam, NotANumberIsUnreadable) {
  IParam p;
  p.SetupDouble("N", 3.0, 0.0, 10.0, 0.1);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  p.SetFromNormalized(nan);
  EXPECT_EQ(p.mValue, 3.0);
  // NaN is replaced by the parameter's current value, so 3 in 0..10 gives 0.3.
  EXPECT_DOUBLE_EQ(p.ToNormalized(nan), 0.3);
  EXPECT_EQ(p.FromNormalizedRaw(nan), 3.0);
  EXPECT_FALSE(p.SetPlainClamped(nan));
  // A plain infinity is refused like NaN, unlike a finite value beyond the range, which is clamped
  // and accepted.
  EXPECT_FALSE(p.SetPlainClamped(inf));
  EXPECT_EQ(p.mValue, 3.0);
  EXPECT_TRUE(p.SetPlainClamped(99.0));
  EXPECT_EQ(p.mValue, 10.0);
  // Infinite normalised values clamp.
  EXPECT_EQ(p.FromNormalized(inf), 10.0);
  EXPECT_EQ(p.FromNormalized(-inf), 0.0);
  EXPECT_EQ(p.ToNormalized(inf), 1.0);
  IParam i;
  i.SetupInt("I", 2, 0, 10);
  i.SetFromNormalized(nan);
  EXPECT_EQ(i.mValue, 2.0);
}

TEST(IParam, ValueTexts) {
  IParam d;
  d.SetupDouble("D", 0.0, -60.0, 0.0, 0.1);
  EXPECT_EQ(Text(d, -7.06), "-7.1");
  EXPECT_EQ(Text(d, 0.0), "0.0");
  // With the third argument true the value is normalized and is mapped first: 1.0 becomes the max,
  // 0.0, and 0.5 becomes -30.
  EXPECT_EQ(Text(d, 1.0, true), "0.0");
  EXPECT_EQ(Text(d, 0.5, true), "-30.0");
  d.mShowNegated = true;
  // The flag turns the sign in the text.
  EXPECT_EQ(Text(d, -7.06), "7.1");

  IParam i;
  i.SetupInt("I", 0, -10, 10);
  // Ties go upward, not away from zero, so 2.5 and -2.5 do not mirror each other.
  EXPECT_EQ(Text(i, 2.5), "3");
  EXPECT_EQ(Text(i, -2.5), "-2");  // floor(value + 0.5)
  EXPECT_EQ(Text(i, 7.0), "7");
}

TEST(IParam, ValueTextsAreBounded) {
  IParam d;
  d.SetupDouble("D", 0.0, 0.0, 1.0, 0.000001);
  // Written out in full, 1e300 has 301 digits before the point.
  EXPECT_EQ(Text(d, 1e300).size(), 31u);  // cut, never past the 32-byte buffer
  EXPECT_EQ(Text(d, std::numeric_limits<double>::quiet_NaN()), "nan");
  IParam i;
  i.SetupInt("I", 0, 0, 10);
  // Clamped into the int range before converting.
  EXPECT_EQ(Text(i, 1e300), std::to_string(INT_MAX));
  EXPECT_EQ(Text(i, -1e300), std::to_string(INT_MIN));
  EXPECT_EQ(Text(i, std::numeric_limits<double>::infinity()), std::to_string(INT_MAX));
  EXPECT_EQ(Text(i, std::numeric_limits<double>::quiet_NaN()), "nan");
  // A display-text lookup of a value beyond the int range finds nothing (and is defined).
  i.AddDisplayText(0, "zero");
  EXPECT_EQ(Text(i, 1e300), std::to_string(INT_MAX));
}

TEST(IParam, DisplayTexts) {
  IParam e;
  e.SetupEnum("Switch", 0, 2, "unit");
  e.AddDisplayText(0, "Off");
  e.AddDisplayText(1, "On");
  // A second text for the same value is kept and counted, but lookup by value returns the first
  // one added.
  e.AddDisplayText(1, "Second On");
  EXPECT_EQ(Text(e, 1.0), "On");
  // With display false the texts are passed over and the number is shown.
  EXPECT_EQ(Text(e, 1.0, false, false), "1");
  EXPECT_EQ(Text(e, 0.9), "Off");  // truncated toward zero
  EXPECT_EQ(Text(e, 1.0, true), "On");
  EXPECT_STREQ(e.GetDisplayTextForValue(1), "On");
  EXPECT_STREQ(e.GetDisplayTextForValue(5), "");
  e.mValue = 1.0;
  // The unit is left out while the current value has a display text, and returns when the value is
  // shown as a number.
  EXPECT_STREQ(e.UnitLabelText(), "");
  e.mValue = 5.0;  // no text for 5
  EXPECT_STREQ(e.UnitLabelText(), "unit");
  int v = -1;
  // The search by text is case-sensitive, and a miss leaves v as it was.
  EXPECT_FALSE(e.FindDisplayTextValue("on", &v));
  EXPECT_EQ(v, -1);
  EXPECT_TRUE(e.FindDisplayTextValue("On", &v));
  EXPECT_EQ(v, 1);
  EXPECT_EQ(e.DisplayTextCount(), 3);
  EXPECT_STREQ(e.DisplayTextAt(2, &v), "Second On");
  EXPECT_EQ(v, 1);
  EXPECT_STREQ(e.DisplayTextAt(3, &v), "");
  // The stored text stays valid while more texts are added.
  IParam many;
  // This pointer is read again after 999 more additions, so the storage must not move existing
  // texts as it grows.
  const char* first = many.AddDisplayText(0, "first");
  for (int k = 1; k < 1000; ++k) many.AddDisplayText(k, "more");
  EXPECT_STREQ(first, "first");
  // An empty text does not replace the number.
  IParam empty;
  empty.SetupEnum("E", 0, 2);
  empty.AddDisplayText(0, "");
  EXPECT_EQ(Text(empty, 0.0), "0");
}

TEST(IParam, DecimalsOfStep) {
  EXPECT_EQ(IParam::DecimalsOfStep(0.1), 1);
  EXPECT_EQ(IParam::DecimalsOfStep(1.0), 0);
  EXPECT_EQ(IParam::DecimalsOfStep(0.25), 2);
  EXPECT_EQ(IParam::DecimalsOfStep(0.001), 3);
  EXPECT_EQ(IParam::DecimalsOfStep(1e-9), 6);
}

}  // namespace
