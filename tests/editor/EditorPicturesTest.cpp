// The editor's views and set-up pages as reviewed: the meter view, the graph view and each of
// the seven pages at 50 %, 100 % and 300 %, and the compact layout, each compared with its
// reference picture (pixels within one step; the controls that draw text by their ink, since
// fonts may render a little differently elsewhere). KV_UPDATE_GOLDEN=1 writes them anew.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/buttons/IKnobControlSVG.h"
#include "controls/buttons/IRadioButtonsControl7_SVG1.h"
#include "controls/buttons/ITextControl_SVG1.h"
#include "controls/graph/IGraphControl.h"
#include "controls/menus/IMyPopupMenu_SVG1.h"
#include "controls/menus/IPresetMenu_SVG1_New.h"
#include "controls/meters/IMeterBarBase.h"
#include "controls/meters/IMeterScaleControl.h"
#include "controls/pickers/IColorPicker1.h"
#include "framework/graphics/IGraphics.h"
#include "tests/editor/ShownView.h"
#include "tests/plugin/MeterTestUtil.h"
#include "tests/support/ReferencePicture.h"

namespace {

using shownview::kViews;
using shownview::View;

struct Picture {
  View view;
  const char* scale;
  int layout;  // kGUILayout: 1 full, 0 compact
};

std::vector<Picture> Pictures() {
  std::vector<Picture> all;
  for (const View& v : kViews)
    for (const char* s : {"50%", "100%", "300%"}) all.push_back({v, s, 1});
  all.push_back({kViews[0], "100%", 0});
  return all;
}

std::string NameOf(const Picture& p) {
  std::string scale = p.scale;
  scale.pop_back();
  return std::string(p.view.name) + "_" + scale + (p.layout ? "" : "_compact");
}

// Controls that draw text: their painted area is compared by ink.
bool DrawsText(IControl* c) {
  return dynamic_cast<ITextControl_SVG1*>(c) || dynamic_cast<IKnobControlSVG*>(c) ||
         dynamic_cast<IMyPopupMenu_SVG1*>(c) || dynamic_cast<IPresetMenu_SVG1_New*>(c) ||
         dynamic_cast<IColorPicker1*>(c) || dynamic_cast<IRadioButtonsControl7_SVG1*>(c) ||
         dynamic_cast<IMeterBarBase*>(c) || dynamic_cast<IMeterScaleControl*>(c) ||
         dynamic_cast<IGraphControl*>(c);
}

class EditorPicturesTest : public ::testing::TestWithParam<Picture> {
 protected:
  static void SetUpTestSuite() { metertest::UseTempSettingsRoot(); }
};

TEST_P(EditorPicturesTest, LooksAsReviewed) {
  const Picture& p = GetParam();
  auto k = metertest::MakeHostedMeter();
  k->OnEditorOpened();
  IGraphics* g = k->Editor();
  ASSERT_NE(g, nullptr);
  shownview::Show(*k, p.view, p.scale, p.layout);
  IRECT all(0, 0, g->Width(), g->Height());

  reftest::Comparison c;
  for (int i = 0; i < g->NControls(); ++i) {
    IControl* control = g->GetControl(i);
    if (!control->mHide && DrawsText(control)) {
      const IRECT box = control->PaintBounds(g).Intersect(all);
      if (box.W() > 0 && box.H() > 0) c.textBoxes.push_back(box);
    }
  }
  c.inkShare = 0.05;
  c.inkAllowance = 255.0;
  const std::string dir = ::testing::TempDir() + "kv_editor_pictures_" + std::to_string(getpid()) + "/";
  mkdir(dir.c_str(), 0700);
  const std::string name = NameOf(p) + ".png";
  const std::string rendered = dir + name;
  ASSERT_TRUE(kvimg::WritePng(rendered, *g->GetDrawBitmap()));
  reftest::ExpectLikeReference(*g->GetDrawBitmap(),
                               std::string(KV_SOURCE_DIR) + "/tests/editor/golden/" + name, rendered, c);
}

INSTANTIATE_TEST_SUITE_P(EveryViewAndPage, EditorPicturesTest, ::testing::ValuesIn(Pictures()),
                         [](const ::testing::TestParamInfo<Picture>& info) {
                           return NameOf(info.param);
                         });

}  // namespace
