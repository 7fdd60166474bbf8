// The meter's editor paints: a full repaint with every control dirty at 100 % and 300 %, and the
// idle refresh of the readouts alone (new texts in every value, second value and count of the
// readout panel, the rest of the editor unchanged), at 100 % and 300 %.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "controls/buttons/ITextControl_SVG1.h"
#include "framework/graphics/IGraphics.h"
#include "tests/plugin/MeterTestUtil.h"

namespace {

// The meter with its editor rebuilt after each resize, as the host adapter does, opened at the
// GUI scale of the given display text index and painted into its draw bitmaps. Its settings
// folders lie in a temporary folder, not in the user's.
std::unique_ptr<metertest::HostedMeter> MakeMeter(int scaleIndex) {
  static const std::string root = metertest::UseTempSettingsRoot();
  auto k = metertest::MakeHostedMeter();
  k->OnEditorOpened();
  k->GetParam(kGUIScale)->mValue = scaleIndex;
  k->HandleParamChange(kGUIScale);
  k->OnEditorIdle();
  k->Editor()->CreateDrawBitmaps();
  return k;
}

// The readout texts the idle refresh rewrites while measuring.
std::vector<ITextControl_SVG1*> ReadoutTexts(const Korvanelle& k) {
  const ControlIndices& c = k.mControlIdx;
  std::vector<ITextControl_SVG1*> texts;
  for (int idx : {c.mILValueControlIdx, c.mSLValueControlIdx, c.mMLValueControlIdx,
                  c.mTimeValueControlIdx, c.mRangeValueControlIdx, c.mPeakValueControlIdx,
                  c.mSLMaxControlIdx, c.mMLMaxControlIdx, c.mRangeSubValueControlIdx,
                  c.mILAlertCountControlIdx, c.mSLAlertCountControlIdx,
                  c.mPeakAlertCountControlIdx, c.mRangeLowControlIdx, c.mRangeHighControlIdx}) {
    if (auto* t = dynamic_cast<ITextControl_SVG1*>(k.EditorControl(idx))) texts.push_back(t);
  }
  return texts;
}

void Paint(IGraphics* g) {
  IRECT area;
  if (g->NeedsRedraw(&area)) g->Draw(&area);
}

// kGUIScale display texts: index 2 is "100%", index 10 "300%".
void BM_FullRepaint(benchmark::State& state) {
  auto k = MakeMeter(static_cast<int>(state.range(0)));
  IGraphics* g = k->Editor();
  for (auto _ : state) {
    g->MarkAllControlsDirty(false);
    Paint(g);
  }
  state.SetLabel(std::to_string(g->Width()) + " x " + std::to_string(g->Height()));
}
BENCHMARK(BM_FullRepaint)->Arg(2)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_ReadoutRefresh(benchmark::State& state) {
  auto k = MakeMeter(static_cast<int>(state.range(0)));
  IGraphics* g = k->Editor();
  const std::vector<ITextControl_SVG1*> texts = ReadoutTexts(*k);
  g->MarkAllControlsDirty(false);
  Paint(g);
  int tick = 0;
  char text[32];
  for (auto _ : state) {
    ++tick;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      std::snprintf(text, sizeof text, "%+.1f", -23.0 + 0.1 * ((tick + static_cast<int>(i)) % 40));
      texts[i]->SetText(text);
    }
    Paint(g);
  }
  state.SetLabel(std::to_string(texts.size()) + " texts");
}
BENCHMARK(BM_ReadoutRefresh)->Arg(2)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
