#include "dsp/speech/Resampler16k.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

// Single-precision results must not depend on the compiler: no contraction into fused
// multiply-adds (clang contracts by default, also when it folds constants; GCC in ISO mode does not).
#if defined(__clang__)
#pragma clang fp contract(off)
#endif

// The three low-pass prototypes, given by their properties rather than their values: symmetric
// (linear phase) FIR low-pass filters of 64 M + 1 taps at L x input rate, taps summing to
// 0.99 L, centre taps 0.4437582, 0.3322034 and 0.3072259, first taps 5.4565e-6, -4.5447e-6
// and -2.6635e-6, and every tap within 2e-5 of a Blackman-windowed sinc with a cut-off of about
// 7172, 7399 and 7448 Hz.
//
// They are generated here as windowed sincs whose window is the Kaiser window with beta 8.6 (the
// classic Kaiser match of the Blackman window; it stays within 1.6e-5 of the Blackman table at
// every tap, and unlike the Blackman window it is not 0 at the ends, which gives the stated
// first taps to within 3e-9), scaled to the tap sum, with the cut-off solved so that the
// centre tap is the stated one. The tests check every stated property.

namespace {

constexpr double kPi = 3.14159265358979323846264338327950288;
constexpr double kKaiserBeta = 8.6;

struct RowSpec {
  double cutoffHz;     // starting point of the solve
  double centreTap;    // the stated centre tap the cut-off is solved for
};

constexpr RowSpec kRowSpec[3] = {
    {7172.0, 0.4437582},
    {7399.0, 0.3322034},
    {7448.0, 0.3072259},
};

float g32[129];
float g44[28225];
float g48[193];
float* const kTables[3] = {g32, g44, g48};
std::once_flag gTablesOnce;

double BesselI0(double x) {
  double sum = 1.0, term = 1.0;
  const double q = 0.25 * x * x;
  for (int k = 1; k < 200; ++k) {
    term *= q / ((double)k * (double)k);
    sum += term;
    if (term < 1e-18 * sum) break;
  }
  return sum;
}

// Centre tap of the scaled windowed sinc at the given cut-off (window values given).
double CentreTapAt(double cutoffHz, const Resampler16kRate& r, const double* window) {
  const int n = (int)r.taps;
  const double c = 0.5 * (n - 1);
  const double f = 2.0 * cutoffHz / ((double)r.inputRate * r.up);  // cut-off over Nyquist
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    const double x = f * (i - c);
    const double s = x == 0.0 ? 1.0 : std::sin(kPi * x) / (kPi * x);
    sum += f * s * window[i];
  }
  return 0.99 * r.up * f / sum;  // the centre's sinc and window are 1
}

void BuildTable(int row, double* window) {
  const Resampler16kRate& r = kResampler16kRateTable[row];
  const int n = (int)r.taps;
  const double c = 0.5 * (n - 1);
  const double i0Beta = BesselI0(kKaiserBeta);
  for (int i = 0; i < n; ++i) {
    const double t = (i - c) / c;
    window[i] = BesselI0(kKaiserBeta * std::sqrt(std::fmax(0.0, 1.0 - t * t))) / i0Beta;
  }

  // Secant solve of the cut-off for the stated centre tap (the centre tap rises with the cut-off).
  double x0 = kRowSpec[row].cutoffHz - 2.0, x1 = kRowSpec[row].cutoffHz + 2.0;
  double y0 = CentreTapAt(x0, r, window) - kRowSpec[row].centreTap;
  double y1 = CentreTapAt(x1, r, window) - kRowSpec[row].centreTap;
  for (int it = 0; it < 20 && y1 != y0 && std::fabs(y1) > 1e-13; ++it) {
    const double x2 = x1 - y1 * (x1 - x0) / (y1 - y0);
    x0 = x1;
    y0 = y1;
    x1 = x2;
    y1 = CentreTapAt(x1, r, window) - kRowSpec[row].centreTap;
  }
  const double cutoff = x1;

  const double f = 2.0 * cutoff / ((double)r.inputRate * r.up);
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    const double x = f * (i - c);
    const double s = x == 0.0 ? 1.0 : std::sin(kPi * x) / (kPi * x);
    window[i] *= f * s;  // window now holds the unscaled taps
    sum += window[i];
  }
  const double scale = 0.99 * r.up / sum;
  float* out = kTables[row];
  for (int i = 0; i <= n / 2; ++i) {
    // Mirror so that the table is exactly symmetric.
    const float v = (float)(window[i] * scale);
    out[i] = v;
    out[n - 1 - i] = v;
  }
}

