// Korvanelle: the state chunk (every parameter and both measurement histories) and the preset
// makers, whose records hold the same layout with an empty history section.
//
// Layout, 32-bit little-endian words:
//   kStateTagHeader, version 1,
//   kStateTagParams, P, the parameter section (P bytes, as SerializeParams writes it),
//   kStateTagHistory, H, history version 2, N1, N1 record images, N2, N2 record images,
//   kStateTagEnd, 0.
// A preset chunk ends after kStateTagHistory and a length word 0.
// A list of fewer than four records is stored as count 0: a measurement shorter than four
// history ticks is not kept.
//
// The reader returns a byte position: after what it read on success, the start position when
// no chunk is there, the position where it stopped at an unexpected word, or -1 when the buffer
// ends inside a field. The lengths P and H are only tested against 0; each section's end is
// found by parsing it.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <new>

#include "plugin/Korvanelle.h"
#include "plugin/history/StateChunkLayout.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

constexpr std::uint32_t kChunkVersion = kStateChunkVersion;
constexpr std::uint32_t kHistoryVersion = kStateHistoryVersion;
// Lists shorter than this are written as count 0.
constexpr int kMinStoredRecords = 4;
constexpr int kRecordBytes = static_cast<int>(HistoryImage::kSize);

bool PutWord(IByteBuffer* chunk, std::uint32_t v) { return chunk->Put(v); }

// Overwrites the word at pos (which lies inside the buffer) with v, little-endian.
void PatchWord(IByteBuffer* chunk, int pos, std::uint32_t v) {
  std::uint8_t* p = chunk->Data() + pos;
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// True when a whole word lies at pos and equals tag.
bool WordIs(const IByteBuffer* chunk, int pos, std::uint32_t tag) {
  std::uint32_t w = 0;
  return chunk->Get(&w, pos) >= 0 && w == tag;
}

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

// Reads a count and that many record images at pos into list (already emptied). Returns the
// position after them, or -1 when the buffer ends inside the count or a record (the records
// read so far stay in the list) or a record cannot be stored.
int GetHistoryList(const IByteBuffer* chunk, int pos, HistoryList* list) {
  std::int32_t n = 0;
  pos = chunk->Get(&n, pos);
  if (pos < 0) return -1;
  HistoryRecord record;
  for (std::int32_t i = 0; i < n; ++i) {
    if (!chunk->Fits(pos, kRecordBytes)) return -1;
    DecodeHistoryRecord(chunk->Data() + pos, &record);
    if (!list->Append(record)) return -1;
    pos += kRecordBytes;
  }
  return pos;
}


}  // namespace

// ---------------------------------------------------------------------------------------------
// State chunk

bool Korvanelle::SaveState(IByteBuffer* chunk) {
  if (!chunk) return false;
  Lock lock(mPlugLock);
  const int start = chunk->Size();
  bool ok = false;
  try {
    ok = PutWord(chunk, kStateTagHeader) && PutWord(chunk, kChunkVersion) &&
         PutWord(chunk, kStateTagParams);
    const int paramLengthPos = chunk->Size();
    ok = ok && PutWord(chunk, 0);
    const int paramStart = chunk->Size();
    ok = ok && SerializeParams(chunk);
    if (ok) PatchWord(chunk, paramLengthPos, static_cast<std::uint32_t>(chunk->Size() - paramStart));

    ok = ok && PutWord(chunk, kStateTagHistory);
    const int historyLengthPos = chunk->Size();
    ok = ok && PutWord(chunk, 0);
    const int historyStart = chunk->Size();
    if (ok) {
      // One reservation for the whole history section and the end, instead of repeated growth
      // through hundreds of MB of records.
      const auto stored = [](const HistoryList& l) {
        return l.Count() >= kMinStoredRecords ? static_cast<long long>(l.Count()) : 0LL;
      };
      const long long need = static_cast<long long>(chunk->Size()) + 12 + 8 +
                             static_cast<long long>(kRecordBytes) *
                                 (stored(mHistory) + stored(mStoredHistory));
      if (need <= INT_MAX) chunk->Reserve(static_cast<int>(need));
    }
    ok = ok && PutWord(chunk, kHistoryVersion) && PutHistoryList(chunk, mHistory) &&
         PutHistoryList(chunk, mStoredHistory);
    if (ok)
      PatchWord(chunk, historyLengthPos, static_cast<std::uint32_t>(chunk->Size() - historyStart));
    ok = ok && PutWord(chunk, kStateTagEnd) && PutWord(chunk, 0);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  // A chunk that could not be completed is taken back, so no caller keeps half a state.
  if (!ok) chunk->Resize(start);
  return ok;
}

int Korvanelle::LoadState(IByteBuffer* chunk, int startPos) {
  return UnserializeStateFlag(chunk, startPos, false);
}

int Korvanelle::UnserializeStateFlag(IByteBuffer* chunk, int startPos, bool presetParamsOnly) {
  if (!chunk) return startPos;
  Lock lock(mPlugLock);
  // Header and version.
  if (chunk->Size() == 0 || startPos < 0 || !WordIs(chunk, startPos, kStateTagHeader))
    return startPos;
  int p = startPos + 4;
  std::uint32_t word = 0;
  if (chunk->Get(&word, p) < 0) return -1;
  p += 4;
  if (word != kChunkVersion) return p;

  // Parameter section.
  if (!WordIs(chunk, p, kStateTagParams)) return p;
  p += 4;
  if (chunk->Get(&word, p) < 0) return -1;
  p += 4;
  if (word == 0) return p;
  p = UnserializeParams(chunk, p, presetParamsOnly);
  // 0 is the parameter reader's refusal (the section never starts at 0); it is returned as
  // such rather than taken as a position to go on reading from.
  if (p <= 0) return p;

  // History section; the parameters read above stay applied whatever follows.
  if (!WordIs(chunk, p, kStateTagHistory)) return p;
  p += 4;
  if (chunk->Get(&word, p) < 0) return -1;
  p += 4;
  if (word != 0) {
    std::uint32_t version = 0;
    if (chunk->Get(&version, p) < 0) {
      mHistory.Clear();
      mStoredHistory.Clear();
      return -1;
    }
    p += 4;
    if (version == kHistoryVersion) {
      mHistory.Clear();
      mStoredHistory.Clear();
      try {
        p = GetHistoryList(chunk, p, &mHistory);
        if (p < 0) return -1;
        p = GetHistoryList(chunk, p, &mStoredHistory);
        if (p < 0) return -1;
      } catch (const std::bad_alloc&) {
        return -1;
      }
    }
  }

  // End tag and end word (its value is not looked at).
  if (!WordIs(chunk, p, kStateTagEnd)) return p;
  p += 4;
  if (chunk->Get(&word, p) < 0) return -1;
  return p + 4;
}

// ---------------------------------------------------------------------------------------------
// Preset makers

bool Korvanelle::WritePresetChunk(std::span<const double> values, IByteBuffer* chunk,
                                  const char* name) {
  if (!chunk) return false;
  try {
    if (!(PutWord(chunk, kStateTagHeader) && PutWord(chunk, kChunkVersion) &&
          PutWord(chunk, kStateTagParams) && PutWord(chunk, 0)))
      return false;
    const int paramStart = chunk->Size();
    if (!WritePresetValues(values, chunk, name)) return false;
    PatchWord(chunk, paramStart - 4, static_cast<std::uint32_t>(chunk->Size() - paramStart));
    return PutWord(chunk, kStateTagHistory) && PutWord(chunk, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
}
