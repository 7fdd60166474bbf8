// The block true-peak detector against the reference model (the former per-sample detector):
// per-frame peaks, mPeak, both maxima, the history ring and its write position must be the
// same bits after every block, under every instruction-set build, at every oversampling
// factor, for blocks of any length (shorter and longer than the filter, and across the
// kernel's chunks), and for the maxima-only form that skips stretches which cannot raise
// the maxima, also while the owner clears the second maximum now and then.
#include <gtest/gtest.h>

#include <vector>

#include "dsp/TruePeakDetector.h"
#include "tests/support/reference/IsaParam.h"
#include "tests/support/reference/RefTruePeakDetector.h"
#include "tests/support/reference/TestSignals.h"

namespace {

enum class Form { kPeaksOut, kNoPeaksOut, kMaximaOnly };

void ExpectSameState(const TruePeakDetector& d, const ref::RefTruePeakDetector& r, const char* where) {
  ASSERT_TRUE(ref::SameBits(d.mPeak, r.mPeak)) << where << ": peak " << d.mPeak << " vs " << r.mPeak;
  ASSERT_TRUE(ref::SameBits(d.mPeakHold, r.mPeakHold)) << where << ": hold " << d.mPeakHold << " vs " << r.mPeakHold;
  ASSERT_TRUE(ref::SameBits(d.mPeakHoldOut, r.mPeakHoldOut)) << where << ": second maximum";
  ASSERT_EQ(d.WritePos(), r.mWritePos) << where;
  for (int i = 0; i < kTruePeakTaps; ++i)
    ASSERT_TRUE(ref::SameBits(d.RawHistory()[i], r.mHistory[i])) << where << ": history " << i;
}

class TruePeakBlockReference : public ::testing::TestWithParam<kvsimd::Isa> {};

TEST_P(TruePeakBlockReference, MatchesThePerSampleDetector) {
  KV_FORCE_ISA_OR_SKIP(GetParam());
  // Lengths around the taps per phase (12, 24) and the kernel's chunk (256).
  const int lengths[] = {1, 0, 7, 11, 12, 13, 2, 23, 24, 25, 3, 255, 256, 257, 64, 700, 5, 1500, 31, 512};
  for (double rate : {44100.0, 48000.0, 48001.0, 96000.0, 96001.0, 192000.0}) {
    for (ref::Signal signal : ref::kAllSignals) {
      for (Form form : {Form::kPeaksOut, Form::kNoPeaksOut, Form::kMaximaOnly}) {
        SCOPED_TRACE(testing::Message() << rate << " Hz, " << ref::SignalName(signal) << ", form "
                                        << static_cast<int>(form));
        TruePeakDetector d;
        ref::RefTruePeakDetector r;
        d.Init(rate);
        r.Init(rate);
        ref::SignalSource source(signal, rate, 1);
        std::vector<double> x, peaks, expected;
        long frame = 0;
        for (int b = 0; frame < static_cast<long>(rate * 0.3); ++b) {
          const int n = lengths[b % std::size(lengths)];
          x.resize(static_cast<size_t>(n));
          for (double& v : x) v = source.Next();
          peaks.assign(static_cast<size_t>(n), -1.0);
          expected.resize(static_cast<size_t>(n));
          for (int i = 0; i < n; ++i) {
            r.ProcessSample(x[static_cast<size_t>(i)]);
            expected[static_cast<size_t>(i)] = r.mPeak;
          }
          if (form == Form::kPeaksOut) {
            d.ProcessBlock(x.data(), n, peaks.data());
            for (int i = 0; i < n; ++i)
              ASSERT_TRUE(ref::SameBits(peaks[static_cast<size_t>(i)], expected[static_cast<size_t>(i)]))
                  << "frame " << frame + i;
          } else if (form == Form::kNoPeaksOut) {
            d.ProcessBlock(x.data(), n);
          } else {
            d.ProcessBlockForMaxima(x.data(), n);
          }
          ExpectSameState(d, r, "after a block");
          frame += n;
          // The owner clears the second maximum on its own schedule (every 24th block here).
          if (b % 24 == 23) {
            d.mPeakHoldOut = 0.0;
            r.mPeakHoldOut = 0.0;
          }
        }
        d.Reset();
        r.Clear();
        ExpectSameState(d, r, "after a clear");
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryBuild, TruePeakBlockReference, ::testing::ValuesIn(kvsimd::kAllIsas),
                         ref::IsaParamName);

}  // namespace
