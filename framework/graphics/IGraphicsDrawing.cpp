// The drawing side of the editor: image and font caches, primitives and text.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "framework/graphics/IGraphics.h"
#include "platform/imaging/Draw.h"
#include "platform/imaging/Font.h"

namespace {
// Font heights below this are raised to it.
constexpr int kMinFontHeight = 2;
}  // namespace

kvimg::ClipRect IGraphics::DrawClip() const {
  return kvimg::ClipRect{mDrawRECT.left, mDrawRECT.top, mDrawRECT.right, mDrawRECT.bottom};
}

// ---------------------------------------------------------------------------------------------
// Images

IImage IGraphics::LoadBitmapResource(int id, const char* name, int nStates, bool framesSideBySide) {
  IImage img;
  img.N = nStates;
  img.mFramesSideBySide = framesSideBySide;
  img.mID = id;
  img.mScaleX = mBitmapScaleX;
  img.mScaleY = mBitmapScaleY;
  kvimg::Bitmap* bitmap = mImageCache.Find(id);
  if (!bitmap) {
    std::unique_ptr<kvimg::Bitmap> loaded = LoadPlatformBitmap(id, name ? name : "");
    // A failed load caches nothing, so a later call tries again.
    if (!loaded || loaded->IsEmpty()) return img;
    bitmap = mImageCache.Add(id, std::move(loaded));
  }
  img.W = bitmap->Width();
  img.H = bitmap->Height();
  img.mData = bitmap;
  return img;
}

IImage IGraphics::GetScaledBitmap(const IImage* source, int width, int height) {
  IImage img;
  if (!source) return img;
  img.N = source->N;
  img.mFramesSideBySide = source->mFramesSideBySide;
  img.mID = source->mID;
  img.mScaleX = mBitmapScaleX;
  img.mScaleY = mBitmapScaleY;
  kvimg::Bitmap* bitmap = mScaledImageCache.Find(source->mID);
  if (!bitmap) {
    // An image that failed to load has nothing to scale: an empty image, nothing cached.
    if (!source->mData || source->mData->IsEmpty() || width <= 0 || height <= 0) return img;
    auto scaled = std::make_unique<kvimg::MemBitmap>(width, height, 4);
    // Area averaging: the images are stored larger than they are shown, and a shrink that
    // reads only a few pixels per pixel drawn breaks their thin strokes apart.
    if (scaled->IsEmpty()) return img;
    if (width == source->W && height == source->H) {
      // At its stored size (the GUI scale of the images' resolution) the mean of each pixel's
      // area is the pixel: a copy.
      kvimg::Blit(scaled.get(), source->mData, 0, 0, 0, 0, width, height, 1.0f, kvimg::kBlendCopy);
    } else {
      kvimg::StretchBlit(scaled.get(), source->mData, 0, 0, width, height, 0.0f, 0.0f,
                         static_cast<float>(source->W), static_cast<float>(source->H), 1.0f,
                         kvimg::kFilterArea | kvimg::kBlendCopy);
    }
    bitmap = mScaledImageCache.Add(source->mID, std::move(scaled));
  }
  img.W = bitmap->Width();
  img.H = bitmap->Height();
  img.mData = bitmap;
  return img;
}

void IGraphics::PurgeScaledBitmaps() { mScaledImageCache.Clear(); }

// ---------------------------------------------------------------------------------------------
// Fonts

kvimg::Font* IGraphics::CacheFont(IText* t) {
  if (!t) return nullptr;
  if (kvimg::Font* found = mFontCache.Find(*t)) {
    t->mCachedFont = found;
    return found;
  }
  kvimg::FontRequest req;
  req.face = std::string(t->mFontName, strnlen(t->mFontName, IText::kFontNameBytes));
  req.bold = t->mStyle == IText::kStyleBold;
  req.italic = t->mStyle == IText::kStyleItalic;
  // Quality 0 (the system's default) is fixed to anti-aliased so pictures are repeatable.
  req.antiAlias = t->mQuality == IText::kQualityDefault ||
                  t->mQuality == IText::kQualityAntiAliased ||
                  t->mQuality == IText::kQualityClearType;
  req.orientation = t->mOrientation * 10;
  const int wanted = std::max(t->mSize, kMinFontHeight);
  req.height = wanted;
  std::unique_ptr<kvimg::Font> font = kvimg::Font::Create(req);
  if (!font) return nullptr;
  // The size asked for is a line height: make the font once more at the height that gives it.
  // A font that reports no line height keeps its first size.
  const int lineHeight = font->LineHeight();
  if (lineHeight > 0 && lineHeight != wanted) {
    const double h = static_cast<double>(wanted) * wanted / lineHeight + 0.5;
    req.height = std::max(static_cast<int>(h), kMinFontHeight);
    if (auto second = kvimg::Font::Create(req)) font = std::move(second);
  }
  kvimg::Font* stored = mFontCache.Add(*t, std::move(font));
  t->mCachedFont = stored;
  return stored;
}

