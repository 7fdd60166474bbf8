// Whether an Ogg file (Vorbis, Opus) ends as its stream does, read from its page headers. A
// page is "OggS", a version byte, the header-type flags (0x04 on the page that ends a
// stream), a 64-bit granule position, serial and sequence numbers and a CRC (4 bytes each),
// the number of segments and their lengths (one byte each), then the body. A file cut in a
// copy ends inside a page or after a page that does not end its stream: the decoder then
// stops at the last whole page and says nothing.
#pragma once

#include "tools/common/FileBytes.h"

namespace kvtool {

enum class OggEnd {
  kClosed,   // the last page ends the stream
  kCut,      // the last page is cut, or it is whole but does not end the stream
  kUnknown,  // not pages from the start to the end (damage, or other data): nothing told
};

// Follows the pages from the start of a file of `fileSize` bytes.
OggEnd ReadOggEnd(const ReadAt& read, long long fileSize);

}  // namespace kvtool
