// ComplexFftInPlace: equals a plain DFT for every supported size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "dsp/speech/ComplexFft.h"
#include "tests/dsp/speech/SpeechTestUtil.h"

// Single-precision results must not depend on the compiler: no contraction into fused
// multiply-adds (clang contracts by default, also when it folds constants; GCC in ISO mode does not).
#if defined(__clang__)
#pragma clang fp contract(off)
#endif

// The expected spectrum is the O(n²) definition summed in double, so its rounding error is far
// below the single-precision tolerance it is compared with.
TEST(ComplexFft, EqualsPlainDftForEverySupportedSize) {
  speechtest::Lcg rng(42);
  for (uint32_t n = 2; n <= 1024; n <<= 1) {
    std::vector<float> re(n), im(n);
    for (uint32_t i = 0; i < n; ++i) {
      re[i] = (float)rng.Next();
      im[i] = (float)rng.Next();
    }
    std::vector<double> dre(n), dim(n);
    double scale = 0.0;
    for (uint32_t k = 0; k < n; ++k) {
      for (uint32_t j = 0; j < n; ++j) {
        // Taking j * k modulo n keeps the angle within one turn, where cos and sin are most
        // accurate: n = 8, j = 3, k = 5 gives 15 % 8 = 7, an angle of -2 pi 7/8.
        const double a = -2.0 * speechtest::kPi * (double)((uint64_t)j * k % n) / n;
        dre[k] += re[j] * std::cos(a) - im[j] * std::sin(a);
        dim[k] += re[j] * std::sin(a) + im[j] * std::cos(a);
      }
      // The tolerance follows the largest bin, because rounding errors from strong bins also reach
      // weak ones; a bin near 0 could not meet a bound relative to itself.
      scale = std::fmax(scale, std::hypot(dre[k], dim[k]));
    }
    ASSERT_EQ(ComplexFftInPlace(re.data(), im.data(), n), 0) << n;
    for (uint32_t k = 0; k < n; ++k) {
      EXPECT_NEAR(re[k], dre[k], 2e-5 * scale + 1e-6) << "n=" << n << " k=" << k;
      EXPECT_NEAR(im[k], dim[k], 2e-5 * scale + 1e-6) << "n=" << n << " k=" << k;
    }
  }
}

TEST(ComplexFft, UnsupportedSizesReturnMinusOneAndLeaveArrays) {
  for (uint32_t n : {0u, 1u, 3u, 6u, 1000u, 2048u, 4096u}) {
    // The arrays hold 4096 values whatever n is, so a size accepted by mistake stays in bounds and
    // shows up as changed contents. The ramp makes swapped elements visible too.
    std::vector<float> re(4096), im(4096);
    for (size_t i = 0; i < re.size(); ++i) {
      re[i] = (float)i;
      im[i] = -(float)i;
    }
    const std::vector<float> re0 = re, im0 = im;
    EXPECT_EQ(ComplexFftInPlace(re.data(), im.data(), n), -1) << n;
    EXPECT_EQ(re, re0);
    EXPECT_EQ(im, im0);
  }
  float x[2] = {1, 2};
  EXPECT_EQ(ComplexFftInPlace(nullptr, x, 2), -1);
  EXPECT_EQ(ComplexFftInPlace(x, nullptr, 2), -1);
}

TEST(ComplexFft, SizeTwoIsOneButterfly) {
  float re[2] = {3.0f, 5.0f}, im[2] = {1.0f, -2.0f};
  ASSERT_EQ(ComplexFftInPlace(re, im, 2), 0);
  EXPECT_EQ(re[0], 8.0f);
  EXPECT_EQ(re[1], -2.0f);
  EXPECT_EQ(im[0], -1.0f);
  EXPECT_EQ(im[1], 3.0f);
}

TEST(ComplexFft, ImpulseGivesFlatSpectrum) {
  std::vector<float> re(1024, 0.0f), im(1024, 0.0f);
  re[0] = 1.0f;
  ASSERT_EQ(ComplexFftInPlace(re.data(), im.data(), 1024), 0);
  for (int k = 0; k < 1024; ++k) {
    EXPECT_NEAR(re[k], 1.0f, 1e-6);
    EXPECT_NEAR(im[k], 0.0f, 1e-6);
  }
}

