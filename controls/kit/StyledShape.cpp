#include "controls/kit/StyledShape.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "controls/kit/CairoHandOff.h"
#include "controls/kit/ShadowBlur.h"
#include "controls/kit/StyleSet.h"
#include "controls/kit/TextPlacement.h"
#include "framework/graphics/ControlLook.h"
#include "framework/graphics/IGraphics.h"
#include "platform/imaging/Bitmap.h"

namespace {

int Trunc(double v) { return static_cast<int>(v); }

bool IsShape(int kind) {
  return kind == kShapeRect || kind == kShapeRoundFrame || kind == kShapeRoundRect ||
         kind == kShapeRoundRectAtRect;
}

bool IsText(int kind) { return kind == kShapeText || kind == kShapeTextAtRect; }

// Half the outline width, rounded up: the margin the outline needs outside the shape.
int HalfFrame(const IShapeStyle& s) { return (s.mFrameWidth + 1) / 2; }

// The stroke width: the scaled outline, or one pixel for outlines thinner than two.
double LineWidth(const IShapeStyle& s) {
  const int lw = Trunc(s.mFrameWidth * s.mScaleY);
  return lw >= 2 ? lw : 1.0;
}

void SetSource(cairo_t* cr, const IColor& c) {
  cairo_set_source_rgba(cr, c.R / 255.0, c.G / 255.0, c.B / 255.0, c.A / 255.0);
}

// The rectangle with quarter-circle corners of radius r as one closed path (a plain rectangle
// for r = 0), so a translucent shape is blended once everywhere.
void RoundedPath(cairo_t* cr, double x0, double y0, double x1, double y1, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x1 - r, y0 + r, r, -M_PI / 2, 0.0);
  cairo_arc(cr, x1 - r, y1 - r, r, 0.0, M_PI / 2);
  cairo_arc(cr, x0 + r, y1 - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x0 + r, y0 + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// Fills the current path in fill and, when the entry has an outline, strokes it in frame.
void FillAndFrame(cairo_t* cr, const IShapeStyle& s, const IColor& fill, const IColor& frame) {
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  SetSource(cr, fill);
  if (!s.mFrameOn) {
    cairo_fill(cr);
    return;
  }
  cairo_fill_preserve(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  SetSource(cr, frame);
  cairo_set_line_width(cr, LineWidth(s));
  cairo_stroke(cr);
}

// Rectangle and rounded rectangle over the control rectangle (w x h), with the shadow first.
void RenderBox(cairo_t* cr, cairo_surface_t* surface, const IShapeStyle& s, int w, int h) {
  const double sx = s.mScaleX, sy = s.mScaleY;
  const int half = HalfFrame(s);
  const double r = s.mKind == kShapeRect ? 0.0 : Trunc(s.mCornerRadius * sx);
  if (s.mShadowOn) {
    const int ox = std::max(0, Trunc(sx * (half + s.mShadowDx)));
    const int oy = std::max(0, Trunc(sy * (half + s.mShadowDy)));
    RoundedPath(cr, ox, oy, w + ox, h + oy, r);
    FillAndFrame(cr, s, s.mShadowColor, s.mShadowColor);
    cairo_surface_flush(surface);
    BlurSurfaceEdges(&s, surface, std::max(w, h));
  }
  const int mx = std::max(0, Trunc(sx * half));
  const int my = std::max(0, Trunc(half * sy));
  RoundedPath(cr, mx, my, w + mx, h + my, r);
  FillAndFrame(cr, s, s.mFillColor, s.mFrameColor);
}

// The outline alone, inset by half its width.
void RenderRoundFrame(cairo_t* cr, const IShapeStyle& s, int w, int h) {
  const int hf = s.mFrameWidth / 2;
  const int ix = std::max(Trunc(hf * s.mScaleX), 1);
  const int iy = std::max(Trunc(hf * s.mScaleY), 1);
  SetSource(cr, s.mFrameColor);
  RoundedPath(cr, ix, iy, w - ix, h - iy, Trunc(s.mCornerRadius * s.mScaleX));
  cairo_set_line_width(cr, LineWidth(s));
  cairo_stroke(cr);
}

// A rounded rectangle at the entry's own scaled rectangle (surface coordinates); its shadow takes
// the shadow's colour with the alpha of the fill (and of the outline for the outline).
void RenderBoxAtRect(cairo_t* cr, cairo_surface_t* surface, const IShapeStyle& s, int w, int h) {
  const IRECT& q = s.mRect;
  const double r = Trunc(s.mCornerRadius * s.mScaleX);
  if (s.mShadowOn) {
    const int dxs = Trunc(s.mShadowDx * s.mScaleX), dys = Trunc(s.mShadowDy * s.mScaleY);
    RoundedPath(cr, q.left + dxs, q.top + dys, q.right + dxs, q.bottom + dys, r);
    FillAndFrame(cr, s,
                 IColor(s.mFillColor.A, s.mShadowColor.R, s.mShadowColor.G, s.mShadowColor.B),
                 IColor(s.mFrameColor.A, s.mShadowColor.R, s.mShadowColor.G, s.mShadowColor.B));
    cairo_surface_flush(surface);
    BlurSurfaceEdges(&s, surface, std::max(w, h));
  }
  RoundedPath(cr, q.left, q.top, q.right, q.bottom, r);
  FillAndFrame(cr, s, s.mFillColor, s.mFrameColor);
}

// The rectangle a text entry is placed in before its vertical placement.
IRECT TextBase(const IShapeStyle& s, const IRECT& rect) {
  if (s.mKind != kShapeTextAtRect) return rect;
  const IRECT& t = s.mTextRect;
  return IRECT(rect.left + t.left, rect.top + t.top, rect.left + t.right, rect.top + t.bottom);
}

// The band a text entry drawn at size is placed in.
IRECT TextRectOf(const IShapeStyle& s, const IRECT& rect, int size) {
  return TextBand(TextBase(s, rect), size, s.mTextVAlign);
}

// The part of the surface at dest that lies in the area being painted and in the back buffer;
// the whole surface when the shadow is blurred (the blur reads neighbouring pixels).
IRECT VisiblePart(const IShapeStyle& s, const IGraphics& g, const IRECT& dest) {
  if (s.mShadowBlur && s.mShadowOn) return dest;
  IRECT area = g.mDrawRECT;
  if (const kvimg::Bitmap* b = g.GetDrawBitmap())
    area = area.Intersect(IRECT(0, 0, b->Width(), b->Height()));
  if (dest.right <= area.left || dest.left >= area.right || dest.bottom <= area.top ||
      dest.top >= area.bottom)
    return IRECT();
  return IRECT(std::max(dest.left, area.left), std::max(dest.top, area.top),
               std::min(dest.right, area.right), std::min(dest.bottom, area.bottom));
}

// What a shape's surface is rendered from: the entry's drawing fields and the sizes of the
// control rectangle and of the surface (not where they stand: the surface is the same pixels
// wherever it is composited).
struct ShapeKey {
  int kind, cornerRadius, frameWidth, shadowDx, shadowDy;
  bool frameOn, shadowOn, shadowBlur;
  IColor fill, frame, shadow;
  double scaleX, scaleY;
  int rectLeft, rectTop, rectRight, rectBottom;  // the entry's own rectangle
  int w, h, surfaceW, surfaceH;
  bool operator==(const ShapeKey&) const = default;
};

ShapeKey KeyOf(const IShapeStyle& s, const IRECT& rect, const IRECT& dest) {
  return ShapeKey{s.mKind,       s.mCornerRadius, s.mFrameWidth, s.mShadowDx,  s.mShadowDy,
                  s.mFrameOn,    s.mShadowOn,     s.mShadowBlur, s.mFillColor, s.mFrameColor,
                  s.mShadowColor, s.mScaleX,      s.mScaleY,     s.mRect.left, s.mRect.top,
                  s.mRect.right, s.mRect.bottom,  rect.W(),      rect.H(),     dest.W(),
                  dest.H()};
}

// The rendered surfaces of the shapes drawn lately, in the editor's byte order, for the
// drawing thread: a panel is drawn again on every paint that reaches it (a meter refresh paints
// the bars' panel a dozen times a second), and rendering, clearing and converting its surface
// each time cost more than compositing it. Shapes are few; the pixels kept are bounded.
class KeptShapes {
 public:
  struct Shape {
    ShapeKey key;
    std::vector<kvimg::Pixel> pixels;  // surfaceW x surfaceH
  };

  static KeptShapes& ForThisThread() {
    thread_local KeptShapes kept;
    return kept;
  }

  // The shape's pixels for key, rendered by render into a cleared surface when not kept.
  template <class Render>
  const Shape* Find(const ShapeKey& key, Render&& render) {
    for (Shape& k : mShapes)
      if (k.key == key) return &k;
    const std::size_t w = static_cast<std::size_t>(key.surfaceW);
    const std::size_t h = static_cast<std::size_t>(key.surfaceH);
    if (key.surfaceH > kvimg::MemBitmap::kMaxSide ||
        static_cast<long>(w * h) > kvimg::MemBitmap::kMaxPixels)
      return nullptr;
    if (mPixels + w * h > kMaxPixelsKept || mShapes.size() >= kMaxShapes) {
      mShapes.clear();
      mPixels = 0;
    }
    Shape shape{key, std::vector<kvimg::Pixel>(w * h, 0u)};
    const int stride = static_cast<int>(w * sizeof(kvimg::Pixel));
    if (cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, key.surfaceW) != stride) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(shape.pixels.data()), CAIRO_FORMAT_ARGB32, key.surfaceW,
        key.surfaceH, stride);
    const bool made = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    if (made) {
      render(surface);
      ConvertCairoSurface(surface);
    }
    cairo_surface_destroy(surface);
    if (!made) return nullptr;
    mPixels += w * h;
    mShapes.push_back(std::move(shape));
    return &mShapes.back();
  }

 private:
  static constexpr std::size_t kMaxShapes = 256;
  static constexpr std::size_t kMaxPixelsKept = 16u << 20;  // 64 MB
  std::vector<Shape> mShapes;
  std::size_t mPixels = 0;
};

void RenderShape(IShapeStyle& s, cairo_surface_t* surface, const IRECT& rect) {
  cairo_t* cr = cairo_create(surface);
  const int w = rect.W(), h = rect.H();
  switch (s.mKind) {
    case kShapeRect:
    case kShapeRoundRect: RenderBox(cr, surface, s, w, h); break;
    case kShapeRoundFrame: RenderRoundFrame(cr, s, w, h); break;
    case kShapeRoundRectAtRect: RenderBoxAtRect(cr, surface, s, w, h); break;
    default: break;
  }
  cairo_destroy(cr);
}

void DrawShape(IShapeStyle& s, IGraphics& g, const IRECT& rect) {
  const IRECT dest = ShapeSurfaceRect(s, rect);
  if (dest.W() <= 0 || dest.H() <= 0) return;
  const IRECT part = VisiblePart(s, g, dest);
  if (part.W() <= 0 || part.H() <= 0) return;
  // The whole surface is rendered once and kept; a paint composites the part it reaches.
  const KeptShapes::Shape* shape = KeptShapes::ForThisThread().Find(
      KeyOf(s, rect, dest), [&](cairo_surface_t* surface) { RenderShape(s, surface, rect); });
  if (!shape) return;
  kvimg::WrapBitmap wrap(const_cast<kvimg::Pixel*>(shape->pixels.data()), dest.W(), dest.H());
  IImage image(&wrap);
  IRECT at = part;
  g.DrawBitmapRegion(&image, &at, part.left - dest.left, part.top - dest.top, nullptr);
}

}  // namespace

