#pragma once
// IMeterScaleControl: the level scale of a group of bar meters: tick lines across the bars and
// a column of level labels to their left, with the unit under it. The loudness scale spans the
// SL, ML and dynamics bars, the peak scale the ten channel bars; each receives the same
// maximum, minimum and offset as its bars and turns them into whole decibels the same way.
//
// Ticks come from the range ("Std", label mode 0) or from one of three fixed tables (1 "EBU",
// 2 "BS1770", 3 "K-System"); any other mode shows only the unit. The display refresh sets the
// label style and the scale; the control has no parameter.
#include <cstddef>
#include <string>

#include "framework/graphics/IControl.h"

class IMeterScaleControl : public IControl {
 public:
  static constexpr int kNumTableTicks = 17;
  enum { kLabelStd = 0, kLabelEbu = 1, kLabelBs1770 = 2, kLabelKSystem = 3 };

  IMeterScaleControl(IPlugBase* plug, IRECT rect, int blendMethod);

  // The GUI-scale factors and the rectangle from the resize rule; the tick area, the scaled
  // label size, the label style and the label column follow. Does not mark the control dirty.
  void Rescale(double scaleX, double scaleY) override;
  // The ticks and labels of the label mode, then the unit under the label column. A scale
  // without range (or without height) draws only the unit.
  bool Draw(IGraphics* graphics) override;
  // The rectangle with the label column and the unit, which lie left of and below it.
  IRECT PaintBounds(IGraphics* graphics) override;
  // The tick rows, colours and labels, the unit and the label style.
  bool DescribeLook(ControlLook* look) override;

  // The unscaled label size, the label, zero-line, labelled-tick and unlabelled-tick colours and
  // the unit (null: none). The label column is derived from the control's rectangle each time,
  // so repeated calls leave it where the first put it. Then MarkDirty(true).
  void SetLabelStyle(int labelSize, const IColor& textColor, const IColor& zeroColor,
                     const IColor& majorColor, const IColor& minorColor, const std::string* unit);
  // Top and bottom floor(level - refOffset + 0.5), the tick steps of that range and the label
  // mode. Then MarkDirty(true).
  void SetScale(double refOffset, double maxLevel, double minLevel, int labelMode);

  // The fixed tick levels of label modes 1 to 3, top down; nullptr for any other mode.
  static const double* TableTicks(int labelMode);

  IRECT mTickRect;     // the area the ticks cross: the control's rectangle
  int mLabelLeft = 0;  // left edge of the label column, 3 label heights left of the rectangle
  int mLabelSize = 10;
  int mLabelSizeScaled = 10;
  IColor mTextColor = ColorBlack;
  IText mLabelText;
  IColor mMajorColor = IColor(255, 127, 127, 127);
  IColor mMinorColor = IColor(255, 127, 127, 127);
  IColor mZeroColor = ColorBlack;
  double mMaxLevel = 6.0;
  double mMinLevel = -60.0;
  double mRange = 66.0;
  double mMajorStep = 12.0;
  double mMinorStep = 6.0;
  std::string mUnit = "dBFS";
  int mLabelMode = kLabelStd;

 private:
  struct Tick {
    double level;
    const IColor* colour;
    bool antiAlias;
    bool labelled;
  };
  // Calls visit for every tick the label mode draws, in drawing order.
  template <class Visit>
  void ForEachTick(Visit&& visit) const;
  int TickRow(double level) const;
  // The label box of a tick row, right-aligned against the tick area's left edge.
  IRECT LabelBox(int row) const;
  IRECT UnitBox() const;

  // Tick area, scaled size, label style and label column from mRECT and mScaleY.
  void Layout();
};
