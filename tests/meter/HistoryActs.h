#pragma once
// What can happen to the meter's lists while a reader keeps them (the state a host's size call
// fixed, an export waiting for its copy): one row per act of the user, the audio thread or the
// host. The meter the acts start from holds lists of a short capacity, the running one full,
// so that an emptying and a refill of a kept list reach past its end quickly.
#include <gtest/gtest.h>

#include <mutex>

#include "history/HistoryList.h"
#include "tests/meter/MeterPlug.h"
#include "tests/support/MeterHistory.h"
#include "tests/support/SquareBlocks.h"

namespace metertest {

inline constexpr int kActsCapacity = 2 * HistoryList::kChunkRecords;

// Records of the times and levels a measurement gives, `marked` on every seventh.
inline HistoryRecord ActsRecord(int i, double level) {
  HistoryRecord r;
  r.shortTerm = level - 0.01 * (i % 100);
  r.momentary = level + 1.0;
  r.marked = i % 7 == 3 ? 1 : 0;
  r.timerSeconds = i / 10 % 60;
  r.timerTenths = i % 10;
  return r;
}

inline bool PutActsLists(MeterPlug& m, int running, int stored, double level) {
  HistoryList h(m.History().Capacity()), s(m.StoredHistory().Capacity());
  for (int i = 0; i < running; ++i)
    if (!h.Append(ActsRecord(i, level))) return false;
  for (int i = 0; i < stored; ++i)
    if (!s.Append(ActsRecord(i, level - 10.0))) return false;
  return PutHistories(m, h, s);
}

// Sync on and the transport playing, the running list full and the memory 600 records long.
inline bool PrepareForActs(MeterPlug& m, SquareBlocks& b) {
  m.ApplySetting(kSync, 1);
  m.SetTransport(true);
  m.Process(b.inPtr.data(), b.outPtr.data(), 480);
  return PutActsLists(m, kActsCapacity, 600, -20.0);
}

struct HistoryAct {
  const char* what;
  void (*act)(MeterPlug& m, SquareBlocks& b);
};

inline void Blocks(MeterPlug& m, SquareBlocks& b, int n) {
  for (int i = 0; i < n; ++i) m.Process(b.inPtr.data(), b.outPtr.data(), 480);
}

// clang-format off
inline const HistoryAct kHistoryActs[] = {
    {"a reset and playback", [](MeterPlug& m, SquareBlocks& b) {
       m.ResetMeasurement();
       Blocks(m, b, 30);
     }},
    {"\"Mem\" with both lists past the capacity together", [](MeterPlug& m, SquareBlocks& b) {
       m.StoreMemory();
       Blocks(m, b, 10);
     }},
    {"the memory cleared and stored again", [](MeterPlug& m, SquareBlocks&) {
       m.ClearMemory();
       m.StoreMemory();
     }},
    {"a synchronised start and playback", [](MeterPlug& m, SquareBlocks& b) {
       m.SetTransport(false);
       Blocks(m, b, 1);
       m.SetTransport(true);
       Blocks(m, b, 30);
     }},
    {"a marker set and the markers cleared", [](MeterPlug& m, SquareBlocks&) {
       m.MarkNewestRecord();
       m.ClearMarkers();
     }},
    {"a restore's lists taken in", [](MeterPlug& m, SquareBlocks&) {
       ASSERT_TRUE(PutActsLists(m, 300, 200, -40.0));
     }},
    {"another reader kept the lists and let them go", [](MeterPlug& m, SquareBlocks& b) {
       {
         Meter::HistoriesToSave other;
         ASSERT_TRUE(m.KeepHistoriesToSave(&other));
         m.StoreMemory();
         m.ResetMeasurement();
       }
       Blocks(m, b, 10);
     }},
};
// clang-format on

}  // namespace metertest
