#include "framework/plug/XmlGuard.h"

#include <tinyxml.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/files/RegularFile.h"

namespace kvplug {
namespace {

constexpr std::size_t kZeroPadding = 8;

// Access to TinyXML's own token readers (protected statics of TiXmlBase), so that the scan
// tokenises exactly as the parser does.
class TinyTokens : public TiXmlBase {
 public:
  static const char* Skip(const char* p, TiXmlEncoding e) { return SkipWhiteSpace(p, e); }
  static const char* Name(const char* p, std::string* name, TiXmlEncoding e) {
    return ReadName(p, name, e);
  }
  static bool Equal(const char* p, const char* tag, bool ignoreCase, TiXmlEncoding e) {
    return StringEqual(p, tag, ignoreCase, e);
  }
  static bool Alpha(unsigned char c, TiXmlEncoding e) { return IsAlpha(c, e) != 0; }
};

enum class NodeKind { kNone, kDeclaration, kComment, kCData, kUnknown, kElement };

// As TiXmlNode::Identify.
NodeKind Identify(const char* p, TiXmlEncoding enc) {
  p = TinyTokens::Skip(p, enc);
  if (!p || !*p || *p != '<') return NodeKind::kNone;
  p = TinyTokens::Skip(p, enc);
  if (!p || !*p) return NodeKind::kNone;
  if (TinyTokens::Equal(p, "<?xml", true, enc)) return NodeKind::kDeclaration;
  if (TinyTokens::Equal(p, "<!--", false, enc)) return NodeKind::kComment;
  if (TinyTokens::Equal(p, "<![CDATA[", false, enc)) return NodeKind::kCData;
  if (TinyTokens::Equal(p, "<!", false, enc)) return NodeKind::kUnknown;
  if (TinyTokens::Alpha(static_cast<unsigned char>(p[1]), enc) || p[1] == '_')
    return NodeKind::kElement;
  return NodeKind::kUnknown;
}

// A node without children, parsed by TinyXML itself on a free-standing node. At document level
// a declaration sets the encoding as TiXmlDocument::Parse does.
const char* ParseLeaf(NodeKind kind, const char* p, TiXmlEncoding* enc, bool documentLevel) {
  switch (kind) {
    case NodeKind::kDeclaration: {
      TiXmlDeclaration decl;
      p = decl.Parse(p, nullptr, *enc);
      if (documentLevel && *enc == TIXML_ENCODING_UNKNOWN) {
        const char* e = decl.Encoding();
        if (*e == 0 || TinyTokens::Equal(e, "UTF-8", true, TIXML_ENCODING_UNKNOWN) ||
            TinyTokens::Equal(e, "UTF8", true, TIXML_ENCODING_UNKNOWN))
          *enc = TIXML_ENCODING_UTF8;
        else
          *enc = TIXML_ENCODING_LEGACY;
      }
      return p;
    }
    case NodeKind::kComment: {
      TiXmlComment comment;
      return comment.Parse(p, nullptr, *enc);
    }
    case NodeKind::kCData: {
      TiXmlText text("");
      text.SetCDATA(true);
      return text.Parse(p, nullptr, *enc);
    }
    case NodeKind::kUnknown: {
      TiXmlUnknown unknown;
      return unknown.Parse(p, nullptr, *enc);
    }
    default:
      return nullptr;
  }
}

// The start tag, as TiXmlElement::Parse up to its '>' or "/>". Null where TinyXML stops.
const char* StartTag(const char* p, TiXmlEncoding enc, std::string* name, bool* opened) {
  p = TinyTokens::Skip(p, enc);
  if (!p || !*p || *p != '<') return nullptr;
  p = TinyTokens::Skip(p + 1, enc);
  if (!p) return nullptr;
  p = TinyTokens::Name(p, name, enc);
  if (!p || !*p) return nullptr;
  while (p && *p) {
    p = TinyTokens::Skip(p, enc);
    if (!p || !*p) return nullptr;
    if (*p == '/') {
      ++p;
      if (*p != '>') return nullptr;
      *opened = false;
      return p + 1;
    }
    if (*p == '>') {
      *opened = true;
      return p + 1;
    }
    // TinyXML also stops at a repeated attribute name; going on here can only count more.
    TiXmlAttribute attribute;
    p = attribute.Parse(p, nullptr, enc);
    if (!p || !*p) return nullptr;
  }
  return nullptr;
}

}  // namespace

int XmlNestingDepth(const char* text, int limit) {
  if (!text || !*text) return 0;
  TiXmlEncoding enc = TIXML_ENCODING_UNKNOWN;
  const auto* u = reinterpret_cast<const unsigned char*>(text);
  if (u[0] == 0xEF && u[1] == 0xBB && u[2] == 0xBF) enc = TIXML_ENCODING_UTF8;

  std::vector<std::string> open;  // names of the open elements, outermost first
  int deepest = 0;
  const char* p = TinyTokens::Skip(text, enc);
  const char* pWithWhiteSpace = p;

  while (p && *p) {
    if (open.empty()) {
      // Document level (TiXmlDocument::Parse).
      const NodeKind kind = Identify(p, enc);
      if (kind == NodeKind::kNone) break;
      if (kind == NodeKind::kElement) {
        std::string name;
        bool opened = false;
        // An element is a level of TinyXML's recursion, also when it closes itself or when
        // its start tag fails (TinyXML keeps the half-read element in the tree).
        deepest = std::max(deepest, static_cast<int>(open.size()) + 1);
        if (deepest > limit) return limit + 1;
        p = StartTag(p, enc, &name, &opened);
        if (!p) break;
        if (opened) {
          open.push_back(std::move(name));
          pWithWhiteSpace = p;
          p = TinyTokens::Skip(p, enc);
          continue;
        }
      } else {
        p = ParseLeaf(kind, p, &enc, true);
      }
      p = TinyTokens::Skip(p, enc);
      continue;
    }

    // Content of the innermost open element (TiXmlElement::ReadValue).
    if (*p != '<') {
      TiXmlText textNode("");
      p = textNode.Parse(TiXmlBase::IsWhiteSpaceCondensed() ? p : pWithWhiteSpace, nullptr, enc);
    } else if (TinyTokens::Equal(p, "</", false, enc)) {
      const std::string endTag = "</" + open.back();
      if (!TinyTokens::Equal(p, endTag.c_str(), false, enc)) break;
      p = TinyTokens::Skip(p + endTag.size(), enc);
      if (!p || *p != '>') break;
      ++p;
      open.pop_back();
      if (open.empty()) {
        p = TinyTokens::Skip(p, enc);
        continue;
      }
    } else {
      const NodeKind kind = Identify(p, enc);
      if (kind == NodeKind::kNone) break;
      if (kind == NodeKind::kElement) {
        std::string name;
        bool opened = false;
        deepest = std::max(deepest, static_cast<int>(open.size()) + 1);
        if (deepest > limit) return limit + 1;
        p = StartTag(p, enc, &name, &opened);
        if (!p) break;
        if (opened) open.push_back(std::move(name));
      } else {
        p = ParseLeaf(kind, p, &enc, false);
      }
    }
    pWithWhiteSpace = p;
    p = TinyTokens::Skip(p, enc);
  }
  return deepest;
}

bool ParseXmlText(std::string text, TiXmlDocument* doc) {
  if (!doc) return false;
  const std::size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  if (text.empty()) return false;
  text.append(kZeroPadding, '\0');
  if (XmlNestingDepth(text.c_str(), kMaxXmlDepth) > kMaxXmlDepth) return false;
  doc->Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
  return !doc->Error();
}

bool ReadPresetFileBytes(const std::string& path, std::string* out) {
  out->clear();
  if (path.empty()) return false;
  // Opened without blocking, so that a FIFO or a device in the file's place cannot hold the
  // caller (a plug-in being constructed); only a regular file is read.
  const int fd = kvfiles::OpenRegularFile(path, "preset file", nullptr);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && st.st_size <= kMaxPresetFileBytes;
  // The file may grow after fstat: reading stops one byte past the limit.
  char chunk[65536];
  while (ok) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    out->append(chunk, static_cast<std::size_t>(n));
    if (out->size() > static_cast<std::size_t>(kMaxPresetFileBytes)) ok = false;
  }
  ::close(fd);
  if (!ok) out->clear();
  return ok;
}

