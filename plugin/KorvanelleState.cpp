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
#include <tinyxml.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <new>

#include "framework/plug/XmlGuard.h"
#include "plugin/Korvanelle.h"
#include "plugin/StateChunkLayout.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

constexpr std::uint32_t kChunkVersion = kStateChunkVersion;
constexpr std::uint32_t kHistoryVersion = kStateHistoryVersion;
// The plug-in's tags are those of the layout that tools read.
static_assert(Korvanelle::kStateTagHeader == ::kStateTagHeader &&
              Korvanelle::kStateTagParams == ::kStateTagParams &&
              Korvanelle::kStateTagHistory == ::kStateTagHistory &&
              Korvanelle::kStateTagEnd == ::kStateTagEnd);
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

// A given value in the form its parameter's kind takes: a whole number for bool, int and enum
// parameters, else the double itself; a value that is not a finite number is not given and
// yields the current value.
double AsKindValue(const IParam& param, double v) {
  if (!std::isfinite(v)) return param.mValue;
  if (param.mKind == IParam::kTypeBool || param.mKind == IParam::kTypeInt ||
      param.mKind == IParam::kTypeEnum)
    return std::clamp(std::trunc(v), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX));
  return v;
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

bool Korvanelle::FillPresetChunk(IPreset* target, const char* name,
                                 std::span<const double> values) {
  if (!target || values.size() < static_cast<std::size_t>(NParams())) return false;
  // Built into a temporary and swapped in on success, so that a failure leaves the record as
  // it was. The record's earlier chunk is replaced, not appended to: a preset is read back
  // from position 0, so earlier content would otherwise be what is applied.
  IPreset made;
  made.SetName(name ? name : "");
  IByteBuffer& chunk = made.mChunk;
  bool ok = false;
  try {
    ok = PutWord(&chunk, kStateTagHeader) && PutWord(&chunk, kChunkVersion) &&
         PutWord(&chunk, kStateTagParams) && PutWord(&chunk, 0);
    const int paramStart = chunk.Size();
    if (ok) {
      if (mStateIsXML) {
        ok = SerializePresetParam2XMLString(values, &chunk, made.mName.c_str());
      } else {
        for (int i = 0; ok && i < NParams(); ++i)
          ok = chunk.Put(values[static_cast<std::size_t>(i)]);
      }
    }
    if (ok) PatchWord(&chunk, paramStart - 4, static_cast<std::uint32_t>(chunk.Size() - paramStart));
    ok = ok && PutWord(&chunk, kStateTagHistory) && PutWord(&chunk, 0);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) return false;
  target->mChunk.Swap(chunk);
  target->mName = std::move(made.mName);
  target->mInitialized = true;
  return true;
}

bool Korvanelle::MakePreset(const char* name, std::span<const double> values) {
  if (values.size() != static_cast<std::size_t>(NParams())) return false;
  IPreset* target = NextEmptyPreset();
  if (!target) return false;
  std::vector<double> v(values.begin(), values.end());
  for (int i = 0; i < NParams(); ++i)
    v[static_cast<std::size_t>(i)] = AsKindValue(*GetParam(i), v[static_cast<std::size_t>(i)]);
  return FillPresetChunk(target, name, v);
}

bool Korvanelle::MakePresetFromNamedParams(const char* name, std::span<const IParamValue> pairs) {
  IPreset* target = NextEmptyPreset();
  if (!target) return false;
  std::vector<double> v;
  if (!ValuesFromPairs(pairs, &v)) return false;
  return FillPresetChunk(target, name, v);
}

bool Korvanelle::MakeDefaultPreset(const char* name) {
  IPreset* target = NextEmptyPreset();
  if (!target) return false;
  return FillPresetChunk(target, name, DefaultValues());
}

bool Korvanelle::SetPresetFromNamedParams(int presetIdx, const char* name,
                                          std::span<const IParamValue> pairs) {
  IPreset* target = GetPreset(presetIdx);
  if (!target) return false;
  std::vector<double> v;
  if (!ValuesFromPairs(pairs, &v)) return false;
  return FillPresetChunk(target, name, v);
}

bool Korvanelle::FillPresetFromNamedParams(IPreset* preset, const char* name,
                                           std::span<const IParamValue> pairs) {
  if (!preset) return false;
  std::vector<double> v;
  if (!ValuesFromPairs(pairs, &v)) return false;
  return FillPresetChunk(preset, name, v);
}

bool Korvanelle::MakeDefaultPresetInto(IPreset* preset, const char* name) {
  if (!preset) return false;
  return FillPresetChunk(preset, name, DefaultValues());
}

bool Korvanelle::AddPresetFromNamedParams(const char* name, std::span<const IParamValue> pairs) {
  std::vector<double> v;
  if (!ValuesFromPairs(pairs, &v)) return false;
  auto preset = std::make_unique<IPreset>();
  preset->mAdded = true;
  if (!FillPresetChunk(preset.get(), name, v)) return false;
  mPresets.push_back(std::move(preset));
  return true;
}

bool Korvanelle::LoadPresetFileToPreset(const std::string& vendor, const std::string& name,
                                        const std::string& /*version*/, IPreset* preset,
                                        const std::string& folder, const std::string& fileName,
                                        const std::string& ext, bool presetParamsOnly) {
  // An empty folder would make the path relative to the working directory.
  if (!preset || folder.empty()) return false;
  TiXmlDocument doc;
  if (!kvplug::LoadXmlFile(folder + fileName + ext, &doc)) return false;
  Lock lock(mPlugLock);
  PresetTextContent content;
  // The whole document is checked before the record changes: a failing file leaves it as it was.
  if (!ReadPresetDocument(doc, vendor, name, presetParamsOnly, true, &content)) return false;
  // Defaults, then the file's values as read (not clamped: applying the preset clamps them).
  std::vector<double> values = DefaultValues();
  for (const IParamValue& v : content.values) values[static_cast<std::size_t>(v.paramIdx)] = v.value;
  return FillPresetChunk(preset, content.presetName.c_str(), values);
}
