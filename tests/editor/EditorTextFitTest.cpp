// Every text the editor's controls draw stays inside the control's rectangle: each view and
// set-up page, full and compact, at 50 %, 75 %, 100 % and 300 %, every visible control drawn on its
// own, and the ink of each of its texts (drawn again alone, opaque, on a clear bitmap) found
// within the control's rectangle (and the label column beside it where a control keeps one).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "controls/graph/IGraphControl.h"
#include "controls/meters/IMeterScaleControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/IGraphicsHeadless.h"
#include "platform/imaging/PixelWord.h"
#include "tests/plugin/MeterTestUtil.h"

using metertest::TextIndex;

namespace {

struct View {
  const char* name;
  int setup;
  int page;
  int display;
  int layout;  // kGUILayout: 1 full, 0 compact
};
constexpr View kViews[] = {
    {"meter", 0, 0, 0, 1},   {"graph", 0, 0, 1, 1}, {"main1", 1, 0, 0, 1},
    {"main2", 1, 1, 0, 1},   {"alerts1", 1, 2, 0, 1}, {"alerts2", 1, 3, 0, 1},
    {"gui1", 1, 4, 0, 1},    {"gui2", 1, 5, 0, 1},  {"misc", 1, 6, 0, 1},
    {"compact", 0, 0, 0, 0},
};

// Coverage from which a pixel counts as ink (the faintest anti-aliased fringe does not).
constexpr int kInkAlpha = 40;

// Where the text drawn with style into rect puts its ink: drawn again alone in opaque white on
// a clear bitmap of the editor's size. Empty when it leaves none.
class InkFinder {
 public:
  IRECT InkOf(const IGraphics::DrawnText& drawn) {
    IText style = drawn.style;
    style.mColor = IColor(255, 255, 255, 255);
    style.mCachedFont = nullptr;
    IRECT rect = drawn.rect;
    const int reach = 2 * std::max(style.mSize, 4);
    const IRECT area(rect.left - reach - rect.W(), rect.top - reach, rect.right + reach + rect.W(),
                     rect.bottom + reach);
    const IRECT scan = area.Intersect(IRECT(0, 0, kSide, kSide));
    // Clipped to the area searched, so that nothing is left behind for the next text.
    mScratch.mDrawRECT = scan;
    mScratch.DrawTextBlock(&style, drawn.text.c_str(), &rect);
    kvimg::Bitmap* b = mScratch.GetDrawBitmap();
    IRECT ink(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
    for (int y = scan.top; y < scan.bottom; ++y) {
      kvimg::Pixel* row = b->Row(y);
      for (int x = scan.left; x < scan.right; ++x) {
        if (kvimg::WordA(row[x]) >= kInkAlpha) {
          ink.left = std::min(ink.left, x);
          ink.top = std::min(ink.top, y);
          ink.right = std::max(ink.right, x + 1);
          ink.bottom = std::max(ink.bottom, y + 1);
        }
        row[x] = 0;
      }
    }
    return ink.left == INT32_MAX ? IRECT() : ink;
  }

  static InkFinder& Shared() {
    static InkFinder finder;
    return finder;
  }

 private:
  static constexpr int kSide = 3000;
  InkFinder() : mScratch(nullptr, kSide, kSide) { mScratch.CreateDrawBitmaps(); }
  IGraphicsHeadless mScratch;
};

// Where a control's texts belong: its rectangle, and for the meter scales and the graph also
// the label column they keep left of it, whose labels stand centred on the top and bottom
// lines and whose unit text stands under the column.
IRECT TextRoom(IControl* c) {
  if (auto* scale = dynamic_cast<IMeterScaleControl*>(c)) {
    const int ls = scale->mLabelSizeScaled;
    return IRECT(scale->mLabelLeft, c->mRECT.top - ls, c->mRECT.right, c->mRECT.bottom + 2 * ls);
  }
  if (auto* graph = dynamic_cast<IGraphControl*>(c)) {
    const int ls = graph->mLabelSizeScaled;
    // Its labels are drawn 2 pixels left of the column.
    return IRECT(graph->mLabelRect.left - 2, c->mRECT.top - ls, c->mRECT.right,
                 c->mRECT.bottom);
  }
  return c->mRECT;
}

std::string Describe(const IRECT& r) {
  std::ostringstream s;
  s << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
  return s.str();
}

struct Case {
  View view;
  const char* scale;
};

std::vector<Case> Cases() {
  std::vector<Case> all;
  for (const View& v : kViews)
    for (const char* s : {"50%", "75%", "100%", "300%"}) all.push_back({v, s});
  return all;
}

std::string NameOf(const Case& c) {
  std::string scale = c.scale;
  scale.pop_back();
  return std::string(c.view.name) + "_" + scale;
}

class EditorTextFitTest : public ::testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() { metertest::UseTempSettingsRoot(); }
};

TEST_P(EditorTextFitTest, EveryTextStaysInsideItsControl) {
  const Case& p = GetParam();
  auto k = metertest::MakeHostedMeter();
  k->OnEditorOpened();
  IGraphics* g = k->Editor();
  ASSERT_NE(g, nullptr);
  auto set = [&](int param, double value) {
    metertest::SetParam(*k, param, value);
    g->SetParamControlsFromPlug(param, value, false);
    k->OnEditorIdle();
  };
  set(kGUILayout, p.view.layout);
  set(kGUIScale, TextIndex(kGUIScale, p.scale));
  set(kSetupPage, p.view.page);
  set(kDisplayMode, p.view.display);
  set(kSetup, p.view.setup);
  IRECT all(0, 0, g->Width(), g->Height());
  g->MarkAllControlsDirty(false);
  g->Draw(&all);  // as shown, so that every control has laid itself out

  InkFinder& finder = InkFinder::Shared();
  int texts = 0;
  for (int i = 0; i < g->NControls(); ++i) {
    IControl* c = g->GetControl(i);
    if (c->mHide || c->mRECT.W() <= 0 || c->mRECT.H() <= 0) continue;
    std::vector<IGraphics::DrawnText> drawn;
    g->mDrawRECT = all;
    g->mTextLog = &drawn;
    c->Draw(g);
    g->mTextLog = nullptr;
    const IRECT inside = TextRoom(c);
    for (const IGraphics::DrawnText& t : drawn) {
      if (t.text.empty() || t.colour.A == 0) continue;
      const IRECT ink = finder.InkOf(t);
      if (ink.W() <= 0) continue;
      ++texts;
      const bool within = ink.left >= inside.left && ink.top >= inside.top &&
                          ink.right <= inside.right && ink.bottom <= inside.bottom;
      EXPECT_TRUE(within) << "control " << i << " (" << typeid(*c).name() << ") at "
                          << Describe(c->mRECT) << ": \"" << t.text << "\" size " << t.style.mSize
                          << " inks " << Describe(ink);
    }
  }
  EXPECT_GT(texts, 10);
}

INSTANTIATE_TEST_SUITE_P(EveryViewAndPage, EditorTextFitTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return NameOf(info.param);
                         });

}  // namespace
