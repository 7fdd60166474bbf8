#include "history/StateChunkLayout.h"

#include <climits>
#include <new>

#include "history/HistoryRecordCheck.h"

namespace {

constexpr int kRecordBytes = static_cast<int>(HistoryImage::kSize);

}  // namespace

// ---- The writer ----

void WriteStateHead(uint8_t* dst) {
  using namespace StateChunkPlace;
  StoreStateWord(dst + kHeaderTag, kStateTagHeader);
  StoreStateWord(dst + kVersion, kStateChunkVersion);
  StoreStateWord(dst + kParamTag, kStateTagParams);
  StoreStateWord(dst + kParamLength, 0);
}

void PatchStateParamLength(uint8_t* chunk, uint32_t paramBytes) {
  StoreStateWord(chunk + StateChunkPlace::kParamLength, paramBytes);
}

int StoredRecordCount(const HistoryList::ReadView& list) {
  return list.Count() >= kMinStoredRecords ? list.Count() : 0;
}

long long StateHistoryBytes(const HistoryList::ReadView& running,
                            const HistoryList::ReadView& stored) {
  // The version, both counts, the records.
  return StateChunkPlace::kFirstCount + 2 * 4 +
         static_cast<long long>(kRecordBytes) * (StoredRecordCount(running) + StoredRecordCount(stored));
}

namespace {

// One list as its count and record images at dst; the bytes written.
std::size_t WriteStateList(uint8_t* dst, const HistoryList::ReadView& list) {
  const int n = StoredRecordCount(list);
  StoreStateWord(dst, static_cast<uint32_t>(n));
  uint8_t* p = dst + 4;
  for (int i = 0; i < n; ++i, p += kRecordBytes) EncodeHistoryRecord(*list.At(i), p);
  return static_cast<std::size_t>(p - dst);
}

}  // namespace

void WriteStateTail(uint8_t* dst, const HistoryList::ReadView& running,
                    const HistoryList::ReadView& stored) {
  using namespace StateChunkPlace;
  const long long historyBytes = StateHistoryBytes(running, stored);
  StoreStateWord(dst + kHistoryTag, kStateTagHistory);
  StoreStateWord(dst + kHistoryLength, static_cast<uint32_t>(historyBytes));
  uint8_t* section = dst + kHistorySection;
  StoreStateWord(section + kHistoryVersion, kStateHistoryVersion);
  uint8_t* p = section + kFirstCount;
  p += WriteStateList(p, running);
  WriteStateList(p, stored);
  uint8_t* end = section + historyBytes;
  StoreStateWord(end + kEndTag, kStateTagEnd);
  StoreStateWord(end + kEndWord, 0);
}

void WritePresetTail(uint8_t* dst) {
  StoreStateWord(dst + StateChunkPlace::kHistoryTag, kStateTagHistory);
  StoreStateWord(dst + StateChunkPlace::kHistoryLength, 0);
}

// ---- The reader ----

namespace {

// A bounded little-endian word reader over the chunk: positions are ints, as the state
// reader's results are.
struct Words {
  const uint8_t* data;
  int size;

  bool Fits(int pos, int n) const { return pos >= 0 && n >= 0 && pos <= size && n <= size - pos; }
  bool Get(int pos, uint32_t* out) const {
    if (!Fits(pos, 4)) return false;
    const uint8_t* p = data + pos;
    *out = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    return true;
  }
  bool Is(int pos, uint32_t tag) const {
    uint32_t w = 0;
    return Get(pos, &w) && w == tag;
  }
};

// The end of the chunk after its history (or after the point where the history was passed
// over): the end tag and its word. The chunk is accepted however its end looks: everything
// before it has been read, so a chunk cut inside its end word restores as one cut before it.
void ReadEnd(const Words& w, int p, StateChunkRead* r) {
  r->accepted = true;
  r->refusal = StateRefusal::kNone;
  if (!w.Is(p, kStateTagEnd)) {
    r->result = p;
    return;
  }
  p += 4;
  uint32_t endWord = 0;  // its value is not looked at
  r->result = w.Get(p, &endWord) ? p + 4 : -1;
}

// The chunk accepted with its settings, cut inside its history section before the lists: the
// buffer ends inside the section's length word or its version word.
void AcceptCut(HistoryRestore history, StateChunkRead* r) {
  r->accepted = true;
  r->refusal = StateRefusal::kNone;
  r->history = history;
  r->result = -1;
}

// Whether the chunk ends at p as a chunk of this meter ends: the buffer ends there, or the end
// tag follows (its first bytes, when the buffer is cut inside it).
bool EndFollows(const Words& w, int p) {
  const int left = w.size - p;
  for (int i = 0; i < 4 && i < left; ++i) {
    if (w.data[p + i] != static_cast<uint8_t>(kStateTagEnd >> (8 * i))) return false;
  }
  return true;
}

enum class ListEnd { kRead, kCut, kStopped };

// One list: its count and records at *p. kCut when the buffer ends inside them (the records
// before the cut stay in the list); kStopped when the history is not restored (r->history
// says why, r->result where reading stopped).
ListEnd ReadList(const Words& w, int* p, int which, HistoryList* list, StateChunkRead* r) {
  r->list = which;
  uint32_t word = 0;
  if (!w.Get(*p, &word)) return ListEnd::kCut;
  const int32_t count = static_cast<int32_t>(word);
  r->value = count;
  const int capacity = list ? list->Capacity() : HistoryList::kDefaultCapacity;
  if (count < 0 || count > capacity) {
    r->history = HistoryRestore::kBadCount;
    r->result = *p;
    return ListEnd::kStopped;
  }
  r->counts[which] = count;
  *p += 4;
  r->starts[which] = *p;
  // Only the records that lie in the buffer are read: a count is bounded by the bytes left
  // before anything is stored, so no count makes the reader allocate for records that are
  // not there.
  const int there = count < (w.size - *p) / kRecordBytes ? count : (w.size - *p) / kRecordBytes;
  HistoryRecord record;
  for (int32_t i = 0; i < there; ++i) {
    DecodeHistoryRecord(w.data + *p, &record);
    if (const char* field = HistoryRecordFault(record)) {
      r->history = HistoryRestore::kBadRecord;
      r->value = i;
      r->field = field;
      r->result = *p;
      return ListEnd::kStopped;
    }
    if (list && !list->Append(record)) {
      r->history = HistoryRestore::kNoMemory;
      r->result = *p;
      return ListEnd::kStopped;
    }
    r->read[which] = i + 1;
    *p += kRecordBytes;
  }
  return there < count ? ListEnd::kCut : ListEnd::kRead;
}

}  // namespace

