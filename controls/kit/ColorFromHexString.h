// Colour texts: "#" followed by six hexadecimal digits for red, green and blue.
#pragma once

#include "framework/graphics/IGraphicsStructs.h"

// Parses a colour text into an opaque colour (alpha 255). The first character is skipped
// (the "#"); the rest is read as one hexadecimal number: leading white space, an optional sign
// and an optional "0x" are accepted, and reading stops at the first character that is no
// hexadecimal digit (a line end, for instance). Red, green and blue are the number's three
// byte pairs from the left, so "#RRGGBB" gives RR, GG, BB; fewer digits fill from the right.
// Each channel is clamped to 0..255, so texts of more than six digits or with a minus sign
// still give a valid colour. A text without digits, an empty text and nullptr give opaque
// black. Keeps no state; safe on any thread.
IColor ColorFromHexString(const char* text);