IRECT ShapeSurfaceRect(const IShapeStyle& s, const IRECT& rect) {
  if (s.mNoMargin) return rect;
  const int m = std::max(0, Trunc(HalfFrame(s) * s.mScaleX));
  return IRECT(rect.left - m, rect.top - m, rect.right + m + Trunc(6 * s.mShadowDx * s.mScaleX),
               rect.bottom + m + Trunc(6 * s.mShadowDy * s.mScaleY));
}

IText* SizedTextStyle(IShapeStyle* style, IGraphics* graphics, int baseSize, IText* resized) {
  IText* own = &style->mTextStyle;
  if (baseSize <= 0) return own;
  const int size = Trunc(baseSize * style->mScaleY);
  if (size == own->mSize) return own;
  *resized = *own;
  resized->mSize = size;
  resized->mCachedFont = graphics ? graphics->CacheFont(resized) : nullptr;
  return resized;
}

bool DrawStyledShape(IShapeStyle* style, IGraphics* graphics, IRECT rect, IChannelBlend*,
                     int textSize) {
  if (!style || !graphics) return true;
  if (IsShape(style->mKind)) {
    DrawShape(*style, *graphics, rect);
  } else if (IsText(style->mKind) && !style->mText.empty()) {
    IText resized;
    IText* text = SizedTextStyle(style, graphics, textSize, &resized);
    IRECT tr = TextRectOf(*style, rect, text->mSize);
    graphics->DrawTextBlock(text, style->mText.c_str(), &tr, false);
  }
  return true;
}