namespace {

// The transform in its plain form: offsets outside, blocks inside, the twiddle by recurrence.
void ReferenceFft(float* re, float* im, uint32_t n) {
  // Row sb - 2 is the twiddle step for blocks of 2^sb, exp(-2 pi i / 2^sb): blocks of 4 turn by
  // -90 degrees, (0, -1), and blocks of 8 by -45 degrees.
  static const float step[9][2] = {
      {0.0f, -1.0f},                   {0.707106769f, -0.707106769f},  {0.923879504f, -0.382683426f},
      {0.980785251f, -0.195090324f},   {0.99518472f, -0.0980171412f},  {0.99879545f, -0.0490676761f},
      {0.999698818f, -0.024541229f},   {0.999924719f, -0.0122715384f}, {0.999981165f, -0.00613588467f},
  };
  int bits = 0;
  while ((1u << bits) < n) ++bits;
  // Decimation in frequency: the largest blocks come first and the spectrum ends up in
  // bit-reversed order, which the last loop undoes.
  for (int sb = bits; sb >= 2; --sb) {
    const uint32_t len = 1u << sb, half = len / 2;
    float wRe = 1.0f, wIm = 0.0f;
    for (uint32_t j = 0; j < half; ++j) {
      for (uint32_t b = j; b < n; b += len) {
        const float aRe = re[b], aIm = im[b], cRe = re[b + half], cIm = im[b + half];
        re[b] = aRe + cRe;
        im[b] = aIm + cIm;
        // The difference is rotated after the subtraction. Rotating the lower input beforehand
        // would be the other decimation, with other rounding.
        const float dRe = aRe - cRe, dIm = aIm - cIm;
        re[b + half] = dRe * wRe - dIm * wIm;
        im[b + half] = dRe * wIm + dIm * wRe;
      }
      // Both parts come from the old twiddle before either is replaced. The recurrence's rounding
      // error is part of the expected bits, so exact cos and sin values here would break the
      // memcmp.
      const float nRe = wRe * step[sb - 2][0] - wIm * step[sb - 2][1];
      const float nIm = wRe * step[sb - 2][1] + wIm * step[sb - 2][0];
      wRe = nRe;
      wIm = nIm;
    }
  }
  // Blocks of 2 have the twiddle 1 and need no multiplication. For n = 2 the loop above does not
  // run and this is the whole transform.
  for (uint32_t i = 0; i < n; i += 2) {
    const float aRe = re[i], aIm = im[i];
    re[i] = aRe + re[i + 1];
    im[i] = aIm + im[i + 1];
    re[i + 1] = aRe - re[i + 1];
    im[i + 1] = aIm - im[i + 1];
  }
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t j = 0;
    for (int k = 0; k < bits; ++k) {
      if (i & (1u << k)) j |= 1u << (bits - 1 - k);
    }
    // Each pair is swapped once, from its smaller index; without the test the second visit would
    // undo the swap. For n = 8, 1 (001) trades with 4 (100), while 2 (010) stays.
    if (i < j) {
      std::swap(re[i], re[j]);
      std::swap(im[i], im[j]);
    }
  }
}

}  // namespace

TEST(ComplexFft, BitIdenticalToThePartsLoops) {
  speechtest::Lcg rng(5);
  for (uint32_t n = 2; n <= 1024; n <<= 1) {
    for (int trial = 0; trial < 4; ++trial) {
      std::vector<float> re(n), im(n);
      for (uint32_t i = 0; i < n; ++i) {
        re[i] = (float)(rng.Next() * 30000.0);
        im[i] = trial % 2 ? (float)rng.Next() : 0.0f;
      }
      std::vector<float> rr = re, ri = im;
      ReferenceFft(rr.data(), ri.data(), n);
      ASSERT_EQ(ComplexFftInPlace(re.data(), im.data(), n), 0);
      // Comparing bytes is stricter than ==, since it also tells -0 from +0.
      ASSERT_EQ(std::memcmp(re.data(), rr.data(), n * sizeof(float)), 0) << n;
      ASSERT_EQ(std::memcmp(im.data(), ri.data(), n * sizeof(float)), 0) << n;
    }
  }
}
