// Resampler16k: rate table, input per output block, no read past the input, the
// generated low-pass tables' stated properties, and its pass and stop bands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

#include "dsp/speech/Resampler16k.h"
#include "tests/dsp/speech/SpeechTestUtil.h"

// Single-precision results must not depend on the compiler: no contraction into fused
// multiply-adds (clang contracts by default, also when it folds constants; GCC in ISO mode does not).
#if defined(__clang__)
#pragma clang fp contract(off)
#endif

namespace {

// What is expected per input rate: L up, M down, N taps, the input for a first block of 1024
// outputs, and the table's centre tap, first tap and cut-off in Hz. For 44100, 1024 * 441 / 160 =
// 2822.4, so the first block needs 2823 samples.
struct Row {
  uint32_t rate, L, M, N, needed;
  double centre, first, cutoff;
};
constexpr Row kRows[3] = {
    {32000, 1, 2, 129, 2048, 0.4437582, 5.4565e-6, 7172},
    {44100, 160, 441, 28225, 2823, 0.3322034, -4.5447e-6, 7399},
    {48000, 1, 3, 193, 3072, 0.3072259, -2.6635e-6, 7448},
};

std::vector<unsigned char> MakeState(uint32_t rate) {
  uint32_t needed = 0;
  const uint32_t size = Resampler16kSize(rate, 16000, 1024, &needed);
  std::vector<unsigned char> st(size);
  // EXPECT rather than ASSERT, because a fatal assertion cannot return from a function that has a
  // result.
  EXPECT_EQ(Resampler16kInit(st.data(), size, 1024, rate, 16000), 0);
  return st;
}

double BlackmanSincTap(const Row& r, double cutoff, int i) {
  const double c = 0.5 * (r.N - 1);
  // The cut-off as a fraction of half the upsampled rate, which is also the unscaled centre tap.
  // For 48000: 2 * 7448 / 48000 = 0.3103, and times 0.99 about the stated 0.3072.
  const double f = 2.0 * cutoff / ((double)r.rate * r.L);
  const double x = f * (i - c);
  // N is odd, so the centre tap lies exactly at x = 0, where the quotient would be 0 / 0.
  const double s = x == 0.0 ? 1.0 : std::sin(speechtest::kPi * x) / (speechtest::kPi * x);
  const double w = 0.42 - 0.5 * std::cos(2 * speechtest::kPi * i / (r.N - 1)) + 0.08 * std::cos(4 * speechtest::kPi * i / (r.N - 1));
  return f * s * w;
}

// The Blackman-windowed sinc scaled to the sum 0.99 L, with the cut-off that gives the stated
// centre tap (solved by bisection).
std::vector<double> BlackmanReference(const Row& r, double* cutoffOut) {
  double lo = r.cutoff - 20, hi = r.cutoff + 20;
  std::vector<double> h(r.N);
  // The scaled centre tap grows with the cut-off, so halving the 40 Hz interval converges; 40
  // steps leave far less than the 1 Hz tolerance of the caller.
  for (int it = 0; it < 40; ++it) {
    const double mid = 0.5 * (lo + hi);
    double sum = 0;
    for (uint32_t i = 0; i < r.N; ++i) sum += BlackmanSincTap(r, mid, (int)i);
    const double centre = BlackmanSincTap(r, mid, (int)(r.N - 1) / 2) * 0.99 * r.L / sum;
    (centre < r.centre ? lo : hi) = mid;
  }
  *cutoffOut = lo;
  double sum = 0;
  for (uint32_t i = 0; i < r.N; ++i) sum += (h[i] = BlackmanSincTap(r, lo, (int)i));
  // Each output uses only every L-th tap, about 1/L of the sum, so a total of 0.99 L gives a gain
  // of 0.99 per output.
  for (double& v : h) v *= 0.99 * r.L / sum;
  return h;
}

}  // namespace

