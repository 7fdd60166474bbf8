// The history graph as the controller sets it up: its view settings from the setting members,
// one curve flag, the gesture it reports, the list it shows, and its redraw.
#include "controls/graph/IGraphControl.h"
#include "plugin/controller/EditorController.h"

namespace {

// The graph's switch of each curve flag.
struct CurveFlag {
  int param;
  GraphCurve curve;
};
// clang-format off
constexpr CurveFlag kCurveFlags[] = {
    {kGraph_IL,             GraphCurve::kIL},
    {kGraph_SL,             GraphCurve::kSL},
    {kGraph_ML,             GraphCurve::kML},
    {kGraph_LRA,            GraphCurve::kLRA},
    {kGraph_AlertLM,        GraphCurve::kAlertLM},
    {kGraph_AlertPeak,      GraphCurve::kAlertPeak},
    {kGraph_LoudnessTarget, GraphCurve::kLoudnessTarget},
    {kGraph_AlertRange,     GraphCurve::kAlertRange},
    {kGraph_DialogPresence, GraphCurve::kDialogPresence},
    {kGraph_Store,          GraphCurve::kMemory},
    {kGraph_PLR,            GraphCurve::kPLR},
    {kGraph_PSR,            GraphCurve::kPSR},
};
// clang-format on

}  // namespace

IGraphControl* EditorController::Graph() const {
  return dynamic_cast<IGraphControl*>(EditorControl(mGraphControlIdx));
}

void EditorController::ShowGraphCurveFlag(int param) {
  IGraphControl* graph = Graph();
  if (!graph) return;
  for (const CurveFlag& flag : kCurveFlags) {
    if (flag.param == param) graph->ShowCurve(flag.curve, SettingInt(param));
  }
  graph->MarkDirty(true);
}

void EditorController::ApplyGraphViewSettings() {
  IGraphControl* graph = Graph();
  if (!graph) return;
  graph->SetTimeScale(SettingInt(kGraph_Timescale));
  for (const CurveFlag& flag : kCurveFlags) graph->ShowCurve(flag.curve, SettingInt(flag.param));
  graph->SetDistributionMode(SettingInt(kDistribution_mode));
  graph->SetScroll(SettingInt(kGraph_Scroll));
}

void EditorController::MarkGraphDirty() {
  if (IGraphControl* graph = Graph()) graph->MarkDirty(true);
}

void EditorController::ShowGraphTimeScale() {
  if (IGraphControl* graph = Graph()) graph->SetTimeScale(SettingInt(kGraph_Timescale));
}

void EditorController::ShowGraphScroll() {
  // Stopping freezes the view at the newest record.
  if (IGraphControl* graph = Graph()) graph->SetScroll(SettingInt(kGraph_Scroll));
}

void EditorController::ShowGraphDistribution() {
  if (IGraphControl* graph = Graph()) graph->SetDistributionMode(SettingInt(kDistribution_mode));
}

void EditorController::ResetGraphView() {
  if (IGraphControl* graph = Graph()) graph->ResetView();
}

int EditorController::GraphActionCode() const {
  const IGraphControl* graph = Graph();
  return graph ? graph->ActionCode() : IGraphControl::kActionNone;
}
