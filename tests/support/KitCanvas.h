#pragma once
// A headless editor without a plug-in, for drawing style entries into its back buffer: the
// buffer starts cleared to a backdrop colour and every drawing runs with a given area to paint.
#include <functional>

#include "framework/graphics/IGraphicsHeadless.h"
#include "platform/imaging/PixelWord.h"

struct KitCanvas {
  KitCanvas(int w, int h, kvimg::Pixel backdrop = kvimg::MakeWord(255, 0, 0, 0))
      : graphics(nullptr, w, h) {
    graphics.CreateDrawBitmaps();
    Clear(backdrop);
  }

  void Clear(kvimg::Pixel backdrop) {
    kvimg::Bitmap* b = graphics.GetDrawBitmap();
    for (int y = 0; y < b->Height(); ++y)
      for (int x = 0; x < b->Width(); ++x) b->Row(y)[x] = backdrop;
  }

  // Runs draw with area as the area being painted (the whole buffer by default).
  void Paint(const std::function<void(IGraphics*)>& draw, IRECT area = IRECT()) {
    if (area.Empty()) area = IRECT(0, 0, graphics.Width(), graphics.Height());
    graphics.mDrawRECT = area;
    draw(&graphics);
  }

  kvimg::Pixel At(int x, int y) const { return graphics.GetDrawBitmap()->At(x, y); }
  const kvimg::Bitmap& Buffer() const { return *graphics.GetDrawBitmap(); }

  IGraphicsHeadless graphics;
};
