// The meter's editor paints: a full repaint with every control dirty at 100 % and 300 %, and the
// idle refresh of the readouts alone (new texts in every value, second value and count of the
// readout panel, the rest of the editor unchanged), and one refresh of the meter view with all
// twelve bars, the dynamics bar and both scales changing, each at 100 % and 300 %.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "controls/buttons/ITextControl_SVG1.h"
#include "controls/meters/IDynaMeterControl.h"
#include "controls/meters/IMeterControl.h"
#include "controls/meters/IMeterScaleControl.h"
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
  const EditorController& controller = k.Controller();
  const ControlIndices& c = controller.mControlIdx;
  std::vector<ITextControl_SVG1*> texts;
  for (int idx : {c.mILValueControlIdx, c.mSLValueControlIdx, c.mMLValueControlIdx,
                  c.mTimeValueControlIdx, c.mRangeValueControlIdx, c.mPeakValueControlIdx,
                  c.mSLMaxControlIdx, c.mMLMaxControlIdx, c.mRangeSubValueControlIdx,
                  c.mILAlertCountControlIdx, c.mSLAlertCountControlIdx,
                  c.mPeakAlertCountControlIdx, c.mRangeLowControlIdx, c.mRangeHighControlIdx}) {
    if (auto* t = dynamic_cast<ITextControl_SVG1*>(controller.EditorControl(idx))) {
      texts.push_back(t);
    }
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

// Every bar gets a new level, peak and hold value and the dynamics bar a new band each time;
// both scales are marked dirty as a display refresh leaves them.
void BM_MeterViewRefresh(benchmark::State& state) {
  auto k = MakeMeter(static_cast<int>(state.range(0)));
  IGraphics* g = k->Editor();
  const EditorController& controller = k->Controller();
  const int* idx = controller.mControlIdx.mMeterControlIdx;
  std::vector<IMeterControl*> bars;
  for (int i : {ControlIndices::kSLMeter, ControlIndices::kMLMeter}) {
    auto* m = dynamic_cast<IMeterControl*>(controller.EditorControl(idx[i]));
    if (m) bars.push_back(m);
  }
  for (int i = 0; i < 10; ++i) {
    auto* m = dynamic_cast<IMeterControl*>(
        controller.EditorControl(idx[ControlIndices::kFirstPeakMeter + i]));
    if (m) bars.push_back(m);
  }
  auto* dyna =
      dynamic_cast<IDynaMeterControl*>(controller.EditorControl(idx[ControlIndices::kRangeBar]));
  IControl* scales[] = {controller.EditorControl(idx[ControlIndices::kLoudnessScale]),
                        controller.EditorControl(idx[ControlIndices::kPeakScale])};
  if (bars.size() != 12 || !dyna || !scales[0] || !scales[1]) {
    state.SkipWithError("the meter view is not complete");
    return;
  }
  g->MarkAllControlsDirty(false);
  Paint(g);
  int tick = 0;
  for (auto _ : state) {
    ++tick;
    for (std::size_t i = 0; i < bars.size(); ++i) {
      const double level = -40.0 + 0.1 * ((tick * 7 + static_cast<int>(i) * 13) % 400);
      bars[i]->SetLevels(level, level + 3.0, level + 1.0, i >= 2, level > -5.0);
    }
    dyna->SetValues(5.0 + 0.1 * (tick % 50), 0.0, 8.0, -20.0 + 0.1 * (tick % 30),
                    IDynaMeterControl::kModePLR, true);
    for (IControl* s : scales) s->MarkDirty(false);
    Paint(g);
  }
  state.SetLabel(std::to_string(g->Width()) + " x " + std::to_string(g->Height()));
}
BENCHMARK(BM_MeterViewRefresh)->Arg(2)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
