// Every text of the editor at its style set's size: each view and set-up page, full and compact,
// at 50 % to 300 % (one after another, as a user rescales), after a few seconds of programme. In
// every view the texts of one style set are drawn at one size, the style's size times the scale
// unless kSizeCuts names another, no text's ink reaches another text's ink, another control's
// outline or the editor's edge, except where the layout puts them together on purpose
// (kOverlapsByDesign), and the text of a control that draws a frame around itself lies inside
// that frame, clear of it. Each text's ink is found by drawing it again alone, opaque, on a clear
// bitmap.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "controls/buttons/IBitmapControlExt.h"
#include "controls/buttons/IRadioButtonsControl7_SVG1.h"
#include "controls/graph/IGraphControl.h"
#include "controls/kit/StyleSet.h"
#include "controls/kit/StyleSetDrawing.h"
#include "controls/kit/TextPlacement.h"
#include "controls/meters/IMeterBarBase.h"
#include "controls/pickers/IColorPicker1.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/IGraphicsHeadless.h"
#include "platform/imaging/PixelWord.h"
#include "tests/editor/EditorInventory.h"
#include "tests/editor/ShownView.h"
#include "tests/plugin/MeterTestUtil.h"

using metertest::TextIndex;

namespace {

// A view or page as shown: full or compact, and with the readouts' usual texts or their others
// (dialogue gate, true peak, LRA, LK).
struct Shown {
  const char* name;
  shownview::View view;
  int layout;  // kGUILayout: 1 full, 0 compact
  bool otherTexts;
};

std::vector<Shown> AllShown() {
  std::vector<Shown> all;
  for (const shownview::View& v : shownview::kViews) all.push_back({v.name, v, 1, false});
  all.push_back({"compact", shownview::kViews[0], 0, false});
  all.push_back({"dialogue", shownview::kViews[0], 1, true});
  return all;
}

struct Scale {
  const char* text;
  double factor;
};
constexpr Scale kScales[] = {{"50%", 0.5},  {"75%", 0.75}, {"100%", 1.0},
                             {"150%", 1.5}, {"200%", 2.0}, {"300%", 3.0}};

// The controls every view shows (tool bar, readouts, loudness match and limiter) are on no page
// list; their texts count as one view of their own.
constexpr int kEveryView = -1;

// The style sets drawn below their style's size in a view (its page list, or kEveryView), with
// the size they take at 100 %, and the texts that would collide at the style's size.
struct SizeCut {
  int list;
  int set;
  int size;
};
constexpr SizeCut kSizeCuts[] = {
    {kEveryView, kStyleMLCaption, 15},              // "Momentary (ML)" reaches its cell's outline
    {kEveryView, kStyleTimeFormat, 15},             // "hh:mm:ss.s" reaches its cell's outline
    {kEveryView, kStyleTabAlerts1, 17},             // "Alerts 1" reaches the next tab's outline
    {kEveryView, kStyleTabAlerts2, 17},             // "Alerts 2" reaches the next tab's outline
    {kEveryView, kStyleMatchMLButton, 13},          // "ML" reaches its own button's outline (50 %)
    {kEveryView, kStyleLimiterButton, 11},          // "LIM": its own button's outline (50, 75 %)
    {kGraphViewList, kStyleStripCaption, 11},       // "Dist", "Marker", "Memory": menu, buttons
    {kGraphViewList, kStyleGraphMenu, 17},          // "SL", "30 s": their own box (50 %)
    {kGraphViewList, kStyleMarkerClearButton, 13},  // "Clear": its own button (50 %)
    {kGraphViewList, kStyleMemoryClearButton, 13},  // "Clear": its own button (50 %)
    {kGraphViewList, kStyleGraphMemToggle, 13},     // "Mem": its own button (50 %)
    {kGUI1List, kStylePageSectionCaption, 17},      // "Settings" reaches the "Load" buttons
    {kGUI1List, kStyleMeterColorsDefault, 11},      // "Default": its own button (every scale)
    {kGUI2List, kStyleReadoutColorsDefault, 17},    // "Default": its own button (50 %)
    {kMain1List, kStylePageLabelSmall, 10},         // "S-Window (ms)" meets "M-Window (ms)"
    {kAlerts2List, kStylePageLabelLeft, 11},        // "Perc." reaches its row's menu
    {kMiscList, kStylePageLabelCentred, 11},        // neighbours meet ("SL Max", "ML Max")
};

// Texts the layout puts on another control on purpose: the text of control `text` meets the
// text or the outline of control `other`.
struct Overlap {
  int text;
  int other;
};
constexpr Overlap kOverlapsByDesign[] = {
    {31, 32},  // the pre-gain unit "dB" stands under the corner of the graph/meter switch
};

// Coverage from which a pixel counts as ink (the faintest anti-aliased fringe does not).
constexpr int kInkAlpha = 40;

// The pixels of one text's ink: box, and which pixels in it are ink.
struct Ink {
  IRECT box;  // empty: no ink
  std::vector<std::uint8_t> on;
  bool At(int x, int y) const {
    return x >= box.left && x < box.right && y >= box.top && y < box.bottom &&
           on[static_cast<std::size_t>((y - box.top) * box.W() + (x - box.left))];
  }
};

// Draws a text again alone in opaque white on a clear bitmap and collects its ink.
class InkFinder {
 public:
  Ink InkOf(const IGraphics::DrawnText& drawn) {
    IText style = drawn.style;
    style.mColor = IColor(255, 255, 255, 255);
    style.mCachedFont = nullptr;
    IRECT rect = drawn.rect;
    // Where the measured text stands, with a text size of room on every side for glyphs that
    // reach past their advance or line.
    const IRECT block = TextInkBounds(&mScratch, &style, drawn.text.c_str(), rect);
    const int reach = std::max(style.mSize, 4);
    const IRECT area(block.left - reach, block.top - reach, block.right + reach,
                     block.bottom + reach);
    // Drawn kOffset pixels right of and below its place, so that the ink of a text that reaches
    // past the editor's top or left edge is found whole.
    const IRECT window(std::max(area.left + kOffset, 0), std::max(area.top + kOffset, 0),
                       std::min(area.right + kOffset, kSide),
                       std::min(area.bottom + kOffset, kSide));
    mScratch.mDrawRECT = window;
    IRECT at(rect.left + kOffset, rect.top + kOffset, rect.right + kOffset, rect.bottom + kOffset);
    mScratch.DrawTextBlock(&style, drawn.text.c_str(), &at);
    kvimg::Bitmap* b = mScratch.GetDrawBitmap();
    int l = INT_MAX, t = INT_MAX, r = INT_MIN, bo = INT_MIN;
    for (int y = window.top; y < window.bottom; ++y) {
      const kvimg::Pixel* row = b->Row(y);
      for (int x = window.left; x < window.right; ++x) {
        if (kvimg::WordA(row[x]) < kInkAlpha) continue;
        l = std::min(l, x);
        t = std::min(t, y);
        r = std::max(r, x + 1);
        bo = std::max(bo, y + 1);
      }
    }
    Ink ink;
    if (l == INT_MAX) {
      Clear(window);
      return ink;
    }
    // Ink up to the searched area's edge may go on beyond it: the area is too small.
    if (l == window.left || t == window.top || r == window.right || bo == window.bottom)
      ADD_FAILURE() << "the ink of \"" << drawn.text << "\" reaches the edge of the area searched";
    ink.box = IRECT(l - kOffset, t - kOffset, r - kOffset, bo - kOffset);
    ink.on.assign(static_cast<std::size_t>(ink.box.W() * ink.box.H()), 0);
    for (int y = t; y < bo; ++y) {
      const kvimg::Pixel* row = b->Row(y);
      for (int x = l; x < r; ++x)
        ink.on[static_cast<std::size_t>((y - t) * (r - l) + (x - l))] =
            kvimg::WordA(row[x]) >= kInkAlpha;
    }
    Clear(window);
    return ink;
  }

