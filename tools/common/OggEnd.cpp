#include "tools/common/OggEnd.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace kvtool {

namespace {

constexpr std::size_t kPageHeader = 27;  // up to the segment count, which it ends with
constexpr std::uint8_t kEndOfStream = 0x04;
// The identification headers as far as they are read: Vorbis's up to its block sizes, Opus's
// up to its pre-skip.
constexpr std::size_t kVorbisIdBytes = 29;
constexpr std::size_t kOpusHeadBytes = 12;
// Opus's longest packet: 120 ms at 48 kHz.
constexpr long long kOpusPacketSamplesMax = 5760;
constexpr double kOpusGranuleRate = 48000.0;

std::uint64_t LittleEndian(const std::uint8_t* b, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | b[i];
  return v;
}

// The codec of the stream from its first packet, the identification header.
void ReadIdentification(const std::uint8_t* packet, std::size_t size, OggStream* s) {
  if (size >= kVorbisIdBytes && packet[0] == 1 && std::memcmp(packet + 1, "vorbis", 6) == 0) {
    // The long block's size is 2 to the power of the upper four bits, 64 to 8192.
    const int longBlockBits = packet[28] >> 4;
    if (longBlockBits >= 6 && longBlockBits <= 13) s->packetSamplesMax = (1LL << longBlockBits) / 2;
  } else if (size >= kOpusHeadBytes && std::memcmp(packet, "OpusHead", 8) == 0) {
    s->opus = true;
    s->packetSamplesMax = kOpusPacketSamplesMax;
    s->preSkip = static_cast<long long>(LittleEndian(packet + 10, 2));
  }
}

}  // namespace

OggStream ReadOggStream(const ReadAt& read, long long fileSize) {
  OggStream s;
  if (fileSize <= 0) return s;
  long long at = 0;
  std::uint8_t flags = 0;
  std::uint32_t firstSerial = 0, serial = 0;
  long long granule = -1;
  while (at < fileSize) {
    std::uint8_t header[kPageHeader];
    std::uint8_t lengths[255];
    if (!read(at, header, kPageHeader)) {  // cut inside a page header
      s.end = OggEnd::kCut;
      return s;
    }
    if (std::memcmp(header, "OggS", 4) != 0 || header[4] != 0) return s;
    flags = header[5];
    granule = static_cast<long long>(LittleEndian(header + 6, 8));
    serial = static_cast<std::uint32_t>(LittleEndian(header + 14, 4));
    const std::size_t segments = header[26];
    if (!read(at + static_cast<long long>(kPageHeader), lengths, segments)) {
      s.end = OggEnd::kCut;
      return s;
    }
    long long body = 0;
    int packets = 0;
    for (std::size_t i = 0; i < segments; ++i) {
      body += lengths[i];
      packets += lengths[i] < 255 ? 1 : 0;
    }
    const long long bodyAt = at + static_cast<long long>(kPageHeader + segments);
    if (at == 0) {
      firstSerial = serial;
      std::uint8_t packet[kVorbisIdBytes];
      const std::size_t size = std::min<std::size_t>(sizeof packet, static_cast<std::size_t>(body));
      if (read(bodyAt, packet, size)) ReadIdentification(packet, size, &s);
    } else if (serial == firstSerial && s.firstAudioGranule < 0 && granule > 0) {
      // The headers' pages have the granule position 0; -1 marks a page where no packet ends.
      s.firstAudioGranule = granule;
      s.firstAudioPackets = packets;
    }
    at = bodyAt + body;
  }
  if (at > fileSize) {  // the last page's body runs past the end
    s.end = OggEnd::kCut;
    return s;
  }
  s.end = (flags & kEndOfStream) ? OggEnd::kClosed : OggEnd::kCut;
  if (s.end == OggEnd::kClosed && serial == firstSerial && granule >= 0) s.lastGranule = granule;
  return s;
}

long long LengthByLastPage(const OggStream& s, long long decodedFrames, double rate) {
  if (s.lastGranule < 0 || s.firstAudioGranule <= 0 || s.packetSamplesMax <= 0 || rate <= 0.0)
    return -1;
  // A stream that starts at 0 has decoded no more on its first audio page than its packets
  // can hold (a Vorbis stream's first packet decodes to nothing); a larger granule position
  // there is a stream that starts later, as one recorded from a broadcast.
  const long long packets = s.opus ? s.firstAudioPackets : s.firstAudioPackets - 1;
  if (s.firstAudioGranule > packets * s.packetSamplesMax) return -1;
  const double granulesPerFrame = s.opus ? kOpusGranuleRate / rate : 1.0;
  const long long lastSample = s.lastGranule - s.preSkip;
  // Where the decoder's count has the stream start, in granules.
  const double decodedStart =
      static_cast<double>(lastSample) - static_cast<double>(decodedFrames) * granulesPerFrame;
  if (decodedStart < static_cast<double>(s.firstAudioGranule)) return -1;
  const long long frames = static_cast<long long>(static_cast<double>(lastSample) / granulesPerFrame);
  return frames > decodedFrames ? frames : -1;
}

}  // namespace kvtool
