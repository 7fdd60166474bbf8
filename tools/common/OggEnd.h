// Whether an Ogg file (Vorbis, Opus) ends as its stream does, and how long its last page says
// the stream is, read from its page headers. A page is "OggS", a version byte, the header-type
// flags (0x04 on the page that ends a stream), a 64-bit granule position, serial and sequence
// numbers and a CRC (4 bytes each), the number of segments and their lengths (one byte each),
// then the body; a segment shorter than 255 bytes ends a packet. The granule position of a page
// counts the samples decoded up to its last packet's end (at 48 kHz for Opus, the stream's
// pre-skip included). A file cut in a copy ends inside a page or after a page that does not end
// its stream: the decoder then stops at the last whole page and says nothing.
#pragma once

#include "tools/common/FileBytes.h"

namespace kvtool {

enum class OggEnd {
  kClosed,   // the last page ends the stream
  kCut,      // the last page is cut, or it is whole but does not end the stream
  kUnknown,  // not pages from the start to the end (damage, or other data): nothing told
};

// What the pages of a file's first stream tell.
struct OggStream {
  OggEnd end = OggEnd::kUnknown;
  // The last page's granule position, when `end` is kClosed and the page is of the first
  // stream; -1 otherwise.
  long long lastGranule = -1;
  // The first page on which audio packets end: its granule position and the packets that end
  // on it (-1 and 0 when there is none).
  long long firstAudioGranule = -1;
  int firstAudioPackets = 0;
  // From the stream's identification header: the most samples one packet decodes to (Vorbis:
  // half its long block; Opus: 120 ms at 48 kHz), 0 for another codec; Opus's pre-skip.
  long long packetSamplesMax = 0;
  long long preSkip = 0;
  bool opus = false;
};

// Follows the pages from the start of a file of `fileSize` bytes.
OggStream ReadOggStream(const ReadAt& read, long long fileSize);

// The frames at `rate` that the last page's granule position gives the stream when the
// decoder's count (`decodedFrames`, its length of the stream) took the stream to start after
// its first audio page, as a decoder does that cannot read that page (damaged) and times the
// stream from the next: the stream is then taken to start at 0, as its first page's granule
// position allows. -1 when the decoder's count stands: the first page was read, or the pages
// tell no length.
long long LengthByLastPage(const OggStream& stream, long long decodedFrames, double rate);

}  // namespace kvtool