  static InkFinder& Shared() {
    static InkFinder finder;
    return finder;
  }

 private:
  static constexpr int kOffset = 200;
  static constexpr int kSide = 2496 + 2 * kOffset;
  InkFinder() : mScratch(nullptr, kSide, kSide) { mScratch.CreateDrawBitmaps(); }
  void Clear(const IRECT& r) {
    kvimg::Bitmap* b = mScratch.GetDrawBitmap();
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, kSide); ++y) {
      kvimg::Pixel* row = b->Row(y);
      std::fill(row + std::max(r.left, 0), row + std::min(r.right, kSide), kvimg::Pixel{0});
    }
  }
  IGraphicsHeadless mScratch;
};

// An outline a text must not reach: the pixels of outer that are not in inner. A control of
// several buttons (the set-up tabs) gives each its own part. A frame is drawn around the control
// itself: its own texts must lie inside it, clear of it (the texts of a meter bar or the graph
// stand beside or across their body's edge).
struct Outline {
  int control;
  int part;
  IRECT outer;
  IRECT inner;
  bool frame;
  bool Holds(int x, int y) const {
    const bool inOuter = x >= outer.left && x < outer.right && y >= outer.top && y < outer.bottom;
    const bool inInner = x >= inner.left && x < inner.right && y >= inner.top && y < inner.bottom;
    return inOuter && !inInner;
  }
};

