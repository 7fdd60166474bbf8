#include "dsp/SlidingPeakMax.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>

#include "dsp/LoudnessLevels.h"

namespace {

// The bin of a linear amplitude as the level path computes it: the reference of the tables.
int ExactBinOfAmplitude(double amplitude) { return SlidingPeakMax::BinOf(kv::AmplitudeLevel(amplitude)); }

uint64_t BitsOf(double x) {
  uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

double DoubleOf(uint64_t b) {
  double x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

// Amplitude bounds of the bins, so that the bin of an amplitude is found without a
// logarithm. The fast range is (kAmplitudeFloor, 2^24): amplitudes are split into slices by
// their exponent and top eight mantissa bits (a slice spans less than 0.04 dB, so it touches
// at most two 0.1 dB bins), each slice names the bin of its lowest amplitude, and each bin
// holds the amplitudes from its lower bound to below its upper bound. The bounds sit a
// relative 1e-12 inside the exact bin edges (found by bisection of the level path itself),
// far more than the logarithm's rounding error, so an amplitude within them has exactly that
// bin whatever the last bit of the logarithm; the few amplitudes outside (and everything
// outside the fast range) take the level path. The tables are static, so that the audio
// thread reaches them without a pointer.
constexpr int kSliceShift = 44;               // 52 mantissa bits - 8
constexpr double kLowest = 1.0 / 16777216.0;  // 2^-24, below kAmplitudeFloor
constexpr double kHighest = 16777216.0;       // 2^24, above every level bin's edge
constexpr double kMargin = 1e-12;
constexpr uint64_t kFirstSlice = std::bit_cast<uint64_t>(kLowest) >> kSliceShift;
constexpr int kSliceCount = static_cast<int>((std::bit_cast<uint64_t>(kHighest) >> kSliceShift) - kFirstSlice);

int16_t gSliceBin[kSliceCount];
// Per bin its lower and upper bound side by side: [2b] lower, [2b + 1] upper.
double gBounds[2 * SlidingPeakMax::kBinCount];
// Set once the tables are built (by the first Init); the level path is taken before.
std::atomic<bool> gTableReady{false};

void BuildTables() {
  for (int b = 0; b < SlidingPeakMax::kBinCount; ++b) {
    gBounds[2 * b] = 1.0;  // empty (lower > upper) until set below
    gBounds[2 * b + 1] = 0.0;
  }
  const uint64_t lo = BitsOf(std::nextafter(kv::kAmplitudeFloor, 1.0));
  const uint64_t hi = BitsOf(kHighest);
  // The smallest amplitude (bits) in [lo, hi] whose bin is at least b.
  auto firstAtLeast = [&](int b) {
    uint64_t l = lo, h = hi;
    while (l < h) {
      const uint64_t m = l + (h - l) / 2;
      if (ExactBinOfAmplitude(DoubleOf(m)) >= b) {
        h = m;
      } else {
        l = m + 1;
      }
    }
    return l;
  };
  const int first = ExactBinOfAmplitude(DoubleOf(lo));
  const int last = ExactBinOfAmplitude(DoubleOf(hi));
  uint64_t start = lo;
  for (int b = first; b <= last && b < SlidingPeakMax::kBinCount; ++b) {
    const uint64_t next = b < last ? firstAtLeast(b + 1) : hi;
    // Both ends must lie in the bin; a bin where they do not keeps its empty bounds.
    if (next > start && ExactBinOfAmplitude(DoubleOf(start)) == b &&
        ExactBinOfAmplitude(DoubleOf(next - 1)) == b) {
      gBounds[2 * b] = DoubleOf(start) * (1.0 + kMargin);
      gBounds[2 * b + 1] = DoubleOf(next - 1) * (1.0 - kMargin);
    }
    start = next;
  }
  for (int j = 0; j < kSliceCount; ++j) {
    const double a = DoubleOf((kFirstSlice + static_cast<uint64_t>(j)) << kSliceShift);
    gSliceBin[j] = static_cast<int16_t>(ExactBinOfAmplitude(a > kv::kAmplitudeFloor ? a : DoubleOf(lo)));
  }
  gTableReady.store(true, std::memory_order_release);
}

const int kSilenceBin = SlidingPeakMax::BinOf(kv::kSilenceLevel);

}  // namespace

void SlidingPeakMax::Init(double windowMs, double sampleRate) {
  static const bool built = (BuildTables(), true);  // once, here rather than on the audio thread
  (void)built;
  const double frames = windowMs * 0.001 * sampleRate;
  mWindowLength = frames >= 1.0 && frames < 2.0e9 ? static_cast<int32_t>(frames) : 1;
  mRingBins.assign(static_cast<size_t>(mWindowLength), 0);
  Reset();
}

void SlidingPeakMax::Reset() {
  for (int32_t& b : mBins) b = -1;
  for (int16_t& v : mRingBins) v = 0;
  mCurrentMax = 0.0;
  mFull = 0;
  mPosition = 0;
  mTopHint = -1;
}

int SlidingPeakMax::BinOf(double levelDb) {
  // Limited to -144 ... 144 (a NaN goes to the bottom) and checked against the table.
  const double lo = kBottom + 1.0, hi = kTop - 1.0;
  const double v = levelDb > lo ? (levelDb < hi ? levelDb : hi) : lo;
  int bin = static_cast<int>((v - kBottom) / kSpan * kBinCount);
  if (bin < 0) bin = 0;
  if (bin >= kBinCount) bin = kBinCount - 1;
  return bin;
}

namespace {

// The bin of an amplitude from the tables; -1 where the level path must decide.
inline int TableBinOf(double amplitude) {
  const double a = std::fabs(amplitude);
  // At or below the floor (and NaN) the level is exactly the silence level.
  if (!(a > kv::kAmplitudeFloor)) return kSilenceBin;
  if (a < kHighest && gTableReady.load(std::memory_order_acquire)) {
    int b = gSliceBin[(BitsOf(a) >> kSliceShift) - kFirstSlice];
    // The slice's amplitudes lie in its bin or the next one (no branch: the step is random).
    b += a >= gBounds[2 * b + 1] ? 1 : 0;
    b = b < SlidingPeakMax::kBinCount ? b : SlidingPeakMax::kBinCount - 1;
    const double* e = gBounds + 2 * b;
    if (a >= e[0] && a < e[1]) return b;
  }
  return -1;
}

}  // namespace

int SlidingPeakMax::BinOfAmplitude(double amplitude) {
  const int b = TableBinOf(amplitude);
  return b >= 0 ? b : ExactBinOfAmplitude(amplitude);
}

void SlidingPeakMax::Insert(int bin) {
  if (mFull) {
    const int leaving = mRingBins[static_cast<size_t>(mPosition)];
    if (mBins[leaving] == mPosition) mBins[leaving] = -1;
  }
  mBins[bin] = mPosition;
  if (bin > mTopHint) mTopHint = bin;
  mRingBins[static_cast<size_t>(mPosition)] = static_cast<int16_t>(bin);
  mPosition += 1;
  if (mPosition >= mWindowLength) {
    mPosition = 0;
    mFull = 1;
  }
}

void SlidingPeakMax::Update(double levelDb) {
  if (mRingBins.empty()) return;
  Insert(BinOf(levelDb));
}

void SlidingPeakMax::UpdateAmplitude(double amplitude) { UpdateAmplitudes(&amplitude, 1); }

void SlidingPeakMax::UpdateAmplitudes(const double* amplitude, int n) {
  if (mRingBins.empty()) return;
  for (int i = 0; i < n; ++i) {
    const int b = TableBinOf(amplitude[i]);
    Insert(b >= 0 ? b : ExactBinOfAmplitude(amplitude[i]));
  }
}

double SlidingPeakMax::Read() {
  for (int b = mTopHint; b >= 0; --b) {
    if (mBins[b] >= 0) {
      mCurrentMax = static_cast<double>(b) / kBinCount * kSpan + kBottom;
      mTopHint = b;
      return mCurrentMax;
    }
  }
  mTopHint = -1;
  return mCurrentMax;
}
