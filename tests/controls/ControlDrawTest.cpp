// Every control paints inside its paint bounds in the headless editor, draws nothing while
// hidden, and stays safe without an editor, a font or an image.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/buttons/IBitmapControlClickNew_SVG1.h"
#include "controls/buttons/IBitmapControlExt.h"
#include "controls/buttons/IBitmapControl_SVG1.h"
#include "controls/meters/IDynaMeterControl.h"
#include "controls/graph/IGraphControl.h"
#include "controls/meters/IMeterControl.h"
#include "controls/meters/IMeterScaleControl.h"
#include "controls/buttons/IParameterButton_SVG1.h"
#include "controls/buttons/IParameterButton_SVG1Stepped.h"
#include "controls/buttons/IRadioButtonsControl7_SVG1.h"
#include "controls/buttons/ISwitchControl_SVG1.h"
#include "controls/buttons/ITextControl_SVG1.h"
#include "controls/kit/StyleSet.h"
#include "controls/menus/IMyPopupMenu_SVG1.h"
#include "platform/imaging/Png.h"
#include "history/HistoryList.h"
#include "tests/support/ControlsTestPlug.h"

namespace {

// The rectangle of every control from AllControls, 160 x 140. It stands clear of the top and left
// edges, so a shadow or a text spilling that way lands on pixels that can be counted.
const IRECT kRect(40, 30, 200, 170);

// A look for every vector-drawn control: a framed box with a drop shadow in two states, and a
// text style wider than the rectangle lets its text stay. Made anew for each editor, since its
// text style keeps a font of that editor's cache.
IStyleSet* TestLook() {
  // One static set serves all callers: each call empties and refills it, and the pointer handed
  // out stays the same. A control made earlier that still points here sees the refilled set.
  static IStyleSet set;
  set = IStyleSet();
  {
    set.mLayers.resize(2);
    // One entry per state, so state 0 is the plain box and state 1 the one with the shadow. The
    // text layer below gets a single entry although the set has two states.
    for (int state = 0; state < 2; ++state)
      AddRoundRectStyle(set.mLayers[0].mEntries, IColor(255, 60, 60, 70), 4, true,
                        IColor(255, 10, 10, 10), 2, state == 1, IColor(191, 20, 20, 20), 3, 4);
    AddTextStyle(set.mLayers[1].mEntries, nullptr, nullptr, IColor(255, 230, 230, 230), 30, 1, 2,
                 1, 3);
    set.mNumStates = 2;
  }
  return &set;
}

// A control's name for the failure messages and a function that makes a fresh one. The caller
// takes charge of the result: the tests add it to a fixture or hold it in a unique_ptr.
struct Maker {
  const char* name;
  std::function<IControl*(IPlugBase*, HistoryList*)> make;
};

// The list the general drawing tests loop over; a control added here is covered by all of them.
// Nothing is made until a test calls make, so TestLook runs once the editor of that round exists.
// Only the graph uses the history argument.
std::vector<Maker> AllControls() {
  return {
      {"graph",
       [](IPlugBase* p, HistoryList* h) {
         return new IGraphControl(p, kRect, 226, 1.0, 0, h, nullptr, &p->mPlugLock);
       }},
      {"switch",
       [](IPlugBase* p, HistoryList*) {
         auto* c = new ISwitchControl_SVG1(p, kRect, ControlsTestPlug::kSwitch, TestLook());
         c->mValue = 1.0;  // the state with the shadow
         return c;
       }},
      {"text",
       [](IPlugBase* p, HistoryList*) {
         return new ITextControl_SVG1(p, kRect, TestLook(), "Integrated loudness -23.0");
       }},
      {"meter",
       [](IPlugBase* p, HistoryList*) {
         auto* m = new IMeterControl(p, kRect, -1, 0);
         // Levels are written straight into the members, since no audio runs here to supply them.
         m->mLevel = -20.0;
         m->mPeakLevel = -6.0;
         return m;
       }},
      {"dyna",
       [](IPlugBase* p, HistoryList*) {
         auto* d = new IDynaMeterControl(p, kRect, 0);
         d->mLow = -30.0;
         d->mHigh = -22.0;
         d->mValid = true;
         return d;
       }},
      {"scale",
       [](IPlugBase* p, HistoryList*) { return new IMeterScaleControl(p, kRect, 0); }},
      {"panel",
       [](IPlugBase* p, HistoryList*) {
         auto* c = new IBitmapControl_SVG1(p, kRect, TestLook());
         // As with the switch, 1.0 picks the second state, so that the shadow outside the
         // rectangle takes part in the bounds test.
         c->mValue = 1.0;
         return c;
       }},
      {"push button",
       [](IPlugBase* p, HistoryList*) {
         auto* c = new IBitmapControlClickNew_SVG1(p, kRect, TestLook(), -1);
         c->mValue = 1.0;
         return c;
       }},
      {"value box",
       [](IPlugBase* p, HistoryList*) {
         return new IParameterButton_SVG1(p, kRect, ControlsTestPlug::kOut, TestLook());
       }},
      {"stepped value box",
       [](IPlugBase* p, HistoryList*) {
         return new IParameterButton_SVG1Stepped(p, kRect, ControlsTestPlug::kLevel, TestLook());
       }},
      {"menu",
       [](IPlugBase* p, HistoryList*) {
         return new IMyPopupMenu_SVG1(p, kRect, ControlsTestPlug::kSwitch, TestLook());
       }},
      {"tabs",
       [](IPlugBase* p, HistoryList*) {
         IStyleSet* looks[IRadioButtonsControl7_SVG1::kNumStyles];
         // All seven pointers end up equal, because each call returns the same static set.
         for (IStyleSet*& look : looks) look = TestLook();
         return new IRadioButtonsControl7_SVG1(p, kRect, ControlsTestPlug::kPage, looks);
       }},
  };
}

// Filled on the first call only; later calls find records and return the same list. The tests
// share it, so one that changed it would change what the others draw. The short-term values form a
// saw tooth: record 0 has -50, record 39 has -11 and record 40 is back at -50.
HistoryList* FilledHistory() {
  static HistoryList history(1000);
  if (history.Count() == 0)
    for (int i = 0; i < 300; ++i) {
      HistoryRecord r;
      r.shortTerm = -50.0 + (i % 40);
      history.Append(r);
    }
  return &history;
}

}  // namespace

