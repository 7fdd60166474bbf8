#pragma once
// IControl: the base of every editor element, with its rectangles, parameter binding, value,
// the dirty and redraw flags of the paint cycle, hiding, greying, tooltip, text style and the
// resize rule by which the editor rescales the layout. IPanelControl (IPanelControl.h) is the
// framework's one concrete control.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/graphics/ControlLook.h"
#include "framework/graphics/IGraphicsStructs.h"

class IGraphics;
class IPlugBase;

// One coordinate of a resize rule. Kinds: kScaled: value x the axis' scale; kOffsetX: (value +
// mOffsetX) x mScaleX; kOffsetY: (value + mOffsetY) x mScaleY; any other kind: value unchanged.
struct IRECTp {
  enum { kPlain = 0, kOffsetX = 1, kOffsetY = 2, kScaled = 3 };
  int value = 0;
  int kind = kScaled;
};
using IRECTp1 = IRECTp;

// A control's resize rule: the width form (left, top, width, height) or the edge form (left,
// top, right, bottom), chosen by mMode (0 width form, 1 edge form, any other: empty rectangle).
struct IRECTResize {
  IRECTp mByWidth[4];
  IRECTp1 mByEdge[4];
  int mMode = 0;

  IRECTResize() = default;
  // The width form with all four entries of kind kScaled.
  IRECTResize(int left, int top, int width, int height)
      : mByWidth{{left, IRECTp::kScaled}, {top, IRECTp::kScaled}, {width, IRECTp::kScaled},
                 {height, IRECTp::kScaled}} {}
};

// The GUI-scaling base.
class IResize {
 public:
  explicit IResize(const IRECTResize& rule) : mRECTResize(rule) {}
  virtual ~IResize() = default;
  virtual void Rescale(double scaleX, double scaleY) {
    mScaleX = scaleX;
    mScaleY = scaleY;
  }

  int mOffsetX = 100;
  int mOffsetY = 100;
  double mScaleX = 1.0;
  double mScaleY = 1.0;
  IRECTResize mRECTResize;
};

class IControl : public IResize {
 public:
  struct AuxParam {
    double mValue = 0.0;
    int mParamIdx = -1;
  };