// The pixels on or beside a shape's edge drawn `width` pixels wide along rect's border (the
// stroke is centred on the border; a text one pixel off it touches it).
Outline EdgeOf(int control, int part, const IRECT& rect, int width, bool frame = true) {
  const int half = std::max(1, (width + 1) / 2) + 1;
  return {control, part,
          IRECT(rect.left - half, rect.top - half, rect.right + half, rect.bottom + half),
          IRECT(rect.left + half, rect.top + half, rect.right - half, rect.bottom - half), frame};
}

// The edges of the boxes a style set draws over rect, in any state: the outline where the box
// has one, else the edge of its fill.
void AddStyleOutlines(int control, int part, IStyleSet* set, const IRECT& rect,
                      std::vector<Outline>* out) {
  if (!set) return;
  for (const IStyleLayer& layer : set->mLayers) {
    if (!layer.mVisible) continue;
    for (const IShapeStyle& e : layer.mEntries) {
      const bool box =
          e.mKind == kShapeRect || e.mKind == kShapeRoundRect || e.mKind == kShapeRoundFrame;
      if (!box || !e.mEnabled) continue;
      const bool framed = e.mFrameOn && e.mFrameColor.A > 0 && e.mFrameWidth > 0;
      if (framed) {
        out->push_back(
            EdgeOf(control, part, rect, std::max(1, static_cast<int>(e.mFrameWidth * e.mScaleY))));
      } else if (e.mFillColor.A > 0 && e.mKind != kShapeRoundFrame) {
        out->push_back(EdgeOf(control, part, rect, 1));
      }
    }
  }
}

std::string Describe(const IRECT& r) {
  std::ostringstream s;
  s << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
  return s.str();
}

// One text as drawn: the control (and the part of it) that drew it, its style set (kStyleNone:
// none), its size and its ink.
struct Text {
  int control;
  int part;
  int set;
  std::string text;
  int size;
  Ink ink;
};

// Whether a and b touch: an ink pixel of one on or beside an ink pixel of the other.
bool Touch(const Ink& a, const Ink& b) {
  const IRECT& p = a.box;
  const IRECT& q = b.box;
  if (p.right + 1 <= q.left || q.right + 1 <= p.left || p.bottom + 1 <= q.top ||
      q.bottom + 1 <= p.top)
    return false;
  for (int y = p.top; y < p.bottom; ++y)
    for (int x = p.left; x < p.right; ++x) {
      if (!a.At(x, y)) continue;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (b.At(x + dx, y + dy)) return true;
    }
  return false;
}

bool Reaches(const Ink& a, const Outline& o) {
  const IRECT& p = a.box;
  if (p.right <= o.outer.left || o.outer.right <= p.left || p.bottom <= o.outer.top ||
      o.outer.bottom <= p.top)
    return false;
  for (int y = p.top; y < p.bottom; ++y)
    for (int x = p.left; x < p.right; ++x)
      if (a.At(x, y) && o.Holds(x, y)) return true;
  return false;
}

// Whether every pixel of box lies in r.
bool Inside(const IRECT& box, const IRECT& r) {
  return box.left >= r.left && box.top >= r.top && box.right <= r.right && box.bottom <= r.bottom;
}

// Whether the overlap of two controls is one the layout makes on purpose.
bool ByDesign(int text, int other) {
  for (const Overlap& o : kOverlapsByDesign)
    if ((o.text == text && o.other == other) || (o.text == other && o.other == text)) return true;
  return false;
}

// The size a set's texts take in a view at 100 %: a cut's, else the style's.
int BaseSizeOf(int list, int set, IStyleSet* styleSet) {
  for (const SizeCut& c : kSizeCuts)
    if (c.list == list && c.set == set) return c.size;
  IShapeStyle* e = StyleTextEntry(styleSet);
  return e ? e->mBaseTextSize : 0;
}

