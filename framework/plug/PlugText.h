#pragma once
// Locale-independent number texts and bounded text copies used by the framework.
// Every number the framework prints or parses goes through here, so the host's process
// locale (a decimal comma, say) never changes a preset text or a value text.
#include <cstddef>
#include <string>
#include <string_view>

namespace kvplug {

// "%.*f" of value with `decimals` digits after the point (0 to 17), in the C locale.
// Non-finite values give "nan", "inf" or "-inf".
std::string FormatFixed(double value, int decimals);

// "%d" of an int, in the C locale.
std::string FormatInt(long long value);

enum class NumberParse {
  kOk,          // a finite number was read
  kNotANumber,  // no number at the start of the text: the reader's value is 0.0
  kNonFinite,   // nan, inf or a value beyond the double range: unreadable
  kUnderflow,   // a number other than 0 too close to 0 for a double (1e-400): unreadable
};

// Reads a double at the start of text as strtod would in the C locale (leading white space,
// an optional sign, then a decimal number; trailing characters are ignored).
// kOk: *out := the value. kNotANumber: *out := 0.0. kNonFinite, kUnderflow: *out is left
// unchanged.
NumberParse ParseDouble(const char* text, double* out);

// The same for a text that must be one number and nothing else (blanks around it allowed):
// trailing characters make it kNotANumber, whatever stands before them ("nanx", "1e999x").
NumberParse ParseWholeDouble(const char* text, double* out);

// The text cut to at most maxBytes bytes, never in the middle of a UTF-8 sequence.
std::string TruncateUtf8(std::string_view text, std::size_t maxBytes);

// The number of characters of UTF-8 text; a byte that starts no valid sequence counts as one.
std::size_t Utf8Length(std::string_view text);

// The text cut to its first maxChars characters (counted as Utf8Length does), never in the
// middle of a UTF-8 sequence.
std::string TruncateUtf8Chars(std::string_view text, std::size_t maxChars);

// True when the text ends with the first bytes of a UTF-8 sequence that more continuation bytes
// would complete (a character being typed byte by byte).
bool Utf8EndsInsideCharacter(std::string_view text);

// A name shortened for a label of maxChars characters (counted as Utf8Length does): a name
// of fewer characters, an empty one, or any name when maxChars is below 7, is returned as it
// is; otherwise its first maxChars / 2 - 2 characters, " ... " and its last
// maxChars - maxChars / 2 - 3 characters, maxChars characters in all.
std::string TruncateWithEllipsis(std::string_view text, int maxChars);

// The text as valid UTF-8: valid sequences are kept, every other byte is read as a Latin-1
// character and encoded (0xE9 becomes U+00E9). TinyXML reads preset texts as UTF-8 and steps
// over the bytes after a lead byte without looking at them, so a stray lead byte in a name
// would swallow the closing quote and make the whole text unreadable.
std::string ToValidUtf8(std::string_view text);

// Text from a file (a state, a preset, a script) as a message shows it: its first maxBytes
// bytes, every byte other than printable ASCII as \xNN (a NUL byte included), and the length
// when it was cut. No byte of the file reaches a terminal as a control character.
std::string ShownText(std::string_view text, std::size_t maxBytes = 200);

// Copies src into dst (room for dstSize bytes, dstSize >= 1), cut like TruncateUtf8 and ended
// with a zero byte. Returns dst.
char* CopyBounded(char* dst, std::size_t dstSize, std::string_view src);

}  // namespace kvplug