StateChunkRead ReadStateChunk(const uint8_t* data, int size, int startPos,
                              const ParamSectionReader& readParams, HistoryList* history,
                              HistoryList* stored) {
  StateChunkRead r;
  r.result = startPos;
  if (history) history->Clear();
  if (stored) stored->Clear();
  const Words w{data, data ? size : 0};

  // Header and version.
  if (w.size <= 0 || startPos < 0 || startPos >= w.size) return r;
  r.refusal = StateRefusal::kNoHeader;
  if (!w.Is(startPos, kStateTagHeader)) return r;
  int p = startPos + 4;
  uint32_t word = 0;
  if (!w.Get(p, &word)) {
    r.refusal = StateRefusal::kVersionCut;
    r.result = -1;
    return r;
  }
  p += 4;
  r.result = p;
  if (word != kStateChunkVersion) {
    r.refusal = StateRefusal::kOtherVersion;
    r.value = word;
    return r;
  }

  // Parameter section.
  r.refusal = StateRefusal::kNoParamTag;
  if (!w.Is(p, kStateTagParams)) return r;
  p += 4;
  if (!w.Get(p, &word)) {
    r.refusal = StateRefusal::kParamLengthCut;
    r.result = -1;
    return r;
  }
  p += 4;
  r.result = p;
  if (word == 0) {
    r.refusal = StateRefusal::kParamLengthZero;
    return r;
  }
  r.refusal = StateRefusal::kParams;
  p = readParams ? readParams(p, &r.paramReason) : 0;
  if (p <= 0) {
    if (r.paramReason.empty()) r.paramReason = "it cannot be read";
    r.result = p;
    return r;
  }
  r.paramReason.clear();

  // History section: missing, empty or of another version, the parameters alone are restored.
  r.history = HistoryRestore::kNoSection;
  if (!w.Is(p, kStateTagHistory)) {
    r.accepted = true;
    r.refusal = StateRefusal::kNone;
    r.result = p;
    return r;
  }
  p += 4;
  // The section's length word is not compared with what its lists take: the lists are found
  // by reading them, and a 0 marks a preset chunk.
  if (!w.Get(p, &word)) {
    AcceptCut(HistoryRestore::kLengthCut, &r);
    return r;
  }
  p += 4;
  if (word == 0) {
    r.history = HistoryRestore::kEmptySection;
    ReadEnd(w, p, &r);
    return r;
  }
  if (!w.Get(p, &word)) {
    AcceptCut(HistoryRestore::kCutInLists, &r);  // no list read: both empty
    return r;
  }
  p += 4;
  if (word != kStateHistoryVersion) {
    r.history = HistoryRestore::kOtherVersion;
    r.value = word;
    ReadEnd(w, p, &r);
    return r;
  }
  // From here the parameters stand. A list the buffer ends in keeps the records before the
  // cut, and the stored copy after a cut running history stays empty.
  r.accepted = true;
  r.refusal = StateRefusal::kNone;
  ListEnd end = ReadList(w, &p, 0, history, &r);
  if (end == ListEnd::kRead) end = ReadList(w, &p, 1, stored, &r);
  if (end == ListEnd::kCut) {
    // The stored list reaches the end tag, which closes the buffer after its last whole record:
    // nothing is cut, its count says more records than the section holds.
    const bool countRaised = r.list == 1 && r.counts[1] >= 0 && w.size - p == 8 &&
                             w.Is(p, kStateTagEnd);
    r.history = countRaised ? HistoryRestore::kCountRaised : HistoryRestore::kCutInLists;
    r.result = -1;
    return r;
  }
  if (end == ListEnd::kRead && !EndFollows(w, p)) {
    r.history = HistoryRestore::kNotAtEnd;
    r.result = p;
    end = ListEnd::kStopped;
  }
  if (end == ListEnd::kStopped) {
    if (history) history->Clear();
    if (stored) stored->Clear();
    return r;
  }
  r.list = -1;
  r.value = 0;
  r.history = HistoryRestore::kRestored;
  ReadEnd(w, p, &r);
  return r;
}

