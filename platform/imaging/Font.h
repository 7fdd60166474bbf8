#pragma once
// Fonts of the imaging layer: a face name resolved through fontconfig (a missing face such as
// "Verdana" falls back to the best match fontconfig offers, DejaVu Sans here) and rendered with
// FreeType. Hinting is off and the anti-aliasing depends only on the quality asked for, so the
// same text always gives the same pixels whatever the desktop's font settings.
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/imaging/Draw.h"

namespace kvimg {

// Text layout flags of Font::DrawString.
enum : int {
  kTextMeasure = 0x01,        // measure only: rect's right and bottom become width and height
  kTextVCenter = 0x02,        // centre the lines vertically in the rectangle
  kTextHCenter = 0x04,        // centre each line horizontally
  kTextBottom = 0x10,         // align the last line with the rectangle's bottom
  kTextRight = 0x20,          // align each line with the rectangle's right edge
  kTextNoClip = 0x100,        // do not clip to the rectangle (the clip rectangle still applies)
  kTextUseAlpha = 0x40000000  // draw with the text colour's alpha (else fully opaque)
};

struct TextRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

struct FontRequest {
  std::string face = "Verdana";
  int height = 12;   // pixels per em, at least 1
  bool bold = false;
  bool italic = false;
  bool antiAlias = true;
  int orientation = 0;  // tenths of a degree; kept with the font, text is drawn upright
};

class Font {
 public:
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Null when fontconfig finds no font file or FreeType cannot open it.
  static std::unique_ptr<Font> Create(const FontRequest& request);

  // The line height in pixels (FreeType's line spacing of the face at this size).
  int LineHeight() const { return mLineHeight; }
  int Ascent() const { return mAscent; }
  const std::string& FilePath() const { return mFilePath; }
  const FontRequest& Request() const { return mRequest; }

  // The text colour as a straight colour word.
  void SetTextColour(Pixel colour) { mColour = colour; }
  Pixel TextColour() const { return mColour; }

  // Draws (or, with kTextMeasure, measures) UTF-8 text; len -1 means NUL-terminated. Lines are
  // separated by '\n'. Measuring sets rect->right to the widest line's width and rect->bottom
  // to the lines' height (both from 0). Returns the height of the text block.
  int DrawString(Bitmap* dst, const char* text, int len, TextRect* rect, int flags,
                 const ClipRect* clip = nullptr);

 private:
  struct Glyph {
    int advance = 0;   // pixels
    int left = 0;      // bitmap offset from the pen position
    int top = 0;       // bitmap top above the baseline
    int width = 0;
    int height = 0;
    std::vector<unsigned char> coverage;  // width x height, 0..255
  };
  struct Impl;

  explicit Font(std::unique_ptr<Impl> impl);
  const Glyph& GlyphFor(unsigned codepoint);
  int LineWidth(const std::vector<unsigned>& line);

  std::unique_ptr<Impl> mImpl;
  FontRequest mRequest;
  std::string mFilePath;
  int mLineHeight = 0;
  int mAscent = 0;
  Pixel mColour = MakeWord(255, 0, 0, 0);
  std::mutex mGlyphLock;  // the glyph cache may be filled by a measuring thread too
  std::unordered_map<unsigned, Glyph> mGlyphs;
};

// The font file fontconfig picks for a face name and style; empty when there is none.
std::string ResolveFontFile(const std::string& face, bool bold, bool italic, int* faceIndex);

}  // namespace kvimg