TEST(Resampler16k, RateTable) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(kResampler16kRateTable[i].inputRate, kRows[i].rate);
    EXPECT_EQ(kResampler16kRateTable[i].outputRate, 16000u);
    EXPECT_EQ(kResampler16kRateTable[i].up, kRows[i].L);
    EXPECT_EQ(kResampler16kRateTable[i].down, kRows[i].M);
    EXPECT_EQ(kResampler16kRateTable[i].taps, 64 * kRows[i].M + 1);
    uint32_t needed = 0;
    EXPECT_GT(Resampler16kSize(kRows[i].rate, 16000, 1024, &needed), 256u * 4u);
    EXPECT_EQ(needed, kRows[i].needed);
    auto st = MakeState(kRows[i].rate);
    const auto* s = reinterpret_cast<const Resampler16kState*>(st.data());
    EXPECT_EQ(s->historySize, 256u);
    EXPECT_EQ(s->historyMask, 255u);
    EXPECT_EQ(Resampler16kInputNeeded(st.data()), kRows[i].needed);
  }
}

TEST(Resampler16k, UnsupportedRatesAreRefused) {
  // A value other than 0 shows that a refused rate really clears the result.
  uint32_t needed = 99;
  EXPECT_EQ(Resampler16kSize(96000, 16000, 1024, &needed), 0u);
  EXPECT_EQ(needed, 0u);
  EXPECT_EQ(Resampler16kSize(48000, 8000, 1024, nullptr), 0u);
  std::vector<unsigned char> st(8192);
  EXPECT_EQ(Resampler16kInit(st.data(), (uint32_t)st.size(), 1024, 96000, 16000), -1);
  EXPECT_EQ(Resampler16kInit(st.data(), (uint32_t)st.size(), 1024, 22050, 16000), -1);
  EXPECT_EQ(Resampler16kInit(nullptr, 8192, 1024, 48000, 16000), -1);
  EXPECT_EQ(Resampler16kInit(st.data(), 16, 1024, 48000, 16000), -1);  // too small
}

TEST(Resampler16k, InputConsumedPerOutputBlock) {
  for (const Row& r : kRows) {
    auto st = MakeState(r.rate);
    std::vector<float> out(1024);
    uint64_t total = 0;
    int shortBlocks = 0;
    const int blocks = 500;
    for (int b = 0; b < blocks; ++b) {
      const uint32_t k = Resampler16kInputNeeded(st.data());
      if (r.rate == 44100) {
        // A sample left over from one block is kept for the next, which then asks for one less. At
        // 44100 the first two blocks ask for 2823, the second uses 2822 of them, and the third
        // asks for 2822.
        ASSERT_TRUE(k == 2823 || k == 2822) << k;
        shortBlocks += k == 2822;
      } else {
        ASSERT_EQ(k, r.needed);
      }
      // Exactly k samples on the heap (AddressSanitizer sees any read beyond them).
      std::vector<float> in(k, 0.25f);
      ASSERT_EQ(Resampler16kProcess(st.data(), k, in.data(), out.data()), 0);
      total += k;
    }
    // On average 1024 M / L samples per block, plus the one that starts the history.
    const double expected = 1024.0 * r.M / r.L * blocks;
    EXPECT_NEAR((double)total, expected, 2.0) << r.rate;
    if (r.rate == 44100) {
      EXPECT_GT(shortBlocks, 0);
    }
  }
}

TEST(Resampler16k, NeverReadsPastTheInput) {
  for (const Row& r : kRows) {
    auto st = MakeState(r.rate);
    std::vector<float> out(1024);
    for (int b = 0; b < 50; ++b) {
      const uint32_t k = Resampler16kInputNeeded(st.data());
      // A NaN that enters the sum makes the output NaN, so a read beyond k is seen even where the
      // memory is valid. Several blocks are needed because a sample read too far may only be
      // stored for the next one.
      std::vector<float> in(k + 64, std::numeric_limits<float>::quiet_NaN());
      for (uint32_t i = 0; i < k; ++i) in[i] = (float)std::sin(0.01 * i);
      ASSERT_EQ(Resampler16kProcess(st.data(), k, in.data(), out.data()), 0);
      for (float v : out) ASSERT_TRUE(std::isfinite(v)) << r.rate << " block " << b;
    }
    // A short count: the missing samples count as 0, nothing beyond is read.
    std::vector<float> in(100, 0.5f);
    // 4100 values exceed the largest request of 3072, so code that ignored the count would stay
    // inside the vector and meet the NaNs.
    in.resize(100 + 4000, std::numeric_limits<float>::quiet_NaN());
    ASSERT_EQ(Resampler16kProcess(st.data(), 100, in.data(), out.data()), 0);
    for (float v : out) ASSERT_TRUE(std::isfinite(v));
  }
}

