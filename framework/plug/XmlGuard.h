#pragma once
// Safe use of classic TinyXML on untrusted text (the preset readers).
//
// TinyXML parses nested elements by recursion (and deletes and prints them the same way), so a
// hostile text of a few hundred kB nesting "<a><a><a>..." exhausts the stack. Before a text is
// handed to TinyXML its element nesting is measured by a non-recursive scan that follows
// TinyXML's own parse: it uses TinyXML's token readers (white space, names, attributes, text,
// comments, declarations, unknown tags) and repeats only the element structure, so it sees the
// same element starts and ends as TinyXML up to the point where TinyXML would stop with an
// error. Texts deeper than the limit are refused.
//
// Classic TinyXML also steps over a multi-byte UTF-8 lead byte without looking for the end of
// the text, so a text that ends in such a byte is read up to three bytes past its terminating
// zero. Every text handed to TinyXML here is therefore padded with zero bytes.
#include <string>

class TiXmlDocument;

namespace kvplug {

// Deepest element nesting accepted (the preset text nests four levels).
constexpr int kMaxXmlDepth = 64;

// Element nesting depth that TinyXML reaches when it parses text (a zero-terminated text);
// stops counting at limit + 1.
int XmlNestingDepth(const char* text, int limit);

// Parses text into doc: the text is cut at its first zero byte, padded, checked for depth and
// parsed. False when the text is too deep or TinyXML reports an error.
bool ParseXmlText(std::string text, TiXmlDocument* doc);

// Preset files (191 parameters, about 15 kB) are never near this size; a larger file is none.
constexpr long kMaxPresetFileBytes = 1 << 20;

// The bytes of a preset file: true only for a regular file of at most kMaxPresetFileBytes,
// opened without blocking (a FIFO, a device or a folder in its place reads as a missing file).
bool ReadPresetFileBytes(const std::string& path, std::string* out);

// Reads a file (as ReadPresetFileBytes), treats it as TinyXML's LoadFile would (whole file,
// cut at the first zero byte, CR LF and lone CR turned into LF) and parses it as ParseXmlText
// does. False when the file cannot be opened or read, is empty, is too deep, or does not
// parse.
bool LoadXmlFile(const std::string& path, TiXmlDocument* doc);

// The parsing half of LoadXmlFile, on bytes already read from a file.
bool ParseXmlFileBytes(const std::string& raw, TiXmlDocument* doc);

// The maximum element depth of a parsed tree, measured without recursion (for tests and the
// fuzz harnesses, which check that it never exceeds XmlNestingDepth).
int TreeDepth(const TiXmlDocument& doc);

}  // namespace kvplug
