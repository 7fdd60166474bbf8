// The meter's state chunk: its tags and the places of its words, its writer, and the one reader
// of its layout, which both the plug-in's state restore and the tools that look at a saved
// state (kvhost) use.
//
// The chunk: header tag, version 1; parameter tag, byte length P, the parameter text; history
// tag, byte length H, history version 2, then the running history and the stored copy, each as
// a record count and that many record images; end tag and an end word. Every word is a
// little-endian 32-bit value. A preset chunk ends after the history tag and a length word 0.
//
// The reader parses the whole chunk before anything is applied: the parameter section through
// a caller's reader that applies nothing, both lists into lists of the caller's that are only
// taken in when the chunk is accepted, every record checked. The lists are found by reading
// them: the history section's length word is looked at only to tell a preset chunk (0). After
// the lists the buffer ends or the end tag follows; other bytes there mean a count that does
// not fit the lists, and the history is not restored (the settings still are). A chunk whose
// buffer ends inside a list's count or records restores its settings and the records before
// the cut (the stored copy is empty when the cut lies in the running history), and its
// result is -1; so does one that ends inside the section's version word, as one cut before its
// first list (both histories are emptied), while one that ends inside the section's length
// word restores its settings alone and leaves the histories as they are. A stored count larger than the records before the end
// tag is a damaged count, not a cut: the records that are there are restored, the result is
// -1, and the note says what the count and the section say. What it
// returns is the position the state reader reports: after what was read on success; the start
// when no chunk is there; the position where reading stopped at an unexpected word or a value
// out of range; -1 when the buffer ends inside a field, and 0 (or -1) from a refused parameter
// section. Whether the chunk was accepted is told apart from that position: a refused chunk
// changes nothing and says why (DescribeStateRefusal); an accepted one that does not bring its
// whole history says so too (DescribeHistoryRestore).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "history/HistoryList.h"
#include "history/HistoryRecord.h"

inline constexpr uint32_t kStateTagHeader = 0xF0E1D2C3u;
inline constexpr uint32_t kStateTagParams = 0xF0E1D2C4u;
inline constexpr uint32_t kStateTagHistory = 0xF0E1D2C5u;
inline constexpr uint32_t kStateTagEnd = 0xF0E1D2C6u;
inline constexpr uint32_t kStateChunkVersion = 1;
inline constexpr uint32_t kStateHistoryVersion = 2;

