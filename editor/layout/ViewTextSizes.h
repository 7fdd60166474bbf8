#pragma once
// The style sets a view draws below their style's size. With the font used here, some texts of
// a style would reach a neighbouring text, another control's outline, their own control's frame
// or the editor's edge at the style's size; every text of that style set in that view then takes
// the one largest size at which all of them clear, the same at every GUI scale. One row per style
// set and view.
#include "editor/styles/StyleIds.h"

namespace kveditor {

struct ViewTextSize {
  int view;  // the view's page list (PageListId); kNoPage for the controls every view shows
  StyleId set;
  int size;  // at GUI scale 1.0
};

// The size at GUI scale 1.0 at which the texts of style set `set` on page list `view` are drawn;
// 0 where they take their style's size.
int ViewTextSizeOf(int view, int set);

}  // namespace kveditor
