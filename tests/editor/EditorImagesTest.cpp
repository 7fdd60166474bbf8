// The editor's images as they are stored: three times their size on screen, frames stacked
// from top to bottom, every frame of a strip different from the others, the background opaque
// everywhere; and a missing image gives an empty control rather than a crash.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "controls/buttons/IBitmapControlExt.h"
#include "controls/buttons/ISwitchControl_Ext.h"
#include "framework/graphics/IGraphicsHeadless.h"
#include "platform/imaging/Bitmap.h"
#include "platform/imaging/PixelWord.h"
#include "platform/imaging/Png.h"
#include "tests/plugin/MeterTestUtil.h"

namespace {

struct StoredImage {
  const char* file;
  int frames;
};
const StoredImage kImages[] = {
    {"logo.png", 1},        {"full_compact_state.png", 2}, {"trans_sync.png", 2},
    {"write.png", 2},       {"meter_graph.png", 2},        {"settings.png", 2},
    {"save_log.png", 2},    {"save_rec.png", 2},           {"reset.png", 2},
    {"play.png", 2},        {"readoutLED.png", 4},         {"scroll.png", 2},
    {"bg.png", 1},
};

// Mean difference, as a share of full scale, allowed between an image drawn shrunk and the 300 %
// picture shrunk by a box filter (the two differ where the layout rounds sizes).
constexpr double kShrinkTolerance = 0.012;

std::string PathOf(const char* file) { return std::string(KV_RESOURCE_DIR) + "/" + file; }

bool FramesEqual(const kvimg::Bitmap& b, int frameH, int i, int j) {
  for (int y = 0; y < frameH; ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.At(x, i * frameH + y) != b.At(x, j * frameH + y)) return false;
  return true;
}

TEST(EditorImages, EachIsStoredAtThreeTimesItsSizeWithDistinctStackedFrames) {
  for (const StoredImage& image : kImages) {
    auto b = kvimg::LoadPng(PathOf(image.file));
    ASSERT_NE(b, nullptr) << image.file;
    ASSERT_EQ(b->Height() % image.frames, 0) << image.file;
    const int frameH = b->Height() / image.frames;
    EXPECT_EQ(b->Width() % 3, 0) << image.file;
    EXPECT_EQ(frameH % 3, 0) << image.file;
    for (int i = 0; i < image.frames; ++i)
      for (int j = i + 1; j < image.frames; ++j)
        EXPECT_FALSE(FramesEqual(*b, frameH, i, j)) << image.file << " frames " << i + 1 << ", "
                                                    << j + 1;
  }
}

TEST(EditorImages, TheBackgroundCoversTheWholeEditorOpaquely) {
  auto b = kvimg::LoadPng(PathOf("bg.png"));
  ASSERT_NE(b, nullptr);
  // At least the 832 x 446 editor, so that nothing beneath shows at any scale.
  EXPECT_GE(b->Width(), 832 * 3);
  EXPECT_GE(b->Height(), 446 * 3);
  long seeThrough = 0;
  for (int y = 0; y < b->Height(); ++y)
    for (int x = 0; x < b->Width(); ++x) seeThrough += kvimg::WordA(b->At(x, y)) != 255;
  EXPECT_EQ(seeThrough, 0);
}

TEST(EditorImages, AMissingImageGivesAnEmptyControlAndTheEditorStillDraws) {
  IGraphicsHeadless g(nullptr, 100, 60, 0, "/nonexistent-folder");
  g.CreateDrawBitmaps();
  g.mBitmapScaleX = g.mBitmapScaleY = 3.0;
  const IImage missing = g.LoadBitmapResource(109, "resources/img/play.png", 2);
  EXPECT_EQ(missing.mData, nullptr);
  auto* sw = new ISwitchControl_Ext(nullptr, 10, 20, -1, &missing);
  g.AppendControl(sw);
  g.RescaleControls(832, 446, 2.0, 2.0);
  EXPECT_EQ(sw->mRECT.W(), 0);
  EXPECT_EQ(sw->mRECT.H(), 0);
  IRECT all(0, 0, 100, 60);
  EXPECT_TRUE(g.Draw(&all));
  IMouseMod mod(true);
  g.HandleMouseDown(20, 40, &mod);  // where the switch would be: nothing is hit
  EXPECT_EQ(sw->mValue, 0.0);
}

// The meter view's back buffer at the GUI scale of the display text, painted whole.
struct Painted {
  std::unique_ptr<metertest::HostedMeter> meter;
  IGraphics* g = nullptr;
};
Painted PaintAt(const char* scale) {
  Painted p;
  p.meter = metertest::MakeHostedMeter();
  p.meter->OnEditorOpened();
  p.g = p.meter->Editor();
  metertest::SetParam(*p.meter, kGUIScale, metertest::TextIndex(kGUIScale, scale));
  p.g->SetParamControlsFromPlug(kGUIScale, metertest::TextIndex(kGUIScale, scale), false);
  p.meter->OnEditorIdle();
  p.g->MarkAllControlsDirty(false);
  IRECT all(0, 0, p.g->Width(), p.g->Height());
  p.g->Draw(&all);
  return p;
}

// The mean of the n x n block of b whose top left pixel is (x0, y0), one channel.
double BoxMean(const kvimg::Bitmap& b, int x0, int y0, int n, int shift) {
  double sum = 0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) sum += (b.At(x0 + i, y0 + j) >> shift) & 0xFF;
  return sum / (n * n);
}