void BuildTables() {
  static double window[28225];
  for (int row = 0; row < 3; ++row) BuildTable(row, window);
}

int FindRow(uint32_t inputRate, uint32_t outputRate) {
  for (int i = 0; i < 3; ++i) {
    if (kResampler16kRateTable[i].inputRate == inputRate && kResampler16kRateTable[i].outputRate == outputRate) return i;
  }
  return -1;
}

uint32_t HistorySizeFor(const Resampler16kRate& r) {
  const uint32_t need = (r.taps + r.up - 1) / r.up;
  uint32_t size = 1;
  while (size < need) size <<= 1;
  return size;
}

uint32_t InputNeededFor(const Resampler16kRate& r, uint32_t outputBlock) {
  const uint64_t num = (uint64_t)outputBlock * r.down;
  return (uint32_t)((num + r.up - 1) / r.up);
}

// The line (history and new input) and, for L = 1, its M interleaved sub-lines.
uint32_t LineFloats(const Resampler16kRate& r, uint32_t outputBlock) {
  return HistorySizeFor(r) + InputNeededFor(r, outputBlock) + 2;
}
uint32_t SubLineFloats(const Resampler16kRate& r, uint32_t outputBlock) {
  return LineFloats(r, outputBlock) / r.down + 2;
}
uint32_t WorkFloats(const Resampler16kRate& r, uint32_t outputBlock) {
  return LineFloats(r, outputBlock) + (r.up == 1 ? r.down * SubLineFloats(r, outputBlock) : 0);
}

// sub-line r (at out + r subLen) gets line[r], line[r + M], ...; the rest of it 0.
template <uint32_t M>
void DeinterleaveBy(const float* __restrict line, uint32_t lineLen, uint32_t subLen, float* __restrict out) {
  const uint32_t whole = lineLen / M;
  for (uint32_t i = 0; i < whole; ++i) {
    for (uint32_t r = 0; r < M; ++r) out[r * subLen + i] = line[i * M + r];
  }
  for (uint32_t r = 0; r < M; ++r) {
    uint32_t i = whole;
    if (whole * M + r < lineLen) out[r * subLen + i++] = line[whole * M + r];
    for (; i < subLen; ++i) out[r * subLen + i] = 0.0f;
  }
}

void Deinterleave(const float* line, uint32_t lineLen, uint32_t M, uint32_t subLen, float* out) {
  if (M == 2) {
    DeinterleaveBy<2>(line, lineLen, subLen, out);
  } else {
    DeinterleaveBy<3>(line, lineLen, subLen, out);
  }
}

// Advances of the history for one output: phase += M; while phase > L: phase -= L.
inline uint32_t Step(uint32_t& phase, uint32_t L, uint32_t M) {
  if (L == 1) {  // phase becomes 1
    const uint32_t a = phase + M - 1;
    phase = 1;
    return a;
  }
  phase += M;
  uint32_t a = 0;
  while (phase > L) {
    phase -= L;
    ++a;
  }
  return a;
}

constexpr uint32_t kLanes = 8;     // outputs summed side by side in the general path
constexpr uint32_t kWideLanes = 32; // outputs summed side by side in the L = 1 path

