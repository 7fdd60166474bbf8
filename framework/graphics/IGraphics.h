#pragma once
// IGraphics: the platform-neutral editor core. It owns the control list and the back buffer,
// runs the draw cycle the back end's timer drives, routes mouse, wheel, key and file-drop events
// with a mouse capture and host touch/release notifications, keeps controls and parameters in
// step, holds the image, scaled-image and font caches, and runs a worker thread that calls the
// plug-in's OnIdleThreadTick hook every 10 ms, from the first time the editor opens: never
// while the plug-in (or the back end) is still being constructed.
//
// Draw cycle: the back buffer always holds what a paint of every control would give, so a paint
// draws only what changed since the last one (IGraphicsDrawCycle.cpp): the controls marked dirty
// whose look differs from their last paint's, with what lies above them, over the pixels kept
// beneath them or over what the controls beneath draw again.
//
// Threads: everything runs on the main thread except SetParameterFromPlugAndNotify, which the
// audio block calls under mPlugLock (and the host's control changes, which reach the controls
// under it too). The deletion of controls holds mPlugLock, so the audio thread never reaches a
// deleted one. The draw cycle holds it only in short stretches, so that the audio thread never
// waits for a whole paint: NeedsRedraw for its test of the controls, Draw for collecting the
// changes and then once for each control it paints (its test, look, drawing and dirty marks),
// so no control changes while it is tested or drawn. It lets go of mPlugLock while a control
// that says DrawsWithoutPlugLock draws, while kept pixels are put back or brought up to date,
// and while the back buffer goes to the screen.
//
// Lifetime: the worker thread calls into the plug-in, so the plug-in must stop it
// (StopIdleThread) at the start of its own destructor, before any of its members go; the
// editor's destructor stops it again (a no-op then) for plug-ins that have nothing to protect.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/graphics/Backdrops.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphicsCaches.h"
#include "framework/graphics/IGraphicsStructs.h"
#include "framework/plug/IEditorSeam.h"
#include "platform/imaging/Bitmap.h"
#include "platform/imaging/Draw.h"

class IParam;
class IPlugBase;
class IPopupMenu;

class IGraphics : public IEditorSeam {
 public:
  // Consecutive clean timer ticks after which every control gets OnIdleRefresh.
  static constexpr int kIdleTicksBeforeRefresh = 20;
  static constexpr int kIdleThreadPeriodMs = 10;
  static constexpr int kIdleThreadPriority = 32;

  IGraphics(IPlugBase* plug, int width, int height, int fps = 0);
  ~IGraphics() override;
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  // ---- Virtual operations of the back ends, in slot order ----
  virtual bool BlitToScreen(IRECT* area) = 0;
  virtual bool MeasureTextBlock(IText* text, const char* str, IRECT* rect);
  virtual void EndUserInput() = 0;
  virtual bool Resize(int width, int height, int mode);
  virtual void ClearControlsAndBitmaps();
  virtual bool IsEditorWindowOpen() { return GetWindow() != nullptr; }
  virtual const char* GetGUIAPI() { return ""; }
  virtual int ShowAlertBox(const char* text, const char* caption, int type) = 0;
  virtual IPopupMenu* CreateIPopupMenu(IPopupMenu* menu, IRECT* rect) = 0;
  virtual void CreateTextEntry(IControl* control, IText* text, IRECT* rect, const char* str,
                               IParam* param) = 0;
  virtual void GetExecutablePath(std::string* out) = 0;
  virtual void GetPluginFolderPath(std::string* out) = 0;
  virtual void GetDesktopPath(std::string* out) = 0;
  virtual void GetAppSupportPath(std::string* out) = 0;
  virtual void PickFile(std::string* file, int action, std::string* folder,
                        const char* extensions) = 0;
  virtual bool ChooseColor(IColor* inOut, const char* prompt = nullptr) = 0;
  virtual bool OpenURL(const char* url) = 0;
  virtual void* OpenInCocoaView(void* parentView) = 0;
  virtual void* OpenInCarbonWindow(void* /*window*/, void* /*parentControl*/, short /*x*/,
                                   short /*y*/) {
    return nullptr;
  }
  virtual void EmbedCocoaInCarbonWindow(void* /*window*/) {}
  virtual void RemoveCocoaFromCarbonWindow() {}
  virtual void CloseEditorWindow() = 0;
  virtual void* GetWindow() = 0;
  virtual void* GetNullWindow() = 0;
  virtual void UpdateFPS(int fps) = 0;
  virtual void SetCursorKind(int kind) = 0;
  virtual void SetWindowTransparency(int alpha) = 0;
  virtual void HideMouseCursor() {}
  virtual void ShowMouseCursor() {}
  virtual void RefreshTooltips() = 0;
  // Reads the named image of the plug-in's resources; null when it cannot be read.
  virtual std::unique_ptr<kvimg::Bitmap> LoadPlatformBitmap(int id, const char* name) = 0;

