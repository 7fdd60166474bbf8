#include "history/StateChunkLayout.h"

#include <climits>
#include <new>

#include "history/HistoryRecordCheck.h"

namespace {

constexpr int kRecordBytes = static_cast<int>(HistoryImage::kSize);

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

// Where the history section's lists may reach: the end its length word gives when that lies
// inside the buffer (then a list running past it disagrees with the length word), else the
// buffer's end (then a list running past it is a chunk cut short).
struct SectionEnd {
  int end;
  bool byLength;
};

// The chunk refused as cut inside its history section.
bool Cut(StateChunkRead* r) {
  r->history = HistoryRestore::kCut;
  r->refusal = StateRefusal::kHistoryCut;
  r->result = -1;
  return false;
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

// One list: its count and records at *p. False when the chunk is refused (r->result -1) or
// the history is not restored (r->history says why, r->result where reading stopped).
bool ReadList(const Words& w, int* p, const SectionEnd& limit, int which, HistoryList* list,
              StateChunkRead* r) {
  const auto pastEnd = [&] {
    if (!limit.byLength) return Cut(r);
    r->history = HistoryRestore::kCountPastEnd;
    r->list = which;
    r->result = *p;
    return false;
  };
  uint32_t word = 0;
  if (*p > limit.end - 4) return pastEnd();
  if (!w.Get(*p, &word)) return Cut(r);
  const int32_t count = static_cast<int32_t>(word);
  r->list = which;
  r->value = count;
  if (count < 0 || count > list->Capacity()) {
    r->history = HistoryRestore::kBadCount;
    r->result = *p;
    return false;
  }
  // Records the section cannot hold. Tested before any record is stored, so no count makes the
  // reader allocate for records that are not there.
  if (count > (limit.end - (*p + 4)) / kRecordBytes) return pastEnd();
  *p += 4;
  HistoryRecord record;
  for (int32_t i = 0; i < count; ++i) {
    DecodeHistoryRecord(w.data + *p, &record);
    if (const char* field = HistoryRecordFault(record)) {
      r->history = HistoryRestore::kBadRecord;
      r->value = i;
      r->field = field;
      r->result = *p;
      return false;
    }
    if (!list->Append(record)) {
      r->history = HistoryRestore::kNoMemory;
      r->result = *p;
      return false;
    }
    *p += kRecordBytes;
  }
  return true;
}

}  // namespace

StateChunkRead ReadStateChunk(const uint8_t* data, int size, int startPos,
                              const ParamSectionReader& readParams, HistoryList* history,
                              HistoryList* stored) {
  StateChunkRead r;
  r.result = startPos;
  history->Clear();
  stored->Clear();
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
  if (!w.Get(p, &word)) {
    r.history = HistoryRestore::kCut;
    r.refusal = StateRefusal::kHistoryCut;
    r.result = -1;
    return r;
  }
  p += 4;
  if (word == 0) {
    r.history = HistoryRestore::kEmptySection;
    ReadEnd(w, p, &r);
    return r;
  }
  const int sectionStart = p;
  r.sectionLength = word;
  const bool lengthFits = word <= static_cast<uint32_t>(w.size - sectionStart);
  const SectionEnd limit{lengthFits ? sectionStart + static_cast<int>(word) : w.size, lengthFits};
  if (!w.Get(p, &word)) {
    r.history = HistoryRestore::kCut;
    r.refusal = StateRefusal::kHistoryCut;
    r.result = -1;
    return r;
  }
  p += 4;
  if (word != kStateHistoryVersion) {
    r.history = HistoryRestore::kOtherVersion;
    r.value = word;
    ReadEnd(w, p, &r);
    return r;
  }
  const auto notRestored = [&] {
    // The parameters stand when the history is only unreadable; a cut refuses the chunk.
    r.accepted = r.result > 0;
    if (r.accepted) r.refusal = StateRefusal::kNone;
    history->Clear();
    stored->Clear();
    return r;
  };
  if (!ReadList(w, &p, limit, 0, history, &r) || !ReadList(w, &p, limit, 1, stored, &r))
    return notRestored();
  r.list = -1;
  r.value = 0;
  if (!lengthFits || p != limit.end) {
    r.history = HistoryRestore::kLengthMismatch;
    r.listBytes = p - sectionStart;
    r.result = p;
    return notRestored();
  }
  if (!EndFollows(w, p)) {
    r.history = HistoryRestore::kNotAtEnd;
    r.result = p;
    return notRestored();
  }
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
    case StateRefusal::kHistoryCut: return "the state ends inside its history section";
  }
  return "";
}

std::string DescribeHistoryRestore(const StateChunkRead& r) {
  if (!r.accepted) return "";
  const std::string list = r.list == 1 ? "the stored history" : "the running history";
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
    case HistoryRestore::kCountPastEnd:
      return "history not restored: " + list + " runs past the end of the section, whose " +
             "length word says " + std::to_string(r.sectionLength) + " bytes";
    case HistoryRestore::kLengthMismatch:
      return "history not restored: its length word says " + std::to_string(r.sectionLength) +
             " bytes, its version and two lists take " + std::to_string(r.listBytes);
    case HistoryRestore::kNotAtEnd:
      return "history not restored: its lists are followed by bytes that are not the state's "
             "end tag";
    case HistoryRestore::kBadRecord:
      return "history not restored: record " + std::to_string(r.value + 1) + " of " + list +
             " has " + (r.field ? r.field : "a value") + " outside its range";
    case HistoryRestore::kNoMemory:
      return "history not restored: not enough memory for " + list;
    case HistoryRestore::kCut:
      return "history not restored: the state ends inside it";
  }
  return "";
}

bool ReadStateChunkHistory(const uint8_t* data, size_t size, std::vector<HistoryRecord>* history,
                           std::vector<HistoryRecord>* stored) {
  history->clear();
  stored->clear();
  if (!data || size > static_cast<size_t>(INT_MAX)) return false;
  const int n = static_cast<int>(size);
  HistoryList a, b;
  const StateChunkRead r = ReadSavedStateChunk(data, n, &a, &b);
  if (!r.accepted || r.history != HistoryRestore::kRestored) return false;
  try {
    history->reserve(static_cast<size_t>(a.Count()));
    stored->reserve(static_cast<size_t>(b.Count()));
    for (int i = 0; i < a.Count(); ++i) history->push_back(*a.At(i));
    for (int i = 0; i < b.Count(); ++i) stored->push_back(*b.At(i));
  } catch (const std::bad_alloc&) {
    history->clear();
    stored->clear();
    return false;
  }
  return true;
}
