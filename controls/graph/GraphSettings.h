#pragma once
// The history graph's settings, as the controller hands them over: the look of its labels, the
// level scale, the zones placed on it, the single colours, the span, the distribution and which
// curves, bands and ticks are shown. Each part is a value made whole by its constructor (the
// positions, grid steps and bin count derived from the levels there), so that no part is ever
// half set; GraphSettings holds them and is changed only through its operations.
#include <array>
#include <string>

#include "framework/graphics/IGraphicsStructs.h"

namespace kvgraph {
inline constexpr int kNumZones = 5;
inline constexpr int kNumSplits = 4;
inline constexpr int kNumTimeScales = 18;
}  // namespace kvgraph

// The graph's single colours, as SetZones takes them.
struct GraphLineColours {
  IColor mIL;         // integrated-loudness line
  IColor mMemory;     // memory curve, second curve, overview curve
  IColor mRange;      // loudness-range band
  IColor mLimitLine;  // PLR and PSR limit lines
  IColor mRatioHigh;  // PLR/PSR band well above its limit
  IColor mRatioLow;   // PLR/PSR band well below its limit
  IColor mTarget;     // loudness-target line
  IColor mDialog;     // dialogue-presence band
  IColor mMarker;     // markers
  IColor mAlertLow;   // ticks of the Min alerts of IL, SL and ML
  IColor mAlertHigh;  // ticks of the Max, range and peak alerts
  bool operator==(const GraphLineColours&) const = default;
};

// The texts' colour and unscaled label size (the readout text is two sizes larger), the grid
// colours and the unit shown under the label column.
class GraphLabelStyle {
 public:
  // Black text of size 10 and grey frames, unit "dBFS": the look before the editor sets one.
  GraphLabelStyle();
  GraphLabelStyle(const IColor& text, int labelSize, const IColor& grid, const IColor& frame,
                  const IColor& fineGrid, std::string unit);
  const IColor& Text() const { return mText; }
  int LabelSize() const { return mLabelSize; }
  int ReadoutSize() const { return mLabelSize + 2; }
  const IColor& Grid() const { return mGrid; }          // table grid, 0 dB line, cursor, window box
  const IColor& Frame() const { return mFrame; }        // frames, time grid, major level grid
  const IColor& FineGrid() const { return mFineGrid; }  // minor grid, the strip's grid
  const std::string& Unit() const { return mUnit; }

 private:
  IColor mText;
  int mLabelSize = 10;
  IColor mGrid;
  IColor mFrame;
  IColor mFineGrid;
  std::string mUnit;
};

// The level scale: the shown levels at the top and bottom of the plot in whole decibels after
// the reference offset, the grid steps by the range, the target line, the PLR and PSR limit
// bands around the middle, the label mode and one distribution bin per dB of the unrounded
// range. A position is a shown level's fraction of the plot height (0 bottom, 1 top).
class GraphScale {
 public:
  // +6 down to -60 dB, target -18, limits 12, label mode 0.
  GraphScale();
  GraphScale(double refOffset, double maxLevel, double minLevel, double targetLevel,
             double plrMinLevel, double psrMinLevel, int labelMode);

  // The position of a shown level; 0 for a scale without height.
  double PositionOf(double level) const { return mRange > 0.0 ? (level - mBottom) / mRange : 0.0; }
  double RefOffset() const { return mRefOffset; }
  double Top() const { return mTop; }
  double Bottom() const { return mBottom; }
  double Range() const { return mRange; }
  double Mid() const { return mMid; }  // centre line of the PLR and PSR bands
  double MajorStep() const { return mMajorStep; }
  double MinorStep() const { return mMinorStep; }
  double TargetLevel() const { return mTargetLevel; }  // loudness target minus reference offset
  double TargetPos() const { return mTargetPos; }
  double PLRMinLevel() const { return mPLRMinLevel; }
  double PSRMinLevel() const { return mPSRMinLevel; }
  double PLRLowPos() const { return mPLRLowPos; }
  double PLRHighPos() const { return mPLRHighPos; }
  double PSRLowPos() const { return mPSRLowPos; }
  double PSRHighPos() const { return mPSRHighPos; }
  int LabelMode() const { return mLabelMode; }
  int BinCount() const { return mBinCount; }  // 0 for a minimum above the maximum