TEST(Resampler16k, GeneratedTablesHaveTheStatedProperties) {
  for (int row = 0; row < 3; ++row) {
    const Row& r = kRows[row];
    const float* h = Resampler16kCoefficients((uint32_t)row);
    ASSERT_NE(h, nullptr);
    double sum = 0.0;
    for (uint32_t i = 0; i < r.N; ++i) {
      // Exact equality: mirrored taps must have the same bits, not just close values.
      ASSERT_EQ(h[i], h[r.N - 1 - i]) << "symmetry, row " << row << " tap " << i;
      sum += h[i];
    }
    // The tolerance grows with L as the sum does: 158.4 within 0.0016 for 44100.
    EXPECT_NEAR(sum, 0.99 * r.L, 1e-5 * r.L) << row;
    EXPECT_NEAR(h[(r.N - 1) / 2], r.centre, 1e-7) << row;
    EXPECT_NEAR(h[0], r.first, 3e-9) << row;  // within 0.1 % of the stated first tap
    double cutoff = 0;
    const std::vector<double> ref = BlackmanReference(r, &cutoff);
    EXPECT_NEAR(cutoff, r.cutoff, 1.0) << row;
    double worst = 0;
    for (uint32_t i = 0; i < r.N; ++i) worst = std::fmax(worst, std::fabs(h[i] - ref[i]));
    EXPECT_LT(worst, 2e-5) << row;
  }
  EXPECT_EQ(Resampler16kCoefficients(3), nullptr);
}

TEST(Resampler16k, TablesAreBuiltOnceAndThreadSafe) {
  const float* seen[8] = {};
  std::vector<std::thread> threads;
  // Each thread writes its own slot, and the slots are read only after the joins. A table built
  // again per call or per thread would give a different address.
  for (int t = 0; t < 8; ++t) threads.emplace_back([t, &seen] { seen[t] = Resampler16kCoefficients((uint32_t)(t % 3)); });
  for (auto& th : threads) th.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(seen[t], Resampler16kCoefficients((uint32_t)(t % 3)));
}

TEST(Resampler16k, PassesSpeechBandAndStopsAboveNyquist) {
  for (const Row& r : kRows) {
    // 11000 Hz lies above the output's half rate of 8000 Hz and would fold down to 5000 Hz if the
    // filter let it through.
    for (double freq : {1000.0, 3000.0, 11000.0}) {
      auto st = MakeState(r.rate);
      std::vector<float> out(1024);
      double phase = 0.0;
      double peak = 0.0;
      for (int b = 0; b < 6; ++b) {
        const uint32_t k = Resampler16kInputNeeded(st.data());
        std::vector<float> in(k);
        for (uint32_t i = 0; i < k; ++i) {
          in[i] = (float)std::sin(phase);
          // The phase runs on across blocks. A jump at a block edge would spread energy into the
          // pass band and spoil the stop-band limit.
          phase += 2 * speechtest::kPi * freq / r.rate;
        }
        Resampler16kProcess(st.data(), k, in.data(), out.data());
        // The first two blocks are left out because the filter starts from an empty history, and
        // the onset of the tone is not its steady level.
        if (b >= 2) {
          for (float v : out) peak = std::fmax(peak, std::fabs(v));
        }
      }
      if (freq < 8000.0) {
        EXPECT_NEAR(peak, 0.99, 0.01) << r.rate << " " << freq;
      } else {
        EXPECT_LT(peak, 1e-3) << r.rate << " " << freq;
      }
    }
  }
}

TEST(Resampler16k, StateCopiesRunOnIdentically) {
  auto a = MakeState(44100);
  std::vector<float> out(1024), out2(1024);
  for (int b = 0; b < 3; ++b) {
    const uint32_t k = Resampler16kInputNeeded(a.data());
    std::vector<float> in(k, 0.1f * b);
    Resampler16kProcess(a.data(), k, in.data(), out.data());
  }
  // The byte vector is the entire state, so a plain copy must carry on alone. One k serves both,
  // as the copy holds the same left-over sample.
  std::vector<unsigned char> b = a;
  const uint32_t k = Resampler16kInputNeeded(a.data());
  std::vector<float> in = speechtest::Sine(500, 44100, k, 0.5);
  Resampler16kProcess(a.data(), k, in.data(), out.data());
  Resampler16kProcess(b.data(), k, in.data(), out2.data());
  EXPECT_EQ(out, out2);
}

