// The seven feature modules: known answers on silence, a 1 kHz sine at 16 kHz and
// simple constructed signals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "dsp/speech/SpeechFeatures.h"
#include "tests/dsp/speech/SpeechTestUtil.h"

namespace {

std::vector<float> Constant(size_t n, float v) { return std::vector<float>(n, v); }

}  // namespace

TEST(SpeechFeatures, SizesMatchTheStateLayouts) {
  EXPECT_EQ(ZeroCrossFeatureSize(), (128 + 2) * 4u);
  EXPECT_EQ(ZeroCrossRatioFeatureSize(), (128 + 2 + 128) * 4u);
  EXPECT_EQ(LowEnergyFeatureSize(), (128 + 1) * 4u);
  EXPECT_EQ(FrameEnergyFeatureSize(), (128 + 1 + 128 + 512 + 512) * 4u);
  EXPECT_EQ(ModulationFeatureSize(), (128 + 1 + 128 + 128 + 256 + 256) * 4u);
  EXPECT_EQ(SpectralFluxFeatureSize(), (32 + 1 + 512 + 1024 + 1024) * 4u);
  EXPECT_EQ(SpectralSlopeFeatureSize(), (64 + 1 + 16 + 1 + 512 + 512) * 4u);
}

TEST(SpeechFeatures, NullStatesAreRefused) {
  const std::vector<float> f(1024, 0.0f);
  EXPECT_EQ(ZeroCrossFeatureInit(nullptr), -1);
  EXPECT_EQ(ZeroCrossFeatureProcess(nullptr, f.data()), -1);
  EXPECT_EQ(SpectralFluxFeatureInit(nullptr), -1);
  EXPECT_EQ(SpectralSlopeFeatureProcess(nullptr, f.data()), -1);
  EXPECT_EQ(FrameEnergyFeatureCompute(nullptr), 0.0f);
  EXPECT_EQ(ComputeSkewness128(nullptr), 0.0f);
}

TEST(SpeechFeatures, HammingWindowsFirstValuesAndSymmetry) {
  const float* w1024 = SpeechHammingWindow1024();
  const float* w512 = SpeechHammingWindow512();
  EXPECT_NEAR(w1024[0], 0.0800022f, 1e-7);
  EXPECT_NEAR(w512[0], 0.0800087f, 1e-7);
  for (int i = 0; i < 512; ++i) EXPECT_FLOAT_EQ(w1024[i], w1024[1023 - i]);
  for (int i = 0; i < 256; ++i) EXPECT_FLOAT_EQ(w512[i], w512[511 - i]);
  EXPECT_NEAR(w1024[511], 1.0f, 1e-5);
}

