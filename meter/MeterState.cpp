// The meter's part of the state chunk: the history section (both lists as record images) and
// the adoption of the lists a state read brought.
//
// A list of fewer than four records is stored as count 0: a measurement shorter than four
// history ticks is not kept.
#include <climits>
#include <cstdint>

#include "framework/plug/IByteBuffer.h"
#include "history/StateChunkLayout.h"
#include "meter/Meter.h"

namespace {

// Lists shorter than this are written as count 0.
constexpr int kMinStoredRecords = 4;
constexpr int kRecordBytes = static_cast<int>(HistoryImage::kSize);

// Appends one list as its count and record images; a list of fewer than four records as count 0.
bool PutHistoryList(IByteBuffer* chunk, const HistoryList& list) {
  const int n = list.Count();
  if (n < kMinStoredRecords) return chunk->Put(std::int32_t{0});
  if (!chunk->Put(static_cast<std::int32_t>(n))) return false;
  std::uint8_t image[HistoryImage::kSize];
  for (int i = 0; i < n; ++i) {
    EncodeHistoryRecord(*list.At(i), image);
    if (!chunk->Append(image, kRecordBytes)) return false;
  }
  return true;
}

}  // namespace

bool Meter::AppendHistorySection(IByteBuffer* chunk) const {
  // One reservation for the whole history section and the end, instead of repeated growth
  // through hundreds of MB of records.
  const auto stored = [](const HistoryList& l) {
    return l.Count() >= kMinStoredRecords ? static_cast<long long>(l.Count()) : 0LL;
  };
  const long long need = static_cast<long long>(chunk->Size()) + 12 + 8 +
                         static_cast<long long>(kRecordBytes) *
                             (stored(mMeasurement.history) + stored(mMeasurement.stored));
  if (need <= INT_MAX) chunk->Reserve(static_cast<int>(need));
  return chunk->Put(kStateHistoryVersion) && PutHistoryList(chunk, mMeasurement.history) &&
         PutHistoryList(chunk, mMeasurement.stored);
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
