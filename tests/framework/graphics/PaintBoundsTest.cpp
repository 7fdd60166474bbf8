// Repaints by paint bounds: a control that draws beyond its rectangle is repainted, clipped and
// cleared by its bounds, so a repaint of part of the editor gives the pixels of a whole paint.
#include <gtest/gtest.h>

#include "framework/graphics/IPanelControl.h"
#include "tests/support/GfxTestPlug.h"

namespace {

// A translucent box that casts a shadow of mReach pixels to the right and below while its
// value is 1 (a pressed key), and reaches no further than its rectangle otherwise.
class ShadowControl : public IControl {
 public:
  ShadowControl(IPlugBase* plug, IRECT r, int reach)
      : IControl(plug, IRECTResize(r.left, r.top, r.W(), r.H())), mReach(reach) {}
  bool Draw(IGraphics* g) override {
    if (mValue > 0.5) {
      const IColor shadow(128, 0, 0, 0);
      IRECT s(mRECT.left + mReach, mRECT.top + mReach, mRECT.right + mReach, mRECT.bottom + mReach);
      g->FillRectArea(&shadow, &s);
    }
    const IColor fill(160, 200, 60, 40);
    g->FillRectArea(&fill, &mRECT);
    return true;
  }
  IRECT PaintBounds(IGraphics*) override {
    if (mValue <= 0.5) return mRECT;
    return IRECT(mRECT.left, mRECT.top, mRECT.right + mReach, mRECT.bottom + mReach);
  }
  int mReach;
};

struct Scene {
  Scene() {
    const IColor bg(255, 30, 32, 36);
    f.graphics->AddBackgroundPanel(&bg);
    key = new ShadowControl(f.plug, IRECT(20, 20, 60, 40), 6);
    f.graphics->AppendControl(key);
    // A translucent control over the shadow's place: drawn again whenever the shadow changes.
    over = new ShadowControl(f.plug, IRECT(50, 30, 90, 60), 0);
    f.graphics->AppendControl(over);
    f.graphics->Tick();
  }
  EditorFixture f;
  ShadowControl* key;
  ShadowControl* over;
};

void ExpectSameScreens(const Scene& a, const Scene& b) {
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x)
      ASSERT_EQ(a.f.graphics->mScreen.At(x, y), b.f.graphics->mScreen.At(x, y)) << x << "," << y;
}

}  // namespace

TEST(PaintBoundsTest, AShadowBeyondTheRectangleIsRepaintedAndClearedAfterRelease) {
  Scene inc;
  inc.key->mValue = 1.0;
  inc.key->MarkDirty(false);
  IRECT area;
  ASSERT_TRUE(inc.f.graphics->NeedsRedraw(&area));
  EXPECT_EQ(area, IRECT(20, 20, 66, 46));
  inc.f.graphics->Draw(&area);
  Scene pressed;
  pressed.key->mValue = 1.0;
  pressed.f.graphics->MarkAllControlsDirty(false);
  pressed.f.graphics->Tick();
  ExpectSameScreens(inc, pressed);
  // Released: the area where the shadow lay is painted again, the translucent control over it
  // included, and nothing of the shadow stays.
  inc.key->mValue = 0.0;
  inc.key->MarkDirty(false);
  area = IRECT();
  ASSERT_TRUE(inc.f.graphics->NeedsRedraw(&area));
  EXPECT_EQ(area, IRECT(20, 20, 66, 46));
  inc.f.graphics->Draw(&area);
  Scene released;
  ExpectSameScreens(inc, released);
}

TEST(PaintBoundsTest, AHiddenControlLeavesNoTrailAndIsForgottenAfterOnePaint) {
  Scene inc;
  inc.key->mValue = 1.0;
  inc.key->MarkDirty(false);
  inc.f.graphics->Tick();
  inc.key->SetHidden(true);
  IRECT area;
  ASSERT_TRUE(inc.f.graphics->NeedsRedraw(&area));
  EXPECT_EQ(area, IRECT(20, 20, 66, 46));
  inc.f.graphics->Draw(&area);
  EXPECT_TRUE(inc.key->mPaintedBounds.Empty());
  IRECT none;
  EXPECT_FALSE(inc.f.graphics->NeedsRedraw(&none));
  Scene without;
  without.key->SetHidden(true);
  without.f.graphics->MarkAllControlsDirty(false);
  without.f.graphics->Tick();
  ExpectSameScreens(inc, without);
}