  IControl(IPlugBase* plug, const IRECTResize& rule, int paramIdx = -1,
           IChannelBlend blend = IChannelBlend());
  ~IControl() override = default;
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  // ---- Virtual operations, in slot order ----
  virtual void HandleMouseDown(int x, int y, IMouseMod* mod);
  virtual void HandleMouseUp(int /*x*/, int /*y*/, IMouseMod* /*mod*/) {}
  virtual void HandleMouseDrag(int /*x*/, int /*y*/, int /*dX*/, int /*dY*/, IMouseMod* /*mod*/) {}
  virtual void HandleDoubleClick(int x, int y, IMouseMod* mod);
  virtual void HandleMouseWheel(int /*x*/, int /*y*/, IMouseMod* /*mod*/, int /*delta*/) {}
  virtual bool HandleKeyDown(int /*x*/, int /*y*/, int /*key*/) { return false; }
  virtual void HandleMouseOver(int /*x*/, int /*y*/, IMouseMod* /*mod*/) {}
  virtual void HandleMouseOut() {}
  virtual void HandleFileDrop(const char* /*path*/) {}
  virtual bool Draw(IGraphics* graphics) = 0;
  virtual void ApplyValueFromPlug(double normalized);
  virtual double GetValue() { return mValue; }
  virtual void ApplyValueFromUser(double normalized);
  virtual void SetDefaultValue(double normalized) { mDefaultValue = normalized; }
  virtual void SetAllRects(const IRECT& rect) { mRECT = mHitRect = rect; }
  virtual void ApplyEnteredText(const char* /*text*/) {}
  virtual void SetHidden(bool hide);
  virtual void SuppressDraw(bool suppress);
  virtual void SetGrayed(bool grayed);
  virtual void SetGrayedLook(bool grayed);
  virtual bool HitTest(int x, int y);
  virtual void MarkDirty(bool pushParamToPlug);
  virtual void ClearDirty() {
    mDirty = mRedraw;
    mRedraw = false;
  }
  virtual bool NeedsRedraw() { return mDirty; }
  // The pixels the control's drawing may touch: its rectangle and whatever its drawing reaches
  // beyond it (outlines, shadows, texts wider than the rectangle). The editor repaints and clips
  // by these bounds, so a part of the editor painted again gets the pixels of a whole paint.
  virtual IRECT PaintBounds(IGraphics* /*graphics*/) { return mRECT; }
  // True for a control whose Draw takes the plug-in mutex itself only for what it must read
  // under it: the editor's paint pass lets go of the mutex while such a control draws, so a
  // long drawing does not keep the audio thread waiting.
  virtual bool DrawsWithoutPlugLock() const { return false; }
  // Asked by a paint pass over `area` that starts at this control, just before it draws the
  // control, with the serial number of the backdrop kept beneath it (Backdrops.h): true when
  // that draw paints every pixel of area from pixels the control kept over that very backdrop,
  // reading none beneath. The pass then leaves the backdrop's pixels out (they would only be
  // painted over), and the back buffer beneath the control holds what it held before.
  virtual bool CoversWithKeptPixels(IGraphics* /*graphics*/, const IRECT& /*area*/,
                                    std::uint64_t /*beneath*/) {
    return false;
  }
  // Asked in the same place when the control does not cover the whole area: a rectangle its
  // draw paints whole from pixels it kept over the backdrop with that serial number, reading
  // none beneath (empty: none). The pass leaves the backdrop's pixels out there; a draw that
  // finds it cannot paint it so after all asks for them first
  // (IGraphics::PutBackLeftOutBackdrop), before it draws anything there.
  virtual IRECT PartPaintedFromKeptPixels(IGraphics* /*graphics*/, std::uint64_t /*beneath*/) {
    return IRECT();
  }
  // Adds every field the control's drawing reads to *look (ControlLook.h) and returns true. A
  // control marked dirty whose look is the one of its last paint is not painted again. The
  // base returns false: a control whose look the editor cannot know is painted whenever it is
  // marked dirty.
  virtual bool DescribeLook(ControlLook* /*look*/) { return false; }
  virtual void OnIdleRefresh() {}
  virtual void ApplyAuxValueFromPlug(int auxIdx, double value);

  // ---- Non-virtual operations ----
  // Opens the editor's value menu or text field for the bound parameter (nothing without a
  // parameter or while mPromptDisabled is set).
  void BeginTextEntry();
  void BeginTextEntryAt(const IRECT* rect);
  // The position in mAuxParams of the first entry bound to paramIdx, or -1.
  int AuxParamIdx(int paramIdx) const;
  void AddAuxParam(int paramIdx, double value = 0.0) { mAuxParams.push_back({value, paramIdx}); }

  // The editor this control's plug-in has bound, or null.
  IGraphics* GetGraphics() const;

  bool mResizable = true;
  int mMaxEntryLength = 7;
  IText mText;
  IPlugBase* mPlug = nullptr;
  IRECT mRECT;
  IRECT mHitRect;
  int mParamIdx = -1;
  std::vector<AuxParam> mAuxParams;
  double mValue = 0.0;
  double mDefaultValue = -1.0;
  double mClampLo = 0.0;
  double mClampHi = 1.0;
  bool mDirty = true;
  bool mHide = false;
  bool mDrawSuppressed = false;
  bool mGrayed = false;
  bool mRedraw = false;
  bool mPromptDisabled = true;
  IChannelBlend mBlend;
  std::string mTooltip;
  // What the control's last paints may have touched (kept by the editor's draw cycle); empty
  // before its first paint and once its pixels have been painted over after it was hidden.
  IRECT mPaintedBounds;
  // The look of the control's last paint that covered all of it, while mPaintedLookKnown (kept
  // by the editor's draw cycle).
  ControlLook mPaintedLook;
  bool mPaintedLookKnown = false;
  // The editor's count of paints at the last one that painted a change of this control (0:
  // none yet).
  std::uint64_t mChangedAtPaint = 0;

 private:
  void OpenTextEntry(const IRECT& rect);
};

// The control's rectangle at its current offsets and scale factors, from its resize rule.
IRECT GetResizedRECT(const IControl* control);