// ---------------------------------------------------------------------------------------------
// Primitives

bool IGraphics::DrawBitmap(IImage* image, IRECT* dest, int frame, IChannelBlend* blend) {
  if (!image || !dest) return true;
  int srcX = 0, srcY = 0;
  if (image->N >= 2 && frame >= 2) {
    const int s = image->mFramesSideBySide ? image->W : image->H;
    const int offset = static_cast<int>(static_cast<double>(frame - 1) * s / image->N + 0.5);
    (image->mFramesSideBySide ? srcX : srcY) = offset;
  }
  return DrawBitmapRegion(image, dest, srcX, srcY, blend);
}

bool IGraphics::DrawBitmapRegion(IImage* image, IRECT* dest, int srcX, int srcY,
                                 IChannelBlend* blend) {
  if (!image || !dest || !image->mData || !mDrawBitmap) return true;
  const IRECT r = dest->Intersect(mDrawRECT);
  if (r.W() <= 0 || r.H() <= 0) return true;
  const kvimg::ClipRect clip = DrawClip();
  kvimg::Blit(mDrawBitmap.get(), image->mData, r.left, r.top, srcX + r.left - dest->left,
              srcY + r.top - dest->top, r.W(), r.H(), BlendOpacity(blend), BlendModeWord(blend),
              &clip);
  return true;
}

bool IGraphics::FillRectArea(const IColor* colour, const IRECT* rect, const IChannelBlend* blend) {
  if (!colour || !rect || !mDrawBitmap) return true;
  const kvimg::ClipRect clip = DrawClip();
  kvimg::FillRect(mDrawBitmap.get(), rect->left, rect->top, rect->W(), rect->H(),
                  ColorWord(*colour), BlendOpacity(blend), BlendModeWord(blend), &clip);
  return true;
}

bool IGraphics::DrawRect(const IColor* colour, const IRECT* r, const IChannelBlend* blend) {
  if (!colour || !r || !mDrawBitmap) return true;
  const kvimg::ClipRect clip = DrawClip();
  const kvimg::Pixel word = ColorWord(*colour);
  const float op = BlendOpacity(blend);
  const int mode = BlendModeWord(blend);
  kvimg::Bitmap* b = mDrawBitmap.get();
  kvimg::FillRect(b, r->left, r->top, r->W(), 1, word, op, mode, &clip);
  kvimg::FillRect(b, r->left, r->bottom - 1, r->W(), 1, word, op, mode, &clip);
  kvimg::FillRect(b, r->left, r->top + 1, 1, r->H() - 2, word, op, mode, &clip);
  kvimg::FillRect(b, r->right - 1, r->top + 1, 1, r->H() - 2, word, op, mode, &clip);
  return true;
}

bool IGraphics::FillRoundRect(const IColor* colour, const IRECT* r, const IChannelBlend* blend,
                              int radius, bool antiAlias) {
  if (!colour || !r || !mDrawBitmap) return true;
  const kvimg::ClipRect clip = DrawClip();
  kvimg::FillRoundedRect(mDrawBitmap.get(), r->left, r->top, r->W(), r->H(), radius,
                         ColorWord(*colour), BlendOpacity(blend), BlendModeWord(blend), antiAlias,
                         &clip);
  return true;
}

bool IGraphics::DrawRoundRect(const IColor* colour, const IRECT* r, const IChannelBlend* blend,
                              int radius, bool antiAlias) {
  if (!colour || !r || !mDrawBitmap) return true;
  const kvimg::ClipRect clip = DrawClip();
  kvimg::DrawRoundedRectOutline(mDrawBitmap.get(), static_cast<float>(r->left),
                                static_cast<float>(r->top), static_cast<float>(r->W()),
                                static_cast<float>(r->H()), radius, ColorWord(*colour),
                                BlendOpacity(blend), BlendModeWord(blend), antiAlias, &clip);
  return true;
}

