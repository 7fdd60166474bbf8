#pragma once
// IBitmapControlExt: one frame of an image strip (background, logo, readout LEDs, and the base
// of the image buttons and switches). A value v shows frame 1 + the nearest integer to
// v x (N - 1) of the strip's N frames. mOrigImage is the image as loaded; mImage the copy made
// for the current GUI scale by Rescale. Both are handles into the editor's caches.
#include "framework/graphics/IControl.h"

class IBitmapControlExt : public IControl {
 public:
  // The control sits at (x, y) with the size of one frame of the image at GUI scale 1 (the
  // stored size divided by the image's resolution scale). A null image gives an empty image
  // and a control of no size. The image switches bind a parameter; the plain images none.
  IBitmapControlExt(IPlugBase* plug, int x, int y, const IImage* image, int blendMethod,
                    int paramIdx = -1);

  // Stores the factors and asks the editor for the image scaled to this GUI scale. When no
  // scaled copy can be made, and for an image without resource id, the image drawn so far is
  // kept.
  void Rescale(double scaleX, double scaleY) override;
  // The frame of the value from mImage; nothing without image pixels.
  bool Draw(IGraphics* graphics) override;

  // The 1-based frame a value shows on a strip of frameCount frames: 1 for fewer than two
  // frames; values outside [0, 1] (and NaN) count as the nearest end.
  static int FrameForValue(double value, int frameCount);
  int CurrentFrame() const { return FrameForValue(mValue, mImage.N); }

  IImage mImage;
  IImage mOrigImage;
};