TEST(SpeechFeatures, SilenceGivesZeroEverywhere) {
  ZeroCrossFeatureState zc;
  ZeroCrossRatioFeatureState zcr;
  LowEnergyFeatureState low;
  FrameEnergyFeatureState energy;
  ModulationFeatureState mod;
  SpectralFluxFeatureState flux;
  SpectralSlopeFeatureState slope;
  ASSERT_EQ(ZeroCrossFeatureInit(&zc), 0);
  ASSERT_EQ(ZeroCrossRatioFeatureInit(&zcr), 0);
  ASSERT_EQ(LowEnergyFeatureInit(&low), 0);
  ASSERT_EQ(FrameEnergyFeatureInit(&energy), 0);
  ASSERT_EQ(ModulationFeatureInit(&mod), 0);
  ASSERT_EQ(SpectralFluxFeatureInit(&flux), 0);
  ASSERT_EQ(SpectralSlopeFeatureInit(&slope), 0);
  const std::vector<float> z(1024, 0.0f);
  for (int b = 0; b < 40; ++b) {
    for (int q = 0; q < 2; ++q) ASSERT_EQ(SpectralSlopeFeatureProcess(&slope, z.data()), 0);
    for (int q = 0; q < 4; ++q) {
      ASSERT_EQ(FrameEnergyFeatureProcess(&energy, z.data()), 0);
      ASSERT_EQ(LowEnergyFeatureProcess(&low, z.data()), 0);
      ASSERT_EQ(ModulationFeatureProcess(&mod, z.data()), 0);
      ASSERT_EQ(ZeroCrossRatioFeatureProcess(&zcr, z.data()), 0);
      ASSERT_EQ(ZeroCrossFeatureProcess(&zc, z.data()), 0);
    }
    ASSERT_EQ(SpectralFluxFeatureProcess(&flux, z.data()), 0);
    if (b % 8 == 7) {
      EXPECT_EQ(SpectralFluxFeatureCompute(&flux), 0.0f);
      EXPECT_EQ(SpectralSlopeFeatureCompute(&slope), 0.0f);
      EXPECT_EQ(LowEnergyFeatureCompute(&low), 0.0f);
      EXPECT_EQ(ComputeSkewness128(&zc), 0.0f);
      EXPECT_EQ(ZeroCrossRatioFeatureCompute(&zcr), 0.0f);
      EXPECT_EQ(ModulationFeatureCompute(&mod), 0.0f);
      EXPECT_EQ(FrameEnergyFeatureCompute(&energy), 0.0f);
    }
  }
  // The spectral slope skipped every frame: the normaliser still holds its initial peaks.
  for (float p : slope.peaks) EXPECT_EQ(p, 32768.0f);
  EXPECT_EQ(slope.peakIndex, 0);
}

TEST(SpeechFeatures, SineOf1kHzCrosses32TimesPerFrame) {
  const auto x = speechtest::Sine(1000.0, 16000.0, 256 * 129, 10000.0);
  ZeroCrossFeatureState zc;
  ZeroCrossRatioFeatureState zcr;
  ZeroCrossFeatureInit(&zc);
  ZeroCrossRatioFeatureInit(&zcr);
  ZeroCrossFeatureProcess(&zc, x.data());
  ZeroCrossRatioFeatureProcess(&zcr, x.data());
  // 16 periods per frame; the sine starts positive, so the first frame's last upward crossing
  // falls on the next frame's first sample: 31 in the first frame, 32 in every later one.
  EXPECT_EQ(zc.counts[0], 31.0f);
  for (int f = 1; f < 129; ++f) {
    ZeroCrossFeatureProcess(&zc, x.data() + 256 * f);
    ZeroCrossRatioFeatureProcess(&zcr, x.data() + 256 * f);
  }
  for (int i = 0; i < 128; ++i) {
    EXPECT_EQ(zc.counts[i], 32.0f);
    EXPECT_EQ(zcr.counts[i], 32.0f);
  }
  EXPECT_EQ(zc.index, 1);
  // Constant counts: skewness 0 and ratio 1.
  EXPECT_EQ(ComputeSkewness128(&zc), 0.0f);
  EXPECT_EQ(ZeroCrossRatioFeatureCompute(&zcr), 1.0f);
}

TEST(SpeechFeatures, ZeroCrossingsCarryTheSignAndIgnoreZeros) {
  ZeroCrossFeatureState zc;
  ZeroCrossFeatureInit(&zc);
  std::vector<float> f(256, 0.0f);
  f[10] = -1.0f;  // 0 -> negative: one crossing
  f[20] = 0.0f;   // zero: nothing
  f[30] = 2.0f;   // negative -> positive: one crossing
  f[255] = -3.0f; // one more; the sign stays negative into the next frame
  ZeroCrossFeatureProcess(&zc, f.data());
  EXPECT_EQ(zc.counts[0], 3.0f);
  EXPECT_EQ(zc.sign, 1);
  std::vector<float> g(256, 0.0f);
  g[0] = 1.0f;  // crossing at the frame boundary counts in the new frame
  ZeroCrossFeatureProcess(&zc, g.data());
  EXPECT_EQ(zc.counts[1], 1.0f);
}

