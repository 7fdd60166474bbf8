// The editor's images as they are stored: three times their size on screen, frames stacked
// from top to bottom, every frame of a strip different from the others, the background opaque
// everywhere; and a missing image gives an empty control rather than a crash.
#include <gtest/gtest.h>

#include <string>

#include "controls/buttons/IBitmapControlExt.h"
#include "controls/buttons/ISwitchControl_Ext.h"
#include "framework/graphics/IGraphicsHeadless.h"
#include "platform/imaging/Bitmap.h"
#include "platform/imaging/PixelWord.h"
#include "platform/imaging/Png.h"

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

}  // namespace