IRECT StyledShapePaintBounds(IShapeStyle* style, IGraphics* graphics, const IRECT& rect,
                             int textSize) {
  if (!style) return IRECT();
  if (IsShape(style->mKind)) {
    const IRECT s = ShapeSurfaceRect(*style, rect);
    return s.W() > 0 && s.H() > 0 ? s : IRECT();
  }
  if (IsText(style->mKind) && !style->mText.empty()) {
    IText resized;
    IText* text = SizedTextStyle(style, graphics, textSize, &resized);
    return TextInkBounds(graphics, text, style->mText.c_str(),
                         TextRectOf(*style, rect, text->mSize));
  }
  return IRECT();
}

void AddShapeLook(ControlLook* look, const IShapeStyle& s) {
  look->Add(s.mEnabled);
  look->Add(s.mKind);
  look->Add(s.mFillColor);
  look->Add(s.mCornerRadius);
  look->Add(s.mFrameOn);
  look->Add(s.mFrameColor);
  look->Add(s.mFrameWidth);
  look->Add(s.mShadowOn);
  look->Add(s.mShadowBlur);
  look->Add(s.mShadowColor);
  look->Add(s.mShadowDx);
  look->Add(s.mShadowDy);
  look->AddText(s.mText);
  look->Add(s.mTextVAlign);
  look->Add(s.mTextStyle);
  look->Add(s.mScaleX);
  look->Add(s.mScaleY);
  look->Add(s.mRect);
  look->Add(s.mTextRect);
  look->Add(s.mNoMargin);
}
