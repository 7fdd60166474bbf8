// Paints of what changed: a control marked dirty whose look is that of its last paint is not
// painted again, the controls that change often are painted over the pixels kept beneath them,
// and every paint leaves the editor as a paint of everything from an empty picture does.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>

#include "tests/support/GfxTestPlug.h"
#include "tests/support/WholePaint.h"

namespace {

// A box that says what it looks like: its colour over its rectangle and, with a reach, a
// strip of half its colour that far left of it (a text wider than a narrow bar).
class LookBox : public IControl {
 public:
  LookBox(IPlugBase* plug, IRECT r, IColor colour)
      : IControl(plug, IRECTResize(r.left, r.top, r.W(), r.H())), mColor(colour) {}
  bool Draw(IGraphics* g) override {
    ++mDraws;
    mSerial = g->BackdropSerial(this, mRECT);
    // With a kept part, its rectangle is a picture of its own (its colour, opaque) unless the
    // picture cannot be had: then it is drawn as usual, over what lies beneath.
    IColor colour = mColor;
    if (mKeptPart && !mKeptFails) colour.A = 255;
    if (mKeptPart && mKeptFails) g->PutBackLeftOutBackdrop(this);
    // With mSinceLast, a rectangle that its last paint filled whole in this colour and that the
    // editor says still holds that paint is left as it is.
    const bool same = mSinceLast && mKeptPart && !mKeptFails && mFilled && mFilledWith == colour &&
                      g->LeftOutHoldsOwnPaint(this, mRECT);
    if (same)
      ++mLeftAsItWas;
    else
      g->FillRectArea(&colour, &mRECT, &mBlend);
    mFilled = Covers(g->mDrawRECT, mRECT);
    mFilledWith = colour;
    if (mReach > 0) {
      IColor half = mColor;
      half.A /= 2;
      const IRECT strip(mRECT.left - mReach, mRECT.top, mRECT.left, mRECT.bottom);
      g->FillRectArea(&half, &strip, &mBlend);
    }
    if (mAfterDraw) mAfterDraw();
    return true;
  }
  IRECT PaintBounds(IGraphics*) override {
    return IRECT(mRECT.left - mReach, mRECT.top, mRECT.right, mRECT.bottom);
  }
  // An opaque box without reach paints its whole rectangle over whatever lies beneath; with
  // mCovers it says so, and the pass leaves its backdrop out.
  bool CoversWithKeptPixels(IGraphics*, const IRECT& area, std::uint64_t) override {
    const bool covers = mCovers && mReach == 0 && mColor.A == 255 && area == mRECT;
    mCovered += covers;
    return covers;
  }
  // With mKeptPart, its rectangle: the pass leaves the backdrop out there.
  IRECT PartPaintedFromKeptPixels(IGraphics*, std::uint64_t) override {
    mPartsAsked += mKeptPart;
    return mKeptPart ? mRECT : IRECT();
  }
  bool DescribeLook(ControlLook* look) override {
    look->Add(mRECT);
    look->Add(mColor);
    look->Add(mReach);
    look->Add(mBlend);
    look->Add(mKeptPart);
    look->Add(mKeptFails);
    return true;
  }
  IColor mColor;
  int mReach = 0;
  int mDraws = 0;
  std::uint64_t mSerial = 0;  // what BackdropSerial said at the last draw
  bool mCovers = false;
  int mCovered = 0;  // passes that left its backdrop out
  bool mKeptPart = false;
  bool mKeptFails = false;           // the part is asked for, then drawn over what lies beneath
  int mPartsAsked = 0;               // passes that left the backdrop out of its part
  bool mSinceLast = false;
  bool mFilled = false;  // the last draw filled the whole rectangle, in mFilledWith
  IColor mFilledWith;
  int mLeftAsItWas = 0;
  std::function<void()> mAfterDraw;  // a change elsewhere in the middle of a paint
};

// A scene of translucent boxes over a panel: a wide box beneath (a meter scale), two
// neighbouring boxes that change often and whose reach crosses into each other (two bars), a
// box over both (a label), and one that is shown and hidden.
struct Scene {
  Scene() {
    const IColor grey(255, 40, 44, 48);
    f.graphics->AddBackgroundPanel(&grey);
    beneath = Box(IRECT(10, 10, 190, 90), IColor(90, 200, 200, 200));
    left = Box(IRECT(40, 20, 70, 80), IColor(160, 20, 120, 220));
    right = Box(IRECT(72, 20, 102, 80), IColor(200, 220, 120, 20));
    over = Box(IRECT(30, 40, 110, 50), IColor(120, 255, 255, 255));
    shy = Box(IRECT(120, 30, 160, 70), IColor(255, 10, 200, 90));
  }
  LookBox* Box(IRECT r, IColor c) {
    auto* b = new LookBox(f.plug, r, c);
    f.graphics->AppendControl(b);
    return b;
  }
  LookBox* Pick(int i) {
    LookBox* boxes[] = {beneath, left, right, over, shy};
    return boxes[i % 5];
  }
  EditorFixture f;
  LookBox *beneath, *left, *right, *over, *shy;
};

// Whether two editors' back buffers hold the same pixels.
bool SameBuffers(const IGraphics* a, const IGraphics* b) {
  const kvimg::Bitmap* x = a->GetDrawBitmap();
  const kvimg::Bitmap* y = b->GetDrawBitmap();
  if (x->Width() != y->Width() || x->Height() != y->Height()) return false;
  for (int row = 0; row < x->Height(); ++row)
    if (std::memcmp(x->Row(row), y->Row(row), sizeof(kvimg::Pixel) * x->Width()) != 0) return false;
  return true;
}

}  // namespace