bool IGraphics::DrawLine(const IColor* colour, float x1, float y1, float x2, float y2,
                         const IChannelBlend* blend, bool antiAlias) {
  if (!colour || !mDrawBitmap) return true;
  // Coordinates far outside any editor are cut first, so the integer conversion is defined.
  auto cut = [](float v) { return static_cast<int>(std::clamp(v, -1.0e6f, 1.0e6f)); };
  const kvimg::ClipRect clip = DrawClip();
  // The opacity is the colour's alpha; the colour word itself is then drawn opaque, so the
  // alpha is not applied twice.
  IColor opaque = *colour;
  opaque.A = 255;
  const int ax = cut(x1), ay = cut(y1), bx = cut(x2), by = cut(y2);
  const float opacity = static_cast<float>(std::clamp(colour->A, 0, 255)) / 255.0f;
  // An axis-parallel line (with or without anti-aliasing the same pixels: every pixel from one
  // end to the other, both included) is the one-pixel rectangle it covers, filled a row at a
  // time rather than plotted pixel by pixel: grid lines span the whole graph.
  if (ax == bx || ay == by) {
    kvimg::FillRect(mDrawBitmap.get(), std::min(ax, bx), std::min(ay, by), std::abs(bx - ax) + 1,
                    std::abs(by - ay) + 1, ColorWord(opaque), opacity, BlendModeWord(blend),
                    &clip);
    return true;
  }
  kvimg::DrawLine(mDrawBitmap.get(), ax, ay, bx, by, ColorWord(opaque), opacity,
                  BlendModeWord(blend), antiAlias, &clip);
  return true;
}

bool IGraphics::DrawLineF(const IColor* colour, float x1, float y1, float x2, float y2,
                          const IChannelBlend* blend, bool antiAlias) {
  if (!colour || !mDrawBitmap) return true;
  const kvimg::ClipRect clip = DrawClip();
  kvimg::DrawLineF(mDrawBitmap.get(), x1, y1, x2, y2, ColorWord(*colour), BlendOpacity(blend),
                   BlendModeWord(blend), antiAlias, &clip);
  return true;
}

bool IGraphics::DrawLinesF(const IColor* colour, const std::vector<kvimg::LineF>& lines,
                           const IChannelBlend* blend, bool antiAlias) {
  if (!colour || !mDrawBitmap) return true;
  const kvimg::ClipRect clip = DrawClip();
  kvimg::DrawLinesF(mDrawBitmap.get(), lines.data(), static_cast<int>(lines.size()),
                    ColorWord(*colour), BlendOpacity(blend), BlendModeWord(blend), antiAlias, &clip);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Text

bool IGraphics::DrawTextBlock(IText* t, const char* str, IRECT* rect, bool measure) {
  if (!str || !*str) return true;
  if (!t || !rect) return false;
  if (mTextLog && !measure) mTextLog->push_back({str, *rect, t->mColor, *t});
  kvimg::Font* font = t->mCachedFont ? t->mCachedFont : CacheFont(t);
  if (!font) return false;
  font->SetTextColour(ColorWord(t->mColor));
  int flags = kvimg::kTextNoClip;
  if (t->mAlign == IText::kAlignCenter)
    flags |= kvimg::kTextHCenter;
  else if (t->mAlign != IText::kAlignNear)
    flags |= kvimg::kTextRight;
  if (t->mVAlign == IText::kVAlignMiddle)
    flags |= kvimg::kTextVCenter;
  else if (t->mVAlign == IText::kVAlignBottom)
    flags |= kvimg::kTextBottom;
  if (t->mColor.A < 255) flags |= kvimg::kTextUseAlpha;
  if (measure) {
    kvimg::TextRect zero;
    font->DrawString(nullptr, str, -1, &zero, flags | kvimg::kTextMeasure);
    const int w = zero.right, h = zero.bottom;
    if (t->mAlign == IText::kAlignNear) {
      rect->right = rect->left + w;
    } else if (t->mAlign == IText::kAlignCenter) {
      const int c = static_cast<int>((rect->left + rect->right) * 0.5);
      rect->left = c - w / 2;
      rect->right = rect->left + w;
    } else {
      rect->left = rect->right - w;
    }
    rect->bottom = rect->top + h;
    return true;
  }
  if (!mDrawBitmap) return true;
  kvimg::TextRect r{rect->left, rect->top, rect->right, rect->bottom};
  const kvimg::ClipRect clip = DrawClip();
  font->DrawString(mDrawBitmap.get(), str, -1, &r, flags, &clip);
  return true;
}

bool IGraphics::MeasureTextBlock(IText* text, const char* str, IRECT* rect) {
  return DrawTextBlock(text, str, rect, true);
}
