// Korvanelle: the state chunk (every parameter and both measurement histories) and the preset
// makers, whose records hold the same layout with an empty history section. The layout and its
// reader are in history/StateChunkLayout.h; the meter writes and adopts the history section
// (meter/MeterState.cpp).
#include <cstdint>
#include <mutex>
#include <new>

#include "plugin/Korvanelle.h"
#include "history/StateChunkLayout.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

constexpr std::uint32_t kChunkVersion = kStateChunkVersion;

bool PutWord(IByteBuffer* chunk, std::uint32_t v) { return chunk->Put(v); }

// Overwrites the word at pos (which lies inside the buffer) with v, little-endian.
void PatchWord(IByteBuffer* chunk, int pos, std::uint32_t v) {
  std::uint8_t* p = chunk->Data() + pos;
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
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
    ok = ok && mMeter.AppendHistorySection(chunk);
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
  if (!chunk) {
    NoteRestore(false, "there is no state");
    return startPos;
  }
  // The whole chunk is read into temporaries first: the parameter section without applying
  // it, both lists into lists of their own, every record checked. Only an accepted chunk
  // changes the plug-in, and its history replaces the lists whole or not at all. The lists are
  // made before the mutex is taken, so that the old records they receive are freed after it is
  // let go.
  HistoryList history(mMeter.History().Capacity());
  HistoryList stored(mMeter.StoredHistory().Capacity());
  Lock lock(mPlugLock);
  ParamSection params;
  StateChunkRead read;
  try {
    read = ReadStateChunk(
        chunk->Data(), chunk->Size(), startPos,
        [&](int pos, std::string* why) {
          return ReadParamSection(chunk, pos, presetParamsOnly, &params, why);
        },
        &history, &stored);
  } catch (const std::bad_alloc&) {
    NoteRestore(false, "not enough memory to read the state");
    return -1;
  }
  if (!read.accepted) {
    NoteRestore(false, DescribeStateRefusal(read));
    return read.result;
  }
  // Whether the histories can be taken is settled before anything changes; then the
  // parameters (their handler may restart the measurement), then the histories.
  const bool adopt = read.history == HistoryRestore::kRestored;
  std::string why;
  if (adopt && !mMeter.ReadyToAdoptHistories(history, stored, &why)) {
    NoteRestore(false, why);
    return -1;
  }
  // What a start left for the editor goes first: the state's values are newer than it.
  ApplyEditorRequests();
  ApplyParamSection(params);
  if (adopt) {
    mMeter.AdoptHistories(history, stored);
    mMeter.ContinueAfterRestore();
  }
  NoteRestore(true, "");
  return read.result;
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
