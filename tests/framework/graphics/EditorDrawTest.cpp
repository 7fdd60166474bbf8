// The draw cycle, the idle refresh cadence, the drawing primitives of the editor, the image and
// font caches, text measuring, and the worker thread.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/imaging/Draw.h"
#include "platform/imaging/Png.h"
#include "tests/support/GfxTestPlug.h"

namespace {

int CountNonZeroIn(const kvimg::Bitmap& b, const IRECT& r) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += b.At(x, y) != 0;
  return n;
}

// Writes a strip of n stacked frames, frame i filled with grey level 10 * (i + 1), into dir.
std::string WriteStrip(const std::string& dir, const char* name, int w, int frameH, int n) {
  kvimg::MemBitmap b(w, frameH * n);
  for (int i = 0; i < n; ++i)
    kvimg::FillRect(&b, 0, i * frameH, w, frameH,
                    kvimg::MakeWord(255, 10 * (i + 1), 10 * (i + 1), 10 * (i + 1)), 1.0f,
                    kvimg::kBlendCopy);
  const std::string path = dir + name;
  kvimg::WritePng(path, b);
  return path;
}

}  // namespace

// ctest runs tests in parallel processes: each gets a folder of its own for the files it writes.
static std::string ProcessTempDir() {
  const std::string dir = ::testing::TempDir() + "kvgfx_" + std::to_string(getpid()) + "/";
  mkdir(dir.c_str(), 0700);
  return dir;
}

TEST(EditorDrawTest, EmptyListDrawsNothing) {
  EditorFixture f;
  IRECT area(0, 0, 10, 10);
  EXPECT_TRUE(f.graphics->Draw(&area));
  EXPECT_TRUE(f.graphics->mBlits.empty());
  EXPECT_FALSE(f.graphics->Tick());
}

TEST(EditorDrawTest, ControlChangedFromPlugRepaintsOnlyItsRectangle) {
  EditorFixture f;
  f.graphics->AddBackgroundPanel(&ColorBlue);
  ProbeControl* a = f.Add(IRECT(10, 10, 30, 30), 3);
  ProbeControl* b = f.Add(IRECT(100, 10, 120, 30), 0);
  ASSERT_TRUE(f.graphics->Tick());  // everything is new
  EXPECT_EQ(f.graphics->mBlits.back(), IRECT(0, 0, 200, 100));
  f.graphics->Tick();  // nothing asked for a second paint
  f.graphics->mBlits.clear();
  const int bDraws = b->mDraws;
  f.graphics->SetParamControlsFromPlug(3, 0.9, true);
  ASSERT_TRUE(f.graphics->Tick());
  ASSERT_EQ(f.graphics->mBlits.size(), 1u);
  EXPECT_EQ(f.graphics->mBlits[0], IRECT(10, 10, 30, 30));
  EXPECT_EQ(b->mDraws, bDraws);
  // The value from the plug-in asked for one more paint, then the control is clean.
  EXPECT_TRUE(f.graphics->Tick());
  EXPECT_FALSE(f.graphics->Tick());
  EXPECT_EQ(a->mDraws, 3);
}

TEST(EditorDrawTest, OverlappingCleanControlsAreRedrawnInOrder) {
  EditorFixture f;
  ProbeControl* under = f.Add(IRECT(0, 0, 50, 50));
  ProbeControl* over = f.Add(IRECT(20, 20, 70, 70));
  over->mColor = ColorGreen;
  f.graphics->Tick();
  under->MarkDirty(false);
  f.graphics->Tick();
  EXPECT_EQ(over->mDraws, 2);  // clean but overlapping: drawn again on top
  EXPECT_EQ(f.graphics->mScreen.At(30, 30), ColorWord(ColorGreen));
}

TEST(EditorDrawTest, ControlTouchingOnlyTheAreasFarEdgeIsDrawn) {
  EditorFixture f;
  ProbeControl* c = f.Add(IRECT(50, 0, 60, 10));
  f.graphics->Tick();
  const int before = c->mDraws;
  // Changed (a control that did not change is not painted again, whatever the area).
  c->MarkDirty(false);
  IRECT area(0, 0, 50, 10);  // its right edge is the control's left edge
  f.graphics->Draw(&area);
  EXPECT_EQ(c->mDraws, before + 1);
  EXPECT_EQ(CountNonZeroIn(*f.graphics->GetDrawBitmap(), IRECT(50, 0, 60, 10)), 100);
}

