/*
 * Condenses a few seconds of 16 kHz audio into seven numbers that describe its rhythm and
 * spectrum. In each module, Process reduces a frame to one value in a ring, and Compute later
 * summarises the whole ring. Some Compute functions also use scratch arrays in the state or
 * advance a history there, so calling them twice in a row can give different results. The rings
 * start at zero, and a Compute that runs before its ring has filled counts those zeros as data.
 * The two spectral modules share window tables that are built on first use.
 */
#include "dsp/speech/SpeechFeatures.h"

#include <cmath>
#include <cstring>

#include "dsp/speech/ComplexFft.h"

// Single-precision results must not depend on the compiler: no contraction into fused
// multiply-adds (clang contracts by default, also when it folds constants; GCC in ISO mode does not).
#if defined(__clang__)
#pragma clang fp contract(off)
#endif

namespace {

// The half-sample offset makes the windows symmetric, w[i] = w[N - 1 - i], with ends near 0.08.
// The cosines are taken in double and rounded to float at the end.
struct HammingTables {
  float w1024[1024];
  float w512[512];
  HammingTables() {
    const double twoPi = 6.283185307179586476925286766559;
    for (int i = 0; i < 1024; ++i) w1024[i] = (float)(0.54 - 0.46 * std::cos(twoPi * (i + 0.5) / 1024.0));
    for (int i = 0; i < 512; ++i) w512[i] = (float)(0.54 - 0.46 * std::cos(twoPi * (i + 0.5) / 512.0));
  }
};

const HammingTables& Hamming() {
  static const HammingTables tables;  // thread-safe, built once per process
  return tables;
}

// Counts the zero crossings of one 256-sample frame with the carried sign state.
float CountZeroCrossings(const float* x, int32_t& sign) {
  // Without an exact zero in the frame every sample sets the sign, and the count is the number
  // of sign changes between neighbours (starting from the carried sign).
  int32_t zeros = 0;
  for (uint32_t i = 0; i < kSpeechFrame256; ++i) zeros += x[i] == 0.0f;
  if (zeros == 0) {
    // The first sample is compared with the sign carried over from the last frame, so a crossing
    // at the frame border is counted once. With sign 0, a frame that begins -1, 2, -3 has three
    // crossings by its third sample.
    int32_t count = (x[0] < 0.0f) != (sign == 1);
    for (uint32_t i = 1; i < kSpeechFrame256; ++i) count += (x[i] < 0.0f) != (x[i - 1] < 0.0f);
    sign = x[kSpeechFrame256 - 1] < 0.0f ? 1 : 0;
    return (float)count;
  }
  // Branch-free form of: s = 0 and x < 0: s = 1, count; s = 1 and x > 0: s = 0, count.
  int32_t s = sign;
  // An exact zero keeps the sign before it: -1, 0, -1 adds no crossing and -1, 0, 1 adds one. The
  // fast path would take the zero as positive and count two in the first case.
  int count = 0;
  for (uint32_t i = 0; i < kSpeechFrame256; ++i) {
    const int32_t neg = x[i] < 0.0f;
    const int32_t pos = x[i] > 0.0f;
    count += (s == 0) ? neg : pos;
    s = neg | (s & (1 - pos));
  }
  sign = s;
  return (float)count;
}

float MeanSquare256(const float* x) {
  float sum = 0.0f;
  for (uint32_t i = 0; i < kSpeechFrame256; ++i) sum += x[i] * x[i];
  return sum * 0.00390625f;
}

}  // namespace

const float* SpeechHammingWindow1024() { return Hamming().w1024; }
const float* SpeechHammingWindow512() { return Hamming().w512; }

// ---------------------------------------------------------------- zero crossing

uint32_t ZeroCrossFeatureSize() { return sizeof(ZeroCrossFeatureState); }

int32_t ZeroCrossFeatureInit(void* state) {
  if (!state) return -1;
  std::memset(state, 0, sizeof(ZeroCrossFeatureState));
  return 0;
}

int32_t ZeroCrossFeatureProcess(void* state, const float* frame) {
  if (!state || !frame) return -1;
  auto* s = static_cast<ZeroCrossFeatureState*>(state);
  s->counts[s->index & 127] = CountZeroCrossings(frame, s->sign);
  s->index = (s->index + 1) & 127;
  return 0;
}

