// Korvanelle: the state chunk (every parameter and both measurement histories) and the preset
// makers, whose records hold the same layout with an empty history section. The layout, its
// writer and its reader are in history/StateChunkLayout.h; the meter keeps its lists for the
// writer and adopts the lists a read brought (meter/MeterState.cpp).
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "plugin/Korvanelle.h"
#include "history/StateChunkLayout.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Appends the chunk's head (the words before the parameter section).
bool PutStateHead(IByteBuffer* chunk) {
  std::uint8_t head[StateChunkPlace::kParamSection];
  WriteStateHead(head);
  return chunk->Append(head, sizeof head);
}

// The state as a save fixes it: the head and the parameter section written under the plug-in
// mutex, and both lists kept as they were then. The records are encoded only when it is
// written, after the mutex is let go; the bytes are those of a save at that moment with no
// audio playing.
class SavedMeterState final : public IPlugBase::PreparedState {
 public:
  IByteBuffer head;  // the head and the parameter section
  Meter::HistoriesToSave histories;
  int tailBytes = 0;

  int Size() const override { return head.Size() + tailBytes; }
  void WriteTo(std::uint8_t* dst) const override {
    std::memcpy(dst, head.Data(), static_cast<std::size_t>(head.Size()));
    WriteStateTail(dst + head.Size(), histories.history.View(), histories.stored.View());
  }
  std::size_t HeldBytes() const override { return head.Capacity(); }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// State chunk

std::unique_ptr<IPlugBase::PreparedState> Korvanelle::PrepareState() {
  auto state = std::make_unique<SavedMeterState>();
  IByteBuffer& head = state->head;
  // What a start left for the editor goes first, as before a restore: a synchronised start's
  // scrolling is then in the state as the host's control shows it.
  ApplyEditorRequests();
  {
    // One moment of the plug-in: the parameter text and both lists kept as they are.
    Lock lock(mPlugLock);
    if (!(PutStateHead(&head) && SerializeParams(&head) &&
          mMeter.KeepHistoriesToSave(&state->histories)))
      return nullptr;
  }
  PatchStateParamLength(head.Data(),
                        static_cast<std::uint32_t>(head.Size() - StateChunkPlace::kParamSection));
  const long long tailBytes = StateTailBytes(
      StateHistoryBytes(state->histories.history.View(), state->histories.stored.View()));
  if (tailBytes > INT_MAX - head.Size()) return nullptr;
  state->tailBytes = static_cast<int>(tailBytes);
  return state;
}

bool Korvanelle::SaveState(IByteBuffer* chunk) {
  if (!chunk) return false;
  const int start = chunk->Size();
  try {
    const std::unique_ptr<PreparedState> state = Korvanelle::PrepareState();
    // A state that does not fit is not appended at all, so no caller keeps half a state.
    if (!state || state->Size() > INT_MAX - start || !chunk->Resize(start + state->Size())) {
      chunk->Resize(start);
      return false;
    }
    state->WriteTo(chunk->Data() + start);
    return true;
  } catch (const std::bad_alloc&) {
    chunk->Resize(start);
    return false;
  }
}

int Korvanelle::LoadState(IByteBuffer* chunk, int startPos) {
  return UnserializeStateFlag(chunk, startPos, false);
}

int Korvanelle::UnserializeStateFlag(IByteBuffer* chunk, int startPos, bool presetParamsOnly) {
  if (!chunk) {
    NoteRestore(false, "there is no state");
    return startPos;
  }
  // The whole chunk is read into temporaries first, before the plug-in mutex is taken, while
  // the audio goes on: the parameter section without applying it, both lists into lists of
  // their own, every record checked. Only an accepted chunk changes the plug-in, and its
  // history replaces the lists whole or not at all; under the mutex only the parameters are
  // applied and the lists taken in. The old records the lists receive in exchange are freed
  // after the mutex is let go.
  HistoryList history(mMeter.History().Capacity());
  HistoryList stored(mMeter.StoredHistory().Capacity());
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
  // parameters (their handler may restart the measurement), then the histories: whole, or
  // the records before a cut.
  Lock lock(mPlugLock);
  const bool adopt = read.TakesLists();
  std::string why;
  if (adopt && !mMeter.ReadyToAdoptHistories(history, stored, &why)) {
    NoteRestore(false, why);
    return -1;
  }
  // What a start left for the editor goes first: the state's values are newer than it.
  ApplyEditorRequests();
  {
    // Every parameter goes through the handler; the display and the page are set up once, after
    // the last.
    EditorController::RefreshHold hold(mController);
    ApplyParamSection(params);
  }
  if (adopt) {
    mMeter.AdoptHistories(history, stored);
    mMeter.ContinueAfterRestore();
  }
  NoteRestore(true, DescribeHistoryRestore(read));
  return read.result;
}

// ---------------------------------------------------------------------------------------------
// Preset makers

bool Korvanelle::WritePresetChunk(std::span<const double> values, IByteBuffer* chunk,
                                  const char* name) {
  if (!chunk) return false;
  try {
    const int start = chunk->Size();
    if (!PutStateHead(chunk)) return false;
    if (!WritePresetValues(values, chunk, name)) return false;
    PatchStateParamLength(chunk->Data() + start, static_cast<std::uint32_t>(
                                                     chunk->Size() - start - StateChunkPlace::kParamSection));
    std::uint8_t tail[StateChunkPlace::kHistorySection];
    WritePresetTail(tail);
    return chunk->Append(tail, sizeof tail);
  } catch (const std::bad_alloc&) {
    return false;
  }
}