// Three checks that need each other: a control that drew nothing would pass the second one, and
// bounds smaller than the rectangle would fail the third even if the painting happened to stay
// within them.
TEST(ControlDrawTest, EachControlPaintsInsideItsPaintBoundsOnly) {
  for (const Maker& m : AllControls()) {
    // A new fixture per control, so that pixels of the one before are not counted.
    ControlsFixture f;
    IControl* c = f.Add(m.make(f.plug, FilledHistory()));
    f.PaintAll();
    const IRECT bounds = c->PaintBounds(f.graphics);
    EXPECT_GT(f.PaintedIn(c->mRECT), 0) << m.name;
    EXPECT_EQ(f.PaintedOutside(bounds), 0) << m.name;
    EXPECT_TRUE(bounds.left <= kRect.left && bounds.top <= kRect.top && bounds.right >= kRect.right &&
                bounds.bottom >= kRect.bottom)
        << m.name;
  }
}

// The test above shows that the same controls do paint when visible, so a count of zero here comes
// from hiding them. The whole editor is counted, not just the rectangle, to catch a stray shadow
// or text too.
TEST(ControlDrawTest, HiddenControlsDrawNothing) {
  for (const Maker& m : AllControls()) {
    ControlsFixture f;
    f.Add(m.make(f.plug, FilledHistory()))->SetHidden(true);
    f.PaintAll();
    EXPECT_EQ(f.PaintedIn(IRECT(0, 0, f.graphics->Width(), f.graphics->Height())), 0) << m.name;
  }
}

TEST(ControlDrawTest, DrawingWithoutAnEditorOrWithoutAPlugInIsSafe) {
  for (const Maker& m : AllControls()) {
    ControlsFixture f;
    // Never added to the editor, so the test has to free it. Declared after the fixture, it is
    // destroyed first, while the plug-in it was given still exists.
    std::unique_ptr<IControl> c(m.make(f.plug, FilledHistory()));
    EXPECT_TRUE(c->Draw(nullptr)) << m.name;
  }
  // An editor whose back buffer was never made: every primitive is a no-op.
  ControlsTestPlug plug;
  // Built directly on the plug-in and never passed to BindEditor, unlike the editor of the strip
  // test at the end.
  IGraphicsHeadless unbound(&plug, 300, 200, 60);
  for (const Maker& m : AllControls()) {
    std::unique_ptr<IControl> c(m.make(&plug, FilledHistory()));
    EXPECT_TRUE(c->Draw(&unbound)) << m.name;
  }
}