// Divides the third central moment by the 1.5th power of the variance; the slot order does not
// matter. With 127 counts of 0 and one of 128, the mean is 1, v is 127, t is 16002 and the result
// is about 11.18.
float ComputeSkewness128(const void* state) {
  if (!state) return 0.0f;
  const auto* s = static_cast<const ZeroCrossFeatureState*>(state);
  float sum = 0.0f;
  for (int i = 0; i < 128; ++i) sum += s->counts[i];
  const float m = sum * 0.0078125f;
  float v = 0.0f, t = 0.0f;
  for (int i = 0; i < 128; ++i) {
    const float d = s->counts[i] - m;
    v += d * d;
    t += d * d * d;
  }
  v *= 0.0078125f;
  t *= 0.0078125f;
  if (t == 0.0f || std::isnan(t) || !(v > 0.0f)) return 0.0f;
  return t / (v * std::sqrt(v));
}

// ---------------------------------------------------------------- zero-crossing ratio

uint32_t ZeroCrossRatioFeatureSize() { return sizeof(ZeroCrossRatioFeatureState); }

int32_t ZeroCrossRatioFeatureInit(void* state) {
  if (!state) return -1;
  auto* s = static_cast<ZeroCrossRatioFeatureState*>(state);
  std::memset(s->counts, 0, sizeof(s->counts));
  s->index = 0;
  s->sign = 0;
  return 0;
}

int32_t ZeroCrossRatioFeatureProcess(void* state, const float* frame) {
  if (!state || !frame) return -1;
  auto* s = static_cast<ZeroCrossRatioFeatureState*>(state);
  s->counts[s->index & 127] = CountZeroCrossings(frame, s->sign);
  s->index = (s->index + 1) & 127;
  return 0;
}

float ZeroCrossRatioFeatureCompute(void* state) {
  if (!state) return 0.0f;
  auto* s = static_cast<ZeroCrossRatioFeatureState*>(state);
  float* a = s->sortArea;
  float sum = 0.0f;
  for (int i = 0; i < 128; ++i) {
    // The sort works on a copy, because counts must stay in ring order for Process to replace the
    // oldest entry.
    a[i] = s->counts[i];
    sum += a[i];
  }
  // Selection sort, descending; the first of equal largest entries is swapped in.
  for (int i = 0; i < 127; ++i) {
    int best = i;
    for (int j = i + 1; j < 128; ++j) {
      if (a[j] > a[best]) best = j;
    }
    if (best != i) {
      const float t = a[i];
      a[i] = a[best];
      a[best] = t;
    }
  }
  const float mean = sum / 128.0f;
  if (mean == 0.0f) return 0.0f;
  // The median of 128 values is the mean of the two middle ones. 100 counts of 10 and 28 of 60
  // give a median of 10, a mean of 20.9375 and a ratio of about 0.48, so a few busy frames among
  // many calm ones push it below 1.
  return (a[63] + a[64]) * 0.5f / mean;
}

// ---------------------------------------------------------------- low energy

uint32_t LowEnergyFeatureSize() { return sizeof(LowEnergyFeatureState); }

int32_t LowEnergyFeatureInit(void* state) {
  if (!state) return -1;
  std::memset(state, 0, sizeof(LowEnergyFeatureState));
  return 0;
}

int32_t LowEnergyFeatureProcess(void* state, const float* frame) {
  if (!state || !frame) return -1;
  auto* s = static_cast<LowEnergyFeatureState*>(state);
  s->energies[s->index & 127] = MeanSquare256(frame);
  s->index = (s->index + 1) & 127;
  return 0;
}

float LowEnergyFeatureCompute(const void* state) {
  if (!state) return 0.0f;
  const auto* s = static_cast<const LowEnergyFeatureState*>(state);
  float sum = 0.0f;
  for (int i = 0; i < 128; ++i) sum += s->energies[i];
  const float m = sum * 0.0078125f;
  int count = 0;
  for (int i = 1; i < 128; ++i) {
    // Only the step down across a quarter of the mean counts, not each low frame. With m = 100,
    // energies 30 then 20 count one, and 20 then 15 count none. Both tests are strict, so an
    // energy of exactly 25 is on neither side.
    if (m > 4.0f * s->energies[i] && 4.0f * s->energies[i - 1] > m) ++count;
  }
  return (float)count;
}

// ---------------------------------------------------------------- frame energy

uint32_t FrameEnergyFeatureSize() { return sizeof(FrameEnergyFeatureState); }

