/*
 * Finds a font file for a face name and style, opens it with FreeType, and measures or draws UTF-8
 * text with it. Font::Create takes the path and face index from ResolveFontFile and fixes the
 * pixel size and line metrics. DrawString splits the text into lines of code points, then takes
 * widths and coverage from glyphs that GlyphFor renders on first use and keeps. One process-wide
 * lock covers the fontconfig lookup, while a lock in each font covers its FreeType face and glyph
 * cache.
 */
#include "platform/imaging/Font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <cstring>

// The leak checker runs with AddressSanitizer (gcc names it by a macro, clang by a feature).
#if defined(__SANITIZE_ADDRESS__)
#define KV_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KV_LEAK_CHECKER 1
#endif
#endif
#if defined(KV_LEAK_CHECKER)
#include <sanitizer/lsan_interface.h>
#endif

namespace kvimg {
namespace {

// fontconfig keeps a few bytes of the configuration FcInit parses until the process ends.
// Under the leak checker those allocations are left out of its count here, where they are
// made: a leak that has to be matched against a suppression at the exit is symbolised first,
// which costs every such program about 0.2 s.
bool InitFontconfig() {
#if defined(KV_LEAK_CHECKER)
  __lsan::ScopedDisabler notCounted;
#endif
  // FcInit does nothing and returns FcTrue once the configuration is loaded, so each lookup may
  // call it.
  return FcInit() == FcTrue;
}

std::mutex& FontconfigLock() {
  static std::mutex lock;
  return lock;
}

// Splits UTF-8 into lines of code points; malformed bytes become U+FFFD.
std::vector<std::vector<unsigned>> DecodeLines(const char* text, int len) {
  // There is one line from the start, so empty text still gives one empty line and "a\n" gives
  // two.
  std::vector<std::vector<unsigned>> lines(1);
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  // With an explicit length a zero byte does not end the text; it is decoded as code point 0.
  const std::size_t n = len < 0 ? std::strlen(text) : static_cast<std::size_t>(len);
  for (std::size_t i = 0; i < n;) {
    unsigned c = s[i];
    int extra = 0;
    // The lead byte gives the count of continuation bytes and the top bits of the code point. For
    // 0xC3 0xA9, c starts as 0x03, and the loop below makes (0x03 << 6) | 0x29 = 0xE9.
    if (c < 0x80) {
      extra = 0;
    } else if ((c & 0xE0) == 0xC0) {
      c &= 0x1F;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      c &= 0x0F;
      extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      c &= 0x07;
      extra = 3;
    } else {
      lines.back().push_back(0xFFFD);
      ++i;
      continue;
    }
    // i + extra is the index of the last byte needed. For 0xE2 0x82 at the end of the text, 0 + 2
    // >= 2 holds, and one U+FFFD stands for all that remains.
    if (extra > 0 && i + static_cast<std::size_t>(extra) >= n) {  // cut off inside a sequence
      lines.back().push_back(0xFFFD);
      break;
    }
    bool bad = false;
    for (int k = 1; k <= extra; ++k) {
      const unsigned b = s[i + static_cast<std::size_t>(k)];
      if ((b & 0xC0) != 0x80) {
        bad = true;
        break;
      }
      c = (c << 6) | (b & 0x3F);
    }
    // Only the lead byte is skipped, so the byte that broke the sequence is decoded afresh: 0xC3
    // followed by 'A' gives U+FFFD and then 'A'.
    if (bad) {
      lines.back().push_back(0xFFFD);
      ++i;
      continue;
    }
    i += static_cast<std::size_t>(extra) + 1;
    // Carriage returns are dropped wherever they stand, so "\r\n" counts as one line break.
    if (c == '\n') {
      lines.emplace_back();
    } else if (c != '\r') {
      lines.back().push_back(c);
    }
  }
  return lines;
}

}  // namespace

// Owns one FreeType library and one face per font. The face must go first, because
// FT_Done_FreeType also destroys the faces still open in its library. The null checks let a
// half-built object be destroyed when Create gives up early.
struct Font::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~Impl() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
};