  // ---- The plug-in base's editor seam ----
  void CreateDrawBitmaps() override;
  void SetParamControlsFromPlug(int paramIdx, double value, bool isNormalized) override;

  // ---- Worker thread ----
  // Starts the worker, once the plug-in and the back end are whole (the editor's opening);
  // does nothing while it runs or after it was stopped.
  void StartIdleThread();
  // Stops and joins the worker; afterwards the plug-in is never called from it. Idempotent.
  void StopIdleThread();
  bool IdleThreadRunning() const { return mIdleThread.joinable(); }

  // ---- Control list ----
  int AppendControl(IControl* control);
  void AddBackgroundPanel(const IColor* colour);
  IControl* GetControl(int idx) const;
  int NControls() const { return static_cast<int>(mControls.size()); }
  void HideParamControls(int paramIdx, bool hide);
  void MarkAllControlsDirty(bool pushToPlug);
  void RescaleControls(int offsetX, int offsetY, double scaleX, double scaleY);

  // ---- Parameters and controls ----
  void SetControlValueFromPlug(int controlIdx, double normalizedValue);
  void SetParameterFromPlugAndNotify(int paramIdx, double value, bool isNormalized);
  void BeginTextEntry(IControl* control, IParam* param, IRECT* rect);
  void ApplyTextEntryResult(IControl* control, IParam* param, const char* text);
  static double ParseValueText(const char* text);
  int GetParamIdxAt(int x, int y);
  int TakeLastClickedParamIdx();

  // ---- Draw cycle ----
  void OnEditorIdle();
  // The area of every change since the last paint (see CollectChanges); true when there is one.
  bool NeedsRedraw(IRECT* area);
  // Paints area and hands it to the screen. The area the last redraw test gave is painted as
  // the changes it found (the rest of the back buffer holds what a paint gives there); any
  // other area is painted whole, every control that meets it in list order.
  bool Draw(IRECT* area);
  // The serial number of the pixels kept beneath control (Backdrops.h) when they cover part and
  // a paint is drawing the control now, 0 otherwise. While the control draws, the back buffer
  // within the area being painted holds those pixels (unless the control said it covers the
  // area, or a part of it, with kept pixels of its own: IControl::CoversWithKeptPixels and
  // PartPaintedFromKeptPixels), so a picture the control makes of its own over them in part
  // stays right for as long as the number stays.
  std::uint64_t BackdropSerial(const IControl* control, const IRECT& part) const;
  // While control draws in a paint that left its backdrop out of the part the control said it
  // paints from kept pixels (IControl::PartPaintedFromKeptPixels), puts the backdrop back there,
  // once; otherwise nothing.
  void PutBackLeftOutBackdrop(const IControl* control);
  // While control draws in a paint that left its backdrop out of a part covering `part`: whether
  // the back buffer there holds what the control's own paint left in it, no control above it
  // having pixels there. A control that painted part whole at its last paint then needs to
  // paint only what changed since.
  bool LeftOutHoldsOwnPaint(const IControl* control, const IRECT& part) const;