TEST(ChangedPaintTest, AControlMarkedDirtyThatLooksAsPaintedIsNotPainted) {
  Scene s;
  ASSERT_TRUE(s.f.graphics->Tick());
  ASSERT_EQ(s.left->mDraws, 1);
  // Marked by a refresh that found the same look: nothing to paint, and it is clean again.
  s.left->MarkDirty(false);
  s.f.graphics->mBlits.clear();
  EXPECT_FALSE(s.f.graphics->Tick());
  EXPECT_TRUE(s.f.graphics->mBlits.empty());
  EXPECT_EQ(s.left->mDraws, 1);
  EXPECT_FALSE(s.left->mDirty);
  // A change is painted, in its own rectangle.
  s.left->mColor.G = 10;
  s.left->MarkDirty(false);
  ASSERT_TRUE(s.f.graphics->Tick());
  EXPECT_EQ(s.left->mDraws, 2);
  ASSERT_EQ(s.f.graphics->mBlits.size(), 1u);
  EXPECT_EQ(s.f.graphics->mBlits[0], s.left->mRECT);
  // A change undone before the next paint is no change.
  s.left->mColor.G = 99;
  s.left->MarkDirty(false);
  s.left->mColor.G = 10;
  EXPECT_FALSE(s.f.graphics->Tick());
  // Marking every control asks for every one to be painted, looks or not.
  s.f.graphics->MarkAllControlsDirty(false);
  ASSERT_TRUE(s.f.graphics->Tick());
  EXPECT_EQ(s.left->mDraws, 3);
}