TEST(EditorDrawTest, HiddenAndSuppressedAreNeitherCountedNorDrawnAndStayDirty) {
  EditorFixture f;
  ProbeControl* h = f.Add(IRECT(0, 0, 10, 10));
  ProbeControl* s = f.Add(IRECT(20, 0, 30, 10));
  h->SetHidden(true);
  s->SuppressDraw(true);
  IRECT area;
  EXPECT_FALSE(f.graphics->NeedsRedraw(&area));
  IRECT all(0, 0, 200, 100);
  f.graphics->Draw(&all);
  EXPECT_EQ(h->mDraws + s->mDraws, 0);
  EXPECT_TRUE(h->mDirty);
  EXPECT_TRUE(s->mDirty);
}

TEST(EditorDrawTest, IdleRefreshOnEveryTwentyFirstCleanTick) {
  EditorFixture f;
  ProbeControl* c = f.Add(IRECT(0, 0, 10, 10));
  f.graphics->Tick();
  f.graphics->Tick();  // clean from here on
  const int idles = f.plug->mEditorIdles;
  for (int i = 0; i < 19; ++i) f.graphics->Tick();
  EXPECT_EQ(c->mIdleRefreshes, 0);
  f.graphics->Tick();
  EXPECT_EQ(c->mIdleRefreshes, 1);
  c->MarkDirty(false);
  f.graphics->Tick();  // one dirty tick restarts the count
  for (int i = 0; i < 20; ++i) f.graphics->Tick();
  EXPECT_EQ(c->mIdleRefreshes, 1);
  f.graphics->Tick();
  EXPECT_EQ(c->mIdleRefreshes, 2);
  EXPECT_EQ(f.plug->mEditorIdles - idles, 19 + 1 + 1 + 20 + 1);
}

TEST(EditorDrawTest, PrimitivesDrawExpectedPixels) {
  EditorFixture f(40, 40);
  kvimg::Bitmap* back = f.graphics->GetDrawBitmap();
  f.graphics->mDrawRECT = IRECT(0, 0, 40, 40);
  const IColor white = ColorWhite;
  IRECT r(5, 5, 15, 15);
  f.graphics->DrawRect(&white, &r, nullptr);
  EXPECT_EQ(CountNonZeroIn(*back, IRECT(0, 0, 40, 40)), 36);
  IRECT big(20, 20, 36, 30);
  f.graphics->FillRoundRect(&white, &big, nullptr, 0, false);
  EXPECT_EQ(CountNonZeroIn(*back, big), 16 * 10);
  // Outside the paint area nothing is drawn.
  f.graphics->mDrawRECT = IRECT(0, 0, 10, 10);
  IRECT outside(30, 0, 40, 10);
  f.graphics->FillRectArea(&white, &outside, nullptr);
  EXPECT_EQ(CountNonZeroIn(*back, outside), 0);
  // DrawLine takes its opacity from the colour's alpha, not the blend's weight.
  f.graphics->mDrawRECT = IRECT(0, 0, 40, 40);
  IColor halfRed(128, 255, 0, 0);
  IChannelBlend faint(0, 0.1f);
  f.graphics->DrawLine(&halfRed, 0.0f, 38.9f, 10.9f, 38.0f, &faint, false);
  EXPECT_EQ(back->At(5, 38), kvimg::MakeWord(128, 128, 0, 0));
}

