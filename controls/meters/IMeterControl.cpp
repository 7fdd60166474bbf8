#include "controls/meters/IMeterControl.h"

#include <algorithm>

#include "controls/kit/LevelScale.h"
#include "controls/kit/PlaceholderDrawing.h"
#include "framework/graphics/IGraphics.h"
#include "framework/plug/IPlugBase.h"

namespace {

const IColor kMarkerColor(255, 255, 200, 0);

IColor WithAlpha(IColor c, int alpha) {
  c.A = alpha;
  return c;
}

// Red, yellow, green, blue and navy from the top zone down.
constexpr int kDefaultZones[IMeterControl::kNumZones][3] = {
    {255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 128}};

}  // namespace

IMeterControl::IMeterControl(IPlugBase* plug, IRECT rect, int commandId, int blendMethod)
    : IMeterBarBase(plug, rect, blendMethod), mCommandId(commandId) {
  for (int k = 0; k < kNumZones; ++k) {
    const IColor lit(255, kDefaultZones[k][0], kDefaultZones[k][1], kDefaultZones[k][2]);
    mZoneColors[k] = {lit, WithAlpha(lit, 32)};
  }
}

void IMeterControl::HandleMouseDown(int, int, IMouseMod*) {
  if (mCommandId >= 0 && mPlug) mPlug->HandleParamChange(mCommandId);
  mRedraw = true;
}

void IMeterControl::SetColors(const IColor& ledColor, const IColor zoneColor[kNumZones],
                              const IColor& peakLineColor) {
  mLedColor = ledColor;
  for (int k = 0; k < kNumZones; ++k) mZoneColors[k] = {zoneColor[k], WithAlpha(zoneColor[k], 32)};
  mPeakLineColor = peakLineColor;
}

void IMeterControl::SetScale(double refOffset, double maxLevel,
                             const double splitLevel[kNumSplits], double minLevel) {
  mRefOffset = refOffset;
  const kvctl::WholeDbScale scale = kvctl::WholeDbScaleOf(maxLevel, minLevel, refOffset);
  mMinLevel = scale.bottom;
  mRange = scale.range;
  mZoneTop[0] = 1.0;
  for (int i = 1; i <= kNumSplits; ++i) {
    // A scale without height has no zones to place: its edges all lie at the bottom.
    mZoneTop[i] = mRange > 0.0 ? (splitLevel[i - 1] - refOffset - mMinLevel) / mRange : 0.0;
  }
  mZoneTop[kNumZones] = 0.0;
  mLevelDb = mMaxDb = mMarkerDb = kNoLevelDb;
  mShowMarker = 0;
  mOver = 0.0;
  MarkDirty(true);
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
  const double lo = mMinLevel + mRefOffset, hi = mMinLevel + mRange + mRefOffset;
  if (mOver > 0.5) g->FillRectArea(&mLedColor, &lamp, &mBlend);
  if (body.H() > 0) {
    auto row = [&](double db) {
      return kvctl::RowForFraction(kvctl::ScaleFraction(db, lo, hi), body.top, body.bottom);
    };
    const IRECT bar(body.left, row(mLevelDb), body.right, body.bottom);
    if (bar.H() > 0) g->FillRectArea(&kvctl::kOutlineGrey, &bar, &mBlend);
    const int yMax = std::min(row(mMaxDb), body.bottom - 1);
    const IRECT maxLine(body.left, yMax, body.right, yMax + 1);
    g->FillRectArea(&kvctl::kLineLight, &maxLine, &mBlend);
    if (mShowMarker != 0) {
      const int yMarker = std::min(row(mMarkerDb), body.bottom - 1);
      const IRECT markerLine(body.left, yMarker, body.right, yMarker + 1);
      g->FillRectArea(&kMarkerColor, &markerLine, &mBlend);
    }
  }
  char text[32];
  const double shown = mShowMarker != 0 ? mMarkerDb : mLevelDb;
  if (!(shown >= kvctl::kNoLevelBelowDb)) {
    kvctl::FormatLevel(shown, text, sizeof text);
  } else {
    kvctl::FormatSigned(shown - mRefOffset, text, sizeof text);
  }
  kvctl::DrawCentredText(g, mText, text, IRECT(r.left, r.bottom - 1 - textH, r.right, r.bottom));
  return true;
}