// Each control is made twice, without a text size and with 12. The text log shows the size really
// drawn, and the paint bounds must agree with it.
TEST(ControlDrawTest, ButtonsSwitchesAndMenusDrawTheirTextAtASizeGivenThemScaledAsTheStyles) {
  // A framed box and a text of size 30, at GUI scale 2: the caption "Off" of a button, or none for
  // a menu, which shows its parameter's "Off". Made anew for each editor, whose font its text
  // style keeps.
  IStyleSet look;
  // Refills look in place, so the &look the makers pass on stays valid from one round to the next.
  auto makeLook = [&look](const char* caption) {
    look = IStyleSet();
    look.mLayers.resize(2);
    AddRoundRectStyle(look.mLayers[0].mEntries, IColor(255, 60, 60, 70), 2, true,
                      IColor(255, 10, 10, 10), 1, false, ColorBlack, 0, 0);
    AddTextStyle(look.mLayers[1].mEntries, caption, nullptr, IColor(255, 230, 230, 230), 30, 0, 1,
                 1, 3);
    look.mNumStates = 1;
    // Scaling comes after both styles are added, so the text size 30 becomes 60 along with the
    // box.
    ScaleStyleSet(&look, 2.0, 2.0);
  };
  const IRECT rect(100, 60, 180, 100);  // narrower than the caption at 60, wider than at 24
  using Make = std::function<IControl*(IPlugBase*, int)>;
  // Hides the outer Maker within this test: here the function takes a text size instead of a
  // history.
  struct Maker {
    const char* name;
    const char* caption;
    Make make;
  };
  const Maker makers[] = {
      {"push button", "Off",
       [&](IPlugBase* p, int size) {
         return new IBitmapControlClickNew_SVG1(p, rect, &look, -1, IChannelBlend(), size);
       }},
      {"switch", "Off",
       [&](IPlugBase* p, int size) {
         return new ISwitchControl_SVG1(p, rect, ControlsTestPlug::kSwitch, &look,
                                        IChannelBlend(), size);
       }},
      {"menu", nullptr,
       [&](IPlugBase* p, int size) {
         return new IMyPopupMenu_SVG1(p, rect, ControlsTestPlug::kSwitch, &look, size);
       }},
  };
  struct Case {
    int size;   // given at GUI scale 1.0; 0: none
    int drawn;  // at GUI scale 2
  };
  // Without a size the scaled style decides, 30 x 2 = 60; a given 12 replaces the style's 30 and
  // is scaled alike, 12 x 2 = 24.
  const Case cases[] = {{0, 60}, {12, 24}};
  for (const auto& [name, caption, make] : makers) {
    // Kept beyond the inner loop to compare the two rounds. The box is 80 wide, so the caption at
    // 60 has to push the bounds past 90, while the one at 24 must leave them narrower than that
    // first result.
    IRECT bounds[2];
    for (int i = 0; i < 2; ++i) {
      ControlsFixture f;
      makeLook(caption);
      IControl* c = f.Add(make(f.plug, cases[i].size));
      std::vector<IGraphics::DrawnText> log;
      f.graphics->mTextLog = &log;
      f.PaintAll();
      // The log lives only for this round, so the editor must let go of it before it is destroyed.
      f.graphics->mTextLog = nullptr;
      // An assertion that stops the test, since the lines below read log[0].
      ASSERT_EQ(log.size(), 1u) << name;
      EXPECT_EQ(log[0].text, "Off") << name;
      EXPECT_EQ(log[0].style.mSize, cases[i].drawn) << name << " given " << cases[i].size;
      bounds[i] = c->PaintBounds(f.graphics);
      EXPECT_EQ(f.PaintedOutside(bounds[i]), 0) << name << " given " << cases[i].size;
    }
    // The paint bounds follow the smaller caption: it stays inside the box.
    EXPECT_GT(bounds[0].W(), rect.W() + 10) << name;
    EXPECT_LT(bounds[1].W(), bounds[0].W()) << name;
  }
}

