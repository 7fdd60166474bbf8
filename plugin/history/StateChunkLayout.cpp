/*
 * Walks a saved state from front to back with one cursor and gives up at the first word that does
 * not match or does not fit. Tags and versions are compared in turn, the parameter text is skipped
 * by its byte length, and one routine then decodes both record lists, the second starting where
 * the first left the cursor. The order of the reads is therefore the format itself.
 */
#include "plugin/history/StateChunkLayout.h"

namespace {

// A bounded little-endian reader: every read that would pass the end fails.
struct Cursor {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;

  bool Word(uint32_t* out) {
    if (size - pos < 4 || pos > size) return false;
    *out = static_cast<uint32_t>(data[pos]) | static_cast<uint32_t>(data[pos + 1]) << 8 |
           static_cast<uint32_t>(data[pos + 2]) << 16 | static_cast<uint32_t>(data[pos + 3]) << 24;
    pos += 4;
    return true;
  }
  bool Skip(size_t n) {
    // Comparing n with the bytes left, instead of pos + n with size, keeps a huge length from
    // wrapping round.
    if (size - pos < n) return false;
    pos += n;
    return true;
  }
};

bool ReadList(Cursor* c, std::vector<HistoryRecord>* out) {
  uint32_t n = 0;
  if (!c->Word(&n)) return false;
  // A count larger than the bytes left cannot be real: refuse it before reserving anything.
  if (n > (c->size - c->pos) / HistoryImage::kSize) return false;
  out->reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    HistoryRecord r;
    // The count test above proved that n images fit, so records are decoded without a check of
    // their own.
    DecodeHistoryRecord(c->data + c->pos, &r);
    c->pos += HistoryImage::kSize;
    out->push_back(r);
  }
  return true;
}

}  // namespace

bool ReadStateChunkHistory(const uint8_t* data, size_t size, std::vector<HistoryRecord>* history,
                           std::vector<HistoryRecord>* stored) {
  history->clear();
  stored->clear();
  if (!data) return false;
  Cursor c{data, size};
  uint32_t w = 0, paramBytes = 0, historyBytes = 0;
  if (!c.Word(&w) || w != kStateTagHeader) return false;
  if (!c.Word(&w) || w != kStateChunkVersion) return false;
  if (!c.Word(&w) || w != kStateTagParams) return false;
  if (!c.Word(&paramBytes) || !c.Skip(paramBytes)) return false;
  if (!c.Word(&w) || w != kStateTagHistory) return false;
  if (!c.Word(&historyBytes) || historyBytes == 0) return false;
  if (!c.Word(&w) || w != kStateHistoryVersion) return false;
  return ReadList(&c, history) && ReadList(&c, stored);
}