// kWideLanes outputs of an L = 1 row at phase 1: output k sums h[j] x line[pos0 + k M - (j - 1)]
// for j = 1 ... N - 1 in that order. The line is read through its M interleaved sub-lines
// (sub[r][i] = line[i M + r]), so that the outputs' samples of one tap are adjacent.
inline void WideOutputsL1(const float* __restrict h, uint32_t N, uint32_t M, const float* const* sub, uint32_t pos0,
                          float* __restrict out) {
  // Eight vectors of four lanes: each lane is one output's own sum, added to in the order of j.
  typedef float V4 __attribute__((vector_size(16)));
  static_assert(kWideLanes == 32, "eight vectors of four lanes");
  V4 a0 = {}, a1 = {}, a2 = {}, a3 = {}, a4 = {}, a5 = {}, a6 = {}, a7 = {};
  uint32_t r = pos0 % M, i = pos0 / M;
  for (uint32_t j = 1; j < N; ++j) {
    const float hj = h[j];
    const V4 hv = {hj, hj, hj, hj};
    const float* x = sub[r] + i;
    V4 x0, x1, x2, x3, x4, x5, x6, x7;
    std::memcpy(&x0, x + 0, 16);
    std::memcpy(&x1, x + 4, 16);
    std::memcpy(&x2, x + 8, 16);
    std::memcpy(&x3, x + 12, 16);
    std::memcpy(&x4, x + 16, 16);
    std::memcpy(&x5, x + 20, 16);
    std::memcpy(&x6, x + 24, 16);
    std::memcpy(&x7, x + 28, 16);
    a0 += hv * x0;
    a1 += hv * x1;
    a2 += hv * x2;
    a3 += hv * x3;
    a4 += hv * x4;
    a5 += hv * x5;
    a6 += hv * x6;
    a7 += hv * x7;
    if (r == 0) {
      r = M - 1;
      --i;
    } else {
      --r;
    }
  }
  std::memcpy(out + 0, &a0, 16);
  std::memcpy(out + 4, &a1, 16);
  std::memcpy(out + 8, &a2, 16);
  std::memcpy(out + 12, &a3, 16);
  std::memcpy(out + 16, &a4, 16);
  std::memcpy(out + 20, &a5, 16);
  std::memcpy(out + 24, &a6, 16);
  std::memcpy(out + 28, &a7, 16);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KV_RESAMPLER_AVX 1
constexpr uint32_t kAvxLanes = 32;

// The same sums as WideOutputsL1 for 32 outputs, four vectors of eight lanes (AVX: the same
// separate multiplies and adds, only wider; no fused multiply-add, so the results are the same).
__attribute__((target("avx"))) void WideOutputsL1Avx(const float* __restrict h, uint32_t N, uint32_t M,
                                                      const float* const* sub, uint32_t pos0, float* __restrict out) {
  typedef float V8 __attribute__((vector_size(32)));
  V8 a0 = {}, a1 = {}, a2 = {}, a3 = {};
  uint32_t r = pos0 % M, i = pos0 / M;
  for (uint32_t j = 1; j < N; ++j) {
    const float hj = h[j];
    const V8 hv = {hj, hj, hj, hj, hj, hj, hj, hj};
    const float* x = sub[r] + i;
    V8 x0, x1, x2, x3;
    std::memcpy(&x0, x + 0, 32);
    std::memcpy(&x1, x + 8, 32);
    std::memcpy(&x2, x + 16, 32);
    std::memcpy(&x3, x + 24, 32);
    a0 += hv * x0;
    a1 += hv * x1;
    a2 += hv * x2;
    a3 += hv * x3;
    if (r == 0) {
      r = M - 1;
      --i;
    } else {
      --r;
    }
  }
  std::memcpy(out + 0, &a0, 32);
  std::memcpy(out + 8, &a1, 32);
  std::memcpy(out + 16, &a2, 32);
  std::memcpy(out + 24, &a3, 32);
}

std::atomic<bool> gAvxAllowed{true};

bool CpuHasAvx() {
  static const bool has = __builtin_cpu_supports("avx");
  return has && gAvxAllowed.load(std::memory_order_relaxed);
}
#endif

constexpr uint32_t kHeaderBytes = (sizeof(Resampler16kState) + 15u) & ~15u;
constexpr uint32_t kMaxOutputBlock = 1u << 20;

}  // namespace

bool Resampler16kAllowWideVectors(bool allow) {
#ifdef KV_RESAMPLER_AVX
  gAvxAllowed.store(allow, std::memory_order_relaxed);
  return CpuHasAvx();
#else
  (void)allow;
  return false;
#endif
}

const float* Resampler16kCoefficients(uint32_t row) {
  if (row >= 3) return nullptr;
  std::call_once(gTablesOnce, BuildTables);
  return kTables[row];
}

uint32_t Resampler16kSize(uint32_t inputRate, uint32_t outputRate, uint32_t outputBlock, uint32_t* inputNeeded) {
  if (inputNeeded) *inputNeeded = 0;
  const int row = FindRow(inputRate, outputRate);
  if (row < 0 || outputBlock == 0 || outputBlock > kMaxOutputBlock) return 0;
  const Resampler16kRate& r = kResampler16kRateTable[row];
  const uint32_t needed = InputNeededFor(r, outputBlock);
  if (inputNeeded) *inputNeeded = needed;
  return kHeaderBytes + HistorySizeFor(r) * (uint32_t)sizeof(float) + WorkFloats(r, outputBlock) * (uint32_t)sizeof(float);
}