TEST(ControlDrawTest, MeterBarGrowsWithTheLevel) {
  ControlsFixture f;
  auto* meter = f.Add(new IMeterControl(f.plug, IRECT(10, 10, 30, 190), -1, 0));
  meter->SetLevels(-50.0, -144.1, -144.1, false, false);
  f.PaintAll();
  const int low = f.PaintedIn(meter->mBodyRect);
  // Row 100 is halfway up the 180 px meter: above the end of the bar at -50 and below it at -10.
  // The painted count cannot show the bar growing, so the colour of this one pixel does.
  const kvimg::Pixel dimRow = f.graphics->GetDrawBitmap()->At(20, 100);
  meter->SetLevels(-10.0, -144.1, -144.1, false, false);
  f.PaintAll();
  EXPECT_EQ(f.PaintedIn(meter->mBodyRect), low) << "unlit zones cover the body either way";
  EXPECT_NE(f.graphics->GetDrawBitmap()->At(20, 100), dimRow) << "the row is lit now";
  // The over lamp: 5 % of the height below the top, 2.5 % high (180 px: rows 19 to 22).
  const IRECT lamp(10, 19, 30, 23);
  // Still dark at -10: the next call changes nothing but the last flag, which shows that the flag
  // and not the level lights the lamp.
  EXPECT_EQ(f.PaintedIn(lamp), 0);
  meter->SetLevels(-10.0, -144.1, -144.1, false, true);
  f.PaintAll();
  // 20 columns by 4 rows, 80 pixels: the lamp fills its rectangle without a gap.
  EXPECT_EQ(f.PaintedIn(lamp), 20 * 4);
}

TEST(ControlDrawTest, ImageControlWhoseImageFailedToLoadDrawsNothing) {
  ControlsFixture f;
  IImage failed = f.graphics->LoadBitmapResource(7, "no-such-image.png", 4);
  // The rest of the test means something only if the load really failed, hence the assertion that
  // stops here.
  ASSERT_EQ(failed.mData, nullptr);
  auto* c = f.Add(new IBitmapControlExt(f.plug, 10, 10, &failed, 0));
  // Rescaled before painting, so that both steps are tried on an image without pixels.
  c->Rescale(2.0, 2.0);  // nothing to scale: stays without pixels, no failure
  EXPECT_EQ(c->mImage.mData, nullptr);
  f.PaintAll();
  EXPECT_EQ(f.PaintedIn(IRECT(0, 0, f.graphics->Width(), f.graphics->Height())), 0);
}

TEST(ControlDrawTest, ImageControlRescalesItsStripFromTheLoadedImage) {
  // A 5-frame vertical strip stored at 3x: 60 x 300 pixels, one frame 20 x 20 at scale 1.
  const std::string dir = ::testing::TempDir() + "kvctl_" + std::to_string(getpid()) + "/";
  mkdir(dir.c_str(), 0700);
  kvimg::MemBitmap pixels(60, 300);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 60; ++x) pixels.Row(y)[x] = kvimg::MakeWord(255, 200, 100, 50);
  ASSERT_TRUE(kvimg::WritePng(dir + "strip.png", pixels));

  ControlsTestPlug* plug = new ControlsTestPlug();
  auto* graphics = new IGraphicsHeadless(plug, 200, 100, 60, dir);
  plug->BindEditor(graphics);
  // Set before the load, so that the strip counts as stored at 3x: 60 / 3 gives the 20 x 20 frame
  // expected below.
  graphics->mBitmapScaleX = graphics->mBitmapScaleY = 3.0;
  IImage strip = graphics->LoadBitmapResource(11, "strip.png", 5);
  ASSERT_NE(strip.mData, nullptr);
  auto* c = new IBitmapControlExt(plug, 4, 6, &strip, 0);
  graphics->AppendControl(c);
  EXPECT_EQ(c->mRECT, IRECT(4, 6, 24, 26));
  // From the stored 3x to 1.5 is a factor of one half: 60 x 300 becomes 30 x 150, still five
  // frames, each 30 high. The rectangle grows from its size at scale 1 instead: 4, 6 moves to 6, 9
  // and the side of 20 becomes 30.
  graphics->RescaleControls(0, 0, 1.5, 1.5);
  EXPECT_EQ(c->mImage.W, 30);
  EXPECT_EQ(c->mImage.H, 150);
  EXPECT_EQ(c->mImage.N, 5);
  EXPECT_EQ(c->mRECT, IRECT(6, 9, 36, 39));
  delete plug;
  // The file goes first, because rmdir removes only an empty directory.
  std::remove((dir + "strip.png").c_str());
  rmdir(dir.c_str());
}