  // ---- Events ----
  // True when a control took the press (false: nothing but the backdrop is under the mouse:
  // a plain panel, the background picture).
  bool HandleMouseDown(int x, int y, IMouseMod* mod);
  void HandleMouseUp(int x, int y, IMouseMod* mod);
  // True when a control holds the mouse (the one the press went to).
  bool HandleMouseDrag(int x, int y, IMouseMod* mod);
  bool HandleMouseOver(int x, int y, IMouseMod* mod);
  bool TakesClicks(const IControl* control) const;
  bool HandleDoubleClick(int x, int y, IMouseMod* mod);
  void HandleMouseWheel(int x, int y, IMouseMod* mod, int delta);
  bool HandleKeyDown(int x, int y, int key);
  void HandleFileDrop(const char* path, int x, int y);
  void EndMouseCapture();

  // ---- Images and fonts ----
  IImage LoadBitmapResource(int id, const char* name, int nStates = 1,
                            bool framesSideBySide = false);
  IImage GetScaledBitmap(const IImage* source, int width, int height);
  void PurgeScaledBitmaps();
  kvimg::Font* CacheFont(IText* text);

  // ---- Drawing primitives (into mDrawBitmap, clipped to mDrawRECT) ----
  bool DrawBitmap(IImage* image, IRECT* dest, int frame = 1, IChannelBlend* blend = nullptr);
  bool DrawBitmapRegion(IImage* image, IRECT* dest, int srcX, int srcY,
                        IChannelBlend* blend = nullptr);
  bool FillRectArea(const IColor* colour, const IRECT* rect, const IChannelBlend* blend = nullptr);
  bool DrawRect(const IColor* colour, const IRECT* rect, const IChannelBlend* blend = nullptr);
  bool FillRoundRect(const IColor* colour, const IRECT* rect, const IChannelBlend* blend,
                     int radius, bool antiAlias);
  bool DrawRoundRect(const IColor* colour, const IRECT* rect, const IChannelBlend* blend,
                     int radius, bool antiAlias);
  bool DrawLine(const IColor* colour, float x1, float y1, float x2, float y2,
                const IChannelBlend* blend = nullptr, bool antiAlias = false);
  bool DrawLineF(const IColor* colour, float x1, float y1, float x2, float y2,
                 const IChannelBlend* blend = nullptr, bool antiAlias = false);
  // The lines in their order, with the pixels of drawing each with DrawLineF.
  bool DrawLinesF(const IColor* colour, const std::vector<kvimg::LineF>& lines,
                  const IChannelBlend* blend = nullptr, bool antiAlias = false);
  bool DrawTextBlock(IText* text, const char* str, IRECT* rect, bool measure = false);

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  IPlugBase* GetPlug() const { return mPlug; }
  kvimg::Bitmap* GetDrawBitmap() const { return mDrawBitmap.get(); }

  // ---- Members ----
  bool mRescaling = false;
  double mScaleX = 1.0;
  double mScaleY = 1.0;
  double mBitmapScaleX = 1.0;
  double mBitmapScaleY = 1.0;
  int mFPS = 25;
  std::vector<std::unique_ptr<IControl>> mControls;
  IPlugBase* mPlug = nullptr;
  IRECT mDrawRECT;
  bool mCursorHidden = false;
  int mHiddenCursorX = -1;
  int mHiddenCursorY = -1;
  std::unique_ptr<kvimg::MemBitmap> mDrawBitmap;
  // While Draw runs, the areas of the back buffer it painted, for the back end's BlitToScreen:
  // elsewhere the screen holds the back buffer's pixels already. Empty outside Draw.
  std::vector<IRECT> mPaintedAreas;
  int mWidth = 0;
  int mHeight = 0;
  int mIdleTicks = 0;
  int mMouseCapture = -1;
  int mMouseOver = -1;
  int mMouseX = 0;
  int mMouseY = 0;
  int mLastClickedParam = -1;
  bool mHandleMouseOver = false;
  bool mEnableTooltips = false;
  bool mAcceptDrops = false;
  // True while a mouse gesture of the user is handled; the parameter-change handler reads it
  // to tell the user's changes in the editor from other changes.
  bool mUserGesture = false;
  BitmapStorage mImageCache;
  FontStorage mFontCache;
  BitmapStorage mScaledImageCache;
  // A record of the texts drawn, for tests and tools: while set, every text DrawTextBlock
  // draws (not measures) is appended with its box, colour and style.
  struct DrawnText {
    std::string text;
    IRECT rect;
    IColor colour;
    IText style;
  };
  std::vector<DrawnText>* mTextLog = nullptr;