// Stores one word of the chunk at dst, little-endian.
inline void StoreStateWord(uint8_t* dst, uint32_t v) {
  for (int i = 0; i < 4; ++i) dst[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Where the chunk's words lie, in bytes: the head from the chunk's start, the history head from
// the end of the parameter section, the section's content from the end of the history head.
namespace StateChunkPlace {
inline constexpr int kHeaderTag = 0;
inline constexpr int kVersion = 4;
inline constexpr int kParamTag = 8;
inline constexpr int kParamLength = 12;  // P
inline constexpr int kParamSection = 16;  // P bytes of parameter text
inline constexpr int kHistoryTag = 0;
inline constexpr int kHistoryLength = 4;  // H
inline constexpr int kHistorySection = 8;  // H bytes
inline constexpr int kHistoryVersion = 0;
inline constexpr int kFirstCount = 4;  // then its records, then the stored list's count and records
inline constexpr int kEndTag = 0;  // after the history section
inline constexpr int kEndWord = 4;
inline constexpr int kEnd = 8;
}  // namespace StateChunkPlace

// A list is written with its records only from this many on; a shorter one is written as a
// count of 0, so a measurement shorter than four history ticks is not kept.
inline constexpr int kMinStoredRecords = 4;

// ---- The writer ----
// The chunk is written in two parts around the parameter text, which its writer appends:
// the head (header tag, version, parameter tag, a length word of 0), then, once the text is
// there, its length patched in; then the tail (history tag, H, the section, the end tag and
// word), from views of both lists. A preset chunk ends with the history tag and a length of 0.

// Writes the head at dst (StateChunkPlace::kParamSection bytes).
void WriteStateHead(uint8_t* dst);
// Fills in the parameter section's length P in the head that starts at chunk.
void PatchStateParamLength(uint8_t* chunk, uint32_t paramBytes);
// The records a list is written with: all of them from kMinStoredRecords on, none below.
int StoredRecordCount(const HistoryList::ReadView& list);
// H for the two lists: the history version, both counts and the records written.
long long StateHistoryBytes(const HistoryList::ReadView& running, const HistoryList::ReadView& stored);
// The tail's bytes for a history section of historyBytes.
inline long long StateTailBytes(long long historyBytes) {
  return StateChunkPlace::kHistorySection + historyBytes + StateChunkPlace::kEnd;
}
// Writes the tail at dst, StateTailBytes(StateHistoryBytes(running, stored)) of them.
void WriteStateTail(uint8_t* dst, const HistoryList::ReadView& running,
                    const HistoryList::ReadView& stored);
// Writes a preset chunk's tail at dst (StateChunkPlace::kHistorySection bytes).
void WritePresetTail(uint8_t* dst);

// ---- The reader ----

// What became of a chunk's history.
enum class HistoryRestore {
  kRestored,      // both lists read and checked
  kNoSection,     // no history tag after the parameters
  kEmptySection,  // a history length of 0 (a preset chunk)
  kOtherVersion,  // a history version this meter does not read
  kLengthCut,     // the buffer ends inside the section's length word: histories left as they are
  kCutInLists,    // the buffer ends inside the section's version word or a list: the records
                  // before the cut are restored
  kCountRaised,   // the stored count exceeds the records before the end tag: those are restored
  kBadCount,      // a negative record count, or more records than a list holds
  kNotAtEnd,      // bytes other than the end tag follow the lists
  kBadRecord,     // a record with a value outside its range
  kNoMemory,      // the records did not fit into memory
};

// Why a chunk was refused as a whole.
enum class StateRefusal {
  kNone,             // accepted
  kEmpty,            // no bytes at the start position
  kNoHeader,         // the first word is not the header tag (or is cut off)
  kVersionCut,       // the buffer ends inside the chunk version
  kOtherVersion,     // a chunk version this meter does not read
  kNoParamTag,       // the parameter tag is missing or cut off
  kParamLengthCut,   // the buffer ends inside the parameter length word
  kParamLengthZero,  // a parameter length of 0
  kParams,           // the parameter section was refused (paramReason says why)
};

struct StateChunkRead {
  int result = 0;         // the state reader's return value (see above)
  bool accepted = false;  // the parameter section is to be applied ...
  HistoryRestore history = HistoryRestore::kNoSection;  // ... and the lists (TakesLists)
  int list = -1;          // the list of a count or record fault or a cut: 0 running, 1 stored copy
  long long value = 0;    // the history version or record count found, the faulty record
  int counts[2] = {-1, -1};     // each list's record count, -1 where it was not read
  int read[2] = {0, 0};         // the records read of each list
  int starts[2] = {-1, -1};     // where each list's first record lies in the data, -1 unread
  const char* field = nullptr;  // the field outside its range
  StateRefusal refusal = StateRefusal::kEmpty;  // kNone when accepted
  std::string paramReason;                      // why the parameter section was refused (kParams)

  // Whether the lists read replace the reader's: the whole history, or what lay before a cut
  // or the end tag.
  bool TakesLists() const {
    return accepted && (history == HistoryRestore::kRestored || ListsCut());
  }
  // Whether the lists read hold less than their counts say (the result is then -1).
  bool ListsCut() const {
    return history == HistoryRestore::kCutInLists || history == HistoryRestore::kCountRaised;
  }
};

// Reads the parameter section at a position without applying it: its end, or 0 (refused) or
// -1 (the buffer ends inside it), with a one-line reason in *why when it is refused.
using ParamSectionReader = std::function<int(int pos, std::string* why)>;

// Reads the chunk at startPos of data (size bytes). history and stored receive the lists
// (emptied first; they hold records only when the result TakesLists). Either may be null: its
// records are then checked and left where they lie (starts), taking no memory.
StateChunkRead ReadStateChunk(const uint8_t* data, int size, int startPos,
                              const ParamSectionReader& readParams, HistoryList* history,
                              HistoryList* stored);

// A parameter section reader for tools: the length-prefixed parameter text, taken as it lies.
int SkipParamText(const uint8_t* data, int size, int pos, std::string* why);

// The chunk at the start of data read as a tool reads it, without a plug-in: the parameter
// text taken as it lies (SkipParamText), the lists into history and stored.
StateChunkRead ReadSavedStateChunk(const uint8_t* data, int size, HistoryList* history,
                                   HistoryList* stored);

// One line for the user on why a chunk was refused ("" when it was accepted).
std::string DescribeStateRefusal(const StateChunkRead& read);

// One line for the user when an accepted chunk did not bring its whole history: why it was
// not restored, or how many records of how many came before a cut ("" when it brought it
// whole, or when the chunk was not accepted).
std::string DescribeHistoryRestore(const StateChunkRead& read);

// Record i of list `which` (0 running, 1 stored copy) of the chunk a read checked, decoded from
// where it lies in data; false outside the records read.
bool SavedRecordAt(const uint8_t* data, const StateChunkRead& read, int which, int i,
                   HistoryRecord* out);
