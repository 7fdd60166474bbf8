#pragma once
// The colour-scheme file: a kind tag line ("mcls" for a meter scheme, "gcls" for the readout
// scheme), the version line "01", then one "#RRGGBB" line per colour, every line ended by LF.
//
// Reading is strict about colours: a colour line is "#" and exactly six hexadecimal digits
// (either case), optionally followed by CR; any other line leaves its colour alone. A first
// line whose first four characters are not the tag, or a version line that does not begin
// with a number (a blank one is accepted), stops the load before any colour.
#include "framework/graphics/IGraphicsStructs.h"

namespace kvscheme {

inline constexpr char kMeterTag[] = "mcls";
inline constexpr char kReadoutTag[] = "gcls";

// Writes tag, version and the colours. False when the file could not be created or written
// (a partial file is removed).
bool SaveScheme(const char* path, const char* tag, const IColor* const* colors, int count);

// Reads into colors[0 .. count - 1] (opaque) as far as the file reaches and returns how many
// colours were taken; 0 when the file cannot be read, is no regular file (a FIFO, a folder or
// a device is never opened for reading in a way that blocks) or is no scheme of the tag.
int LoadScheme(const char* path, const char* tag, IColor* const* colors, int count);

// The colour of one line ("#RRGGBB", a line end of LF or CR LF allowed); false for any other
// line.
bool ParseColorLine(const char* line, IColor* color);

}  // namespace kvscheme
