#include "controls/meters/IMeterControl.h"

#include <algorithm>

#include "controls/kit/LevelScale.h"
#include "controls/kit/PlaceholderDrawing.h"
#include "framework/graphics/IGraphics.h"
#include "framework/plug/IPlugBase.h"

namespace {
const IColor kMarkerColor(255, 255, 200, 0);
}  // namespace

IMeterControl::IMeterControl(IPlugBase* plug, IRECT rect, int commandId, int blendMethod)
    : IControl(plug, kvctl::ResizeRuleOf(rect), -1, IChannelBlend(blendMethod)),
      mCommandId(commandId) {}

void IMeterControl::HandleMouseDown(int, int, IMouseMod*) {
  if (mCommandId >= 0 && mPlug) mPlug->HandleParamChange(mCommandId);
  mRedraw = true;
}

void IMeterControl::SetLevels(double level, double maxLevel, double markerLevel, bool showMarker,
                              bool over) {
  mLevelDb = level;
  mMaxDb = maxLevel;
  mMarkerDb = markerLevel;
  mShowMarker = showMarker ? 1 : 0;
  mOver = over ? 1.0 : 0.0;
  MarkDirty(true);
}

bool IMeterControl::Draw(IGraphics* g) {
  if (!g || kvctl::NothingToDraw(*this)) return true;
  const IRECT& r = mRECT;
  kvctl::DrawOutline(g, r, &mBlend);
  // Over lamp on top, value band at the bottom, the bar body between.
  const int lampH = std::clamp(r.H() / 40, 2, 6);
  const int textH = std::clamp(r.H() / 10, 0, 14);
  const IRECT lamp(r.left + 1, r.top + 1, r.right - 1, r.top + 1 + lampH);
  const IRECT body(r.left + 1, lamp.bottom + 1, r.right - 1, r.bottom - 1 - textH);
  if (mOver > 0.5) g->FillRectArea(&mLedColor, &lamp, &mBlend);
  if (body.H() > 0) {
    const int yLevel = kvctl::RowForFraction(kvctl::ScaleFraction(mLevelDb), body.top, body.bottom);
    const IRECT bar(body.left, yLevel, body.right, body.bottom);
    if (bar.H() > 0) g->FillRectArea(&kvctl::kOutlineGrey, &bar, &mBlend);
    const int yMax = std::min(
        kvctl::RowForFraction(kvctl::ScaleFraction(mMaxDb), body.top, body.bottom), body.bottom - 1);
    const IRECT maxLine(body.left, yMax, body.right, yMax + 1);
    g->FillRectArea(&kvctl::kLineLight, &maxLine, &mBlend);
    if (mShowMarker != 0) {
      const int yMarker = std::min(
          kvctl::RowForFraction(kvctl::ScaleFraction(mMarkerDb), body.top, body.bottom),
          body.bottom - 1);
      const IRECT markerLine(body.left, yMarker, body.right, yMarker + 1);
      g->FillRectArea(&kMarkerColor, &markerLine, &mBlend);
    }
  }
  char text[32];
  kvctl::FormatLevel(mShowMarker != 0 ? mMarkerDb : mLevelDb, text, sizeof text);
  kvctl::DrawCentredText(g, mText, text, IRECT(r.left, r.bottom - 1 - textH, r.right, r.bottom));
  return true;
}
