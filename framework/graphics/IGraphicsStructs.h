#pragma once
// The editor's value records: rectangles, colours, text styles, mouse modifiers, drawing
// blends, image handles and key codes. Plain values copied member-wise; none owns memory.
#include <algorithm>

#include "platform/imaging/Bitmap.h"
#include "platform/imaging/Font.h"
#include "platform/imaging/PixelWord.h"

// A rectangle in editor pixels, origin top left, y downwards; right and bottom exclusive.
// All four fields 0 is the empty rectangle (a rectangle with right <= left is not empty by that
// rule, it is just of no width).
struct IRECT {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  IRECT() = default;
  IRECT(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}

  bool Empty() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  int W() const { return right - left; }
  int H() const { return bottom - top; }
  bool Contains(int x, int y) const {
    return !Empty() && x >= left && x < right && y >= top && y < bottom;
  }
  // The receiver's right and bottom edges count as touching: (0, 0, 10, 10) intersects
  // (10, 0, 20, 10) but not the other way round.
  bool Intersects(const IRECT& o) const {
    return !Empty() && !o.Empty() && right >= o.left && left < o.right && bottom >= o.top &&
           top < o.bottom;
  }
  IRECT Intersect(const IRECT& o) const {
    if (!Intersects(o)) return IRECT();
    return IRECT(std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
                 std::min(bottom, o.bottom));
  }
  IRECT Union(const IRECT& o) const {
    if (Empty()) return o;
    if (o.Empty()) return *this;
    return IRECT(std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
                 std::max(bottom, o.bottom));
  }
  bool operator==(const IRECT& o) const = default;
};

// A colour of four ints 0..255, in the order alpha, red, green, blue.
struct IColor {
  int A = 255;
  int R = 0;
  int G = 0;
  int B = 0;

  IColor() = default;
  IColor(int a, int r, int g, int b) : A(a), R(r), G(g), B(b) {}
  bool operator==(const IColor& o) const = default;
};

// The imaging layer's colour word of a colour: alpha | red << 8 | green << 16 | blue << 24, each
// component's low 8 bits.
inline kvimg::Pixel ColorWord(const IColor& c) { return kvimg::MakeWord(c.A, c.R, c.G, c.B); }

inline const IColor ColorTransparent(0, 0, 0, 0);
inline const IColor ColorBlack(255, 0, 0, 0);
inline const IColor ColorGray(255, 127, 127, 127);
inline const IColor ColorWhite(255, 255, 255, 255);
inline const IColor ColorRed(255, 255, 0, 0);
inline const IColor ColorGreen(255, 0, 255, 0);
inline const IColor ColorBlue(255, 0, 0, 255);
inline const IColor ColorYellow(255, 255, 255, 0);
inline const IColor ColorOrange(255, 255, 127, 0);

// A text style.
struct IText {
  enum { kStyleNormal = 0, kStyleBold = 1, kStyleItalic = 2 };
  enum { kAlignNear = 0, kAlignCenter = 1, kAlignFar = 2 };
  enum { kVAlignTop = 0, kVAlignBottom = 2, kVAlignMiddle = 3 };
  enum { kQualityDefault = 0, kQualityNonAntiAliased = 1, kQualityAntiAliased = 2,
         kQualityClearType = 3 };
  static constexpr int kFontNameBytes = 32;

  char mFontName[kFontNameBytes] = "Verdana";
  int mSize = 12;  // the font's line height in pixels
  IColor mColor = ColorBlack;
  IColor mEntryBackground = ColorWhite;
  IColor mEntryForeground = ColorBlack;
  int mStyle = kStyleNormal;
  int mAlign = kAlignCenter;   // 0 left, 1 centre, any other right
  int mVAlign = kVAlignTop;    // 3 centre, 2 bottom, any other top
  int mOrientation = 0;        // degrees
  int mQuality = kQualityDefault;
  kvimg::Font* mCachedFont = nullptr;  // owned by the editor's font cache

  IText() = default;
  // A style with the given size, colour and face (null keeps "Verdana"); the name is cut to 31
  // bytes.
  IText(int size, const IColor& color, const char* fontName = nullptr, int style = kStyleNormal,
        int align = kAlignCenter, int vAlign = kVAlignTop, int quality = kQualityDefault);
  void SetFontName(const char* name);
};

// Mouse modifiers passed with every mouse event.
struct IMouseMod {
  bool left = false;
  bool right = false;
  bool shift = false;
  bool control = false;
  bool option = false;
  bool wheel = false;

  IMouseMod() = default;
  explicit IMouseMod(bool l, bool r = false, bool s = false, bool c = false, bool o = false)
      : left(l), right(r), shift(s), control(c), option(o) {}
};

// How a primitive combines with the back buffer.
struct IChannelBlend {
  enum EBlendMethod { kBlendNone = 0, kBlendClobber = 1, kBlendAdd = 2, kBlendColorDodge = 3 };
  int mMethod = kBlendNone;
  float mWeight = 1.0f;

  IChannelBlend() = default;
  explicit IChannelBlend(int method, float weight = 1.0f) : mMethod(method), mWeight(weight) {}
};

// The imaging layer's mode word and opacity of a blend (null: copy with source alpha, 1.0).
int BlendModeWord(const IChannelBlend* blend);
float BlendOpacity(const IChannelBlend* blend);

// A handle to an image strip; the pixels belong to the editor's caches or to whoever wrapped them.
struct IImage {
  int W = 0;
  int H = 0;
  kvimg::Bitmap* mData = nullptr;  // null when loading failed
  int N = 1;
  bool mFramesSideBySide = false;
  int mID = -1;
  double mScaleX = 1.0;
  double mScaleY = 1.0;

  IImage() = default;
  // Wraps caller-owned pixels (a cairo surface): one frame, ID -1, scale 1.0.
  explicit IImage(kvimg::Bitmap* data, int nStates = 1, bool framesSideBySide = false)
      : W(data ? data->Width() : 0), H(data ? data->Height() : 0), mData(data), N(nStates),
        mFramesSideBySide(framesSideBySide) {}
};

// The key values the back ends pass to controls.
enum KeyCode {
  KEY_SPACE = 0,
  KEY_UPARROW = 1,
  KEY_DOWNARROW = 2,
  KEY_LEFTARROW = 3,
  KEY_RIGHTARROW = 4,
  KEY_DIGIT_0 = 5,
  KEY_DIGIT_9 = 14,
  KEY_ALPHA_A = 15,
  KEY_ALPHA_Z = 40
};
