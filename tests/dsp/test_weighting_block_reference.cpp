// Several weighting filters run side by side (ProcessChannels) against each filter's own
// sample path: outputs and section states the same bits after every block, for every
// weighting type, 1 to 20 channels (so every vector width and remainder), several rates and
// signals, under every instruction-set build.
#include <gtest/gtest.h>

#include <vector>

#include "dsp/WeightingFilter.h"
#include "tests/support/reference/IsaParam.h"
#include "tests/support/reference/TestSignals.h"

namespace {

// Compares the stored values of both K sections and of biquads 1 to 10, which are numbered from 1.
// A state that has drifted fails here even if no output shows it yet. A failed ASSERT leaves only
// this function, so the caller carries on with its loops.
void ExpectSameSections(const WeightingFilter& a, const WeightingFilter& b) {
  for (int q = 0; q < 2; ++q) {
    const KFilterSection& x = a.KSection(q);
    const KFilterSection& y = b.KSection(q);
    const double u[] = {x.x1, x.x2, x.x0, x.y1, x.y2, x.y0};
    const double v[] = {y.x1, y.x2, y.x0, y.y1, y.y2, y.y0};
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(ref::SameBits(u[i], v[i])) << "K section " << q << " value " << i;
  }
  for (int n = 1; n <= 10; ++n) {
    const BiquadFilter& x = a.Biquad(n);
    const BiquadFilter& y = b.Biquad(n);
    const double u[] = {x.x1, x.x2, x.x0, x.y1, x.y2, x.y0};
    const double v[] = {y.x1, y.x2, y.x0, y.y1, y.y2, y.y0};
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(ref::SameBits(u[i], v[i])) << "section " << n << " value " << i;
  }
}

class WeightingBlockReference : public ::testing::TestWithParam<kvsimd::Isa> {};

TEST_P(WeightingBlockReference, MatchesEachFiltersSamplePath) {
  // Comes before any filter is set up, so that all the processing below runs under the build being
  // tested.
  KV_FORCE_ISA_OR_SKIP(GetParam());
  // The twelve blocks go through these five lengths in turn, 2989 frames in all, so filter state
  // has to carry over between long blocks and single frames. Squares are requested on odd blocks
  // only; as five is odd, each length runs both with and without them.
  const int lengths[] = {300, 1, 17, 1024, 2};
  for (double rate : {44100.0, 48000.0, 96000.0, 192000.0}) {
    for (uint32_t type = 0; type < kNumWeightingTypes; ++type) {
      for (int channels : {1, 2, 3, 4, 5, 7, 8, 9, 10, 20}) {
        // The signal changes with type and channel count instead of adding another loop level, so
        // neighbouring channel counts get different signals.
        const ref::Signal signal = ref::kAllSignals[(type + static_cast<uint32_t>(channels)) % std::size(ref::kAllSignals)];
        SCOPED_TRACE(testing::Message() << rate << " Hz, type " << type << ", " << channels << " channels, "
                                        << ref::SignalName(signal));
        // Set a runs side by side through ProcessChannels; set b gets the same input one sample at
        // a time and supplies the expected values.
        std::vector<WeightingFilter> a(static_cast<size_t>(channels)), b(a.size());
        std::vector<ref::SignalSource> sources;
        for (int c = 0; c < channels; ++c) {
          // The fourth argument alternates between 0 and 1, so neighbouring channels differ in
          // that setting and a mix-up between them can show.
          a[static_cast<size_t>(c)].Init(type, rate, 300.0, static_cast<uint32_t>(c % 2), 16000.0, 1);
          b[static_cast<size_t>(c)].Init(type, rate, 300.0, static_cast<uint32_t>(c % 2), 16000.0, 1);
          sources.emplace_back(signal, rate, c);
        }
        std::vector<std::vector<double>> in(a.size()), out(a.size());
        // Both sums run on over all the blocks and are never cleared, so an error in one block
        // remains visible in the later ones.
        std::vector<double> squares(a.size(), 0.0), expectedSquares(a.size(), 0.0);
        for (int blockIndex = 0; blockIndex < 12; ++blockIndex) {
          const int n = lengths[blockIndex % std::size(lengths)];
          // Collected afresh for each block, because resizing the buffers may move their storage.
          std::vector<WeightingFilter*> filters;
          std::vector<const double*> inPtr;
          std::vector<double*> outPtr;
          for (int c = 0; c < channels; ++c) {
            in[static_cast<size_t>(c)].resize(static_cast<size_t>(n));
            // The -7.0 fill marks frames that were never written.
            out[static_cast<size_t>(c)].assign(static_cast<size_t>(n), -7.0);
            for (double& v : in[static_cast<size_t>(c)]) v = sources[static_cast<size_t>(c)].Next();
            filters.push_back(&a[static_cast<size_t>(c)]);
            inPtr.push_back(in[static_cast<size_t>(c)].data());
            outPtr.push_back(out[static_cast<size_t>(c)].data());
          }
          WeightingFilter::ProcessChannels(filters.data(), channels, inPtr.data(), outPtr.data(), n,
                                           blockIndex % 2 ? squares.data() : nullptr);
          for (int c = 0; c < channels; ++c) {
            for (int i = 0; i < n; ++i) {
              const double expected = b[static_cast<size_t>(c)].ProcessSample(in[static_cast<size_t>(c)][static_cast<size_t>(i)]);
              ASSERT_TRUE(ref::SameBits(out[static_cast<size_t>(c)][static_cast<size_t>(i)], expected))
                  << "channel " << c << " frame " << i << " of block " << blockIndex;
              // The squares are added in frame order, one channel at a time. Floating-point sums
              // depend on that order, so matching bits require the side-by-side path to add in the
              // same order. On even blocks neither sum may change.
              if (blockIndex % 2) expectedSquares[static_cast<size_t>(c)] += expected * expected;
            }
            ASSERT_TRUE(ref::SameBits(squares[static_cast<size_t>(c)], expectedSquares[static_cast<size_t>(c)]))
                << "squares of channel " << c;
            ExpectSameSections(a[static_cast<size_t>(c)], b[static_cast<size_t>(c)]);
          }
        }
      }
    }
  }
}

// Creates one instance of the test for each entry of kAllIsas, with IsaParamName supplying the
// suffix of its name.
INSTANTIATE_TEST_SUITE_P(EveryBuild, WeightingBlockReference, ::testing::ValuesIn(kvsimd::kAllIsas),
                         ref::IsaParamName);

}  // namespace