TEST(PaintBoundsTest, APartialRepaintKeepsWhatItDidNotCoverInThePaintedBounds) {
  Scene s;
  s.key->mValue = 1.0;
  s.key->MarkDirty(false);
  s.f.graphics->Tick();
  // An expose of part of the shadow alone: the bounds of the earlier paint stay remembered.
  IRECT part(58, 38, 70, 50);
  s.f.graphics->Draw(&part);
  EXPECT_EQ(s.key->mPaintedBounds, IRECT(20, 20, 66, 46));
  s.key->mValue = 0.0;
  s.key->MarkDirty(false);
  s.f.graphics->Tick();
  Scene released;
  ExpectSameScreens(s, released);
}

TEST(PaintBoundsTest, SeparateDirtyAreasArePaintedApartAndWhatLiesBetweenIsLeftAlone) {
  EditorFixture f;
  const IColor bg(255, 30, 32, 36);
  f.graphics->AddBackgroundPanel(&bg);
  ProbeControl* left = f.Add(IRECT(10, 10, 30, 30));
  ProbeControl* middle = f.Add(IRECT(80, 10, 100, 30));
  ProbeControl* right = f.Add(IRECT(150, 10, 170, 30));
  f.graphics->Tick();
  left->mColor = ColorGreen;
  right->mColor = ColorBlue;
  left->MarkDirty(false);
  right->MarkDirty(false);
  const int middleDraws = middle->mDraws;
  f.graphics->mBlits.clear();
  ASSERT_TRUE(f.graphics->Tick());
  EXPECT_EQ(middle->mDraws, middleDraws);  // inside the union, outside both areas
  ASSERT_EQ(f.graphics->mBlits.size(), 1u);
  EXPECT_EQ(f.graphics->mBlits[0], IRECT(10, 10, 170, 30));
  EditorFixture whole;
  whole.graphics->AddBackgroundPanel(&bg);
  whole.Add(IRECT(10, 10, 30, 30))->mColor = ColorGreen;
  whole.Add(IRECT(80, 10, 100, 30));
  whole.Add(IRECT(150, 10, 170, 30))->mColor = ColorBlue;
  whole.graphics->Tick();
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x)
      ASSERT_EQ(f.graphics->mScreen.At(x, y), whole.graphics->mScreen.At(x, y)) << x << "," << y;
}

// Dirty areas that overlap or touch are one area: what lies beneath them is drawn once in the
// pass, not once per area. Areas apart stay apart (the test above).
TEST(PaintBoundsTest, OverlappingAndTouchingDirtyAreasArePaintedOnce) {
  struct Case {
    const char* what;
    IRECT a, b;
    IRECT blit;
  };
  const Case cases[] = {
      {"overlapping", IRECT(10, 10, 40, 30), IRECT(30, 20, 60, 40), IRECT(10, 10, 60, 40)},
      {"touching edges", IRECT(10, 10, 40, 30), IRECT(40, 10, 70, 30), IRECT(10, 10, 70, 30)},
      {"one inside the other", IRECT(10, 10, 70, 50), IRECT(20, 20, 30, 30), IRECT(10, 10, 70, 50)},
  };
  for (const Case& c : cases) {
    EditorFixture f;
    const IColor bg(255, 30, 32, 36);
    f.graphics->AddBackgroundPanel(&bg);
    ProbeControl* beneath = f.Add(IRECT(0, 0, 100, 60));
    ProbeControl* a = f.Add(c.a);
    ProbeControl* b = f.Add(c.b);
    f.graphics->Tick();
    a->MarkDirty(false);
    b->MarkDirty(false);
    const int draws = beneath->mDraws;
    f.graphics->mBlits.clear();
    ASSERT_TRUE(f.graphics->Tick()) << c.what;
    EXPECT_EQ(beneath->mDraws, draws + 1) << c.what;
    ASSERT_EQ(f.graphics->mBlits.size(), 1u) << c.what;
    EXPECT_EQ(f.graphics->mBlits[0], c.blit) << c.what;
  }
}
