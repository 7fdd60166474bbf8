// The row of set-up page tabs over the set-up pages.
#include "controls/buttons/IRadioButtonsControl7_SVG1.h"
#include "editor/LayoutBuilder.h"
#include "editor/views/Views.h"

namespace kveditor {

void BuildSetupTabsView(LayoutBuilder& b) {
  // One style set per tab; the tab looks come with the style sets.
  IStyleSet* styles[IRadioButtonsControl7_SVG1::kNumStyles] = {};
  b.Plug()->mControlIdx.mSetupTabsControlIdx = b.Add(
      new IRadioButtonsControl7_SVG1(b.Plug(), EdgeRect({320, 372, 448, 24}), kSetupPage, styles));
}

}  // namespace kveditor
