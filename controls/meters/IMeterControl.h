#pragma once
// IMeterControl: a vertical bar meter (the short-term and momentary loudness bars and the ten
// channel peak bars). The display refresh sets its caption, colours and scale; the idle
// refresh writes the level fields through SetLevels. It has no parameter, so MarkDirty(true)
// only marks it dirty. A click sends mCommandId (when not negative) to the plug-in's
// HandleParamChange.
//
// The scale is held in whole decibels after the reference offset: levels are absolute and
// the offset is subtracted before a level is placed or printed.
#include "controls/meters/IMeterBarBase.h"
#include "platform/imaging/Bitmap.h"

class IMeterControl : public IMeterBarBase {
 public:
  // The level the fields start at: below every level the plug-in shows.
  static constexpr double kNoLevelDb = -144.1;
  static constexpr int kNumZones = 5;
  static constexpr int kNumSplits = 4;
  static constexpr std::size_t kTextSize = 32;

  // A zone's lit colour and its background (the lit colour at alpha 32).
  struct MeterZoneColors {
    IColor mLit;
    IColor mUnlit;
  };

  IMeterControl(IPlugBase* plug, IRECT rect, int commandId, int blendMethod);

  void HandleMouseDown(int x, int y, IMouseMod* mod) override;
  // Caption, over lamp, the five zones unlit, the lit bar up to the level, the one-pixel peak
  // line with its level just above it, and the value (or held value) at the bottom. The body is
  // copied from its unlit and lit looks where the editor keeps what lies beneath the bar and
  // the zones lie in order (the pixels the fills give); otherwise it is filled.
  bool Draw(IGraphics* graphics) override;
  // The fills, lamp, line and texts a paint draws (not the levels themselves: a level that
  // moves within a pixel row looks the same).
  bool DescribeLook(ControlLook* look) override;
  // The rectangle with the ink of the caption, the value text and the peak text, which may
  // be wider than a narrow bar.
  IRECT PaintBounds(IGraphics* graphics) override;
  // The body, when its looks were made over that backdrop (it is then copied whole from them).
  IRECT PartPaintedFromKeptPixels(IGraphics* graphics, std::uint64_t beneath) override;

  // The over lamp's colour, the five zone colours from the top zone down (each also at alpha 32
  // for its background) and the peak line's colour. Callers set the scale right after.
  void SetColors(const IColor& ledColor, const IColor zoneColor[kNumZones],
                 const IColor& peakLineColor);
  // The scale: top and bottom floor(level - refOffset + 0.5), the zone boundaries at the split
  // levels (unrounded, from split 1 down); the shown levels start again below the scale.
  // Then MarkDirty(true).
  void SetScale(double refOffset, double maxLevel, const double splitLevel[kNumSplits],
                double minLevel);
  // Stores the five fields (showHold as 1 or 0, over as 1.0 or 0.0), then MarkDirty(true).
  void SetLevels(double level, double peakLevel, double holdLevel, bool showHold, bool over);

  double mLevel = kNoLevelDb;      // bar level (absolute, before the offset)
  double mPeakLevel = kNoLevelDb;  // peak line
  double mHoldLevel = kNoLevelDb;  // held level; printed instead of the level while shown
  int mShowHold = 0;               // the held level is printed only when not 0
  double mOver = 0.0;              // above 0.5: the over lamp is lit
  int mCommandId = -1;
  IColor mLedColor = ColorRed;
  MeterZoneColors mZoneColors[kNumZones];
  IColor mPeakLineColor = IColor(255, 127, 127, 127);
  double mRefOffset = 0.0;
  double mMinLevel = -60.0;  // shown level at the bottom of the body
  double mRange = 66.0;      // shown top level minus mMinLevel
  // Zone edges as fractions of the body from the bottom: [0] the top (1), [1..4] the splits,
  // [5] the bottom (0); zone k lies between [k] and [k - 1].
  double mZoneTop[kNumZones + 1] = {1.0, 10.0 / 11.0, 9.0 / 11.0, 8.0 / 11.0, 6.0 / 11.0, 0.0};

 private:
  // One fill of the body: a rectangle in a colour.
  struct Fill {
    IRECT rect;
    const IColor* colour;
  };
  static constexpr int kMaxFills = 2 * kNumZones;
  // Whether the bar has a body to draw zones in.
  bool HasBody() const;
  // The fraction of the body the level lights (0 for no level).
  double LitFraction() const;
  // The body's fills for a bar lit to fraction v, in drawing order: the zones' backgrounds
  // (only above the lit part where the lit colour is opaque), then the lit part from the bottom
  // zone up: every zone below v in full, the zone that holds it up to it. Returns their number.
  int BodyFills(double v, Fill* out) const;
  // True when the zone edges fall from the top down, so that every row at or below the level
  // is lit in its own zone's colour and every row above it shows its zone's background alone:
  // the body is then the rows of its unlit look above the level and of its lit look below.
  bool ZonesInOrder() const;
  // Whether the body can be copied from looks over the backdrop with that serial number in the
  // paint under way (the zones in order, the body within the area painted), and then adds to
  // the empty key what those looks are made from.
  bool LooksKey(IGraphics* g, std::uint64_t serial, ControlLook* key) const;
  // Rows top to bottom (bottom outside).
  struct RowSpan {
    int top = 0, bottom = 0;
  };
  // What a paint that copied the body whole from its looks left there: the backdrop's serial
  // and the buffer it was painted in, the row where the lit look starts, and the rows of the
  // body the peak line, the peak text and the value text were drawn over.
  struct PaintedBody {
    bool valid = false;
    std::uint64_t serial = 0;
    const kvimg::Bitmap* buffer = nullptr;
    int bufferW = 0, bufferH = 0;
    int split = 0;
    RowSpan marks[3];
  };
  // The body from the looks with that key, made anew over the pixels beneath when they are not
  // the ones kept; false (nothing drawn) where they cannot be made. Over the body as before
  // left it (made from these looks), only the rows that differ are copied: those between the
  // two levels, those the marks took and those the caption and the lamp, drawn just before,
  // reach.
  bool DrawBodyFromLooks(IGraphics* g, const ControlLook& key, int levelRow,
                         const PaintedBody* before);
  // The body's unlit look (no level) and lit look (the full level) over the pixels beneath, and
  // what they were made from.
  struct BodyLooks {
    ControlLook key;
    std::uint64_t serial = 0;  // of the backdrop they were made over
    kvimg::MemBitmap unlit;
    kvimg::MemBitmap lit;
  };
  BodyLooks mLooks;
  PaintedBody mPainted;  // of the last paint

  // The texts of the value band and of the peak line (empty when there is none), and the
  // row of the peak line.
  struct Texts {
    char value[kTextSize];
    char peak[kTextSize];
    int peakRow;
  };
  Texts ShownTexts() const;
  IRECT PeakTextBox(int peakRow) const;
};