bool LoadXmlFile(const std::string& path, TiXmlDocument* doc) {
  if (!doc) return false;
  std::string raw;
  if (!ReadPresetFileBytes(path, &raw)) return false;
  return ParseXmlFileBytes(raw, doc);
}

bool ParseXmlFileBytes(const std::string& raw, TiXmlDocument* doc) {
  if (!doc) return false;
  // As TinyXML's LoadFile: stop at the first zero byte; CR LF and lone CR become LF.
  std::string text;
  text.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size() && raw[i] != '\0'; ++i) {
    if (raw[i] == '\r') {
      text.push_back('\n');
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    } else {
      text.push_back(raw[i]);
    }
  }
  return ParseXmlText(std::move(text), doc);
}

int TreeDepth(const TiXmlDocument& doc) {
  int deepest = 0;
  int depth = 0;
  const TiXmlNode* node = doc.FirstChild();
  while (node) {
    const bool isElement = node->ToElement() != nullptr;
    if (isElement && depth + 1 > deepest) deepest = depth + 1;
    if (node->FirstChild()) {
      ++depth;
      node = node->FirstChild();
      continue;
    }
    while (node && !node->NextSibling()) {
      node = node->Parent();
      --depth;
      if (node == &doc) return deepest;
    }
    if (node) node = node->NextSibling();
  }
  return deepest;
}

}  // namespace kvplug
