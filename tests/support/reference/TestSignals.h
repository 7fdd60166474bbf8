// Test signals of the reference-model tests, the same on every run: sample i of channel c.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace ref {

enum class Signal {
  kSilence,        // exact zeros
  kNoise,          // noise and a tone at about -20 dBFS, with stretches of silence
  kLevels,         // noise whose level steps over 60 dB every 0.23 s (gates, range)
  kClipped,        // full-scale noise clipped hard at +-1 (every frame near the largest peak)
  kImpulses,       // lone full-scale impulses of either sign in silence
  kNonFinite,      // noise with NaN, infinities and 1e300 mixed in
  kDenormals,      // stretches of denormal numbers between noise
};

inline const char* SignalName(Signal s) {
  switch (s) {
    case Signal::kSilence: return "silence";
    case Signal::kNoise: return "noise";
    case Signal::kLevels: return "levels";
    case Signal::kClipped: return "clipped";
    case Signal::kImpulses: return "impulses";
    case Signal::kNonFinite: return "nonfinite";
    default: return "denormals";
  }
}

class SignalSource {
 public:
  SignalSource(Signal signal, double rate, int channel)
      : mSignal(signal), mRate(rate), mChannel(channel), mState(0x9E3779B9u * static_cast<uint32_t>(channel + 1)) {}

  double Next() {
    const long i = mIndex++;
    const double u = Uniform();
    const double tone = std::sin(2.0 * 3.14159265358979 * 997.0 * static_cast<double>(i) / mRate + mChannel);
    switch (mSignal) {
      case Signal::kSilence: return 0.0;
      case Signal::kNoise: {
        const long stretch = static_cast<long>(mRate * 0.05);
        if ((i / stretch) % 7 == 3) return 0.0;
        return 0.07 * tone + 0.12 * u;
      }
      case Signal::kLevels: {
        const long step = static_cast<long>(mRate * 0.23);
        const int k = static_cast<int>((i / step * 7 + mChannel) % 13);
        return std::pow(10.0, (-66.0 + 5.0 * k) / 20.0) * (0.5 * tone + u);
      }
      case Signal::kClipped: {
        const double v = 4.0 * u;
        return v > 1.0 ? 1.0 : (v < -1.0 ? -1.0 : v);
      }
      case Signal::kImpulses: {
        const long period = 997 + 31 * mChannel;
        if (i % period == 17) return (i / period) % 2 ? -1.0 : 1.0;
        return 0.0;
      }
      case Signal::kNonFinite:
        if (i % 997 == 5) return std::numeric_limits<double>::quiet_NaN();
        if (i % 1499 == 7) return (mChannel % 2 ? -1.0 : 1.0) * std::numeric_limits<double>::infinity();
        if (i % 2003 == 11) return (i % 2 ? -1e300 : 1e300);
        return 0.1 * tone + 0.1 * u;
      default:
        return (i / 2000) % 2 == 0 ? 1e-310 * u : 0.1 * u;
    }
  }

 private:
  // Uniform in [-1, 1] (xorshift32).
  double Uniform() {
    mState ^= mState << 13;
    mState ^= mState >> 17;
    mState ^= mState << 5;
    return (static_cast<double>(mState) / 4294967295.0) * 2.0 - 1.0;
  }

  Signal mSignal;
  double mRate;
  int mChannel;
  uint32_t mState;
  long mIndex = 0;
};

inline constexpr Signal kAllSignals[] = {Signal::kSilence,  Signal::kNoise,     Signal::kLevels,
                                         Signal::kClipped,  Signal::kImpulses,  Signal::kNonFinite,
                                         Signal::kDenormals};

}  // namespace ref
