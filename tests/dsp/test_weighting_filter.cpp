/*
 * Checks the weighting filter from two sides: its designed coefficients, against constants or
 * against a BiquadFilter the test designs itself, and its behaviour, by pushing samples through
 * ProcessSample. Init comes first in a test, because it selects the cascade for a type and rate;
 * the sections are then read or a sine is measured. The filter object carries history from sample
 * to sample, so measurements start from a new object or another Init. Biquad numbers sections from
 * one, while CascadeSection returns indices from zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "dsp/WeightingFilter.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Magnitude response in dB of one section with coefficients b0..a2 at frequency f.
template <class S>
double SectionResponseDb(const S& s, double f, double fs)
{
  // z1 is one sample of delay at f, so f = 0 gives z1 = 1 and the gain becomes
  // (b0+b1+b2)/(a0+a1+a2), while f = fs/4 gives z1 = -j and z2 = -1.
  const std::complex<double> z1 = std::polar(1.0, -2.0 * kPi * f / fs);
  const std::complex<double> z2 = z1 * z1;
  const std::complex<double> h = (s.b0 + s.b1 * z1 + s.b2 * z2) / (s.a0 + s.a1 * z1 + s.a2 * z2);
  return 20.0 * std::log10(std::abs(h));
}

double KResponseDb(double f, double fs)
{
  // Sections in series multiply, so their dB values add. The result comes from the coefficients
  // alone; no sample is processed.
  WeightingFilter w;
  w.Init(kWeightingK, fs);
  return SectionResponseDb(w.KSection(0), f, fs) + SectionResponseDb(w.KSection(1), f, fs) + w.GainDb();
}

// Level change in dB of a sine run through the filter, measured after the filter settled.
double MeasuredGainDb(WeightingFilter& w, double f, double fs, double amplitude = 1.0)
{
  // The start-up transient would distort the sums, so the first second is run but not counted. The
  // second after it holds whole periods of the squared sine even at 31.5 Hz, because sin² repeats
  // every half cycle: 63 periods.
  const int settle = static_cast<int>(fs);  // 1 s
  const int measure = static_cast<int>(fs);
  double in2 = 0.0, out2 = 0.0;
  for (int n = 0; n < settle + measure; ++n) {
    const double x = amplitude * std::sin(2.0 * kPi * f * n / fs);
    const double y = w.ProcessSample(x);
    if (n >= settle) {
      in2 += x * x;
      out2 += y * y;
    }
  }
  // The sums are energies, hence 10 and not 20: half the amplitude gives a ratio of 0.25, or -6.02
  // dB.
  return 10.0 * std::log10(out2 / in2);
}

template <class S>
bool SectionIsStable(const S& s)
{
  // The two conditions hold exactly when both poles lie inside the unit circle. The margin can be
  // tiny: for the first K section at 48 kHz, |a1| = 1.990047 against 1 + a2 = 1.990072.
  const double a1 = s.a1 / s.a0, a2 = s.a2 / s.a0;
  return std::fabs(a2) < 1.0 && std::fabs(a1) < 1.0 + a2;
}

}  // namespace

TEST(WeightingFilter, KCoefficientsAt48kHzArePublishedValues)
{
  WeightingFilter w;
  w.Init(kWeightingK, 48000.0);
  // Section 0 has a double zero at DC (1 - 2 + 1 = 0) and blocks it. Section 1 passes DC at unity,
  // since its b and a coefficients both sum to 0.0418215.
  const KFilterSection& rlb = w.KSection(0);
  const KFilterSection& pre = w.KSection(1);
  EXPECT_NEAR(pre.b0, 1.53512485958697, 1e-12);
  EXPECT_NEAR(pre.b1, -2.69169618940638, 1e-12);
  EXPECT_NEAR(pre.b2, 1.19839281085285, 1e-12);
  EXPECT_NEAR(pre.a1, -1.69065929318241, 1e-12);
  EXPECT_NEAR(pre.a2, 0.73248077421585, 1e-12);
  EXPECT_NEAR(rlb.b0, 1.0, 1e-12);
  EXPECT_NEAR(rlb.b1, -2.0, 1e-12);
  EXPECT_NEAR(rlb.b2, 1.0, 1e-12);
  EXPECT_NEAR(rlb.a1, -1.99004745483398, 1e-12);
  EXPECT_NEAR(rlb.a2, 0.99007225036621, 1e-12);
  EXPECT_DOUBLE_EQ(w.GainDb(), -0.671);
}

TEST(WeightingFilter, KResponseMatches48kHzAtOtherRates)
{
  for (double fs : {44100.0, 88200.0, 96000.0, 192000.0}) {
    for (double f = 20.0; f <= 16000.0; f *= 1.05) {
      EXPECT_NEAR(KResponseDb(f, fs), KResponseDb(f, 48000.0), 0.01) << "fs " << fs << " f " << f;
    }
  }
}

TEST(WeightingFilter, KPassesA997HzSineAtAbout0Point02Db)
{
  for (double fs : {44100.0, 48000.0, 96000.0}) {
    WeightingFilter w;
    w.Init(kWeightingK, fs);
    // The two K sections lift 997 Hz by about 0.691 dB and GainDb takes off 0.671, which leaves
    // the 0.02 dB expected here.
    EXPECT_NEAR(MeasuredGainDb(w, 997.0, fs), 0.02, 0.01) << fs;
  }
}

TEST(WeightingFilter, EverySectionIsStableAtEveryRate)
{
  for (double fs : {8000.0, 16000.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0,
                    352800.0, 384000.0}) {
    for (uint32_t type = 1; type < kNumWeightingTypes; ++type) {
      for (uint32_t slopes = 0; slopes < 2; ++slopes) {
        WeightingFilter w;
        // With the custom type a 22 kHz high cut lies above half the rate for the four lowest
        // rates, so this also covers the limited design, at 3999 Hz for fs = 8000.
        w.Init(type, fs, 10.0, slopes, 22000.0, slopes);
        if (type == kWeightingK) {
          EXPECT_TRUE(SectionIsStable(w.KSection(0)));
          EXPECT_TRUE(SectionIsStable(w.KSection(1)));
          continue;
        }
        for (uint32_t i = 0; i < w.CascadeLength(); ++i) {
          EXPECT_TRUE(SectionIsStable(w.Biquad(w.CascadeSection(i) + 1)))
              << "type " << type << " fs " << fs << " section " << w.CascadeSection(i) + 1;
        }
        // And the whole cascade settles on a steady tone instead of running away.
        const double g = MeasuredGainDb(w, 1000.0, fs, 0.5);
        // A NaN or infinite output makes g non-finite, and so does total silence, as log10(0) is
        // minus infinity. An empty cascade passes with 0 dB.
        EXPECT_TRUE(std::isfinite(g) && g < 20.0) << "type " << type << " fs " << fs;
      }
    }
  }
}

TEST(WeightingFilter, OffAndUnknownTypesReturnTheInputExactly)
{
  for (uint32_t type : {0u, 8u, 100u}) {
    WeightingFilter w;
    w.Init(type, 48000.0);
    // The comparison is exact: the 0.0 and 1e-30 inputs would expose even a tiny offset added to
    // the signal.
    for (double x : {0.0, 1e-30, -0.123456789, 1.0, 7.5}) EXPECT_EQ(w.ProcessSample(x), x) << type;
  }
}

TEST(WeightingFilter, MAbove192kHzPassesAudioUnchanged)
{
  WeightingFilter w;
  w.Init(kWeightingC, 48000.0);  // leaves sections designed at another rate behind
  w.Init(kWeightingM, 384000.0);
  // The second Init must empty the cascade, not just skip the design; otherwise the sections left
  // from the C setup would still run.
  EXPECT_EQ(w.CascadeLength(), 0u);
  for (double x : {0.25, -0.5, 1.0}) EXPECT_EQ(w.ProcessSample(x), x);
}

TEST(WeightingFilter, CustomTypeRunsTwoOrFourSectionsAndLimitsTheHighCut)
{
  WeightingFilter w;
  w.Init(kWeightingCustom, 48000.0, 100.0, 0, 8000.0, 0);
  EXPECT_EQ(w.CascadeLength(), 2u);
  w.Init(kWeightingCustom, 48000.0, 100.0, 1, 8000.0, 1);
  EXPECT_EQ(w.CascadeLength(), 4u);

  // Above half the rate the low-pass is designed at fs/2 - 1 Hz; below it stays.
  w.Init(kWeightingCustom, 32000.0, 20.0, 0, 22000.0, 0);
  BiquadFilter expected;
  // 32000 / 2 - 1 = 15999. At 44.1 kHz the limit is 22049, so the 22000 Hz request further down is
  // designed as given.
  expected.Design(kBiquadLowPass2x, 15999.0, 0.7, 0.0, 32000.0);
  EXPECT_EQ(w.Biquad(9).b0, expected.b0);
  EXPECT_EQ(w.Biquad(9).a1, expected.a1);
  w.Init(kWeightingCustom, 44100.0, 20.0, 0, 22000.0, 0);
  expected.Design(kBiquadLowPass2x, 22000.0, 0.7, 0.0, 44100.0);
  EXPECT_EQ(w.Biquad(9).b0, expected.b0);
}

TEST(WeightingFilter, CustomBandLimitsAtTheCutFrequencies)
{
  // Butterworth-like sections (Q 0.7): about -3 dB at each cut, 12 or 24 dB per octave beyond.
  WeightingFilter w;
  w.Init(kWeightingCustom, 48000.0, 100.0, 0, 5000.0, 0);
  EXPECT_NEAR(MeasuredGainDb(w, 1000.0, 48000.0), 0.0, 0.2);
  w.Init(kWeightingCustom, 48000.0, 100.0, 0, 5000.0, 0);
  // 25 Hz lies two octaves below the 100 Hz cut: 2 x 12 = 24 dB with one high-pass section, and 2
  // x 24 = 48 dB with the steeper slope.
  EXPECT_NEAR(MeasuredGainDb(w, 25.0, 48000.0), -24.0, 1.5);
  w.Init(kWeightingCustom, 48000.0, 100.0, 1, 5000.0, 1);
  EXPECT_NEAR(MeasuredGainDb(w, 25.0, 48000.0), -48.0, 3.0);
}

struct HighEndCase {
  double fs;
  double shelf4Db;
  double shelf5Db;
  double lowPassHz;
  double lowPassQ;
};

TEST(WeightingFilter, SharedHighEndFollowsTheRateBand)
{
  const HighEndCase cases[] = {
      {44100.0, 0.0, -1.2, 12400.0, 0.48}, {48000.0, 0.5, -1.0, 12600.0, 0.48},
      {88200.0, 8.0, -3.0, 12400.0, 0.5},  {96000.0, 8.0, -3.0, 12400.0, 0.5},
      {176400.0, 10.0, 2.0, 12400.0, 0.5}, {192000.0, 10.0, 2.0, 12400.0, 0.5},
      {384000.0, 0.0, 0.0, 12400.0, 0.48},
  };
  for (uint32_t type : {2u, 3u, 4u, 6u}) {
    for (const HighEndCase& c : cases) {
      WeightingFilter w;
      w.Init(type, c.fs);
      BiquadFilter s4, s5, s6;
      // The shelf corners scale with the rate, which is why the table has no column for them: at
      // 48 kHz they are about 20000 Hz for section 4 and 22000 Hz for section 5. EXPECT_EQ allows
      // no rounding difference.
      s4.Design(kBiquadHighShelf, c.fs / 2 - 0.083333 * c.fs, 0.5, c.shelf4Db, c.fs);
      s5.Design(kBiquadHighShelf, c.fs / 2 - 0.5 * 0.083333 * c.fs, 0.5, c.shelf5Db, c.fs);
      s6.Design(kBiquadLowPass2x, c.lowPassHz, c.lowPassQ, 0.0, c.fs);
      EXPECT_EQ(w.Biquad(4).b0, s4.b0) << type << " " << c.fs;
      EXPECT_EQ(w.Biquad(5).b0, s5.b0) << type << " " << c.fs;
      EXPECT_EQ(w.Biquad(6).a1, s6.a1) << type << " " << c.fs;
      // Index 5 is Biquad(6), so the low-pass ends the cascade.
      EXPECT_EQ(w.CascadeSection(w.CascadeLength() - 1), 5u);
    }
  }
}

TEST(WeightingFilter, MBandPassFrequencyFollowsTheRate)
{
  for (auto [fs, hz] : {std::pair{48000.0, 7100.0}, std::pair{88200.0, 7700.0}, std::pair{192000.0, 7700.0}}) {
    WeightingFilter w;
    w.Init(kWeightingM, fs);
    BiquadFilter bp;
    bp.Design(kBiquadBandPass, hz, 0.5, 0.0, fs);
    EXPECT_EQ(w.Biquad(2).b0, bp.b0) << fs;
    EXPECT_EQ(w.CascadeLength(), 5u);
  }
}

TEST(WeightingFilter, AWeightingFollowsTheStandardCurveRoughly)
{
  // The A curve is approximated by shelves and high-passes; it follows the standard
  // A-weighting table within a couple of dB across the audio band.
  struct Point {
    double hz, db;
  };
  const Point points[] = {{31.5, -39.4}, {63.0, -26.2}, {125.0, -16.1}, {250.0, -8.6},
                          {500.0, -3.2}, {1000.0, 0.0}, {2000.0, 1.2},  {4000.0, 1.0}};
  for (const Point& p : points) {
    WeightingFilter w;
    w.Init(kWeightingA, 48000.0);
    EXPECT_NEAR(MeasuredGainDb(w, p.hz, 48000.0), p.db, 2.5) << p.hz;
  }
}

TEST(WeightingFilter, SilenceSettlesOnTinyOffsetsNotZero)
{
  for (uint32_t type = 1; type < kNumWeightingTypes; ++type) {
    WeightingFilter w;
    w.Init(type, 192000.0, 10.0, 1, 20000.0, 1);
    double y = 0.0;
    for (int n = 0; n < 192000; ++n) y = w.ProcessSample(0.0);
    // The output must stay a normal number: decaying into subnormals makes recursive filters slow
    // on many processors. The bound of 1e-15 is -300 dB, far below audibility.
    EXPECT_NE(y, 0.0) << type;
    EXPECT_LT(std::fabs(y), 1e-15) << type;
    EXPECT_TRUE(std::isnormal(y)) << type;
  }
}

TEST(WeightingFilter, NonFiniteInputDoesNotPoisonTheState)
{
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity()};
  for (uint32_t type = 1; type < kNumWeightingTypes; ++type) {
    for (double b : bad) {
      WeightingFilter w, ref;
      w.Init(type, 48000.0, 50.0, 1, 10000.0, 1);
      ref.Init(type, 48000.0, 50.0, 1, 10000.0, 1);
      for (int n = 0; n < 2000; ++n) {
        const double x = std::sin(0.05 * n);
        const double y = w.ProcessSample(n == 100 ? b : x);
        // The reference gets 0.0 at sample 100, so a non-finite input must act exactly like one
        // silent sample. A NaN kept in the state would fail at once, since NaN equals nothing.
        const double r = ref.ProcessSample(n == 100 ? 0.0 : x);
        ASSERT_EQ(y, r) << "type " << type << " n " << n;
      }
    }
  }
}

TEST(WeightingFilter, SetupRestartsOnlyTheSectionsItDesigns)
{
  WeightingFilter w;
  w.Init(kWeightingCustom, 48000.0, 100.0, 1, 5000.0, 1);
  for (int n = 0; n < 100; ++n) w.ProcessSample(std::sin(0.1 * n));
  const double customHistory = w.Biquad(7).y1;
  w.Init(kWeightingB, 48000.0);
  // Init clears the history of the sections it designs and leaves the others alone; Reset below
  // clears section 7 too, although the B cascade does not run it.
  EXPECT_EQ(w.Biquad(7).y1, customHistory);  // not part of the B cascade
  EXPECT_EQ(w.Biquad(2).y1, 0.0);
  w.Reset();
  EXPECT_EQ(w.Biquad(7).y1, 0.0);
}