TEST(SpeechFeatures, SkewnessKnownAnswer) {
  ZeroCrossFeatureState zc;
  ZeroCrossFeatureInit(&zc);
  zc.counts[5] = 128.0f;  // one spike: m = 1, v = 127, t = 127 * 126 = 16002 ... per the formula
  double m = 1.0, v = 0, t = 0;
  for (int i = 0; i < 128; ++i) {
    const double d = zc.counts[i] - m;
    v += d * d;
    t += d * d * d;
  }
  v /= 128;
  t /= 128;
  EXPECT_NEAR(ComputeSkewness128(&zc), t / (v * std::sqrt(v)), 1e-3);
  EXPECT_GT(ComputeSkewness128(&zc), 10.0f);
}

TEST(SpeechFeatures, ZeroCrossRatioIsMedianOverMean) {
  ZeroCrossRatioFeatureState zcr;
  ZeroCrossRatioFeatureInit(&zcr);
  for (int i = 0; i < 128; ++i) zcr.counts[i] = (float)i;  // median (64 + 63) / 2, mean 63.5
  EXPECT_FLOAT_EQ(ZeroCrossRatioFeatureCompute(&zcr), 1.0f);
  for (int i = 0; i < 128; ++i) zcr.counts[i] = i < 96 ? 10.0f : 50.0f;  // median 10, mean 20
  EXPECT_FLOAT_EQ(ZeroCrossRatioFeatureCompute(&zcr), 0.5f);
  EXPECT_EQ(zcr.sortArea[0], 50.0f);  // sorted descending
  EXPECT_EQ(zcr.sortArea[127], 10.0f);
}

TEST(SpeechFeatures, LowEnergyCountsDropsInStorageOrder) {
  LowEnergyFeatureState low;
  LowEnergyFeatureInit(&low);
  const auto loud = Constant(256, 100.0f);  // energy 10000
  const auto quiet = Constant(256, 0.0f);
  for (int f = 0; f < 128; ++f) LowEnergyFeatureProcess(&low, (f % 2 == 0 ? loud : quiet).data());
  EXPECT_FLOAT_EQ(low.energies[0], 10000.0f);
  EXPECT_EQ(low.index, 0);
  // Mean 5000; every odd i follows a loud frame: 64 drops.
  EXPECT_EQ(LowEnergyFeatureCompute(&low), 64.0f);
  // A steady level has no drops.
  for (int f = 0; f < 128; ++f) LowEnergyFeatureProcess(&low, loud.data());
  EXPECT_EQ(LowEnergyFeatureCompute(&low), 0.0f);
}

TEST(SpeechFeatures, FrameEnergyRhythmOfAPeriodicEnvelope) {
  FrameEnergyFeatureState e;
  FrameEnergyFeatureInit(&e);
  const auto loud = Constant(256, 300.0f);
  const auto quiet = Constant(256, 10.0f);
  // Period of 40 frames (0.64 s): 20 loud, 20 quiet; 256 frames, a summary every 32.
  float last = 0.0f;
  for (int f = 0; f < 256; ++f) {
    FrameEnergyFeatureProcess(&e, ((f / 20) % 2 == 0 ? loud : quiet).data());
    if (f % 32 == 31) last = FrameEnergyFeatureCompute(&e);
  }
  EXPECT_GT(last, 0.7f);
  EXPECT_LE(last, 1.0f);
  // The earlier energies move on by 32 frames per summary (taking ring entries 128 frames old):
  // after the eighth summary they hold frames 32 ... 159.
  for (int i = 0; i < 128; ++i) EXPECT_FLOAT_EQ(e.earlier[i], (((32 + i) / 20) % 2 == 0) ? 90000.0f : 100.0f) << i;

  // A steady envelope has no rhythm (r[0] = 0).
  FrameEnergyFeatureInit(&e);
  for (int f = 0; f < 256; ++f) FrameEnergyFeatureProcess(&e, loud.data());
  for (int k = 0; k < 8; ++k) FrameEnergyFeatureCompute(&e);
  EXPECT_EQ(FrameEnergyFeatureCompute(&e), 0.0f);
}