int32_t Resampler16kInit(void* state, uint32_t size, uint32_t outputBlock, uint32_t inputRate, uint32_t outputRate) {
  const int row = FindRow(inputRate, outputRate);
  if (row < 0 || state == nullptr) return -1;
  const uint32_t need = Resampler16kSize(inputRate, outputRate, outputBlock, nullptr);
  if (need == 0 || size < need) return -1;
  const Resampler16kRate& r = kResampler16kRateTable[row];
  Resampler16kCoefficients((uint32_t)row);  // make sure the tables exist before any Process

  auto* s = static_cast<Resampler16kState*>(state);
  std::memset(state, 0, need);
  s->up = r.up;
  s->down = r.down;
  s->outputBlock = outputBlock;
  s->inputNeeded = InputNeededFor(r, outputBlock);
  s->taps = r.taps;
  s->historySize = HistorySizeFor(r);
  s->historyMask = s->historySize - 1;
  s->phase = 0;
  s->position = 0;
  s->carry = 0;
  s->row = (uint32_t)row;
  s->historyOffset = kHeaderBytes;
  s->pending = 0.0f;
  s->started = 0;
  s->workOffset = kHeaderBytes + s->historySize * (uint32_t)sizeof(float);
  return 0;
}

uint32_t Resampler16kInputNeeded(const void* state) {
  if (!state) return 0;
  const auto* s = static_cast<const Resampler16kState*>(state);
  return s->inputNeeded - (s->carry ? 1u : 0u);
}

