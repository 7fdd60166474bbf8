#pragma once
// ControlLook: everything a control's picture is made of, as bytes: the fields its drawing
// reads, each added by value. The editor keeps the look of each control's last paint; a control
// marked dirty whose look equals it is not painted again (its pixels are the ones a paint now
// would give). Two looks are the same picture only when they hold the same bytes, so a control
// adds every field its drawing reads, and nothing it does not: a field left out is a change
// that is never painted, a field too many only costs a paint.
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "framework/graphics/IGraphicsStructs.h"

class ControlLook {
 public:
  void Clear() { mBytes.clear(); }

  // A number, a flag or a pointer (a pointer names the object, not what it holds).
  template <class T>
  void Add(const T& value) {
    static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T>,
                  "add structures field by field: their padding is not part of the look");
    AddBytes(&value, sizeof value);
  }
  void Add(const IRECT& r) {
    Add(r.left);
    Add(r.top);
    Add(r.right);
    Add(r.bottom);
  }
  void Add(const IColor& c) {
    Add(c.A);
    Add(c.R);
    Add(c.G);
    Add(c.B);
  }
  void Add(const IChannelBlend& b) {
    Add(b.mMethod);
    Add(b.mWeight);
  }
  // A text style as its font draws it (its cached font follows from the other fields).
  void Add(const IText& t) {
    AddText(t.mFontName, strnlen(t.mFontName, IText::kFontNameBytes));
    Add(t.mSize);
    Add(t.mColor);
    Add(t.mStyle);
    Add(t.mAlign);
    Add(t.mVAlign);
    Add(t.mOrientation);
    Add(t.mQuality);
  }
  // A text with its length, so that two texts side by side never read as one.
  void AddText(const char* text, std::size_t length) {
    Add(length);
    AddBytes(text, length);
  }
  void AddText(const std::string& text) { AddText(text.data(), text.size()); }
  void AddText(const char* text) { AddText(text ? text : "", text ? std::strlen(text) : 0); }

  bool operator==(const ControlLook& other) const { return mBytes == other.mBytes; }
  std::size_t Size() const { return mBytes.size(); }

 private:
  void AddBytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    mBytes.insert(mBytes.end(), b, b + n);
  }
  std::vector<unsigned char> mBytes;
};
