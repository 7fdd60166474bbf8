#pragma once
// The editor's three caches: loaded images and scaled copies keyed by resource ID, fonts keyed
// by size, orientation, style and face name. Each has a recursive mutex held only for a lookup
// or an insertion; the expensive work (loading, scaling, making fonts) runs outside it.
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "framework/graphics/IGraphicsStructs.h"

struct BitmapStorage {
  struct BitmapKey {
    int mID = 0;
    std::unique_ptr<kvimg::Bitmap> mBitmap;
  };

  // The first bitmap stored under the ID, or null.
  kvimg::Bitmap* Find(int id) {
    std::lock_guard<std::recursive_mutex> lock(mLock);
    for (const BitmapKey& k : mKeys)
      if (k.mID == id && k.mBitmap) return k.mBitmap.get();
    return nullptr;
  }
  kvimg::Bitmap* Add(int id, std::unique_ptr<kvimg::Bitmap> bitmap) {
    std::lock_guard<std::recursive_mutex> lock(mLock);
    mKeys.push_back({id, std::move(bitmap)});
    return mKeys.back().mBitmap.get();
  }
  // Deletes every bitmap (main thread only, no lock: see the editor's purge).
  void Clear() { mKeys.clear(); }
  int Count() {
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return static_cast<int>(mKeys.size());
  }

  std::vector<BitmapKey> mKeys;
  std::recursive_mutex mLock;
};

struct FontStorage {
  struct FontKey {
    int mSize = 0;
    int mOrientation = 0;
    int mStyle = 0;
    char mFace[IText::kFontNameBytes] = {};
    std::unique_ptr<kvimg::Font> mFont;
  };

  kvimg::Font* Find(const IText& t) {
    std::lock_guard<std::recursive_mutex> lock(mLock);
    for (const FontKey& k : mKeys)
      if (k.mSize == t.mSize && k.mOrientation == t.mOrientation && k.mStyle == t.mStyle &&
          std::strncmp(k.mFace, t.mFontName, IText::kFontNameBytes) == 0 && k.mFont)
        return k.mFont.get();
    return nullptr;
  }
  kvimg::Font* Add(const IText& t, std::unique_ptr<kvimg::Font> font) {
    std::lock_guard<std::recursive_mutex> lock(mLock);
    FontKey k;
    k.mSize = t.mSize;
    k.mOrientation = t.mOrientation;
    k.mStyle = t.mStyle;
    std::memcpy(k.mFace, t.mFontName, strnlen(t.mFontName, IText::kFontNameBytes - 1));
    k.mFont = std::move(font);
    mKeys.push_back(std::move(k));
    return mKeys.back().mFont.get();
  }
  void Clear() { mKeys.clear(); }
  int Count() {
    std::lock_guard<std::recursive_mutex> lock(mLock);
    return static_cast<int>(mKeys.size());
  }

  std::vector<FontKey> mKeys;
  std::recursive_mutex mLock;
};
