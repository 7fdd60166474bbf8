// The row of set-up page tabs over the set-up pages, one style set per tab.
#include "controls/buttons/IRadioButtonsControl7_SVG1.h"
#include "editor/layout/LayoutBuilder.h"
#include "editor/layout/ViewTextSizes.h"
#include "editor/views/Views.h"

namespace kveditor {

namespace {

constexpr StyleId kTabStyles[IRadioButtonsControl7_SVG1::kNumStyles] = {
    kStyleTabMain1, kStyleTabMain2, kStyleTabAlerts1, kStyleTabAlerts2,
    kStyleTabGUI1,  kStyleTabGUI2,  kStyleTabMisc};

}  // namespace

void BuildSetupTabsView(LayoutBuilder& b) {
  IStyleSet* styles[IRadioButtonsControl7_SVG1::kNumStyles];
  int textSizes[IRadioButtonsControl7_SVG1::kNumStyles];
  // The row is on no page list: it stands beside the controls every view shows.
  for (int i = 0; i < IRadioButtonsControl7_SVG1::kNumStyles; ++i) {
    styles[i] = b.Style(kTabStyles[i]);
    textSizes[i] = ViewTextSizeOf(kNoPage, kTabStyles[i]);
  }
  b.Target().indices->mSetupTabsControlIdx = b.Add(new IRadioButtonsControl7_SVG1(
      b.Owner(), EdgeRect({320, 372, 448, 24}), kSetupPage, styles, IChannelBlend(), textSizes));
}

}  // namespace kveditor
