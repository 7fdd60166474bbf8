// The history graph as the controller sets it up: its view settings from the setting members,
// one curve flag, the gesture it reports, the list it shows, and its redraw.
#include "controls/graph/IGraphControl.h"
#include "plugin/controller/EditorController.h"

namespace {

// The graph's copy of each curve flag.
struct CurveFlag {
  int param;
  int IGraphControl::*member;
};
// clang-format off
constexpr CurveFlag kCurveFlags[] = {
    {kGraph_IL,             &IGraphControl::mShowIL},
    {kGraph_SL,             &IGraphControl::mShowSL},
    {kGraph_ML,             &IGraphControl::mShowML},
    {kGraph_LRA,            &IGraphControl::mShowLRA},
    {kGraph_AlertLM,        &IGraphControl::mShowAlertLM},
    {kGraph_AlertPeak,      &IGraphControl::mShowAlertPeak},
    {kGraph_LoudnessTarget, &IGraphControl::mShowLoudnessTarget},
    {kGraph_AlertRange,     &IGraphControl::mShowAlertRange},
    {kGraph_DialogPresence, &IGraphControl::mShowDialogPresence},
    {kGraph_Store,          &IGraphControl::mShowMemory},
    {kGraph_PLR,            &IGraphControl::mShowPLR},
    {kGraph_PSR,            &IGraphControl::mShowPSR},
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
    if (flag.param == param) graph->*flag.member = SettingInt(param);
  }
  graph->MarkDirty(true);
}

void EditorController::ApplyGraphViewSettings() {
  IGraphControl* graph = Graph();
  if (!graph) return;
  graph->SetTimeScale(SettingInt(kGraph_Timescale));
  for (const CurveFlag& flag : kCurveFlags) graph->*flag.member = SettingInt(flag.param);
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
  return graph ? graph->mActionCode : IGraphControl::kActionNone;
}