int32_t FrameEnergyFeatureInit(void* state) {
  if (!state) return -1;
  auto* s = static_cast<FrameEnergyFeatureState*>(state);
  std::memset(s->energies, 0, sizeof(s->energies));
  s->index = 0;
  std::memset(s->earlier, 0, sizeof(s->earlier));
  return 0;
}

int32_t FrameEnergyFeatureProcess(void* state, const float* frame) {
  if (!state || !frame) return -1;
  auto* s = static_cast<FrameEnergyFeatureState*>(state);
  s->energies[s->index & 127] = MeanSquare256(frame);
  s->index = (s->index + 1) & 127;
  return 0;
}

float FrameEnergyFeatureCompute(void* state) {
  if (!state) return 0.0f;
  auto* s = static_cast<FrameEnergyFeatureState*>(state);
  // This slot is the next to be overwritten, so in a full ring it is the oldest, and (index + i) &
  // 127 walks the ring in time order.
  const int index = s->index & 127;

  // 1-2. The last 256 frame energies, mean removed, zero-padded to 512.
  float sum = 0.0f;
  for (int i = 0; i < 128; ++i) sum += s->earlier[i];
  for (int i = 0; i < 128; ++i) sum += s->energies[i];
  const float mu = sum * 0.00390625f;
  for (int i = 0; i < 128; ++i) s->re[i] = s->earlier[i] - mu;
  for (int i = 0; i < 128; ++i) s->re[128 + i] = s->energies[(index + i) & 127] - mu;
  // The zeros keep the circular correlation from wrapping round: at lags up to 255 no product
  // pairs the end of the data with its start.
  for (int i = 256; i < 512; ++i) s->re[i] = 0.0f;
  std::memset(s->im, 0, sizeof(s->im));

  // 3. The earlier energies move on by 32 frames.
  std::memmove(s->earlier, s->earlier + 32, 96 * sizeof(float));
  // The next 32 frames overwrite these slots, so they are saved first; this fits only one Compute
  // per 32 Process calls. It also comes before the early return below, so the history moves on
  // even when the energies are flat.
  for (int i = 0; i < 32; ++i) s->earlier[96 + i] = s->energies[(index + i) & 127];

  // 4. Autocorrelation through the power spectrum.
  ComplexFftInPlace(s->re, s->im, 512);
  // The power spectrum of real data is real and even, so a second forward transform acts as an
  // inverse apart from a scale factor, which cancels in peak / r0.
  for (int k = 0; k < 512; ++k) {
    s->re[k] = s->re[k] * s->re[k] + s->im[k] * s->im[k];
    s->im[k] = 0.0f;
  }
  ComplexFftInPlace(s->re, s->im, 512);

  // 5. Peak ratio over lags 30 to 255.
  const float r0 = s->re[0];
  if (!(r0 > 0.0f)) return 0.0f;
  float peak = 0.0f;
  // A frame lasts 16 ms, so these lags span 480 ms to 4.08 s. With peak starting at 0, a sequence
  // without positive correlation there returns 0.
  for (int k = 30; k <= 255; ++k) {
    if (s->re[k] > peak) peak = s->re[k];
  }
  return peak / r0;
}

// ---------------------------------------------------------------- modulation

uint32_t ModulationFeatureSize() { return sizeof(ModulationFeatureState); }

int32_t ModulationFeatureInit(void* state) {
  if (!state) return -1;
  auto* s = static_cast<ModulationFeatureState*>(state);
  std::memset(s->variances, 0, sizeof(s->variances));
  s->index = 0;
  std::memset(s->previous, 0, sizeof(s->previous));
  std::memset(s->before, 0, sizeof(s->before));
  return 0;
}

int32_t ModulationFeatureProcess(void* state, const float* frame) {
  if (!state || !frame) return -1;
  auto* s = static_cast<ModulationFeatureState*>(state);
  float sum = 0.0f;
  for (uint32_t i = 0; i < kSpeechFrame256; ++i) sum += frame[i];
  const float mean = sum * 0.00390625f;
  float var = 0.0f;
  for (uint32_t i = 0; i < kSpeechFrame256; ++i) {
    const float d = frame[i] - mean;
    var += d * d;
  }
  s->variances[s->index & 127] = var * 0.00390625f;
  s->index = (s->index + 1) & 127;
  return 0;
}