TEST(SpeechFeatures, ModulationOfAPeriodicVarianceEnvelope) {
  ModulationFeatureState m;
  ModulationFeatureInit(&m);
  const auto sine = speechtest::Sine(1000.0, 16000.0, 256, 1000.0);
  const auto flat = Constant(256, 5.0f);  // variance 0
  for (int f = 0; f < 128; ++f) ModulationFeatureProcess(&m, ((f / 16) % 2 == 0 ? sine : flat).data());
  const float r = ModulationFeatureCompute(&m);  // no earlier autocorrelations yet: s = r
  EXPECT_GT(r, 0.5f);
  EXPECT_LE(r, 1.0f);
  // The histories shifted: previous holds this autocorrelation, before holds 0.
  EXPECT_GT(m.previous[0], 0.0f);
  EXPECT_EQ(m.before[0], 0.0f);
  const float again = ModulationFeatureCompute(&m);  // s = r + 0.5 r: the same ratio
  EXPECT_NEAR(again, r, 1e-5);

  // A steady variance: zero after mean removal, so the ratio is 0.
  ModulationFeatureInit(&m);
  for (int f = 0; f < 128; ++f) ModulationFeatureProcess(&m, sine.data());
  EXPECT_EQ(ModulationFeatureCompute(&m), 0.0f);
}

TEST(SpeechFeatures, SpectralFluxOfSteadyAndAlternatingSines) {
  SpectralFluxFeatureState s;
  SpectralFluxFeatureInit(&s);
  const auto sine = speechtest::Sine(1000.0, 16000.0, 1024, 8000.0);
  const auto zero = Constant(1024, 0.0f);
  // Steady: after the first frame every flux is 0 (identical spectra); once the first frame
  // has left the 32-value history the summary is 0.
  for (int f = 0; f < 33; ++f) SpectralFluxFeatureProcess(&s, sine.data());
  EXPECT_EQ(SpectralFluxFeatureCompute(&s), 0.0f);
  // Alternating sine and silence: each flux is the in-band share of 1024 (bins 7 to 499), so the
  // summary is close to ln(1024).
  for (int f = 0; f < 32; ++f) SpectralFluxFeatureProcess(&s, (f % 2 ? sine : zero).data());
  EXPECT_NEAR(SpectralFluxFeatureCompute(&s), std::log(1024.0f), 0.01f);
  EXPECT_EQ(s.index, (33 + 32) & 31);
}

TEST(SpeechFeatures, SpectralSlopeThresholdPeaksAndSummary) {
  SpectralSlopeFeatureState s;
  SpectralSlopeFeatureInit(&s);
  // Below the magnitude threshold (sum of |x| under 5120): slope 0, peaks untouched.
  const auto quiet = Constant(512, 9.99f);
  SpectralSlopeFeatureProcess(&s, quiet.data());
  EXPECT_EQ(s.slopes[0], 0.0f);
  EXPECT_EQ(s.index, 1);
  EXPECT_EQ(s.peakIndex, 0);
  // Above: the peak is stored, the normaliser stays 32768 until 16 peaks replaced it.
  const auto sine = speechtest::Sine(1000.0, 16000.0, 512, 1000.0);
  SpectralSlopeFeatureProcess(&s, sine.data());
  EXPECT_EQ(s.peakIndex, 1);
  float peak = 0.0f;
  for (float v : sine) peak = std::fmax(peak, std::fabs(v));
  EXPECT_EQ(s.peaks[0], peak);
  EXPECT_EQ(s.peaks[1], 32768.0f);
  EXPECT_LT(s.slopes[1], 0.0f);  // a low tone: the spectrum falls towards high frequencies

  // Summary: ln |third central moment| of the 64 slopes.
  SpectralSlopeFeatureInit(&s);
  EXPECT_EQ(SpectralSlopeFeatureCompute(&s), 0.0f);
  s.slopes[3] = 1.0f;
  const double mu = 1.0 / 64;
  const double t = (std::pow(1 - mu, 3) + 63 * std::pow(-mu, 3)) / 64;
  EXPECT_NEAR(SpectralSlopeFeatureCompute(&s), std::log(std::fabs(t)), 1e-4);
}
