// Known answers of the EBU loudness test signals (EBU Tech 3341 and 3342), synthesised
// here and measured through kv-measure's own code path.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "tools/measure/Measure.h"

namespace {

struct Segment {
  double dbfs;     // sine peak level of every channel (or of channel 0 with perChannel)
  double seconds;
};

// A 1 kHz sine on every channel, segment after segment, phase continuous. `channelDb`
// (when not empty) gives each channel's level relative to the segment level.
std::vector<double> Sine(const std::vector<Segment>& segments, double rate, int channels,
                         const std::vector<double>& channelDb = {}, double freq = 1000.0,
                         double phase = 0.0) {
  std::vector<double> gains(static_cast<size_t>(channels), 1.0);
  for (size_t c = 0; c < channelDb.size() && c < gains.size(); ++c) gains[c] = std::pow(10.0, channelDb[c] / 20.0);
  long long total = 0;
  for (const Segment& s : segments) total += std::llround(s.seconds * rate);
  std::vector<double> out(static_cast<size_t>(total * channels));
  double* o = out.data();
  long long n = 0;
  for (const Segment& s : segments) {
    const long long frames = std::llround(s.seconds * rate);
    const double a = std::pow(10.0, s.dbfs / 20.0);
    for (long long i = 0; i < frames; ++i, ++n) {
      const double v = a * std::sin(2.0 * M_PI * freq * static_cast<double>(n) / rate + phase);
      for (int c = 0; c < channels; ++c) *o++ = gains[c] * v;
    }
  }
  return out;
}

std::vector<Segment> Alternate(double loudDb, double loudS, double quietDb, double quietS, int repeats) {
  std::vector<Segment> s;
  for (int i = 0; i < repeats; ++i) {
    s.push_back({loudDb, loudS});
    s.push_back({quietDb, quietS});
  }
  return s;
}

kvmeasure::Result Measure(const std::vector<double>& signal, double rate, int channels,
                          kvmeasure::Options options = {}) {
  kvmeasure::Measurer m;
  std::string error;
  EXPECT_TRUE(m.Init(rate, channels, options, error)) << error;
  m.Process(signal.data(), static_cast<long long>(signal.size() / channels));
  return m.GetResult();
}

class EbuRate : public ::testing::TestWithParam<double> {};

}  // namespace

TEST_P(EbuRate, ConstantStereoSines) {
  const double rate = GetParam();
  for (double level : {-23.0, -33.0}) {
    const kvmeasure::Result r = Measure(Sine({{level, 20.0}}, rate, 2), rate, 2);
    ASSERT_TRUE(r.integrated.valid);
    EXPECT_NEAR(r.integrated.value, level, 0.1);
    EXPECT_NEAR(r.momentaryMax.value, level, 0.1);
    EXPECT_NEAR(r.shortTermMax.value, level, 0.1);
  }
}

TEST_P(EbuRate, RelativeGateSteps) {
  const double rate = GetParam();
  const kvmeasure::Result r = Measure(Sine({{-36.0, 10.0}, {-23.0, 60.0}, {-36.0, 10.0}}, rate, 2), rate, 2);
  EXPECT_NEAR(r.integrated.value, -23.0, 0.1);
}

TEST_P(EbuRate, AbsoluteAndRelativeGateSteps) {
  const double rate = GetParam();
  const kvmeasure::Result r = Measure(
      Sine({{-72.0, 10.0}, {-36.0, 10.0}, {-23.0, 60.0}, {-36.0, 10.0}, {-72.0, 10.0}}, rate, 2), rate, 2);
  EXPECT_NEAR(r.integrated.value, -23.0, 0.1);
}

TEST_P(EbuRate, LevelsWithinTheRelativeGate) {
  const double rate = GetParam();
  const kvmeasure::Result r = Measure(Sine({{-26.0, 20.0}, {-20.0, 20.1}, {-26.0, 20.0}}, rate, 2), rate, 2);
  EXPECT_NEAR(r.integrated.value, -23.0, 0.1);
}