TEST(EditorDrawTest, ImageFramesCachesAndFailedLoads) {
  const std::string dir = ProcessTempDir();
  WriteStrip(dir, "kv_strip5.png", 8, 20, 5);
  EditorFixture f(40, 40, dir);
  f.graphics->mBitmapScaleX = f.graphics->mBitmapScaleY = 3.0;
  IImage img = f.graphics->LoadBitmapResource(7, "kv_strip5.png", 5, false);
  ASSERT_TRUE(img.mData);
  EXPECT_EQ(img.W, 8);
  EXPECT_EQ(img.H, 100);
  EXPECT_DOUBLE_EQ(img.mScaleX, 3.0);
  // Same ID, another name: the cached pixels.
  IImage again = f.graphics->LoadBitmapResource(7, "missing.png", 5, false);
  EXPECT_EQ(again.mData, img.mData);
  EXPECT_EQ(f.graphics->mPlatformLoads, 1);
  // Frame 3 of 5 stacked frames of height 100 starts at source y 40 (grey 30).
  f.graphics->mDrawRECT = IRECT(0, 0, 40, 40);
  IRECT dest(0, 0, 8, 20);
  f.graphics->DrawBitmap(&img, &dest, 3, nullptr);
  EXPECT_EQ(f.graphics->GetDrawBitmap()->At(0, 0), kvimg::MakeWord(255, 30, 30, 30));
  for (int frame : {0, 1}) {
    IRECT d2(10, 0, 18, 20);
    f.graphics->DrawBitmap(&img, &d2, frame, nullptr);
    EXPECT_EQ(f.graphics->GetDrawBitmap()->At(10, 0), kvimg::MakeWord(255, 10, 10, 10));
  }
  // A failed load caches nothing and is tried again; drawing it draws nothing.
  IImage missing = f.graphics->LoadBitmapResource(8, "missing.png");
  EXPECT_FALSE(missing.mData);
  EXPECT_EQ(missing.W, 0);
  f.graphics->LoadBitmapResource(8, "missing.png");
  EXPECT_EQ(f.graphics->mPlatformLoads, 3);
  IRECT d3(20, 0, 30, 10);
  EXPECT_TRUE(f.graphics->DrawBitmap(&missing, &d3, 1, nullptr));
  EXPECT_EQ(CountNonZeroIn(*f.graphics->GetDrawBitmap(), d3), 0);
  // Scaled copies: cached by ID whatever the size, until purged.
  IImage half = f.graphics->GetScaledBitmap(&img, 4, 50);
  EXPECT_EQ(half.W, 4);
  EXPECT_EQ(half.N, 5);
  EXPECT_EQ(f.graphics->GetScaledBitmap(&img, 2, 25).mData, half.mData);
  f.graphics->PurgeScaledBitmaps();
  EXPECT_EQ(f.graphics->GetScaledBitmap(&img, 2, 25).W, 2);
  // Scaling an image that failed to load gives an empty image and caches nothing.
  IImage none = f.graphics->GetScaledBitmap(&missing, 4, 4);
  EXPECT_FALSE(none.mData);
  EXPECT_EQ(none.W, 0);
  EXPECT_EQ(f.graphics->mScaledImageCache.Count(), 1);
  EXPECT_FALSE(f.graphics->GetScaledBitmap(nullptr, 4, 4).mData);
  std::remove((dir + "kv_strip5.png").c_str());
}

TEST(EditorDrawTest, RegionOutsidePaintAreaDrawsNothing) {
  kvimg::MemBitmap pixels(10, 10);
  kvimg::FillRect(&pixels, 0, 0, 10, 10, kvimg::MakeWord(255, 1, 1, 1), 1.0f, kvimg::kBlendCopy);
  EditorFixture f(40, 40);
  IImage img(&pixels);
  f.graphics->mDrawRECT = IRECT(0, 0, 20, 20);
  IRECT dest(25, 25, 35, 35);
  f.graphics->DrawBitmapRegion(&img, &dest, 0, 0, nullptr);
  EXPECT_EQ(CountNonZeroIn(*f.graphics->GetDrawBitmap(), IRECT(0, 0, 40, 40)), 0);
  IRECT partly(15, 15, 25, 25);
  f.graphics->DrawBitmapRegion(&img, &partly, 0, 0, nullptr);
  EXPECT_EQ(CountNonZeroIn(*f.graphics->GetDrawBitmap(), IRECT(0, 0, 40, 40)), 25);
}

TEST(EditorDrawTest, FontsAreSharedByStylesDifferingInColourAndSizedByLineHeight) {
  EditorFixture f;
  IText a(14, ColorBlack);
  IText b(14, ColorRed);
  kvimg::Font* fa = f.graphics->CacheFont(&a);
  ASSERT_NE(fa, nullptr);
  EXPECT_EQ(f.graphics->CacheFont(&b), fa);
  EXPECT_EQ(b.mCachedFont, fa);
  EXPECT_EQ(f.graphics->mFontCache.Count(), 1);
  // The size asked for is the line height, within a pixel after the one correction.
  EXPECT_NEAR(fa->LineHeight(), 14, 1);
  IText bold(14, ColorBlack, nullptr, IText::kStyleBold);
  EXPECT_NE(f.graphics->CacheFont(&bold), fa);
  // Sizes 0 and below still give a font of height 2 or more.
  for (int size : {0, 1, -5}) {
    IText tiny(size, ColorBlack);
    kvimg::Font* font = f.graphics->CacheFont(&tiny);
    ASSERT_NE(font, nullptr) << size;
    EXPECT_GE(font->Request().height, 2);
  }
}