// Checks the texts of the editor as it is shown now, at GUI scale factor.
void CheckShownTexts(Korvanelle& k, double factor) {
  IGraphics* g = k.Editor();
  ASSERT_NE(g, nullptr);
  IRECT all(0, 0, g->Width(), g->Height());

  std::map<int, int> listOf;  // control -> page list
  for (int l = 0; l < kNumPageLists; ++l)
    for (int c : k.Controller().mSetupPageLists[l]) listOf[c] = l;
  std::map<int, int> styleOf;  // control -> style set, as the layout tables give it
  for (const inventory::Section& s : inventory::Sections())
    for (const inventory::Item& item : s.items) styleOf[item.number] = item.style;
  auto listFor = [&](int c) {
    auto f = listOf.find(c);
    return f == listOf.end() ? kEveryView : f->second;
  };
  const IStyleSetList& styleSets = *k.EditorTarget().styleSets;
  auto styleSet = [&](int id) { return StyleSetAt(styleSets, id); };

  InkFinder& finder = InkFinder::Shared();
  std::vector<Text> texts;
  std::vector<Outline> outlines;
  for (int i = 0; i < g->NControls(); ++i) {
    IControl* c = g->GetControl(i);
    if (c->mHide || c->mRECT.W() <= 0 || c->mRECT.H() <= 0) continue;
    std::vector<IGraphics::DrawnText> drawn;
    g->mDrawRECT = all;
    g->mTextLog = &drawn;
    c->Draw(g);
    g->mTextLog = nullptr;
    auto* tabs = dynamic_cast<IRadioButtonsControl7_SVG1*>(c);
    for (const IGraphics::DrawnText& d : drawn) {
      if (d.text.empty() || d.colour.A == 0) continue;
      Text text{
          i, 0, styleOf.count(i) ? styleOf[i] : kStyleNone, d.text, d.style.mSize, finder.InkOf(d)};
      if (tabs) {  // each tab its own part and set, found by its caption
        for (std::size_t b = 0; b < tabs->mButtonRects.size(); ++b) {
          IShapeStyle* e = StyleTextEntry(tabs->ButtonStyle(b));
          if (!e || e->mText != d.text) continue;
          text.part = static_cast<int>(b) + 1;
          for (int id = 0; id < kNumStyleIds; ++id)
            if (styleSet(id) == tabs->ButtonStyle(b)) text.set = id;
        }
      }
      if (text.ink.box.W() > 0) texts.push_back(std::move(text));
    }
    if (i == 1) continue;  // the background image is the editor itself
    if (tabs) {
      for (std::size_t b = 0; b < tabs->mButtonRects.size(); ++b)
        AddStyleOutlines(i, static_cast<int>(b) + 1, tabs->ButtonStyle(b), tabs->mButtonRects[b],
                         &outlines);
    } else if (styleOf.count(i) && styleOf[i] != kStyleNone) {
      AddStyleOutlines(i, 0, styleSet(styleOf[i]), c->mRECT, &outlines);
    } else if (dynamic_cast<IBitmapControlExt*>(c) || dynamic_cast<IColorPicker1*>(c)) {
      outlines.push_back(EdgeOf(i, 0, c->mRECT, 1));
    } else if (auto* bar = dynamic_cast<IMeterBarBase*>(c)) {
      outlines.push_back(EdgeOf(i, 0, bar->mBodyRect, 1, false));
    } else if (auto* graph = dynamic_cast<IGraphControl*>(c)) {
      outlines.push_back(EdgeOf(i, 0, graph->Layout().Plot(), 1, false));
    }
  }
  ASSERT_GT(texts.size(), 10u);

  // (a) and (b): one size per style set and view, the style's times the scale unless cut.
  std::map<std::pair<int, int>, std::set<int>> sizes;  // (list, set) -> sizes drawn
  for (const Text& t : texts) {
    if (t.set == kStyleNone || !StyleTextEntry(styleSet(t.set))) continue;
    // A text wholly outside the editor is not shown.
    if (t.ink.box.left >= all.right || t.ink.box.top >= all.bottom) continue;
    const int list = listFor(t.control);
    sizes[{list, t.set}].insert(t.size);
    const int expected = static_cast<int>(BaseSizeOf(list, t.set, styleSet(t.set)) * factor);
    EXPECT_EQ(t.size, expected) << "control " << t.control << " \"" << t.text << "\" of set "
                                << t.set << " in list " << list;
  }
  for (const auto& [key, drawnSizes] : sizes)
    EXPECT_EQ(drawnSizes.size(), 1u) << "set " << key.second << " in list " << key.first
                                     << " drawn at " << drawnSizes.size() << " sizes";

  // (c): no text meets another text, another control's outline or the editor's edge, and a
  // text stays inside its own control's frame.
  const Outline editorEdge{-1, 0, IRECT(INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2), all,
                           false};
  for (std::size_t a = 0; a < texts.size(); ++a) {
    const Text& ta = texts[a];
    if (ta.ink.box.left >= all.right || ta.ink.box.top >= all.bottom) continue;
    EXPECT_FALSE(Reaches(ta.ink, editorEdge))
        << "control " << ta.control << " \"" << ta.text << "\" size " << ta.size << " inks "
        << Describe(ta.ink.box) << " past the editor's edge";
    for (std::size_t b = a + 1; b < texts.size(); ++b) {
      const Text& tb = texts[b];
      if (ByDesign(ta.control, tb.control)) continue;
      // The same text drawn again at its place (a scale's top label that is also its zero).
      if (ta.control == tb.control && ta.text == tb.text && ta.ink.box == tb.ink.box) continue;
      EXPECT_FALSE(Touch(ta.ink, tb.ink))
          << "control " << ta.control << " \"" << ta.text << "\" size " << ta.size << " ink "
          << Describe(ta.ink.box) << " meets control " << tb.control << " \"" << tb.text
          << "\" size " << tb.size << " ink " << Describe(tb.ink.box);
    }
    for (const Outline& o : outlines) {
      const IControl& outlined = *g->GetControl(o.control);
      if (o.control == ta.control && o.part == ta.part) {
        EXPECT_TRUE(!o.frame || Inside(ta.ink.box, o.inner))
            << "control " << ta.control << " \"" << ta.text << "\" size " << ta.size << " ink "
            << Describe(ta.ink.box) << " is not inside its own outline (button " << o.part
            << ") at " << Describe(o.outer) << " (" << typeid(outlined).name() << ")";
        continue;
      }
      if (ByDesign(ta.control, o.control)) continue;
      EXPECT_FALSE(Reaches(ta.ink, o))
          << "control " << ta.control << " \"" << ta.text << "\" size " << ta.size << " ink "
          << Describe(ta.ink.box) << " meets the outline of control " << o.control << " (button "
          << o.part << ") at " << Describe(o.outer) << " (" << typeid(outlined).name() << ")";
    }
  }
}

