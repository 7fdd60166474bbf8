#include "tools/common/WavDataLength.h"

#include <cstdint>
#include <cstring>

namespace kvtool {

namespace {

constexpr long long kSizeWordSpan = 1LL << 32;

std::uint32_t Le32(const std::uint8_t* b) {
  return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
         static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

// Whether a chunk begins at `at`: four printable characters and a size that ends within the
// file. ID3 tags that taggers append without a chunk count as one.
bool ChunkAt(const ReadAt& read, long long at, long long fileSize) {
  std::uint8_t head[8];
  if (!read(at, head, sizeof head)) return false;
  if (std::memcmp(head, "ID3", 3) == 0 || std::memcmp(head, "TAG", 3) == 0) return true;
  for (int i = 0; i < 4; ++i) {
    if (head[i] < 0x20 || head[i] > 0x7E) return false;
  }
  return at + 8 + static_cast<long long>(Le32(head + 4)) <= fileSize;
}

// Whether the data may end at `end`: at the file's end, or where a chunk follows (after the
// pad byte of an odd size).
bool EndsAt(const ReadAt& read, long long end, long long bytes, long long fileSize) {
  const long long next = end + (bytes & 1);
  return end == fileSize || next == fileSize || ChunkAt(read, next, fileSize);
}

}  // namespace

bool FindWavData(const ReadAt& read, long long fileSize, WavData* data) {
  std::uint8_t riff[12];
  if (!read(0, riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WAVE", 4) != 0)
    return false;
  long long at = sizeof riff;
  std::uint8_t head[8];
  while (read(at, head, sizeof head)) {
    const long long size = Le32(head + 4);
    if (std::memcmp(head, "data", 4) != 0) {
      at += 8 + size + (size & 1);
      continue;
    }
    data->offset = at + 8;
    data->statedBytes = size;
    data->bytes = size;
    const long long end = data->offset + size;
    if (end >= fileSize || EndsAt(read, end, size, fileSize)) return true;
    // Past its stated end lies no chunk: the size wrapped round, as many times as fit.
    for (long long wraps = (fileSize - end) / kSizeWordSpan; wraps >= 1; --wraps) {
      const long long bytes = size + wraps * kSizeWordSpan;
      if (EndsAt(read, data->offset + bytes, bytes, fileSize)) {
        data->bytes = bytes;
        return true;
      }
    }
    data->bytes = fileSize - data->offset;
    return true;
  }
  return false;
}

}  // namespace kvtool