TEST(EditorDrawTest, MeasuringAlignsByTheStyle) {
  EditorFixture f;
  IText t(12, ColorBlack);
  IRECT probe(0, 0, 0, 0);
  t.mAlign = IText::kAlignNear;
  ASSERT_TRUE(f.graphics->MeasureTextBlock(&t, "Loudness", &probe));
  const int w = probe.W();
  ASSERT_GT(w, 20);
  EXPECT_EQ(probe.H(), t.mCachedFont->LineHeight());
  struct Case {
    int align;
    IRECT expected;
  };
  const Case cases[] = {{IText::kAlignNear, IRECT(10, 0, 10 + w, 0)},
                        {IText::kAlignCenter, IRECT(35 - w / 2, 0, 35 - w / 2 + w, 0)},
                        {IText::kAlignFar, IRECT(60 - w, 0, 60, 0)},
                        {7, IRECT(60 - w, 0, 60, 0)}};
  for (const Case& c : cases) {
    t.mAlign = c.align;
    IRECT r(10, 0, 60, 20);
    f.graphics->MeasureTextBlock(&t, "Loudness", &r);
    EXPECT_EQ(r.left, c.expected.left) << c.align;
    EXPECT_EQ(r.right, c.expected.right) << c.align;
    EXPECT_EQ(r.bottom, probe.H());
  }
  IRECT r(0, 0, 10, 10);
  EXPECT_TRUE(f.graphics->DrawTextBlock(&t, "", &r));
  EXPECT_TRUE(f.graphics->DrawTextBlock(&t, nullptr, &r));
  EXPECT_EQ(r, IRECT(0, 0, 10, 10));
}

TEST(EditorDrawTest, TextIsDrawnWithinPaintAreaAndAlignsRight) {
  EditorFixture f(120, 30);
  f.graphics->mDrawRECT = IRECT(0, 0, 120, 30);
  IText t(14, ColorWhite);
  t.mAlign = 2;
  IRECT r(0, 0, 120, 30);
  ASSERT_TRUE(f.graphics->DrawTextBlock(&t, "88", &r));
  kvimg::Bitmap* back = f.graphics->GetDrawBitmap();
  EXPECT_EQ(CountNonZeroIn(*back, IRECT(0, 0, 60, 30)), 0);
  EXPECT_GT(CountNonZeroIn(*back, IRECT(90, 0, 120, 30)), 20);
  // Clipped to the paint area.
  EditorFixture g(120, 30);
  g.graphics->mDrawRECT = IRECT(0, 0, 110, 30);
  g.graphics->DrawTextBlock(&t, "88", &r);
  EXPECT_EQ(CountNonZeroIn(*g.graphics->GetDrawBitmap(), IRECT(110, 0, 120, 30)), 0);
  // A style without a face name gets no font and draws nothing.
  IText noFace(12, ColorWhite);
  noFace.SetFontName("");
  EXPECT_FALSE(g.graphics->DrawTextBlock(&noFace, "x", &r));
}

TEST(EditorWorkerTest, TicksAndStopsBeforeThePlugInGoes) {
  auto* plug = new GfxTestPlug();
  auto* g = new IGraphicsHeadless(plug, 10, 10, 60);
  plug->BindEditor(g);
  // Nothing runs before the owner starts the worker, once both objects are whole.
  EXPECT_FALSE(g->IdleThreadRunning());
  g->StartIdleThread();
  EXPECT_TRUE(g->IdleThreadRunning());
  for (int i = 0; i < 200 && plug->mIdleThreadTicks.load() < 2; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GE(plug->mIdleThreadTicks.load(), 2);
  g->StopIdleThread();
  EXPECT_FALSE(g->IdleThreadRunning());
  const int ticks = plug->mIdleThreadTicks.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(plug->mIdleThreadTicks.load(), ticks);
  g->StopIdleThread();  // idempotent
  delete plug;          // deletes the editor; under the sanitizers nothing touches freed memory
}

TEST(EditorWorkerTest, FpsDefaultsTo25) {
  GfxTestPlug plug;
  IGraphicsHeadless a(&plug, 10, 10, 0);
  IGraphicsHeadless b(&plug, 10, 10, -3);
  IGraphicsHeadless c(&plug, 10, 10, 60);
  EXPECT_EQ(a.mFPS, 25);
  EXPECT_EQ(b.mFPS, 25);
  EXPECT_EQ(c.mFPS, 60);
  a.StopIdleThread();
  b.StopIdleThread();
  c.StopIdleThread();
}