// Many changes of every kind (colour, reach beyond the rectangle, hiding and showing, a mark
// without a change), each painted by the draw cycle in one editor and painted whole in a
// second editor that went through the same changes: the two are the same after every paint.
// The boxes that change often are painted over their kept backdrops: the box beneath them is
// drawn far less often than they are.
TEST(ChangedPaintTest, EveryPaintOfWhatChangedEqualsAWholePaint) {
  Scene inc, whole;
  inc.f.graphics->Tick();
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  int oftenDraws = 0;
  for (int step = 0; step < 400; ++step) {
    const std::uint32_t r = next();
    // The two neighbours change most; the others now and then.
    const int which = r % 8 < 6 ? 1 + static_cast<int>(r % 2) : static_cast<int>(r % 5);
    const int kind = static_cast<int>((r >> 4) % 4);
    for (Scene* s : {&inc, &whole}) {
      LookBox* b = s->Pick(which);
      switch (kind) {
        case 0: b->mColor.R = static_cast<int>((r >> 8) % 256); break;
        case 1: b->mReach = static_cast<int>((r >> 8) % 12); break;
        case 2:
          if (b == s->shy || b == s->over) b->SetHidden(!b->mHide);
          break;
        default: break;  // marked, not changed
      }
      b->MarkDirty(false);
    }
    const int before = inc.left->mDraws + inc.right->mDraws;
    inc.f.graphics->Tick();
    oftenDraws += inc.left->mDraws + inc.right->mDraws - before;
    painttest::PaintWhole(whole.f.graphics);
    ASSERT_TRUE(SameBuffers(inc.f.graphics, whole.f.graphics)) << "step " << step;
  }
  EXPECT_GT(oftenDraws, 200);
  EXPECT_LT(inc.beneath->mDraws * 4, oftenDraws);
}

// A control that paints its whole area itself is painted without its backdrop put back first,
// and the editor is still what a whole paint gives, whatever changes beneath it or around it.
TEST(ChangedPaintTest, AControlThatCoversItsAreaIsPaintedWithoutItsBackdrop) {
  Scene inc, whole;
  for (Scene* s : {&inc, &whole}) {
    s->left->mColor.A = 255;
    s->left->mCovers = true;
  }
  inc.f.graphics->Tick();
  std::uint32_t seed = 777;
  for (int step = 0; step < 200; ++step) {
    seed = seed * 1664525u + 1013904223u;
    const std::uint32_t r = seed >> 8;
    for (Scene* s : {&inc, &whole}) {
      LookBox* b = r % 8 == 0 ? s->beneath : r % 8 == 1 ? s->over : s->left;
      if (r % 16 == 2)
        b->mReach = static_cast<int>((r >> 4) % 3);  // now and then it reaches beyond
      else
        b->mColor.G = static_cast<int>((r >> 8) % 256);
      b->MarkDirty(false);
    }
    inc.f.graphics->Tick();
    painttest::PaintWhole(whole.f.graphics);
    ASSERT_TRUE(SameBuffers(inc.f.graphics, whole.f.graphics)) << "step " << step;
  }
  EXPECT_GT(inc.left->mCovered, 20);
}

// A control that paints a part of its area from pixels of its own is painted with its backdrop
// put back around that part; when its draw cannot paint the part so after all, it asks for the
// backdrop there first. Whatever changes, beneath it, over it or in it, and whether the part
// reaches the edge of the area or lies inside it (a text reaching out to its left), the editor
// is what a whole paint gives. So too when it leaves the part as it is where the editor says
// the part holds its last paint (a box over it, shown now and then, makes that untrue).
TEST(ChangedPaintTest, AControlPaintingAPartItselfIsPaintedWithItsBackdropAroundThePart) {
  for (const bool sinceLast : {false, true}) {
    SCOPED_TRACE(sinceLast ? "what changed since its last paint" : "its whole part");
    Scene inc, whole;
    for (Scene* s : {&inc, &whole}) {
      s->left->mKeptPart = true;
      s->left->mSinceLast = sinceLast;
      s->over->SetHidden(true);
    }
    inc.f.graphics->Tick();
    std::uint32_t seed = 4242;
    int fails = 0;
    for (int step = 0; step < 300; ++step) {
      seed = seed * 1664525u + 1013904223u;
      const std::uint32_t r = seed >> 8;
      for (Scene* s : {&inc, &whole}) {
        LookBox* b = r % 8 == 0 ? s->beneath : r % 8 == 1 ? s->over : s->left;
        if (r % 16 == 2 || r % 16 == 4 || r % 16 == 6)
          b->mReach = static_cast<int>((r >> 4) % 4);
        else if (r % 16 == 3)
          b->mKeptFails = !b->mKeptFails;
        else if (r % 16 == 5)
          s->over->SetHidden(!s->over->mHide);  // the box over it, now and then there
        else
          b->mColor.G = static_cast<int>((r >> 8) % 256);
        b->MarkDirty(false);
      }
      fails += inc.left->mKeptFails;
      inc.f.graphics->Tick();
      painttest::PaintWhole(whole.f.graphics);
      ASSERT_TRUE(SameBuffers(inc.f.graphics, whole.f.graphics)) << "step " << step;
    }
    EXPECT_GT(inc.left->mPartsAsked, 50);
    EXPECT_GT(fails, 20);
    if (sinceLast) {
      EXPECT_GT(inc.left->mLeftAsItWas, 10);
    }
  }
}

