// SlidingPeakMax against a reference model: the bin of an amplitude found from the bounds
// table must be the bin of its logarithmic level for every amplitude (bin edges, the floor,
// NaN, infinities, denormals, negative values), and the window maximum fed with amplitudes
// must read as a plain copy of the level-fed window does, frame by frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "dsp/LoudnessLevels.h"
#include "dsp/SlidingPeakMax.h"

namespace {

// The slow path that the table lookup has to match: amplitude to dB first, then dB to bin.
int LevelBin(double amplitude) { return SlidingPeakMax::BinOf(kv::AmplitudeLevel(amplitude)); }

// The window as first written: the ring keeps each frame's level in dB.
struct RefSlidingPeakMax {
  static constexpr int kBinCount = SlidingPeakMax::kBinCount;
  // Ring position of the latest frame in each bin, or -1 when no frame in the window falls there.
  int32_t bins[kBinCount];
  std::vector<double> ring;
  double currentMax = 0.0;
  // Set once the ring has wrapped; before that no slot holds a frame that could leave.
  bool full = false;
  int32_t position = 0;
  int32_t length = 1;
  // No occupied bin lies above this index, so Read can start its search here.
  int32_t topHint = -1;

  // Call once on a fresh object, as position, full and topHint rely on their initialisers. The
  // length is truncated to whole frames, and a value below 1, from 2e9 up or NaN gives a one-frame
  // window.
  void Init(double windowMs, double rate) {
    const double frames = windowMs * 0.001 * rate;
    length = frames >= 1.0 && frames < 2.0e9 ? static_cast<int32_t>(frames) : 1;
    ring.assign(static_cast<size_t>(length), 0.0);
    for (int32_t& b : bins) b = -1;
  }
  void Update(double levelDb) {
    currentMax = levelDb;
    const int bin = SlidingPeakMax::BinOf(levelDb);
    // The frame in this slot leaves before the new one enters; done the other way round, the new
    // entry would be erased when both share a bin. The bin is cleared only if it still names this
    // slot, since a later frame of the same level has written its own position there.
    if (full) {
      const int leaving = SlidingPeakMax::BinOf(ring[static_cast<size_t>(position)]);
      if (bins[leaving] == position) bins[leaving] = -1;
    }
    bins[bin] = position;
    if (bin > topHint) topHint = bin;
    ring[static_cast<size_t>(position)] = levelDb;
    if (++position >= length) {
      position = 0;
      full = true;
    }
  }
  // Searches downwards for the highest occupied bin and lowers the hint to it, so empty bins are
  // not walked again. The newest frame always occupies a bin, so the fallback is reached only
  // before the first Update and returns 0.0.
  double Read() {
    for (int b = topHint; b >= 0; --b) {
      if (bins[b] >= 0) {
        // The order of this arithmetic matters, because the result is compared bit for bit.
        currentMax = static_cast<double>(b) / kBinCount * SlidingPeakMax::kSpan + SlidingPeakMax::kBottom;
        topHint = b;
        return currentMax;
      }
    }
    topHint = -1;
    return currentMax;
  }
};

TEST(SlidingPeakReference, AmplitudeBinIsTheLevelBinEverywhere) {
  SlidingPeakMax s;
  s.Init(400.0, 48000.0);  // builds the bounds table
  std::vector<double> values = {0.0, -0.0, kv::kAmplitudeFloor, std::nextafter(kv::kAmplitudeFloor, 1.0),
                                std::nextafter(kv::kAmplitudeFloor, 0.0), 1e-310, 1.0, -1.0, 0.5,
                                16777216.0, std::nextafter(16777216.0, 0.0), 1e30,
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()};
  // The amplitudes at and next to every bin edge of the level path.
  for (int b = 0; b < SlidingPeakMax::kBinCount; ++b) {
    // Edge b lies at b/10 - 145 dB, so b = 1250 is -20 dB, amplitude 0.1. Rounding in pow can miss
    // the exact edge, so the three doubles on each side are tried as well.
    const double edgeDb = (static_cast<double>(b) + 0.0) / 10.0 - 145.0;
    const double a = std::pow(10.0, edgeDb / 20.0);
    double lo = a, hi = a;
    for (int k = 0; k < 4; ++k) {
      values.push_back(lo);
      values.push_back(hi);
      lo = std::nextafter(lo, 0.0);
      hi = std::nextafter(hi, 1e300);
    }
  }
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> db(-170.0, 170.0);
  for (int i = 0; i < 200000; ++i) values.push_back((i % 2 ? -1.0 : 1.0) * std::pow(10.0, db(rng) / 20.0));
  for (double v : values) ASSERT_EQ(SlidingPeakMax::BinOfAmplitude(v), LevelBin(v)) << v;
}

TEST(SlidingPeakReference, WindowReadsAsTheLevelFedCopy) {
  struct Signal {
    const char* name;
    double (*at)(long i, std::mt19937_64& rng);
  };
  const Signal signals[] = {
      {"noise", [](long, std::mt19937_64& r) { return std::uniform_real_distribution<double>(0.0, 0.5)(r); }},
      {"silence and bursts",
       [](long i, std::mt19937_64& r) {
         return (i / 700) % 3 == 0 ? 4.0 * std::uniform_real_distribution<double>(0.0, 1.0)(r) : 0.0;
       }},
      {"non-finite",
       [](long i, std::mt19937_64& r) {
         // With an infinity every 113 frames, the longer windows contain one at all times; only
         // the one-frame window gets to show the NaN and small frames.
         if (i % 113 == 0) return std::numeric_limits<double>::infinity();
         if (i % 71 == 0) return std::numeric_limits<double>::quiet_NaN();
         return std::uniform_real_distribution<double>(0.0, 0.01)(r);
       }},
      {"decay", [](long i, std::mt19937_64&) { return std::exp(-1e-3 * static_cast<double>(i)); }},
  };
  // Windows of 3000 frames, about 480 frames and, since half a frame is raised to one, a single
  // frame. The 20000 frames wrap the longest ring six times.
  const double windows[][2] = {{3000.0, 1000.0}, {10.0, 48000.0}, {1.0, 500.0}};
  for (const Signal& sig : signals) {
    for (const auto& w : windows) {
      SlidingPeakMax s;
      RefSlidingPeakMax r;
      s.Init(w[0], w[1]);
      r.Init(w[0], w[1]);
      ASSERT_EQ(s.WindowLength(), r.length);
      std::mt19937_64 rng(3);
      for (long i = 0; i < 20000; ++i) {
        const double a = sig.at(i, rng);
        s.UpdateAmplitude(a);
        r.Update(kv::AmplitudeLevel(a));
        // Reading only every seventh frame lets several updates pass between searches, so the hint
        // has to stay valid while it is out of date.
        if (i % 7 == 0) {
          const double x = s.Read(), y = r.Read();
          ASSERT_EQ(0, std::memcmp(&x, &y, sizeof x)) << sig.name << " frame " << i << ": " << x << " vs " << y;
        }
      }
    }
  }
}

}  // namespace