 private:
  void IdleThreadLoop();
  // Index of the topmost control under the point that is neither hidden nor grayed, or -1.
  int TopmostHit(int x, int y);
  // The captured control's index when it is valid, else the topmost hit (or -1).
  int CapturedOrHit(int x, int y);
  // Deletes every control, last first, and forgets every index into the list.
  void DeleteAllControls();
  kvimg::ClipRect DrawClip() const;

  // ---- The draw cycle's record of earlier paints ----
  // One pass of a paint: an area drawn from the control at start up (from the kept backdrop of
  // that control, or from an empty picture for start 0).
  struct Pass {
    IRECT area;
    std::size_t start = 0;
  };
  // Under the plug-in mutex: where each control draws (mBounds) and the passes that paint
  // every change since the last paint (mPasses). A control changed when it is marked dirty and
  // does not look as it was painted, or was never painted; its pass covers its old and new
  // pixels. A control that went away leaves its old pixels to paint over. A control marked
  // dirty that looks as painted is clean afterwards. A control that changes often gets a
  // backdrop: a pass that draws everything beneath it keeps those pixels, and its later
  // passes start from them.
  void CollectChanges();
  bool LooksAsPainted(IControl* c);
  // Adds r to the areas painted from an empty picture, merged with every one it meets or
  // touches, so that what lies beneath them is drawn once.
  void AddFullPass(const IRECT& r);
  // Paints pass: clipped to its area, each control under the plug-in mutex but for one that
  // draws without it (its dirty marks are cleared before it draws, so a change meanwhile is
  // painted next time). Brings the backdrops of the controls it reaches up to date.
  void DrawPass(const Pass& pass);
  // Puts the backdrop of the control at index back where the pass left it out (mLeftOut).
  void PutBackLeftOut(std::size_t index);
  // Everything painted is forgotten: every control is painted anew next time.
  void ForgetPaints();
  // A change of the list: the backdrops' places are gone.
  void ListChanged();

  // A control that changed again within this many paints of its last change gets a backdrop,
  // unless more than half of the drawn controls changed at once (a page or a scale switched).
  static constexpr std::uint64_t kRecentPaints = 60;
  // The pixels kept in backdrops, at most this many times those of the back buffer.
  static constexpr double kBackdropShare = 1.5;
  Backdrops mBackdrops;
  std::vector<IRECT> mBounds;        // by control: where it draws in this paint
  std::vector<IRECT> mMakeBackdrop;  // by control: the area its backdrop is to be kept over
  std::vector<IRECT> mFullPasses;
  std::vector<Pass> mOwnPasses;      // passes from a control's kept backdrop, by index
  std::vector<Pass> mPasses;
  std::vector<std::size_t> mChanged;
  IRECT mChangesArea;  // what the last redraw test gave, until a paint takes it
  ControlLook mLookScratch;
  std::uint64_t mPaints = 0;
  std::size_t mDrawingIndex = static_cast<std::size_t>(-1);  // the control drawing now
  IRECT mLeftOut;  // where the pass left the drawing control's backdrop out of the back buffer

  std::thread mIdleThread;
  std::atomic<bool> mIdleThreadRun{false};
  bool mIdleThreadStopped = false;  // stopped for good: never started again
  std::mutex mIdleStopLock;
  std::condition_variable mIdleStopCond;
};

// The editor bound to a plug-in, or null when it has none (or one of another kind).
IGraphics* GraphicsOf(IPlugBase* plug);