float ModulationFeatureCompute(void* state) {
  if (!state) return 0.0f;
  auto* s = static_cast<ModulationFeatureState*>(state);
  const int index = s->index & 127;

  float sum = 0.0f;
  for (int i = 0; i < 128; ++i) sum += s->variances[i];
  const float m = sum * 0.0078125f;
  // This return comes before the smoothing history is touched, so a ring of zero variances leaves
  // previous and before as they were.
  if (!(m > 0.0f)) return 0.0f;

  float nsum = 0.0f;
  for (int i = 0; i < 128; ++i) nsum += s->variances[i] / m;
  const float nbar = nsum * 0.0078125f;

  for (int j = 0; j < 128; ++j) s->re[j] = s->variances[(index + j) & 127] / m - nbar;
  for (int j = 128; j < 256; ++j) s->re[j] = 0.0f;
  std::memset(s->im, 0, sizeof(s->im));

  ComplexFftInPlace(s->re, s->im, 256);
  for (int k = 0; k < 256; ++k) {
    s->re[k] = s->re[k] * s->re[k] + s->im[k] * s->im[k];
    s->im[k] = 0.0f;
  }
  ComplexFftInPlace(s->re, s->im, 256);

  // Smooth with the two earlier autocorrelations; s[k] goes into the imaginary area.
  float* smoothed = s->im;
  for (int k = 0; k < 128; ++k) {
    const float r = s->re[k];
    // The two histories hold raw autocorrelations, not smoothed ones, so each fades out after two
    // more calls. An r of 8 with 4 and 4 gives 8 + 2 + 1 = 11. The history before must take over
    // previous before r replaces it.
    smoothed[k] = r + 0.5f * s->previous[k] + 0.25f * s->before[k];
    s->before[k] = s->previous[k];
    s->previous[k] = r;
  }

  const float s0 = smoothed[0];
  if (s0 == 0.0f) return 0.0f;
  float peak = 0.0f;
  for (int k = 10; k <= 127; ++k) {
    if (smoothed[k] > peak) peak = smoothed[k];
  }
  return peak / s0;
}

// ---------------------------------------------------------------- spectral flux

uint32_t SpectralFluxFeatureSize() { return sizeof(SpectralFluxFeatureState); }

int32_t SpectralFluxFeatureInit(void* state) {
  if (!state) return -1;
  auto* s = static_cast<SpectralFluxFeatureState*>(state);
  std::memset(s->flux, 0, sizeof(s->flux));
  s->index = 0;
  std::memset(s->previous, 0, sizeof(s->previous));
  return 0;
}

int32_t SpectralFluxFeatureProcess(void* state, const float* frame) {
  if (!state || !frame) return -1;
  auto* s = static_cast<SpectralFluxFeatureState*>(state);
  const float* w = Hamming().w1024;

  // Starting at 1 avoids a division by zero on a silent frame and keeps samples below one 16-bit
  // step from being amplified.
  float p = 1.0f;
  for (uint32_t i = 0; i < kSpeechFrame1024; ++i) {
    const float a = std::fabs(frame[i]);
    if (a > p) p = a;
  }
  for (uint32_t i = 0; i < kSpeechFrame1024; ++i) {
    s->re[i] = frame[i] / p * w[i];
    s->im[i] = 0.0f;
  }
  ComplexFftInPlace(s->re, s->im, 1024);

  // Magnitudes into the imaginary area (its first half is no longer needed after this loop).
  float* mag = s->im;
  for (int k = 0; k < 512; ++k) {
    const float sq = s->re[k] * s->re[k] + s->im[k] * s->im[k];
    mag[k] = sq > 0.0f ? std::sqrt(sq) : 0.0f;
  }

  float e = 0.0f;
  for (int k = 0; k < 512; ++k) e += s->previous[k] * s->previous[k] + mag[k] * mag[k];
  // This is the mean square over the 1024 magnitudes of both spectra. As magnitudes are not
  // negative, the flux runs from 0 for identical spectra to about 1024 for spectra with no bin in
  // common.
  e *= 0.0009765625f;
  const float g = e > 0.0f ? std::sqrt(e) : 1.0f;

  float flux = 0.0f;
  for (int k = 0; k < 512; ++k) {
    if (k >= 7 && k <= 499) {
      const float d = (mag[k] - s->previous[k]) / g;
      flux += d * d;
    }
    // Bins outside 7 to 499 are stored as well, because e uses all 512.
    s->previous[k] = mag[k];
  }
  s->flux[s->index & 31] = flux;
  s->index = (s->index + 1) & 31;
  return 0;
}

