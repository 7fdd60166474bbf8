#pragma once
// IGraphics: the platform-neutral editor core. It owns the control list and the back buffer,
// runs the draw cycle the back end's timer drives, routes mouse, wheel, key and file-drop events
// with a mouse capture and host touch/release notifications, keeps controls and parameters in
// step, holds the image, scaled-image and font caches, and runs a worker thread that calls the
// plug-in's OnIdleThreadTick hook every 10 ms, from the first time the editor opens: never
// while the plug-in (or the back end) is still being constructed.
//
// Threads: everything runs on the main thread except SetParameterFromPlugAndNotify, which the
// audio block calls under mPlugLock (and the host's control changes, which reach the controls
// under it too). The deletion of controls holds mPlugLock, so the audio thread never reaches a
// deleted one. The draw cycle holds it only in short stretches, so that the audio thread never
// waits for a whole paint: NeedsRedraw for its test of the controls, Draw for the paint bounds
// and then once for each control it paints (its test, drawing and dirty marks), so no control
// changes while it is tested or drawn. It lets go of mPlugLock while a control that says
// DrawsWithoutPlugLock draws, while the pixels kept beneath such a control are put back, and
// while the back buffer goes to the screen.
//
// Lifetime: the worker thread calls into the plug-in, so the plug-in must stop it
// (StopIdleThread) at the start of its own destructor, before any of its members go; the
// editor's destructor stops it again (a no-op then) for plug-ins that have nothing to protect.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphicsCaches.h"
#include "framework/graphics/IGraphicsStructs.h"
#include "framework/plug/IEditorSeam.h"
#include "platform/imaging/Bitmap.h"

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
  bool NeedsRedraw(IRECT* area);
  bool Draw(IRECT* area);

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
  void AddDirtyRect(const IRECT& r);
  // Paints every control whose bounds meet area, clipped to it, each under the plug-in mutex
  // but for a control that draws without it; bounds holds each control's paint bounds, and
  // backdropFits says the kept backdrop may be put back instead of drawing what lies beneath.
  void DrawPass(const IRECT& area, const std::vector<IRECT>& bounds, bool backdropFits);
  // The pixels beneath a control that draws without the plug-in mutex (the graph, repainted on
  // every frame), as the controls beneath it drew them: a paint within them puts them back
  // instead of drawing those controls again while none of them changed, so that it holds the
  // mutex for that test alone. Every paint that reaches the control brings them up to date
  // where it drew; a paint that stops early or a change of the list or the back buffer drops
  // them.
  struct Backdrop {
    const IControl* owner = nullptr;   // the control drawn over the pixels
    std::size_t index = 0;             // its place in the list
    std::size_t nControls = 0;         // the length of the list
    IRECT area;                        // the owner's paint bounds within the back buffer
    std::vector<kvimg::Pixel> pixels;  // the pixels of area, row by row
    bool kept = false;
  };
  // Under the mutex: whether the kept backdrop covers area and every control beneath its owner
  // that meets area is as it was drawn.
  bool BackdropFits(const IRECT& area, const std::vector<IRECT>& bounds);
  // Copies area's part of the kept backdrop from the back buffer (keep) or back into it.
  void CopyBackdrop(const IRECT& area, bool keep);
  // A paint of area has drawn everything beneath the control at index (paint bounds bounds).
  void ReachBackdropOwner(std::size_t index, const IRECT& area, const IRECT& bounds);
  void ForgetBackdrop() { mBackdrop.kept = false; }
  Backdrop mBackdrop;
  std::vector<IRECT> mPassRects;
  std::vector<char> mBackdropFits;

  // The separate areas the last redraw test found, and their union; a paint of that union
  // paints the areas alone (up to this many).
  static constexpr std::size_t kMaxDirtyRects = 24;
  std::vector<IRECT> mDirtyRects;
  IRECT mDirtyUnion;
  std::vector<IRECT> mBoundsScratch;

  std::thread mIdleThread;
  std::atomic<bool> mIdleThreadRun{false};
  bool mIdleThreadStopped = false;  // stopped for good: never started again
  std::mutex mIdleStopLock;
  std::condition_variable mIdleStopCond;
};

// The editor bound to a plug-in, or null when it has none (or one of another kind).
IGraphics* GraphicsOf(IPlugBase* plug);
