// The graph view: its outline panel and the history graph.
#include "controls/graph/IGraphControl.h"
#include "editor/LayoutBuilder.h"
#include "editor/views/Views.h"
#include "framework/graphics/IGraphics.h"

namespace kveditor {

namespace {

constexpr int kList = Korvanelle::kGraphViewList;

// clang-format off
constexpr LayoutRow kGraphRows[] = {
    {Role::kPanel, kStyleViewOutline, {324, 80, 468, 344}, -1, {}, nullptr, kList},
    {Role::kHistoryGraph, kStyleNone, {360, 94, 432, 328}, kCmdGraphMouseAction, {}, nullptr,
     kList, GraphIdx},
};
// clang-format on

}  // namespace

void BuildGraphView(LayoutBuilder& b) {
  const int graphIdx = b.Build(kGraphRows);
  if (auto* graph = dynamic_cast<IGraphControl*>(b.Graphics()->GetControl(graphIdx))) {
    graph->SetScroll(b.Plug()->mGraphScroll);
  }
}

}  // namespace kveditor
