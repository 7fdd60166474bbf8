#pragma once
// Drawing primitives of the imaging layer. Every primitive draws into a Bitmap, clipped to the
// bitmap and, when given, to a clip rectangle (the area being repainted), so that a repaint of a
// part of the picture sets exactly the pixels a full repaint sets there.
//
// Coordinates: pixel (x, y) covers the unit square whose centre is the point (x, y), so a shape
// given in float coordinates (lines, discs) is sampled at whole-number points.
//
// Mode word: the low byte is the blend method (kBlendCopy, kBlendAdd, kBlendDodge); kUseSourceAlpha
// weights the source by its own alpha; kFilterBilinear and kFilterArea ask the scaled blit to
// filter.
//
// Blend formula. Pixels are premultiplied (PixelWord.h); a colour word argument is premultiplied
// first. Let s be the source word scaled by the opacity o (0..1, times the anti-alias coverage of
// the pixel), all four channels, and d the destination:
//   copy without source alpha:  d := d + (s_full - d) * o       (s_full: the unscaled source)
//   copy with source alpha:     d := s + d * (1 - s.alpha)      ("over")
//   add:                        d.rgb := min(1, d.rgb + s.rgb), d.alpha as for "over"
//   colour dodge:               d.rgb := d.rgb + (dodge - d.rgb) * w, dodge = d / (1 - source
//                               colour), w = s.alpha with source alpha, else o; d.alpha as "over"
// all in 8-bit fixed point with rounding. So 50 % premultiplied white over black gives 50 % grey.
#include "platform/imaging/Bitmap.h"

namespace kvimg {

enum : int {
  kBlendCopy = 0,
  kBlendAdd = 1,
  kBlendDodge = 2,
  kBlendMethodMask = 0xFF,
  kFilterBilinear = 0x100,
  kFilterArea = 0x200,
  kUseSourceAlpha = 0x10000,
};

// A clip rectangle: left and top inside, right and bottom outside.
struct ClipRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// Blends one premultiplied source pixel into *dst at opacity op (0..255) by the mode word.
void BlendPixel(Pixel* dst, Pixel src, int op, int mode);

// Blends the premultiplied source over n pixels at the coverages given (0 leaves a pixel as it
// is): the words BlendPixel gives with kBlendCopy | kUseSourceAlpha one pixel at a time.
void BlendCoverageRow(Pixel* dst, const unsigned char* coverage, int n, Pixel src);

// Opacity 0..1 to 0..255 (clamped; NaN gives 0).
int OpacityToByte(float opacity);

// Unscaled copy of the w x h pixels at (srcX, srcY) of src to (dstX, dstY) of dst, clipped to
// both bitmaps and the clip. False when nothing could be drawn (null or empty bitmaps).
bool Blit(Bitmap* dst, const Bitmap* src, int dstX, int dstY, int srcX, int srcY, int w, int h,
          float opacity, int mode, const ClipRect* clip = nullptr);

// Scaled copy of the source area (srcX, srcY, srcW, srcH) onto the destination area (dstX,
// dstY, dstW, dstH). With kFilterArea each destination pixel is the mean of the source area it
// covers, every source pixel weighted by the share of it that lies inside (so a shrink takes
// in every pixel and thin strokes keep their weight); else bilinear when the mode has
// kFilterBilinear, else nearest pixel. Samples outside the source area repeat its edge pixels.
bool StretchBlit(Bitmap* dst, const Bitmap* src, int dstX, int dstY, int dstW, int dstH,
                 float srcX, float srcY, float srcW, float srcH, float opacity, int mode,
                 const ClipRect* clip = nullptr);

// Fills (x, y, w, h) with the straight colour word.
void FillRect(Bitmap* dst, int x, int y, int w, int h, Pixel colour, float opacity, int mode,
              const ClipRect* clip = nullptr);

// One-pixel line between integer end points, both end points drawn.
void DrawLine(Bitmap* dst, int x1, int y1, int x2, int y2, Pixel colour, float opacity, int mode,
              bool antiAlias, const ClipRect* clip = nullptr);

// One-pixel line between float end points.
void DrawLineF(Bitmap* dst, float x1, float y1, float x2, float y2, Pixel colour, float opacity,
               int mode, bool antiAlias, const ClipRect* clip = nullptr);

// One line of many drawn in their order.
struct LineF {
  float x1, y1, x2, y2;
};

// The lines in their order, each as DrawLineF draws it: the pixels are those of drawing them one
// by one. A run of anti-aliased lines down one column between whole pixels (a graph's overview
// draws thousands where many records share a column) is worked out pixel by pixel and each pixel
// blended at most a few times, where the colour at full coverage sets a pixel whatever it was.
void DrawLinesF(Bitmap* dst, const LineF* lines, int n, Pixel colour, float opacity, int mode,
                bool antiAlias, const ClipRect* clip = nullptr);

// Filled circle: pixels whose centre lies within radius of (cx, cy); anti-aliased at the rim.
void FillDisc(Bitmap* dst, float cx, float cy, float radius, Pixel colour, float opacity, int mode,
              bool antiAlias, const ClipRect* clip = nullptr);

// Filled rectangle (x, y, w, h) with quarter-circle corners of the radius (limited to half the
// shorter side; 0 gives square corners), anti-aliased at the corners when asked. The corners are
// centred on the pixel centres radius pixels in from the edges. Every pixel is blended once, so
// a translucent colour is as strong in the corners as in the middle.
void FillRoundedRect(Bitmap* dst, int x, int y, int w, int h, int radius, Pixel colour,
                     float opacity, int mode, bool antiAlias, const ClipRect* clip = nullptr);

// Outline of the rectangle (x, y, w, h) with quarter-circle corners of the radius (limited to half
// the shorter side; 0 gives square corners).
void DrawRoundedRectOutline(Bitmap* dst, float x, float y, float w, float h, int radius,
                            Pixel colour, float opacity, int mode, bool antiAlias,
                            const ClipRect* clip = nullptr);

}  // namespace kvimg
