#pragma once
// The editor's views and set-up pages as a user opens them: each with the settings that show it,
// and the steps that show one at a GUI scale, full or compact, every setting given as a host
// gives it.
#include "framework/graphics/IGraphics.h"
#include "plugin/Korvanelle.h"
#include "tests/plugin/MeterTestUtil.h"

namespace shownview {

struct View {
  const char* name;
  int setup;    // kSetup
  int page;     // kSetupPage
  int display;  // kDisplayMode
};
// The meter and graph views and the seven set-up pages.
inline constexpr View kViews[] = {
    {"meter", 0, 0, 0}, {"graph", 0, 0, 1},   {"main1", 1, 0, 0},
    {"main2", 1, 1, 0}, {"alerts1", 1, 2, 0}, {"alerts2", 1, 3, 0},
    {"gui1", 1, 4, 0},  {"gui2", 1, 5, 0},    {"misc", 1, 6, 0},
};

// As a host sets a control: the plug-in and the controls bound to it take the value, then the
// editor's tick runs.
inline void SetAsHost(Korvanelle& k, int param, double value) {
  metertest::SetParam(k, param, value);
  if (IGraphics* g = k.Editor()) g->SetParamControlsFromPlug(param, value, false);
  k.OnEditorIdle();
}

// Shows view at scale (a text of kGUIScale) in layout (kGUILayout: 1 full, 0 compact) and draws
// the whole editor, so that every control has laid itself out.
inline void Show(Korvanelle& k, const View& view, const char* scale, int layout) {
  SetAsHost(k, kGUILayout, layout);
  SetAsHost(k, kGUIScale, metertest::TextIndex(kGUIScale, scale));
  SetAsHost(k, kSetupPage, view.page);
  SetAsHost(k, kDisplayMode, view.display);
  SetAsHost(k, kSetup, view.setup);
  IGraphics* g = k.Editor();
  if (!g) return;
  IRECT all(0, 0, g->Width(), g->Height());
  g->MarkAllControlsDirty(false);
  g->Draw(&all);
}

}  // namespace shownview