std::string ResolveFontFile(const std::string& face, bool bold, bool italic, int* faceIndex) {
  std::lock_guard<std::mutex> lock(FontconfigLock());
  if (faceIndex) *faceIndex = 0;
  if (!InitFontconfig()) return {};
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return {};
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // The configuration's aliases and the defaults have to be filled in before matching; FcFontMatch
  // relies on both substitutions having been made.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  std::string path;
  if (match) {
    FcChar8* file = nullptr;
    // The string belongs to the matched pattern, so it is copied into path before the pattern is
    // destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
      path = reinterpret_cast<const char*>(file);
    // A collection file holds several faces, and the index tells FT_New_Face which one was
    // matched. It stays 0 when the pattern has none.
    int index = 0;
    if (faceIndex && FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
      *faceIndex = index;
    FcPatternDestroy(match);
  }
  return path;
}

Font::Font(std::unique_ptr<Impl> impl) : mImpl(std::move(impl)) {}
// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
Font::~Font() = default;

std::unique_ptr<Font> Font::Create(const FontRequest& request) {
  if (request.height < 1 || request.height > 4096 || request.face.empty()) return nullptr;
  int index = 0;
  const std::string path = ResolveFontFile(request.face, request.bold, request.italic, &index);
  if (path.empty()) return nullptr;
  auto impl = std::make_unique<Impl>();
  if (FT_Init_FreeType(&impl->library) != 0) {
    impl->library = nullptr;
    return nullptr;
  }
  if (FT_New_Face(impl->library, path.c_str(), index, &impl->face) != 0) {
    impl->face = nullptr;
    return nullptr;
  }
  // A width of 0 means the same as the height. Returning null here still releases the face and the
  // library through ~Impl.
  if (FT_Set_Pixel_Sizes(impl->face, 0, static_cast<FT_UInt>(request.height)) != 0) return nullptr;
  std::unique_ptr<Font> font(new Font(std::move(impl)));
  font->mRequest = request;
  font->mFilePath = path;
  const FT_Size_Metrics& m = font->mImpl->face->size->metrics;
  // FreeType's metrics are in 64ths of a pixel; adding 32 before the shift rounds to nearest.
  font->mLineHeight = static_cast<int>((m.height + 32) >> 6);
  font->mAscent = static_cast<int>((m.ascender + 32) >> 6);
  return font;
}

// Returns the cached glyph, rendering it on a miss. The caller must hold mGlyphLock, since both
// the map and the face's single glyph slot change here. The reference stays valid while later
// glyphs are added, because unordered_map does not move its elements. A glyph that fails to load
// or render is cached empty with no advance, so it is not tried again.
const Font::Glyph& Font::GlyphFor(unsigned codepoint) {
  auto it = mGlyphs.find(codepoint);
  if (it != mGlyphs.end()) return it->second;
  Glyph g;
  FT_Face face = mImpl->face;
  // A code point the face lacks gives index 0, the face's missing-glyph shape.
  const FT_UInt index = FT_Get_Char_Index(face, codepoint);
  FT_Int32 load = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;
  if (!mRequest.antiAlias) load |= FT_LOAD_TARGET_MONO;
  if (FT_Load_Glyph(face, index, load) == 0) {
    FT_GlyphSlot slot = face->glyph;
    // A face without the asked-for weight or slant is emboldened or slanted here.
    const bool faceBold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    const bool faceItalic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      if (mRequest.bold && !faceBold) FT_GlyphSlot_Embolden(slot);
      if (mRequest.italic && !faceItalic) FT_GlyphSlot_Oblique(slot);
    }
    if (FT_Render_Glyph(slot, mRequest.antiAlias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) ==
        0) {
      const FT_Bitmap& bm = slot->bitmap;
      // Read after the emboldening, which may widen the advance. An advance of 480 is 7.5 pixels
      // and becomes (480 + 32) >> 6 = 8.
      g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
      g.left = slot->bitmap_left;
      g.top = slot->bitmap_top;
      g.width = static_cast<int>(bm.width);
      g.height = static_cast<int>(bm.rows);
      g.coverage.assign(static_cast<std::size_t>(g.width) * g.height, 0);
      for (int y = 0; y < g.height; ++y) {
        const unsigned char* row = bm.buffer + static_cast<long>(y) * bm.pitch;
        for (int x = 0; x < g.width; ++x) {
          unsigned char c;
          // Monochrome rows pack eight pixels to a byte, leftmost in the high bit: x = 10 tests
          // 0x20 in row[1]. Both forms end up as 0..255, so the drawing needs one blend only.
          if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
            c = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
          else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
            c = bm.num_grays == 256 ? row[x]
                                    : static_cast<unsigned char>(row[x] * 255 / (bm.num_grays - 1));
          else
            c = 0;
          g.coverage[static_cast<std::size_t>(y) * g.width + x] = c;
        }
      }
    }
  }
  return mGlyphs.emplace(codepoint, std::move(g)).first->second;
}