// The serial of the pixels kept beneath a control stays while only the control changes, and
// changes when what lies beneath does; a mark of the control beneath without a change leaves
// it. Without kept pixels it is 0.
TEST(ChangedPaintTest, TheBackdropSerialFollowsThePixelsBeneath) {
  Scene s;
  IGraphicsHeadless* g = s.f.graphics;
  g->Tick();
  EXPECT_EQ(s.left->mSerial, 0u);
  auto change = [g](LookBox* b) {
    b->mColor.B = (b->mColor.B + 37) % 256;
    b->MarkDirty(false);
    g->Tick();
  };
  change(s.left);
  change(s.left);
  const std::uint64_t kept = s.left->mSerial;
  EXPECT_NE(kept, 0u);
  change(s.left);
  EXPECT_EQ(s.left->mSerial, kept);
  s.beneath->MarkDirty(false);
  change(s.left);
  EXPECT_EQ(s.left->mSerial, kept);
  change(s.beneath);
  EXPECT_NE(s.left->mSerial, kept);
  EXPECT_NE(s.left->mSerial, 0u);
  // The shy box keeps nothing beneath it and never changed twice.
  EXPECT_EQ(s.shy->mSerial, 0u);
  // Drawn outside a paint, a control has no backdrop beneath it.
  s.left->Draw(g);
  EXPECT_EQ(s.left->mSerial, 0u);
  // Another editor's backdrops never take a number this one gave.
  Scene other;
  other.f.graphics->Tick();
  for (int i = 0; i < 2; ++i) {
    other.left->mColor.B = (other.left->mColor.B + 37) % 256;
    other.left->MarkDirty(false);
    other.f.graphics->Tick();
  }
  EXPECT_NE(other.left->mSerial, 0u);
  EXPECT_NE(other.left->mSerial, kept);
}

// A change that comes while a paint is under way (as the audio thread's value changes come
// between the controls' paints) and makes a control reach further than it did when the paint
// began: the control is painted where it reaches now, and the editor ends as a whole paint.
TEST(ChangedPaintTest, AChangeInTheMiddleOfAPaintIsPaintedWhereItReaches) {
  Scene s;
  IGraphicsHeadless* g = s.f.graphics;
  g->Tick();
  // The label over the bars changes; while the left bar beneath it is painted, the label comes
  // to reach 20 pixels to its left, beyond what the paint's area holds.
  s.left->mAfterDraw = [&s] {
    s.left->mAfterDraw = nullptr;
    s.over->mReach = 20;
    s.over->ApplyValueFromUser(0.5);
  };
  s.over->mColor.G = 200;
  s.over->MarkDirty(false);
  ASSERT_TRUE(g->Tick());
  ASSERT_EQ(s.over->mReach, 20);
  for (int i = 0; i < 3; ++i) g->Tick();
  EXPECT_EQ(painttest::PixelsAWholePaintChanges(g), 0);
}