namespace {

// The resampler in its plain form: one output at a time over the 256-sample history ring.
struct ReferenceResampler {
  // position is the newest sample in the ring and phase the first tap used with it. carry tells
  // whether pending holds an input sample that was delivered but not yet used.
  uint32_t L, M, N, phase = 0, position = 0, carry = 0, started = 0, needed;
  float pending = 0.0f;
  std::vector<float> hist = std::vector<float>(256, 0.0f);
  const float* h;
  explicit ReferenceResampler(int row)
      : L(kRows[row].L), M(kRows[row].M), N(kRows[row].N), needed(kRows[row].needed), h(Resampler16kCoefficients((uint32_t)row)) {}
  uint32_t InputNeeded() const { return needed - carry; }
  void Process(uint32_t count, const float* in, float* out) {
    uint32_t consumed = 0;
    // The first output has phase 0 and needs a sample to stand on, so one is taken before the
    // loop.
    if (!started) {
      hist[0] = in[consumed++];
      position = 0;
      started = 1;
    }
    for (int o = 0; o < 1024; ++o) {
      float acc = 0.0f;
      uint32_t p = position;
      // Tap phase meets the newest sample, and each further L taps go one sample back. That is at
      // most 129, 177 or 193 samples for the three rates, so the ring of 256 suffices.
      for (uint32_t j = phase; j < N; j += L) {
        acc += h[j] * hist[p];
        // The unsigned wrap and the mask turn 0 - 1 into 255.
        p = (p - 1) & 255;
      }
      out[o] = acc;
      phase += M;
      // Strictly greater, so phase ends in 1 ... L and a sample is fetched only when an output
      // needs it. With >=, the first block at 32000 would take 2049 samples instead of the 2048 it
      // was given.
      while (phase > L) {
        position = (position + 1) & 255;
        // The kept sample is older than anything in this block's input, so it must enter the ring
        // first.
        if (carry) {
          hist[position] = pending;
          carry = 0;
        } else {
          hist[position] = in[consumed++];
        }
        phase -= L;
      }
    }
    if (consumed < count) {
      pending = in[consumed];
      carry = 1;
    } else {
      carry = 0;
    }
  }
};

}  // namespace

TEST(Resampler16k, BitIdenticalToThePartsLoop) {
  for (int pass = 0; pass < 2; ++pass) {
  // The first pass permits the wide kernel and the second forbids it. Both must give the
  // reference's bits, and the returned flag names the kernel in failure messages.
  const bool avx = Resampler16kAllowWideVectors(pass == 0);
  SCOPED_TRACE(avx ? "AVX kernel" : "baseline kernel");
  for (int row = 0; row < 3; ++row) {
    auto st = MakeState(kRows[row].rate);
    ReferenceResampler ref(row);
    speechtest::Lcg rng(99 + row);
    std::vector<float> out(1024), expect(1024);
    for (int b = 0; b < 40; ++b) {
      const uint32_t k = Resampler16kInputNeeded(st.data());
      // Comparing the request first catches a wrong left-over sample before it shows up as wrong
      // output.
      ASSERT_EQ(k, ref.InputNeeded()) << row << " block " << b;
      std::vector<float> in(k);
      for (float& v : in) v = (float)(rng.Next() * 30000.0);
      ASSERT_EQ(Resampler16kProcess(st.data(), k, in.data(), out.data()), 0);
      ref.Process(k, in.data(), expect.data());
      ASSERT_EQ(std::memcmp(out.data(), expect.data(), sizeof(float) * 1024), 0) << "row " << row << " block " << b;
    }
    const auto* s = reinterpret_cast<const Resampler16kState*>(st.data());
    EXPECT_EQ(s->phase, ref.phase);
    EXPECT_EQ(s->position, ref.position);
    EXPECT_EQ(s->carry, ref.carry);
    // Between blocks phase is never 0; only a state that has not yet run starts there.
    EXPECT_GE(s->phase, 1u);
    EXPECT_LE(s->phase, s->up);
  }
  }
  // The switch belongs to no single state, so it is set back for the tests that follow.
  Resampler16kAllowWideVectors(true);
}
