#include "controls/buttons/IBitmapControlExt.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/IGraphics.h"

namespace {

// The size of one frame at GUI scale 1. A frame count below 1 counts as 1 and a resolution
// scale that is not positive as 1.0, so no division goes wrong.
void FrameSize(const IImage* image, int* fw, int* fh) {
  *fw = *fh = 0;
  if (!image) return;
  const double sx = image->mScaleX > 0.0 ? image->mScaleX : 1.0;
  const double sy = image->mScaleY > 0.0 ? image->mScaleY : 1.0;
  const int n = std::max(image->N, 1);
  *fw = static_cast<int>(image->W / sx);
  *fh = static_cast<int>(image->H / sy);
  if (image->mFramesSideBySide)
    *fw /= n;
  else
    *fh /= n;
}

IRECTResize RuleAt(int x, int y, const IImage* image) {
  int fw, fh;
  FrameSize(image, &fw, &fh);
  return IRECTResize(x, y, fw, fh);
}

}  // namespace

IBitmapControlExt::IBitmapControlExt(IPlugBase* plug, int x, int y, const IImage* image,
                                     int blendMethod, int paramIdx)
    : IControl(plug, RuleAt(x, y, image), paramIdx, IChannelBlend(blendMethod)) {
  if (image) mImage = mOrigImage = *image;
}

int IBitmapControlExt::FrameForValue(double value, int frameCount) {
  if (frameCount < 2) return 1;
  const double v = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
  const int s = static_cast<int>((frameCount - 1) * v + 0.5);
  return std::min(s + 1, frameCount);
}

void IBitmapControlExt::Rescale(double scaleX, double scaleY) {
  IControl::Rescale(scaleX, scaleY);
  // The editor keeps scaled copies by resource id; an image without one (pixels wrapped by the
  // caller, id -1) would share that entry with every other such image, so it stays unscaled.
  if (!mOrigImage.mData || mOrigImage.mID < 0) return;
  IGraphics* g = GetGraphics();
  if (!g) return;
  const double ix = mOrigImage.mScaleX > 0.0 ? mOrigImage.mScaleX : 1.0;
  const double iy = mOrigImage.mScaleY > 0.0 ? mOrigImage.mScaleY : 1.0;
  const int w = static_cast<int>(static_cast<int>(mOrigImage.W / ix) * scaleX);
  const int h = static_cast<int>(static_cast<int>(mOrigImage.H / iy) * scaleY);
  IImage scaled = g->GetScaledBitmap(&mOrigImage, w, h);
  if (scaled.mData) mImage = scaled;
}

bool IBitmapControlExt::Draw(IGraphics* graphics) {
  if (!graphics || !mImage.mData || mImage.mData->IsEmpty()) return true;
  return graphics->DrawBitmap(&mImage, &mRECT, CurrentFrame(), &mBlend);
}