 private:
  double mRefOffset = 0.0;
  double mTop = 0.0;
  double mBottom = 0.0;
  double mRange = 0.0;
  double mMid = 0.0;
  double mMajorStep = 12.0;
  double mMinorStep = 6.0;
  double mTargetLevel = 0.0;
  double mTargetPos = 0.0;
  double mPLRMinLevel = 0.0;
  double mPSRMinLevel = 0.0;
  double mPLRLowPos = 0.0, mPLRHighPos = 0.0;
  double mPSRLowPos = 0.0, mPSRHighPos = 0.0;
  int mLabelMode = 0;
  int mBinCount = 0;
};

// The five zone colours (zone 1 above split 1 to zone 5 below split 4), stored at alpha 128,
// and the four zone edges as shown levels and as positions on the scale they were placed on.
class GraphZones {
 public:
  // The look before the editor sets one: red, yellow, green, blue and navy at 0, -6, -12 and
  // -24 dB of the default scale.
  GraphZones();
  GraphZones(const IColor colours[kvgraph::kNumZones],
             const double splitLevels[kvgraph::kNumSplits], const GraphScale& scale);
  const IColor* Colours() const { return mColours.data(); }
  const IColor& Colour(int k) const { return mColours[static_cast<std::size_t>(k)]; }
  double SplitLevel(int k) const { return mSplitLevels[static_cast<std::size_t>(k)]; }
  const double* SplitPositions() const { return mSplitPos.data(); }
  double SplitPos(int k) const { return mSplitPos[static_cast<std::size_t>(k)]; }

 private:
  std::array<IColor, kvgraph::kNumZones> mColours;
  std::array<double, kvgraph::kNumSplits> mSplitLevels{};
  std::array<double, kvgraph::kNumSplits> mSplitPos{};
};

// What the graph shows beside its grid, one switch each (the values of the graph's settings as
// given: 0 off, anything else on).
enum class GraphCurve {
  kIL,
  kSL,
  kML,
  kLRA,
  kPLR,
  kPSR,
  kAlertLM,
  kAlertPeak,
  kAlertRange,
  kLoudnessTarget,
  kDialogPresence,
  kMemory,
  kCount
};

class GraphCurves {
 public:
  int Value(GraphCurve c) const { return mValues[static_cast<std::size_t>(c)]; }
  bool Shown(GraphCurve c) const { return Value(c) != 0; }
  void Show(GraphCurve c, int value) { mValues[static_cast<std::size_t>(c)] = value; }

 private:
  std::array<int, static_cast<std::size_t>(GraphCurve::kCount)> mValues{};
};

class GraphSettings {
 public:
  // The time factor of a time-scale index (the plot spans 30 s x the factor, that is
  // floor(300 x factor + 0.5) records); any index outside 0..17 gives 1.0.
  static double TimeFactorOf(int index);

  const GraphLabelStyle& Labels() const { return mLabels; }
  const GraphScale& Scale() const { return mScale; }
  const GraphZones& Zones() const { return mZones; }
  const GraphLineColours& LineColours() const { return mLineColours; }
  double TimeFactor() const { return mTimeFactor; }
  // 0 off, 1 IL, 2 SL, 3 ML, 4 LRA, 5 PLR, 6 PSR (any other: the strip's room, nothing drawn
  // in it when below 1).
  int DistributionMode() const { return mDistributionMode; }
  const GraphCurves& Curves() const { return mCurves; }
  bool Shown(GraphCurve c) const { return mCurves.Shown(c); }

  void SetLabelStyle(const GraphLabelStyle& labels) { mLabels = labels; }
  void SetScale(const GraphScale& scale) { mScale = scale; }
  // The zones placed on the scale set last, and the single colours.
  void SetZones(const IColor colours[kvgraph::kNumZones],
                const double splitLevels[kvgraph::kNumSplits], const GraphLineColours& lines);
  void SetTimeScale(int index) { mTimeFactor = TimeFactorOf(index); }
  void SetDistributionMode(int mode) { mDistributionMode = mode; }
  void ShowCurve(GraphCurve c, int value) { mCurves.Show(c, value); }

 private:
  GraphLabelStyle mLabels;
  GraphScale mScale;
  GraphZones mZones;
  GraphLineColours mLineColours = DefaultLineColours();
  double mTimeFactor = 0.5;  // the plot spans 30 s x this
  int mDistributionMode = 0;
  GraphCurves mCurves;

  static GraphLineColours DefaultLineColours();
};
