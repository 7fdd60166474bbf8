#include "controls/meters/IMeterControl.h"

#include <algorithm>
#include <cstdio>

#include "controls/kit/LevelScale.h"
#include "controls/kit/TextPlacement.h"
#include "framework/graphics/Backdrops.h"
#include "framework/graphics/IGraphics.h"
#include "framework/plug/IPlugBase.h"
#include "platform/imaging/Draw.h"

namespace {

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

void IMeterControl::SetScale(double refOffset, double maxLevel, const double splitLevel[kNumSplits],
                             double minLevel) {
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
  mLevel = mPeakLevel = mHoldLevel = kNoLevelDb;
  mShowHold = 0;
  mOver = 0.0;
  MarkDirty(true);
}

void IMeterControl::SetLevels(double level, double peakLevel, double holdLevel, bool showHold,
                              bool over) {
  mLevel = level;
  mPeakLevel = peakLevel;
  mHoldLevel = holdLevel;
  mShowHold = showHold ? 1 : 0;
  mOver = over ? 1.0 : 0.0;
  MarkDirty(true);
}

IMeterControl::Texts IMeterControl::ShownTexts() const {
  Texts t{};
  // No level (or a level that is not a number) prints the empty text; the held value is
  // printed only while the level itself is one.
  const double shown = mShowHold != 0 ? mHoldLevel : mLevel;
  if (IsLevel(mLevel) && IsLevel(shown)) {
    kvctl::FormatSigned(shown - mRefOffset, t.value, sizeof t.value);
  } else {
    std::snprintf(t.value, sizeof t.value, "%s", mEmptyText.c_str());
  }
  const bool peak = IsLevel(mPeakLevel);
  if (peak) kvctl::FormatSigned(mPeakLevel - mRefOffset, t.peak, sizeof t.peak);
  t.peakRow = BodyRow(peak ? Fraction(mPeakLevel - mRefOffset, mMinLevel, mRange) : 0.0);
  return t;
}

IRECT IMeterControl::PeakTextBox(int peakRow) const {
  const int hv = mValueRect.H();
  return IRECT(mBodyRect.left, peakRow - hv, mBodyRect.right, peakRow + 1 - hv);
}

IRECT IMeterControl::PaintBounds(IGraphics* g) {
  const Texts t = ShownTexts();
  return BoundsWithTexts(g, t.value, t.peak, PeakTextBox(t.peakRow));
}

bool IMeterControl::HasBody() const {
  return mBodyRect.H() > 0 && mBodyRect.W() > 0 && mRange > 0.0;
}

double IMeterControl::LitFraction() const {
  // No level lights nothing.
  return IsLevel(mLevel) ? Fraction(mLevel - mRefOffset, mMinLevel, mRange) : 0.0;
}

int IMeterControl::BodyFills(double v, Fill* out) const {
  const IRECT& body = mBodyRect;
  const int yLevel = BodyRow(v);
  int n = 0;
  // The unlit backgrounds; where an opaque lit colour covers them (below the level) they
  // would not show, so only the rows above the level are filled then.
  for (int k = 1; k <= kNumZones; ++k) {
    IRECT zone(body.left, BodyRow(mZoneTop[k - 1]), body.right, BodyRow(mZoneTop[k]));
    if (mZoneColors[k - 1].mLit.A == 255) zone.bottom = std::min(zone.bottom, yLevel);
    if (zone.H() > 0) out[n++] = {zone, &mZoneColors[k - 1].mUnlit};
  }
  // Zones below the level lit in full, the zone that holds it up to the level; a level on a
  // boundary lights the lower zone in full.
  bool stopped = false;
  for (int k = kNumZones; k >= 2 && !stopped; --k) {
    const int zoneBottom = BodyRow(mZoneTop[k]);
    IRECT part;
    if (mZoneTop[k - 1] > v) {
      part = IRECT(body.left, yLevel, body.right, zoneBottom);
      stopped = true;
    } else {
      part = IRECT(body.left, BodyRow(mZoneTop[k - 1]), body.right, zoneBottom);
    }
    if (part.H() > 0) out[n++] = {part, &mZoneColors[k - 1].mLit};
  }
  if (!stopped) {
    const IRECT part(body.left, yLevel, body.right, BodyRow(mZoneTop[1]));
    if (part.H() > 0) out[n++] = {part, &mZoneColors[0].mLit};
  }
  return n;
}

bool IMeterControl::ZonesInOrder() const {
  for (int k = 1; k <= kNumZones; ++k)
    if (!(mZoneTop[k] <= mZoneTop[k - 1])) return false;  // also NaN
  return mZoneTop[0] <= 1.0 && mZoneTop[kNumZones] >= 0.0;
}

namespace {

// Copies the w x h pixels at (fromX, fromY) of from to (toX, toY) of to.
void CopyPixels(kvimg::Bitmap* to, int toX, int toY, const kvimg::Bitmap* from, int fromX,
                int fromY, int w, int h) {
  kvimg::Blit(to, from, toX, toY, fromX, fromY, w, h, 1.0f, kvimg::kBlendCopy);
}

}  // namespace

bool IMeterControl::LooksKey(IGraphics* g, std::uint64_t serial, ControlLook* key) const {
  const kvimg::Bitmap* buffer = g->GetDrawBitmap();
  const IRECT& body = mBodyRect;
  if (serial == 0 || !buffer || !HasBody() || !ZonesInOrder()) return false;
  const IRECT shown = Overlap(g->mDrawRECT, IRECT(0, 0, buffer->Width(), buffer->Height()));
  if (!Covers(shown, body)) return false;
  Fill fills[2][kMaxFills];  // no level, the full level
  const int counts[2] = {BodyFills(0.0, fills[0]), BodyFills(1.0, fills[1])};
  key->Add(serial);
  key->Add(body);
  key->Add(mBlend);
  for (int look = 0; look < 2; ++look) {
    key->Add(counts[look]);
    for (int i = 0; i < counts[look]; ++i) {
      key->Add(fills[look][i].rect);
      key->Add(*fills[look][i].colour);
    }
  }
  return true;
}

IRECT IMeterControl::PartPaintedFromKeptPixels(IGraphics*, std::uint64_t beneath) {
  // The body is copied whole from looks made over that very backdrop, unless their fields
  // changed since: the draw finds that out and has the backdrop put back first.
  return HasBody() && beneath != 0 && beneath == mLooks.serial ? mBodyRect : IRECT();
}

bool IMeterControl::DrawBodyFromLooks(IGraphics* g, const ControlLook& key, int levelRow,
                                      const PaintedBody* before) {
  kvimg::Bitmap* buffer = g->GetDrawBitmap();
  const IRECT& body = mBodyRect;
  const int w = body.W(), h = body.H();
  if (!(key == mLooks.key)) {
    before = nullptr;
    // Both looks are made in the back buffer, which holds what lies beneath the bar in the
    // body now, by the fills a paint makes: their pixels are that paint's.
    Fill fills[2][kMaxFills];  // no level, the full level
    const int counts[2] = {BodyFills(0.0, fills[0]), BodyFills(1.0, fills[1])};
    kvimg::MemBitmap beneath(w, h);
    if (beneath.IsEmpty() || !mLooks.unlit.Resize(w, h) || !mLooks.lit.Resize(w, h)) {
      mLooks.key.Clear();
      mLooks.serial = 0;
      return false;
    }
    CopyPixels(&beneath, 0, 0, buffer, body.left, body.top, w, h);
    kvimg::MemBitmap* made[2] = {&mLooks.unlit, &mLooks.lit};
    for (int look = 0; look < 2; ++look) {
      CopyPixels(buffer, body.left, body.top, &beneath, 0, 0, w, h);
      for (int i = 0; i < counts[look]; ++i)
        g->FillRectArea(fills[look][i].colour, &fills[look][i].rect, &mBlend);
      CopyPixels(made[look], 0, 0, buffer, body.left, body.top, w, h);
    }
    mLooks.key = key;
    mLooks.serial = g->BackdropSerial(this, body);
  }
  // Above the level the unlit look, from it down the lit one.
  const int split = std::clamp(levelRow, body.top, body.bottom);
  auto copyRows = [&](int top, int bottom) {
    top = std::max(top, body.top);
    bottom = std::min(bottom, body.bottom);
    const int unlitEnd = std::clamp(split, top, bottom);
    if (top < unlitEnd)
      CopyPixels(buffer, body.left, top, &mLooks.unlit, 0, top - body.top, w, unlitEnd - top);
    if (unlitEnd < bottom)
      CopyPixels(buffer, body.left, unlitEnd, &mLooks.lit, 0, unlitEnd - body.top, w,
                 bottom - unlitEnd);
  };
  if (!before) {
    copyRows(body.top, body.bottom);
    return true;
  }
  copyRows(std::min(before->split, split), std::max(before->split, split));
  for (const RowSpan& mark : before->marks) copyRows(mark.top, mark.bottom);
  const IRECT caption = TextInkBounds(g, &mCaptionText, mCaption.c_str(), mCaptionRect);
  copyRows(caption.top, caption.bottom);
  if (mOver > 0.5) copyRows(mLedRect.top, mLedRect.bottom);
  return true;
}

bool IMeterControl::Draw(IGraphics* g) {
  if (!g) return true;
  const IRECT& body = mBodyRect;
  // A bar without a body (a scale that rounds to no range, or a rectangle without height)
  // keeps its texts but draws no zones and no lines.
  const bool hasBody = HasBody();
  const std::uint64_t serial = hasBody ? g->BackdropSerial(this, body) : 0;
  ControlLook key;
  const bool fromLooks = hasBody && LooksKey(g, serial, &key);
  const bool looksKept = fromLooks && key == mLooks.key;
  // A body not copied from the looks as they are is drawn over what lies beneath it: where a
  // pass left that out (PartPaintedFromKeptPixels), it goes back before anything is drawn.
  if (!looksKept) g->PutBackLeftOutBackdrop(this);
  // Where the pass left the body as the last paint copied it from these looks, only what
  // changed since is copied.
  const kvimg::Bitmap* buffer = g->GetDrawBitmap();
  const PaintedBody& p = mPainted;
  const bool sinceLast = looksKept && p.valid && p.serial == serial && p.buffer == buffer &&
                         p.bufferW == buffer->Width() && p.bufferH == buffer->Height() &&
                         g->LeftOutHoldsOwnPaint(this, body);
  mPainted.valid = false;
  DrawCaption(g);
  if (mOver > 0.5) g->FillRectArea(&mLedColor, &mLedRect, &mBlend);

  bool copied = false;
  const double v = LitFraction();
  if (hasBody) {
    copied = fromLooks && DrawBodyFromLooks(g, key, BodyRow(v), sinceLast ? &mPainted : nullptr);
    if (!copied) {
      Fill fills[kMaxFills];
      const int n = BodyFills(v, fills);
      for (int i = 0; i < n; ++i) g->FillRectArea(fills[i].colour, &fills[i].rect, &mBlend);
    }
  }

  const Texts t = ShownTexts();
  if (hasBody) {
    const IRECT line(body.left, t.peakRow, body.right, t.peakRow + 1);
    g->FillRectArea(&mPeakLineColor, &line, &mBlend);
    IRECT peakBox = PeakTextBox(t.peakRow);
    g->DrawTextBlock(&mPeakText, t.peak, &peakBox);
  }
  IRECT valueBox = mValueRect;
  g->DrawTextBlock(&mValueText, t.value, &valueBox);
  if (copied) {
    const IRECT peakInk = TextInkBounds(g, &mPeakText, t.peak, PeakTextBox(t.peakRow));
    const IRECT valueInk = TextInkBounds(g, &mValueText, t.value, mValueRect);
    mPainted = {true,
                serial,
                buffer,
                buffer->Width(),
                buffer->Height(),
                std::clamp(BodyRow(v), body.top, body.bottom),
                {{t.peakRow, t.peakRow + 1},
                 {peakInk.top, peakInk.bottom},
                 {valueInk.top, valueInk.bottom}}};
  }
  return true;
}

bool IMeterControl::DescribeLook(ControlLook* look) {
  AddBarLook(look);
  const bool lamp = mOver > 0.5;
  look->Add(lamp);
  if (lamp) look->Add(mLedColor);
  const bool hasBody = HasBody();
  look->Add(hasBody);
  const Texts t = ShownTexts();
  if (hasBody) {
    Fill fills[kMaxFills];
    const int n = BodyFills(LitFraction(), fills);
    look->Add(n);
    for (int i = 0; i < n; ++i) {
      look->Add(fills[i].rect);
      look->Add(*fills[i].colour);
    }
    look->Add(mPeakLineColor);
    look->Add(t.peakRow);
    look->AddText(t.peak);
  }
  look->AddText(t.value);
  return true;
}
