// The history graph's mouse actions: a gesture over the graph stores an action code in it and
// sends kCmdGraphMouseAction; here the code becomes a change of the graph settings (stop
// scrolling, time scale one step, level range moved or stretched by 1 dB), pushed through the
// editor so that every control, the host and the parameter agree.
#include <cmath>

#include "controls/graph/IGraphControl.h"
#include "plugin/Korvanelle.h"

namespace {

// The graph's action codes (IGraphControl::Action).
using enum IGraphControl::Action;

// The level-range limits: the top stays at most 24 dB, the bottom at least -96 dB, the span
// at least 12 dB.
constexpr double kHighestTop = 24.0;
constexpr double kLowestBottom = -96.0;
constexpr double kNarrowestSpan = 12.0;

// The level-range actions: the step of top and bottom, and which limits must leave room.
struct RangeStep {
  int code;
  double topStep;
  double bottomStep;
  bool needsRoomAbove;  // top below kHighestTop
  bool needsRoomBelow;  // bottom above kLowestBottom
  bool needsSpan;       // span above kNarrowestSpan
};

// clang-format off
constexpr RangeStep kRangeSteps[] = {
    {kActionRangeUp,   +1.0, +1.0, true,  false, false},
    {kActionRangeDown, -1.0, -1.0, false, true,  false},
    {kActionWiden,     +1.0, -1.0, true,  true,  false},
    {kActionNarrow,    -1.0, +1.0, false, false, true},
};
// clang-format on

double WholeDb(double level) { return std::floor(level + 0.5); }

}  // namespace

void Korvanelle::OnGraphMouseAction(int) {
  const int code = mController.GraphActionCode();
  if (code == kActionNone) return;
  bool rangeStepped = false;
  if (code == kActionStopScroll) {
    SetGraphScroll(0.0);
    TellHostParamValue(kGraph_Scroll);
  } else if (code == kActionTimeUp || code == kActionTimeDown) {
    const int step = code == kActionTimeUp ? 1 : -1;
    StoreSetting(kGraph_Timescale,
                 PushParamValue(kGraph_Timescale, mController.SettingInt(kGraph_Timescale) + step));
    mController.ShowGraphTimeScale();
  }
  for (const RangeStep& r : kRangeSteps) {
    if (r.code != code) continue;
    // The range is whole decibels from here on, also when the step is refused.
    double top = WholeDb(GetParam(kMaxVal_lm)->mValue);
    double bottom = WholeDb(GetParam(kMinVal_lm)->mValue);
    StoreSetting(kMaxVal_lm, top);
    StoreSetting(kMinVal_lm, bottom);
    if ((r.needsRoomAbove && !(top < kHighestTop)) ||
        (r.needsRoomBelow && !(bottom > kLowestBottom)) ||
        (r.needsSpan && !(top - bottom > kNarrowestSpan))) {
      break;
    }
    top += r.topStep;
    bottom += r.bottomStep;
    StoreSetting(kMaxVal_lm, WholeDb(PushParamValue(kMaxVal_lm, top)));
    StoreSetting(kMinVal_lm, WholeDb(PushParamValue(kMinVal_lm, bottom)));
    rangeStepped = true;
  }
  // Every gesture, a hover included, asks the idle refresh for a fresh frame.
  mGestureRefresh = true;
  if (rangeStepped) mController.ApplyDisplaySettings();
}