int32_t Resampler16kProcess(void* state, uint32_t inputCount, const float* in, float* out) {
  if (!state || !out) return -1;
  auto* s = static_cast<Resampler16kState*>(state);
  if (s->row >= 3 || s->up == 0 || s->historyOffset != kHeaderBytes || s->taps != kResampler16kRateTable[s->row].taps ||
      s->historySize != HistorySizeFor(kResampler16kRateTable[s->row]) ||
      s->workOffset != kHeaderBytes + s->historySize * (uint32_t)sizeof(float)) {
    return -1;
  }
  if (!in) inputCount = 0;
  const float* h = Resampler16kCoefficients(s->row);
  unsigned char* base = reinterpret_cast<unsigned char*>(state);
  float* hist = reinterpret_cast<float*>(base + s->historyOffset);
  float* line = reinterpret_cast<float*>(base + s->workOffset);
  const uint32_t mask = s->historyMask;
  const uint32_t hsize = s->historySize;
  const uint32_t L = s->up, M = s->down, N = s->taps;
  const Resampler16kRate& rateRow = kResampler16kRateTable[s->row];
  const uint32_t lineCap = LineFloats(rateRow, s->outputBlock);

  uint32_t consumed = 0;
  auto nextInput = [&]() -> float {
    if (consumed < inputCount) return in[consumed++];
    return 0.0f;  // a short count: never read past the input
  };

  // 1. The first call after Init: history[0] = in[0], position 0.
  if (!s->started) {
    hist[0] = nextInput();
    s->position = 0;
    s->started = 1;
  }

  // 2. The history in one line, oldest first: line[hsize - 1] is history[position].
  const uint32_t position = s->position;
  for (uint32_t k = 0; k < hsize; ++k) line[hsize - 1 - k] = hist[(position - k) & mask];

  // 3. How many times the history advances in this block (phase += M; while phase > L: advance).
  uint32_t advances = 0;
  {
    uint32_t ph = s->phase;
    for (uint32_t o = 0; o < s->outputBlock; ++o) advances += Step(ph, L, M);
  }
  if (hsize + advances > lineCap) advances = lineCap - hsize;  // cannot happen for a table row

  // 4. The samples the history takes in, in order: the pending one first, then the input
  // (missing input counts as 0).
  {
    uint32_t t = 0;
    if (advances > 0 && s->carry) {
      line[hsize] = s->pending;
      s->carry = 0;
      t = 1;
    }
    const uint32_t available = inputCount - consumed;
    const uint32_t take = advances - t < available ? advances - t : available;
    if (take > 0) std::memcpy(line + hsize + t, in + consumed, take * sizeof(float));
    consumed += take;
    for (t += take; t < advances; ++t) line[hsize + t] = 0.0f;
  }

  // 5. The outputs. Output o sums h[j] x history[p] for j = phase, phase + L, ... < N with p
  // stepping back from its position: the one-output-at-a-time loop's sums in its order of taps,
  // eight outputs' sums (each in its own order) interleaved.
  // For L = 1 the interleaved sub-lines of the line.
  const float* sub[3] = {nullptr, nullptr, nullptr};
  if (L == 1 && (M == 2 || M == 3)) {
    const uint32_t subLen = SubLineFloats(rateRow, s->outputBlock);
    const uint32_t lineLen = hsize + advances;
    for (uint32_t r = 0; r < M; ++r) sub[r] = line + lineCap + r * subLen;
    Deinterleave(line, lineLen, M, subLen, line + lineCap);
  }

  uint32_t ph = s->phase;
  uint32_t at = hsize - 1;  // the line index of the history position
#ifdef KV_RESAMPLER_AVX
  const bool avx = sub[0] && CpuHasAvx();
#endif
  for (uint32_t o0 = 0; o0 < s->outputBlock;) {
#ifdef KV_RESAMPLER_AVX
    if (avx && ph == 1 && s->outputBlock - o0 >= kAvxLanes) {
      WideOutputsL1Avx(h, N, M, sub, at, out + o0);
      for (uint32_t k = 0; k < kAvxLanes; ++k) at += Step(ph, L, M);
      o0 += kAvxLanes;
      continue;
    }
#endif
    if (sub[0] && ph == 1 && s->outputBlock - o0 >= kWideLanes) {
      // Every output of the group has phase 1 and advances by M.
      WideOutputsL1(h, N, M, sub, at, out + o0);
      for (uint32_t k = 0; k < kWideLanes; ++k) at += Step(ph, L, M);
      o0 += kWideLanes;
      continue;
    }
    const uint32_t lanes = s->outputBlock - o0 < kLanes ? s->outputBlock - o0 : kLanes;
    uint32_t lanePhase[kLanes], lanePos[kLanes], laneCount[kLanes];
    uint32_t common = ~0u;
    for (uint32_t k = 0; k < lanes; ++k) {
      lanePhase[k] = ph;
      lanePos[k] = at;
      laneCount[k] = ph < N ? (N - ph + L - 1) / L : 0;
      if (laneCount[k] > lanePos[k] + 1) laneCount[k] = lanePos[k] + 1;  // stays inside the line
      if (laneCount[k] < common) common = laneCount[k];
      at += Step(ph, L, M);
    }
    float acc[kLanes] = {};
    if (lanes == kLanes) {
      const float* hp[kLanes];
      const float* xp[kLanes];
      for (uint32_t k = 0; k < kLanes; ++k) {
        hp[k] = h + lanePhase[k];
        xp[k] = line + lanePos[k];
      }
      for (uint32_t t = 0; t < common; ++t) {
        const uint32_t j = t * L;
        for (uint32_t k = 0; k < kLanes; ++k) acc[k] += hp[k][j] * xp[k][-(int32_t)t];
      }
      for (uint32_t k = 0; k < kLanes; ++k) {
        for (uint32_t t = common; t < laneCount[k]; ++t) acc[k] += hp[k][t * L] * xp[k][-(int32_t)t];
      }
    } else {
      for (uint32_t k = 0; k < lanes; ++k) {
        for (uint32_t t = 0; t < laneCount[k]; ++t) acc[k] += h[lanePhase[k] + t * L] * line[lanePos[k] - t];
      }
    }
    for (uint32_t k = 0; k < lanes; ++k) out[o0 + k] = acc[k];
    o0 += lanes;
  }
  s->phase = ph;

  // 6. The ring takes the newest hsize samples of the line; the position moves on.
  const uint32_t newPosition = (position + advances) & mask;
  for (uint32_t k = 0; k < hsize; ++k) hist[(newPosition - k) & mask] = line[hsize - 1 + advances - k];
  s->position = newPosition;

  if (consumed < inputCount) {
    s->pending = in[consumed];
    s->carry = 1;
  } else {
    s->carry = 0;
  }
  return 0;
}
