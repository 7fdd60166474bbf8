/*
 * Turns clicks and typed text into a packed colour and paints it. Changes pass through SetColor,
 * which masks the value and hands it on in normalized form; drawing and clicks read it back
 * through Color, so the control keeps no copy of its own. Sizes are derived from unscaled base
 * fields into the ones that Draw and the text entry use.
 */
#include "controls/pickers/IColorPicker1.h"

#include <cstdio>

#include "controls/kit/ControlRect.h"
#include "framework/graphics/IGraphics.h"
#include "framework/plug/IParam.h"
#include "framework/plug/IPlugBase.h"

namespace {

constexpr int kMaxColor = 0xFFFFFF;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Subtracting from all ones flips each bit, so no borrow crosses between channels: 0x102030 gives
// 0xEFDFCF, and a second call restores 0x102030.
int Inverse(int rgb) { return kMaxColor - (rgb & kMaxColor); }

}  // namespace

bool ParseHexColorEntry(const char* text, int* rgb) {
  if (!text || text[0] != '#') return false;
  int value = 0;
  for (int i = 1; i < IColorPicker1::kEntryLength; ++i) {
    const int d = HexDigit(text[i]);  // the terminator is no digit, so a short text stops here
    if (d < 0) return false;
    // Six digits reach at most 0xFFFFFF, so the int cannot overflow. "#0000FF" stays 0 for four
    // digits, then gives 15 and 15 * 16 + 15 = 255.
    value = value * 16 + d;
  }
  if (text[IColorPicker1::kEntryLength] != '\0') return false;
  *rgb = value;
  return true;
}

IColorPicker1::IColorPicker1(IPlugBase* plug, IRECT rect, int paramIdx, IText entryStyle,
                             IText captionStyle, const char* caption, int /*unused*/,
                             int cornerRadius)
    : IControl(plug, kvctl::ResizeRuleOf(rect), paramIdx),
      mColorParamIdx(paramIdx),
      mCornerRadiusBase(cornerRadius),
      mCaption(caption ? caption : ""),
      mCaptionTextBase(captionStyle),
      mEntryTextBase(entryStyle),
      mTextRect(mRECT) {
  mMaxEntryLength = kEntryLength;
  ApplyScale(mScaleX, mScaleY);
}

void IColorPicker1::ApplyScale(double scaleX, double scaleY) {
  mCornerRadius = static_cast<int>(mCornerRadiusBase * scaleX);
  // Starting from the base copy keeps truncation from piling up over repeated rescaling: size 15
  // at scale 1.5 becomes 22, and at scale 1 it is 15 again.
  mCaptionText = mCaptionTextBase;
  mCaptionText.mSize = static_cast<int>(mCaptionTextBase.mSize * scaleY);
  mEntryText = mEntryTextBase;
  mEntryText.mSize = static_cast<int>(mEntryTextBase.mSize * scaleY);
}

void IColorPicker1::Rescale(double scaleX, double scaleY) {
  IResize::Rescale(scaleX, scaleY);
  SetAllRects(GetResizedRECT(this));
  mTextRect = mRECT;
  ApplyScale(scaleX, scaleY);
}

int IColorPicker1::Color() const {
  const IParam* p = mPlug ? mPlug->GetParam(mColorParamIdx) : nullptr;
  if (!p) return 0;
  const double v = p->mValue;
  // The negated test also catches NaN, which must not reach the cast to int below.
  if (!(v > 0.0)) return 0;
  return v >= kMaxColor ? kMaxColor : static_cast<int>(v);
}

void IColorPicker1::SetColor(int rgb) {
  IParam* p = mPlug ? mPlug->GetParam(mColorParamIdx) : nullptr;
  if (!p) return;
  ApplyValueFromUser(p->ToNormalized(rgb & kMaxColor));
  MarkDirty(false);
}

std::string IColorPicker1::HexText() const {
  const int c = Color();
  char text[16];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", (c >> 16) & 255, (c >> 8) & 255, c & 255);
  return text;
}

void IColorPicker1::HandleMouseDown(int /*x*/, int /*y*/, IMouseMod* mod) {
  const int c = Color();
  // Shift is tested before the right button and before the editor is needed, so a shifted right
  // click inverts the colour and opens no text entry.
  if (mod && mod->shift) {
    SetColor(Inverse(c));
    return;
  }
  IGraphics* g = GetGraphics();
  if (!g) return;
  if (mod && mod->right) {
    const std::string text = HexText();
    g->CreateTextEntry(this, &mEntryText, &mTextRect, text.c_str(), nullptr);
    return;
  }
  IColor chosen(255, (c >> 16) & 255, (c >> 8) & 255, c & 255);
  if (g->ChooseColor(&chosen, "Select Color"))
    SetColor((chosen.R << 16) + (chosen.G << 8) + chosen.B);
}

void IColorPicker1::ApplyEnteredText(const char* text) {
  int rgb = 0;
  if (ParseHexColorEntry(text, &rgb)) SetColor(rgb);
}

bool IColorPicker1::Draw(IGraphics* graphics) {
  const int c = Color();
  const IColor fill(255, (c >> 16) & 255, (c >> 8) & 255, c & 255);
  graphics->FillRoundRect(&fill, &mRECT, &mBlend, mCornerRadius, true);
  if (mDrawFrame) {
    const IColor black(255, 0, 0, 0);
    graphics->DrawRoundRect(&black, &mRECT, &mBlend, mCornerRadius, true);
  }
  const int inv = Inverse(c);
  // Set on each draw, because the inverse follows the current colour and ApplyScale overwrites
  // mCaptionText with the base style.
  mCaptionText.mColor = IColor(255, (inv >> 16) & 255, (inv >> 8) & 255, inv & 255);
  if (!mCaption.empty()) graphics->DrawTextBlock(&mCaptionText, mCaption.c_str(), &mTextRect);
  return true;
}

IRECT IColorPicker1::PaintBounds(IGraphics* /*graphics*/) {
  // The outline is stroked on the rectangle's edge: half a pixel reaches past it.
  IRECT r = mRECT;
  r.left -= 1;
  r.top -= 1;
  r.right += 1;
  r.bottom += 1;
  return r;
}
