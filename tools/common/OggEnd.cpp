#include "tools/common/OggEnd.h"

#include <cstdint>
#include <cstring>

namespace kvtool {

namespace {

constexpr std::size_t kPageHeader = 27;  // up to the segment count, which it ends with
constexpr std::uint8_t kEndOfStream = 0x04;

}  // namespace

OggEnd ReadOggEnd(const ReadAt& read, long long fileSize) {
  if (fileSize <= 0) return OggEnd::kUnknown;
  long long at = 0;
  std::uint8_t flags = 0;
  while (at < fileSize) {
    std::uint8_t header[kPageHeader];
    std::uint8_t lengths[255];
    if (!read(at, header, kPageHeader)) return OggEnd::kCut;  // cut inside a page header
    if (std::memcmp(header, "OggS", 4) != 0 || header[4] != 0) return OggEnd::kUnknown;
    flags = header[5];
    const std::size_t segments = header[26];
    if (!read(at + static_cast<long long>(kPageHeader), lengths, segments)) return OggEnd::kCut;
    long long body = 0;
    for (std::size_t i = 0; i < segments; ++i) body += lengths[i];
    at += static_cast<long long>(kPageHeader + segments) + body;
  }
  if (at > fileSize) return OggEnd::kCut;  // the last page's body runs past the end
  return (flags & kEndOfStream) ? OggEnd::kClosed : OggEnd::kCut;
}

}  // namespace kvtool