int SkipParamText(const uint8_t* data, int size, int pos, std::string* why) {
  const Words w{data, data ? size : 0};
  uint32_t length = 0;
  const int32_t n = w.Get(pos, &length) ? static_cast<int32_t>(length) : -1;
  if (n <= 0 || !w.Fits(pos + 4, n)) {
    if (why) *why = "its text is empty or runs past the end of the state";
    return 0;
  }
  return pos + 4 + n;
}

StateChunkRead ReadSavedStateChunk(const uint8_t* data, int size, HistoryList* history,
                                   HistoryList* stored) {
  return ReadStateChunk(
      data, size, 0, [&](int pos, std::string* why) { return SkipParamText(data, size, pos, why); },
      history, stored);
}

std::string DescribeStateRefusal(const StateChunkRead& r) {
  switch (r.refusal) {
    case StateRefusal::kNone: return "";
    case StateRefusal::kEmpty: return "the state is empty";
    case StateRefusal::kNoHeader: return "the state does not begin with this meter's header tag";
    case StateRefusal::kVersionCut: return "the state ends inside its version word";
    case StateRefusal::kOtherVersion:
      return "the state's version is " + std::to_string(r.value) + ", this meter reads version " +
             std::to_string(kStateChunkVersion);
    case StateRefusal::kNoParamTag: return "the state's parameter tag is missing or damaged";
    case StateRefusal::kParamLengthCut: return "the state ends inside its parameter length word";
    case StateRefusal::kParamLengthZero: return "the state's parameter section has a length of 0";
    case StateRefusal::kParams:
      return "the state's parameter section was refused: " + r.paramReason;
  }
  return "";
}

namespace {

std::string ListName(int which) {
  return which == 1 ? "the stored history" : "the running history";
}

// "37 of 100 records of the running history", or "no records of ..." when its count was not
// read.
std::string RestoredPart(const StateChunkRead& r, int which) {
  if (r.counts[which] < 0) return "no records of " + ListName(which);
  return std::to_string(r.read[which]) + " of " + std::to_string(r.counts[which]) + " records of " +
         ListName(which);
}

}  // namespace

std::string DescribeHistoryRestore(const StateChunkRead& r) {
  if (!r.accepted) return "";
  const std::string list = ListName(r.list);
  switch (r.history) {
    case HistoryRestore::kRestored:
      return "";
    case HistoryRestore::kNoSection:
      return "history not restored: the state holds no history section";
    case HistoryRestore::kEmptySection:
      return "history not restored: the state's history section is empty (a preset)";
    case HistoryRestore::kOtherVersion:
      return "history not restored: its version is " + std::to_string(r.value) +
             ", this meter reads version " + std::to_string(kStateHistoryVersion);
    case HistoryRestore::kBadCount:
      return "history not restored: " + list + " claims " + std::to_string(r.value) +
             " records (at most " + std::to_string(HistoryList::kDefaultCapacity) + ")";
    case HistoryRestore::kNotAtEnd:
      return "history not restored: its lists are followed by bytes that are not the state's "
             "end tag";
    case HistoryRestore::kBadRecord:
      return "history not restored: record " + std::to_string(r.value + 1) + " of " + list +
             " has " + (r.field ? r.field : "a value") + " outside its range";
    case HistoryRestore::kNoMemory:
      return "history not restored: not enough memory for " + list;
    case HistoryRestore::kCutInLists:
      return "the state ends inside its history: the settings, " + RestoredPart(r, 0) + " and " +
             RestoredPart(r, 1) + " restored";
    case HistoryRestore::kLengthCut:
      return "history not restored: the state ends inside its history section's length word";
    case HistoryRestore::kCountRaised:
      return "history restored with a damaged count: its stored count says " +
             std::to_string(r.counts[1]) + ", the section holds " + std::to_string(r.read[1]) +
             " records";
  }
  return "";
}

bool SavedRecordAt(const uint8_t* data, const StateChunkRead& read, int which, int i,
                   HistoryRecord* out) {
  if (!data || which < 0 || which > 1 || i < 0 || i >= read.read[which] || read.starts[which] < 0)
    return false;
  DecodeHistoryRecord(data + read.starts[which] + static_cast<long long>(i) * kRecordBytes, out);
  return true;
}
