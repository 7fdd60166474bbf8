/*
 * Implements the text style's construction and face change, and turns a drawing blend into the
 * mode word and opacity that the imaging layer takes.
 */
#include "framework/graphics/IGraphicsStructs.h"

#include <cstring>

#include "platform/imaging/Draw.h"

IText::IText(int size, const IColor& color, const char* fontName, int style, int align,
             int vAlign, int quality)
    : mSize(size), mColor(color), mStyle(style), mAlign(align), mVAlign(vAlign),
      mQuality(quality) {
  if (fontName) SetFontName(fontName);
}

void IText::SetFontName(const char* name) {
  std::memset(mFontName, 0, sizeof mFontName);
  // At most 31 bytes go into the zeroed 32-byte field, so a terminator remains; null leaves the
  // name empty.
  if (name) std::memcpy(mFontName, name, strnlen(name, kFontNameBytes - 1));
  mCachedFont = nullptr;  // a font made for the old face no longer fits
}

int BlendModeWord(const IChannelBlend* blend) {
  if (!blend) return kvimg::kBlendCopy | kvimg::kUseSourceAlpha;
  switch (blend->mMethod) {
    // The one mode without kUseSourceAlpha: the source replaces the target whatever its alpha.
    case IChannelBlend::kBlendClobber:
      return kvimg::kBlendCopy;
    case IChannelBlend::kBlendAdd:
      return kvimg::kBlendAdd | kvimg::kUseSourceAlpha;
    case IChannelBlend::kBlendColorDodge:
      return kvimg::kBlendDodge | kvimg::kUseSourceAlpha;
    default:
      return kvimg::kBlendCopy | kvimg::kUseSourceAlpha;
  }
}

float BlendOpacity(const IChannelBlend* blend) { return blend ? blend->mWeight : 1.0f; }