float SpectralFluxFeatureCompute(const void* state) {
  if (!state) return 0.0f;
  const auto* s = static_cast<const SpectralFluxFeatureState*>(state);
  float sum = 0.0f;
  for (int i = 0; i < 32; ++i) sum += s->flux[i];
  const float mean = sum * 0.03125f;
  return mean > 0.0f ? std::log(mean) : 0.0f;
}

// ---------------------------------------------------------------- spectral slope

uint32_t SpectralSlopeFeatureSize() { return sizeof(SpectralSlopeFeatureState); }

int32_t SpectralSlopeFeatureInit(void* state) {
  if (!state) return -1;
  auto* s = static_cast<SpectralSlopeFeatureState*>(state);
  std::memset(s->slopes, 0, sizeof(s->slopes));
  s->index = 0;
  // Until 16 loud frames have replaced these values, no frame is divided by less than 32768.
  for (int i = 0; i < 16; ++i) s->peaks[i] = 32768.0f;
  s->peakIndex = 0;
  return 0;
}

int32_t SpectralSlopeFeatureProcess(void* state, const float* frame) {
  if (!state || !frame) return -1;
  auto* s = static_cast<SpectralSlopeFeatureState*>(state);

  float absSum = 0.0f;
  for (uint32_t i = 0; i < kSpeechFrame512; ++i) absSum += std::fabs(frame[i]);
  if (!(absSum >= 5120.0f)) {  // a mean magnitude below 10 (or not a number)
    // A quiet frame takes a slot with slope 0 but leaves peaks alone, so the scaling level
    // survives pauses.
    s->slopes[s->index & 63] = 0.0f;
    s->index = (s->index + 1) & 63;
    return 0;
  }

  float sum = 0.0f, peak = 1.0f;
  for (uint32_t i = 0; i < kSpeechFrame512; ++i) {
    sum += frame[i];
    const float a = std::fabs(frame[i]);
    if (a > peak) peak = a;
  }
  const float mu = sum * 0.001953125f;
  s->peaks[s->peakIndex & 15] = peak;
  s->peakIndex = (s->peakIndex + 1) & 15;
  float g = 1.0f;
  for (int i = 0; i < 16; ++i) {
    if (s->peaks[i] > g) g = s->peaks[i];
  }

  const float* w = Hamming().w512;
  for (uint32_t i = 0; i < kSpeechFrame512; ++i) {
    s->re[i] = (frame[i] - mu) * w[i] / g;
    s->im[i] = 0.0f;
  }
  ComplexFftInPlace(s->re, s->im, 512);

  float sumKL = 0.0f, sumL = 0.0f;
  for (int k = 0; k < 256; ++k) {
    const float p = s->re[k] * s->re[k] + s->im[k] * s->im[k];
    // The -120 replaces the logarithm of 0, which would be minus infinity and spoil both sums.
    const float level = p > 0.0f ? 10.0f * std::log10(p) : -120.0f;
    sumKL += (float)k * level;
    sumL += level;
  }
  // Least-squares slope in dB per bin over k = 0 to 255. 32640 is the sum of k, and 357908480 is
  // 256 * 5559680 - 32640 * 32640, where 5559680 is the sum of k * k. Levels of 2k give sumKL
  // 11119360 and sumL 65280, hence 715816960 / 357908480 = 2.
  const float slope = (256.0f * sumKL - sumL * 32640.0f) / 357908480.0f;
  s->slopes[s->index & 63] = slope;
  s->index = (s->index + 1) & 63;
  return 0;
}

float SpectralSlopeFeatureCompute(const void* state) {
  if (!state) return 0.0f;
  const auto* s = static_cast<const SpectralSlopeFeatureState*>(state);
  float sum = 0.0f;
  for (int i = 0; i < 64; ++i) sum += s->slopes[i];
  const float mu = sum * 0.015625f;
  float t = 0.0f;
  for (int i = 0; i < 64; ++i) {
    const float d = s->slopes[i] - mu;
    t += d * d * d;
  }
  t *= 0.015625f;
  if (t == 0.0f || std::isnan(t)) return 0.0f;
  // The sign is dropped, so skew to either side looks alike, and an absolute moment below 1 gives
  // a negative result. Equal slopes give t = 0 and have already returned 0 instead of minus
  // infinity.
  return std::log(std::fabs(t));
}
