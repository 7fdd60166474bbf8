// Where a file's audio really ends, read from its container: an Ogg stream that ends without
// its last page, a WAV whose 32-bit size words wrapped round past 4 GiB (tried on files held
// in memory, a sparse one for the sizes past 4 GiB), and the lines a decoder prints on its own,
// caught instead of reaching stderr.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/support/StderrToFile.h"
#include "tools/common/DecoderMessages.h"
#include "tools/common/OggEnd.h"
#include "tools/common/WavDataLength.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A file of `size` bytes that holds `parts` at their offsets and zeros elsewhere.
struct SparseFile {
  long long size = 0;
  std::map<long long, Bytes> parts;

  kvtool::ReadAt Reader() const {
    return [this](long long at, void* out, std::size_t n) {
      if (at < 0 || at + static_cast<long long>(n) > size) return false;
      auto* bytes = static_cast<std::uint8_t*>(out);
      std::memset(bytes, 0, n);
      for (const auto& [from, part] : parts) {
        for (std::size_t i = 0; i < part.size(); ++i) {
          const long long p = from + static_cast<long long>(i);
          if (p >= at && p < at + static_cast<long long>(n)) bytes[p - at] = part[i];
        }
      }
      return true;
    };
  }
};

void Le32(Bytes* b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void Tag(Bytes* b, const char* id) { b->insert(b->end(), id, id + 4); }

// RIFF, WAVE, a 16-byte fmt chunk, then the data chunk's header stating `dataBytes`.
Bytes WavHeader(std::uint32_t riffSize, std::uint32_t dataBytes) {
  Bytes b;
  Tag(&b, "RIFF");
  Le32(&b, riffSize);
  Tag(&b, "WAVE");
  Tag(&b, "fmt ");
  Le32(&b, 16);
  b.resize(b.size() + 16, 1);
  Tag(&b, "data");
  Le32(&b, dataBytes);
  return b;
}

constexpr long long kDataOffset = 44;

Bytes Chunk(const char* id, std::uint32_t size) {
  Bytes b;
  Tag(&b, id);
  Le32(&b, size);
  b.resize(b.size() + size, 'x');
  return b;
}

// Audio bytes that read as no chunk header.
Bytes Audio(std::size_t n) { return Bytes(n, 0x81); }

TEST(WavDataLength, DataPastItsStatedEndWithNoChunkThereRunsToTheEndOrToAChunkWhole4GiBOn) {
  constexpr long long k4G = 1LL << 32;
  struct Case {
    const char* name;
    SparseFile file;
    long long bytes;  // what the data holds
  };
  auto file = [](long long size, std::map<long long, Bytes> parts) {
    SparseFile f;
    f.size = size;
    f.parts = std::move(parts);
    return f;
  };
  const long long big = kDataOffset + k4G + 1000000;  // 1 000 000 data bytes past 4 GiB
  const Case cases[] = {
      {"as stated", file(kDataOffset + 1000, {{0, WavHeader(36 + 1000, 1000)}, {44, Audio(1000)}}),
       1000},
      {"a LIST chunk after the data",
       file(kDataOffset + 1000 + 30, {{0, WavHeader(36 + 1030, 1000)}, {44, Audio(1000)},
                                      {1044, Chunk("LIST", 22)}}),
       1000},
      {"an odd size, its pad byte and a chunk",
       file(kDataOffset + 1001 + 1 + 12, {{0, WavHeader(36 + 1014, 1001)}, {44, Audio(1001)},
                                          {1046, Chunk("id3 ", 4)}}),
       1001},
      {"an ID3 tag appended without a chunk",
       file(kDataOffset + 1000 + 128, {{0, WavHeader(36 + 1000, 1000)}, {44, Audio(1000)},
                                       {1044, {'T', 'A', 'G', 'x', 0xFF, 0xFF, 0xFF, 0xFF}}}),
       1000},
      {"a header stating less, nothing after the data",
       file(kDataOffset + 3000, {{0, WavHeader(36 + 1000, 1000)}, {44, Audio(3000)}}), 3000},
      {"cut short: the file ends before the stated end",
       file(kDataOffset + 500, {{0, WavHeader(36 + 1000, 1000)}, {44, Audio(500)}}), 1000},
      {"wrapped past 4 GiB, the data last",
       file(big, {{0, WavHeader(static_cast<std::uint32_t>(big - 8), 1000000)},
                  {44, Audio(2000000)}}),
       k4G + 1000000},
      {"wrapped past 4 GiB, a chunk after the data",
       file(big + 30, {{0, WavHeader(static_cast<std::uint32_t>(big + 22), 1000000)},
                       {44, Audio(2000000)}, {big, Chunk("LIST", 22)}}),
       k4G + 1000000},
  };
  for (const Case& c : cases) {
    kvtool::WavData data;
    ASSERT_TRUE(kvtool::FindWavData(c.file.Reader(), c.file.size, &data)) << c.name;
    EXPECT_EQ(data.offset, kDataOffset) << c.name;
    EXPECT_EQ(data.bytes, c.bytes) << c.name;
  }
  // No RIFF/WAVE, or no data chunk before the end.
  const SparseFile aiff = file(100, {{0, {'F', 'O', 'R', 'M'}}});
  const SparseFile noData = file(36, {{0, WavHeader(28, 0)}});
  kvtool::WavData data;
  EXPECT_FALSE(kvtool::FindWavData(aiff.Reader(), aiff.size, &data));
  EXPECT_FALSE(kvtool::FindWavData(noData.Reader(), noData.size, &data));
}

// One Ogg page with `body` bytes in one segment each of up to 255 bytes.
Bytes OggPage(std::uint8_t flags, std::size_t body) {
  Bytes b = {'O', 'g', 'g', 'S', 0, flags};
  b.resize(b.size() + 8 + 4 + 4 + 4, 0);  // granule, serial, sequence, CRC
  const std::size_t segments = (body + 254) / 255;
  b.push_back(static_cast<std::uint8_t>(segments));
  for (std::size_t left = body; left > 0; left -= std::min<std::size_t>(left, 255))
    b.push_back(static_cast<std::uint8_t>(std::min<std::size_t>(left, 255)));
  b.resize(b.size() + body, 0x55);
  return b;
}

TEST(OggEnd, AStreamEndsAsItsLastPageSays) {
  const Bytes first = OggPage(0x02, 30), middle = OggPage(0x00, 600), last = OggPage(0x04, 400);
  auto join = [](std::initializer_list<Bytes> pages) {
    Bytes all;
    for (const Bytes& p : pages) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  const Bytes whole = join({first, middle, last});
  struct Case {
    const char* name;
    Bytes bytes;
    kvtool::OggEnd end;
  };
  const Case cases[] = {
      {"whole", whole, kvtool::OggEnd::kClosed},
      {"cut inside the last page's body", Bytes(whole.begin(), whole.end() - 100),
       kvtool::OggEnd::kCut},
      {"cut inside a page header", Bytes(whole.begin(), whole.begin() + first.size() + 10),
       kvtool::OggEnd::kCut},
      {"cut inside a segment table", Bytes(whole.begin(), whole.begin() + first.size() + 28),
       kvtool::OggEnd::kCut},
      {"cut where a page ends, short of the last", join({first, middle}), kvtool::OggEnd::kCut},
      {"other bytes after the pages", join({first, middle, Bytes(40, 0x20)}),
       kvtool::OggEnd::kUnknown},
      {"empty", {}, kvtool::OggEnd::kUnknown},
  };
  for (const Case& c : cases) {
    SparseFile f;
    f.size = static_cast<long long>(c.bytes.size());
    f.parts[0] = c.bytes;
    EXPECT_EQ(kvtool::ReadOggStream(f.Reader(), f.size).end, c.end) << c.name;
  }
}

// A stream whose first audio page the decoder could not read is timed by its last page, when
// its first page's granule position allows a start at 0; a decoder's count that took the
// first page in stands.
TEST(OggEnd, TheLastPageTimesAStreamWhoseFirstAudioPageTheDecoderSkipped) {
  kvtool::OggStream vorbis;  // 2 s at 48 kHz; 64 packets of up to 1024 samples on page 2
  vorbis.end = kvtool::OggEnd::kClosed;
  vorbis.lastGranule = 96000;
  vorbis.firstAudioGranule = 64064;
  vorbis.firstAudioPackets = 64;
  vorbis.packetSamplesMax = 1024;
  kvtool::OggStream opus = vorbis;  // 1 s; 312 samples of pre-skip, granules at 48 kHz
  opus.opus = true;
  opus.lastGranule = 48312;
  opus.firstAudioGranule = 12480;
  opus.firstAudioPackets = 26;
  opus.packetSamplesMax = 5760;
  opus.preSkip = 312;
  kvtool::OggStream late = vorbis;  // recorded from a broadcast: it starts at 480000
  late.lastGranule += 480000;
  late.firstAudioGranule += 480000;
  kvtool::OggStream unclosed = vorbis;
  unclosed.lastGranule = -1;
  kvtool::OggStream otherCodec = vorbis;
  otherCodec.packetSamplesMax = 0;
  const struct {
    const char* name;
    const kvtool::OggStream& stream;
    long long decoded;  // the decoder's length of the stream
    double rate;
    long long frames;
  } cases[] = {
      {"first page skipped", vorbis, 31744, 48000.0, 96000},
      {"first page read", vorbis, 96000, 48000.0, -1},
      {"first page read, damage later", vorbis, 96000 - 1024, 48000.0, -1},
      {"opus, first page skipped", opus, 35520, 48000.0, 48000},
      {"opus at 24 kHz, first page skipped", opus, 17760, 24000.0, 24000},
      {"opus, first page read", opus, 48000, 48000.0, -1},
      {"a stream that starts later", late, 31744, 48000.0, -1},
      {"no closing page", unclosed, 31744, 48000.0, -1},
      {"another codec", otherCodec, 31744, 48000.0, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kvtool::LengthByLastPage(c.stream, c.decoded, c.rate), c.frames) << c.name;
  }
}

TEST(DecoderMessages, ALinesSourceLocationAndLabelAreLeftOut) {
  const std::pair<const char*, const char*> cases[] = {
      {"[src/libmpg123/parse.c:do_readahead():1140] warning: Cannot read next header, a "
       "one-frame stream? Duh...\n",
       "Cannot read next header, a one-frame stream? Duh..."},
      {"Note: Illegal Audio-MPEG-Header 0xaaae4131 at offset 120024.",
       "Illegal Audio-MPEG-Header 0xaaae4131 at offset 120024."},
      {"Warning: Xing stream size off by more than 1%", "Xing stream size off by more than 1%"},
      {"[a.c:f():1] error: no sync", "no sync"},
      {"  plain text  \r", "plain text"},
      {"   \n", ""},
  };
  for (const auto& [printed, kept] : cases)
    EXPECT_EQ(kvtool::DecoderMessages::CleanLine(printed), kept) << printed;
}

TEST(DecoderMessages, WhatACallPrintsOnStderrIsCaughtAndSummedUpInOneLine) {
  // The test's own stderr goes to a file, to see what still reaches it.
  StderrToFile err;
  ASSERT_TRUE(err.Redirected());
  kvtool::DecoderMessages messages;
  const int result = messages.Catch([] {
    std::fprintf(stderr, "Note: Illegal Audio-MPEG-Header 0x1 at offset 10.\n");
    std::fprintf(stderr, "Note: Trying to resync...\nNote: Skipped 288 bytes in input.\n");
    return 7;
  });
  messages.Catch([] { return write(STDERR_FILENO, "[x.c:f():2] warning: last one", 29); });
  std::fprintf(stderr, "the tool's own line\n");
  const std::string printed = err.Text();
  EXPECT_EQ(result, 7);
  EXPECT_EQ(printed, "the tool's own line\n");
  EXPECT_EQ(messages.Count(), 4);
  EXPECT_EQ(messages.Summary(),
            "Illegal Audio-MPEG-Header 0x1 at offset 10. (and 3 more messages)");
  EXPECT_EQ(kvtool::DecoderMessages().Summary(), "");
}

}  // namespace
