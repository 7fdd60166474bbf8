#pragma once
// Alert records with counts, as a programme makes them: every alert armed "On" at the end of
// its level's range that the measured value is always beyond, so that each history tick of a
// tone counts it. What the editor's commands do to the records is then seen in their counts
// and in their reset counts.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <ostream>

#include "meter/AlertRecords.h"
#include "tests/plugin/MeterTestUtil.h"

namespace metertest {

// Every alert "On" with `period` (0: instant): a lower alert at the top of its level's range,
// an upper alert at the bottom; and the true peak measured, which its alert watches.
inline void ArmEveryAlertToFire(Korvanelle& k, double period = 0.0) {
  for (int a = 0; a < kNumAlerts; ++a) {
    const int mode = kAlertSpecs[a].modeParam;
    const IParam* level = k.GetParam(mode + 1);
    SetParam(k, mode, TextIndex(mode, "On"));
    SetParam(k, mode + 1, kAlertSpecs[a].direction == 1 ? level->mMin : level->mMax);
    SetParam(k, mode + 2, period);
  }
  SetParam(k, kTruePeak_mode, TextIndex(kTruePeak_mode, "True Peak"));
}

// The alerts a tone counts: all but those that watch a reading of the dialogue gate, which
// holds no block without speech (the dialogue's integrated loudness and loudness range).
inline bool ToneCounts(int alert) { return alert != kAlertILDialMin && alert != kAlertLRADialMin; }

// The counts and the reset counts of the meter's alert records.
struct AlertCounts {
  std::array<int32_t, kNumAlerts> counts{};
  std::array<uint32_t, kNumAlerts> resets{};
  bool operator==(const AlertCounts&) const = default;
};

inline void PrintTo(const AlertCounts& c, std::ostream* os) {
  for (int a = 0; a < kNumAlerts; ++a) {
    const auto i = static_cast<std::size_t>(a);
    *os << (a ? ", " : "") << a << ": " << c.counts[i] << " (" << c.resets[i] << " resets)";
  }
}

inline AlertCounts CountsOf(const Korvanelle& k) {
  AlertCounts c;
  for (int a = 0; a < kNumAlerts; ++a) {
    const AlertTrigger& r = k.GetMeter().Measured().alerts[a];
    c.counts[static_cast<std::size_t>(a)] = r.mCount;
    c.resets[static_cast<std::size_t>(a)] = r.mResets;
  }
  return c;
}

// `before` with the records of `alerts` cleared once: no count, one reset more.
inline AlertCounts Cleared(AlertCounts before, std::initializer_list<int> alerts) {
  for (int a : alerts) {
    before.counts[static_cast<std::size_t>(a)] = 0;
    ++before.resets[static_cast<std::size_t>(a)];
  }
  return before;
}

// Counts every alert a tone can count (ToneCounts) with the -30 dBFS sine: 0.3 s under the
// dialogue gating, whose upper IL alert watches the dialogue's loudness, then 3.5 s under the
// gating the meter had, long enough for a loudness range. A change of the gating starts the
// engine anew and keeps the records.
inline void CountAlerts(Korvanelle& k, long* t) {
  const double gating = k.GetParam(kGate_mode)->mValue;
  SetParam(k, kGate_mode, TextIndex(kGate_mode, "Dial"));
  FeedSineAt(k, 0.3, -30.0, t);
  SetParam(k, kGate_mode, gating);
  FeedSineAt(k, 3.5, -30.0, t);
}

}  // namespace metertest