class EditorTextSizesTest : public ::testing::TestWithParam<Shown> {
 protected:
  static void SetUpTestSuite() { metertest::UseTempSettingsRoot(); }
};

// One meter for all six scales: each is reached by a rescale, as a user reaches it.
TEST_P(EditorTextSizesTest, AtEveryScaleOneSizePerStyleSetAndNoTextMeetsAnother) {
  const Shown& p = GetParam();
  auto k = metertest::MakeHostedMeter();
  k->OnEditorOpened();
  ASSERT_NE(k->Editor(), nullptr);
  if (p.otherTexts) {
    shownview::SetAsHost(*k, kGate_mode, TextIndex(kGate_mode, "Dial"));
    shownview::SetAsHost(*k, kTruePeak_mode, TextIndex(kTruePeak_mode, "True Peak"));
    shownview::SetAsHost(*k, kLRange_mode, TextIndex(kLRange_mode, "LRA"));
    shownview::SetAsHost(*k, kUnitMode, TextIndex(kUnitMode, "LK"));
  }
  long t = 0;
  metertest::FeedSine(*k, 3.0, &t);
  k->OnEditorIdle();
  for (const Scale& s : kScales) {
    SCOPED_TRACE(s.text);
    shownview::Show(*k, p.view, s.text, p.layout);
    CheckShownTexts(*k, s.factor);
  }
}

void PrintTo(const Shown& s, std::ostream* os) { *os << s.name; }

INSTANTIATE_TEST_SUITE_P(EveryViewAndPage, EditorTextSizesTest, ::testing::ValuesIn(AllShown()),
                         [](const ::testing::TestParamInfo<Shown>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