TEST_P(EbuRate, FiveChannelsWithSurroundWeights) {
  const double rate = GetParam();
  // L, R, C at -28, -28, -24 dBFS, Ls and Rs at -30 dBFS.
  const std::vector<double> rel = {-28.0, -28.0, -24.0, -30.0, -30.0};
  kvmeasure::Options o;
  o.routing = 12;  // "5.0 Cine": channels 4 and 5 are surrounds
  const kvmeasure::Result r = Measure(Sine({{0.0, 20.0}}, rate, 5, rel), rate, 5, o);
  EXPECT_EQ(r.config, 6);  // "4.1/5.0 Ch", chosen from the channel count
  EXPECT_NEAR(r.integrated.value, -23.0, 0.1);
}

TEST_P(EbuRate, ShortTermWindowOverAlternatingLevels) {
  const double rate = GetParam();
  // 1.34 s at -20 and 1.66 s at -30 dBFS: every complete 3 s window reads -23.0.
  const kvmeasure::Result r = Measure(Sine(Alternate(-20.0, 1.34, -30.0, 1.66, 5), rate, 2), rate, 2);
  EXPECT_NEAR(r.shortTermMax.value, -23.0, 0.1);
}

TEST_P(EbuRate, MomentaryWindowOverAlternatingLevels) {
  const double rate = GetParam();
  // 0.18 s at -20 and 0.22 s at -30 dBFS: every complete 400 ms window reads -23.0.
  const kvmeasure::Result r = Measure(Sine(Alternate(-20.0, 0.18, -30.0, 0.22, 50), rate, 2), rate, 2);
  EXPECT_NEAR(r.momentaryMax.value, -23.0, 0.1);
}

namespace {

// The loudness range signals, each a case of its own at each rate (each is 40 to 100 s of
// audio, slow under the sanitizers).
struct RangeCase {
  const char* name;
  std::vector<Segment> segments;
  double lra;
};
const RangeCase kRangeCases[] = {
    {"TenLU", {{-20.0, 20.0}, {-30.0, 20.0}}, 10.0},
    {"FiveLU", {{-20.0, 20.0}, {-15.0, 20.0}}, 5.0},
    {"TwentyLU", {{-40.0, 20.0}, {-20.0, 20.0}}, 20.0},
    {"FifteenLUInFiveSteps", {{-50.0, 20.0}, {-35.0, 20.0}, {-20.0, 20.0}, {-35.0, 20.0}, {-50.0, 20.0}}, 15.0},
};

class EbuRange : public ::testing::TestWithParam<std::tuple<double, int>> {};

}  // namespace

TEST_P(EbuRange, LoudnessRange) {
  const double rate = std::get<0>(GetParam());
  const RangeCase& c = kRangeCases[std::get<1>(GetParam())];
  const kvmeasure::Result r = Measure(Sine(c.segments, rate, 2), rate, 2);
  ASSERT_TRUE(r.loudnessRange.valid);
  EXPECT_NEAR(r.loudnessRange.value, c.lra, 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, EbuRange,
    ::testing::Combine(::testing::Values(44100.0, 48000.0),
                       ::testing::Range(0, static_cast<int>(std::size(kRangeCases)))),
    [](const ::testing::TestParamInfo<std::tuple<double, int>>& info) {
      return std::to_string(static_cast<int>(std::get<0>(info.param))) + "_" +
             kRangeCases[std::get<1>(info.param)].name;
    });

TEST_P(EbuRate, TruePeakOfASineBetweenItsSamples) {
  const double rate = GetParam();
  // A quarter of the sampling rate, 45 degrees off: the samples sit 3 dB below the peak.
  const kvmeasure::Result r =
      Measure(Sine({{-6.0, 2.0}}, rate, 2, {}, rate / 4.0, M_PI / 4.0), rate, 2);
  EXPECT_NEAR(r.samplePeakMax.value, -9.01, 0.02);
  EXPECT_GE(r.truePeakMax.value, -6.0 - 0.4);
  EXPECT_LE(r.truePeakMax.value, -6.0 + 0.2);
}

INSTANTIATE_TEST_SUITE_P(Rates, EbuRate, ::testing::Values(44100.0, 48000.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                           return std::to_string(static_cast<int>(info.param));
                         });
