// Every style set in every state, over the editor's dark backdrop and over the light set-up page,
// in one picture compared with a reviewed reference. Texts may differ a little between font
// renderers, so they are compared by the ink they put into their box; every other pixel must
// match within one step per channel. KV_UPDATE_GOLDEN=1 writes the reference anew.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/KitCanvas.h"
#include "tests/support/ReferencePicture.h"
#include "controls/kit/StyleSet.h"
#include "controls/kit/StyleSetDrawing.h"
#include "controls/kit/StyledShape.h"
#include "controls/kit/TextPlacement.h"
#include "controls/kit/ColorFromHexString.h"
#include "editor/styles/FillStyleSets.h"
#include "platform/imaging/Png.h"

namespace {

constexpr int kSets = 110;
constexpr int kColumns = 10;
constexpr int kTileW = 72, kTileH = 36, kLabelH = 14, kInset = 6;
constexpr int kCellW = 2 * kTileW, kCellH = kLabelH + 2 * kTileH;
constexpr int kSheetW = kColumns * kCellW;
constexpr int kSheetH = (kSets + kColumns - 1) / kColumns * kCellH;

const IColor kDarkBackdrop(255, 24, 25, 27);  // the editor's backdrop
const IColor kPageBackdrop(255, 148, 150, 160);  // a set-up page
const char* const kSampleText = "-23.4";

// The sets with the readout colours a plug-in has before any colour is changed.
IStyleSetList BuiltSets() {
  IStyleSetList sets;
  for (int i = 0; i < kSets; ++i) sets.push_back(std::make_unique<IStyleSet>());
  StyleBuildColours c;
  c.mReadoutLabel = ColorFromHexString("#141516");
  c.mReadoutSpare = ColorFromHexString("#1E1E1E");
  for (IColor& bg : c.mValueBackground) bg = ColorFromHexString("#1E1E1E");
  FillStyleSets(sets, c);
  return sets;
}

// Sets whose controls draw their own text in the style of their text entry.
bool ShowsOwnText(IStyleSet* set) {
  const IShapeStyle* e = StyleTextEntry(set);
  return e && e->mKind == kShapeText && e->mText.empty();
}

struct Sheet {
  KitCanvas canvas{kSheetW, kSheetH};
  std::vector<IRECT> textBoxes;

  void AddText(const IRECT& box) {
    if (box.W() > 0 && box.H() > 0) textBoxes.push_back(box);
  }

  void Draw(IStyleSetList& sets) {
    canvas.Paint([&](IGraphics* g) {
      IText label(10, IColor(255, 200, 200, 200), "Verdana", IText::kStyleNormal, IText::kAlignNear);
      for (int k = 0; k < kSets; ++k) {
        const int x0 = (k % kColumns) * kCellW, y0 = (k / kColumns) * kCellH;
        IStyleSet* set = StyleSetAt(sets, k);
        char text[8];
        std::snprintf(text, sizeof text, "%d", k);
        IRECT at(x0 + 2, y0 + 1, x0 + kCellW, y0 + kLabelH);
        AddText(TextInkBounds(g, &label, text, at));
        g->DrawTextBlock(&label, text, &at);
        const int states = set->mNumStates > 1 ? set->mNumStates : 1;
        for (int backdrop = 0; backdrop < 2; ++backdrop) {
          const int ty = y0 + kLabelH + backdrop * kTileH;
          IRECT tile(x0, ty, x0 + kCellW, ty + kTileH);
          g->FillRectArea(backdrop ? &kPageBackdrop : &kDarkBackdrop, &tile);
          for (int state = 0; state < states; ++state) {
            const IRECT r(x0 + state * kTileW + kInset, ty + kInset, x0 + (state + 1) * kTileW - kInset,
                          ty + kTileH - kInset);
            DrawStyleLayers(set, state, g, r, nullptr);
            for (IStyleLayer& layer : set->mLayers) {
              IShapeStyle* e = LayerEntry(layer, state);
              if (e && e->mKind == kShapeText) AddText(StyledShapePaintBounds(e, g, r));
            }
            if (ShowsOwnText(set)) {
              DrawStyleText(set, g, r, kSampleText);
              AddText(StyleTextPaintBounds(set, g, r, kSampleText));
            }
          }
        }
      }
    });
  }

};

std::string GoldenPath() { return std::string(KV_SOURCE_DIR) + "/tests/editor/styles/golden/style_sets.png"; }

std::string TempDir() {
  const std::string dir = ::testing::TempDir() + "kvkit_" + std::to_string(getpid()) + "/";
  mkdir(dir.c_str(), 0700);
  return dir;
}

}  // namespace

TEST(StyleContactSheetTest, EveryStyleSetInEveryStateLooksAsReviewed) {
  IStyleSetList sets = BuiltSets();
  Sheet sheet;
  sheet.Draw(sets);
  const kvimg::Bitmap& drawn = sheet.canvas.Buffer();
  const std::string rendered = TempDir() + "style_sets.png";
  ASSERT_TRUE(kvimg::WritePng(rendered, drawn));
  reftest::Comparison c;
  c.textBoxes = sheet.textBoxes;
  c.inkShare = 0.05;
  c.inkAllowance = 255.0;
  c.place = [](int x, int y) {
    return " (set " + std::to_string((y / kCellH) * kColumns + x / kCellW) + ")";
  };
  reftest::ExpectLikeReference(drawn, GoldenPath(), rendered, c);
}