// The mean difference of the pixels of r in small from the area of big at (bigX, bigY) shrunk
// n:1 by a box filter, as a share of full scale.
double DifferenceFromBoxShrink(const kvimg::Bitmap& small, const IRECT& r, const kvimg::Bitmap& big,
                               int bigX, int bigY, int n) {
  double sum = 0;
  long count = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      for (int shift : {8, 16, 24}) {
        const double shrunk =
            BoxMean(big, bigX + n * (x - r.left), bigY + n * (y - r.top), n, shift);
        sum += std::fabs(((small.At(x, y) >> shift) & 0xFF) - shrunk);
        ++count;
      }
  return count ? sum / count / 255.0 : 0.0;
}

TEST(EditorImages, ShrunkImagesLookLikeTheLargestPictureShrunkByABoxFilter) {
  // The images are stored at three times their size: at 50 % and 75 % every pixel of the logo
  // and the tool bar icons is the mean of the pixels it covers in the 300 % picture, so thin
  // strokes keep their weight instead of breaking apart. A copy that samples a few pixels of
  // each area differs by 2 % and more.
  metertest::UseTempSettingsRoot();
  const Painted big = PaintAt("300%");
  struct Scale {
    const char* text;
    int shrink;
  };
  for (const Scale s : {Scale{"50%", 6}, Scale{"75%", 4}}) {
    const Painted small = PaintAt(s.text);
    int images = 0;
    for (int i = 0; i < small.g->NControls(); ++i) {
      IControl* c = small.g->GetControl(i);
      // Images of the header and tool bar, not the background under everything.
      if (!dynamic_cast<IBitmapControlExt*>(c) || c->mHide || c->mRECT.W() <= 0 ||
          c->mRECT.W() >= small.g->Width() || c->mRECT.bottom > small.g->Height() / 8)
        continue;
      ++images;
      // The same control in the 300 % picture: the layout rounds positions at each scale.
      const IRECT& at = big.g->GetControl(i)->mRECT;
      const double d = DifferenceFromBoxShrink(*small.g->GetDrawBitmap(), c->mRECT,
                                               *big.g->GetDrawBitmap(), at.left, at.top, s.shrink);
      EXPECT_LT(d, kShrinkTolerance) << s.text << ", image control " << i << " at ("
                                     << c->mRECT.left << ", " << c->mRECT.top << ")";
    }
    EXPECT_GE(images, 8) << s.text;
  }
}

}  // namespace