// Adds the same whole-pixel advances that DrawString moves the pen by, so alignment and measuring
// agree with what is drawn.
int Font::LineWidth(const std::vector<unsigned>& line) {
  int w = 0;
  for (unsigned c : line) w += GlyphFor(c).advance;
  return w;
}

int Font::DrawString(Bitmap* dst, const char* text, int len, TextRect* rect, int flags,
                     const ClipRect* clip) {
  if (!text || !rect) return 0;
  // Held to the end of the call, because measuring and drawing alike may add glyphs to the cache.
  std::lock_guard<std::mutex> lock(mGlyphLock);
  const auto lines = DecodeLines(text, len);
  const int blockH = static_cast<int>(lines.size()) * mLineHeight;
  if (flags & kTextMeasure) {
    int widest = 0;
    for (const auto& line : lines) widest = std::max(widest, LineWidth(line));
    rect->right = rect->left + widest;
    rect->bottom = rect->top + blockH;
    return blockH;
  }
  if (!dst || dst->IsEmpty()) return blockH;
  // The area the glyphs may touch: the bitmap, the clip and, unless kTextNoClip, the rectangle.
  ClipRect area{0, 0, dst->Width(), dst->Height()};
  if (clip) {
    area.left = std::max(area.left, clip->left);
    area.top = std::max(area.top, clip->top);
    area.right = std::min(area.right, clip->right);
    area.bottom = std::min(area.bottom, clip->bottom);
  }
  if (!(flags & kTextNoClip)) {
    area.left = std::max(area.left, rect->left);
    area.top = std::max(area.top, rect->top);
    area.right = std::min(area.right, rect->right);
    area.bottom = std::min(area.bottom, rect->bottom);
  }
  if (area.left >= area.right || area.top >= area.bottom) return blockH;
  int y = rect->top;
  // Vertical centring wins over bottom alignment. A block taller than the rectangle sticks out on
  // both sides: 30 pixels in 20 start at top - 5.
  if (flags & kTextVCenter)
    y = rect->top + (rect->bottom - rect->top - blockH) / 2;
  else if (flags & kTextBottom)
    y = rect->bottom - blockH;
  // Alpha is the low byte, so | 0xFFu makes the colour opaque. It is premultiplied once here to
  // suit the bitmap's premultiplied pixels.
  const Pixel src = Premultiply((flags & kTextUseAlpha) ? mColour : (mColour | 0xFFu));
  for (const auto& line : lines) {
    const int w = LineWidth(line);
    int x = rect->left;
    if (flags & kTextHCenter)
      x = rect->left + (rect->right - rect->left - w) / 2;
    else if (flags & kTextRight)
      x = rect->right - w;
    const int baseline = y + mAscent;
    for (unsigned c : line) {
      const Glyph& g = GlyphFor(c);
      // Rows count downwards while g.top counts up from the baseline: with the baseline at 20 and
      // a top of 9, the glyph starts at row 11.
      const int gx = x + g.left, gy = baseline - g.top;
      // The glyph's columns within the area.
      const int i0 = std::max(0, area.left - gx), i1 = std::min(g.width, area.right - gx);
      // With gx = -3, area.left = 0 and a width of 8, columns 3 to 7 are drawn. A glyph wholly
      // outside skips the loop, but the pen still advances past it.
      for (int j = 0; j < g.height && i0 < i1; ++j) {
        const int py = gy + j;
        if (py < area.top || py >= area.bottom) continue;
        // The destination and the coverage both start at column i0, which keeps them in step after
        // clipping on the left.
        BlendCoverageRow(dst->Row(py) + gx + i0,
                         g.coverage.data() + static_cast<std::size_t>(j) * g.width + i0, i1 - i0,
                         src);
      }
      x += g.advance;
    }
    y += mLineHeight;
  }
  return blockH;
}

}  // namespace kvimg
