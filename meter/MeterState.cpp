// The meter's part of the state chunk: the history section (both lists as record images, kept
// under the plug-in mutex and encoded outside it) and the adoption of the lists a state read
// brought.
//
// A list of fewer than four records is stored as count 0: a measurement shorter than four
// history ticks is not kept.
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "history/StateChunkLayout.h"
#include "meter/Meter.h"

namespace {

// Lists shorter than this are written as count 0.
constexpr int kMinStoredRecords = 4;
constexpr int kRecordBytes = static_cast<int>(HistoryImage::kSize);

// The records a list is written with: all of them from four on, none below.
int StoredCount(const HistoryList::ReadView& list) {
  return list.Count() >= kMinStoredRecords ? list.Count() : 0;
}

// Writes one kept list as its count and record images at dst; the bytes written.
std::size_t WriteHistoryList(std::uint8_t* dst, const HistoryList::ReadView& list) {
  const int n = StoredCount(list);
  StoreStateWord(dst, static_cast<std::uint32_t>(n));
  std::uint8_t* p = dst + 4;
  for (int i = 0; i < n; ++i, p += kRecordBytes) EncodeHistoryRecord(*list.At(i), p);
  return static_cast<std::size_t>(p - dst);
}

}  // namespace

bool Meter::KeepHistoriesToSave(HistoriesToSave* kept) const {
  std::lock_guard<std::recursive_mutex> lock(mHost.Mutex());
  if (kept->history.Take(mMeasurement.history, mHost.Mutex()) &&
      kept->stored.Take(mMeasurement.stored, mHost.Mutex()))
    return true;
  kept->history.Release();
  return false;
}

long long Meter::HistorySectionBytes(const HistoriesToSave& kept) {
  return 12 + static_cast<long long>(kRecordBytes) *
                  (StoredCount(kept.history.View()) + StoredCount(kept.stored.View()));
}

void Meter::WriteHistorySection(std::uint8_t* dst, const HistoriesToSave& kept) {
  StoreStateWord(dst, kStateHistoryVersion);
  std::uint8_t* p = dst + 4;
  p += WriteHistoryList(p, kept.history.View());
  WriteHistoryList(p, kept.stored.View());
}

bool Meter::ReadyToAdoptHistories(const HistoryList& history, const HistoryList& stored,
                                  std::string* why) {
  if (mMeasurement.history.ReadyToTake(history) && mMeasurement.stored.ReadyToTake(stored)) return true;
  if (why)
    *why = "not enough memory to take the state's history beside the one an export or the "
           "graph is reading";
  return false;
}

void Meter::AdoptHistories(HistoryList& history, HistoryList& stored) {
  mMeasurement.history.TakeRecords(history);
  mMeasurement.stored.TakeRecords(stored);
}
