#pragma once
// Windows and views of the window-system stand-in.
//
// A window has a content area at a place on the screen, a title bar above it and a backing
// scale of 1 or 2; its screen is a memory surface of the content area at that scale, so a
// snapshot of it is what a person would see. Views have frames in their parent's coordinates,
// invalid regions that the event loop turns into draw events, and handler chains: the most
// recently installed handler sees an event first and can pass it on with CallNext.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/imaging/Bitmap.h"
#include "platform/wsys/WsysEvent.h"

namespace wsys {

class Window;
class HandlerTarget;

// Passes an event to the handlers installed before the running one.
class NextHandler {
 public:
  NextHandler(HandlerTarget* target, std::size_t index) : mTarget(target), mIndex(index) {}
  int CallNext(Event& event) const;

 private:
  HandlerTarget* mTarget;
  std::size_t mIndex;
};

using Handler = std::function<int(const NextHandler& next, Event& event)>;
using HandlerRef = std::uint64_t;

// Something handlers can be installed on (a view or a window). Removing a handler while an
// event runs through the chain is safe: removed handlers are skipped.
class HandlerTarget {
 public:
  virtual ~HandlerTarget() = default;
  HandlerRef InstallHandler(std::vector<std::uint32_t> classesAndKinds, Handler handler);
  void RemoveHandler(HandlerRef ref);
  // Runs the chain; the end of the chain answers by DefaultHandling.
  int Dispatch(Event& event);
  int HandlerCount() const;

 protected:
  virtual int DefaultHandling(Event&) { return kEventNotHandled; }

 private:
  friend class NextHandler;
  struct Entry {
    HandlerRef ref;
    std::vector<std::uint32_t> filter;  // pairs of class, kind
    Handler handler;
    bool removed = false;
  };
  int RunFrom(std::size_t index, Event& event);
  std::vector<std::shared_ptr<Entry>> mEntries;  // most recent last
};

class View : public HandlerTarget {
 public:
  // Feature bits of a user pane are recorded, not interpreted.
  View(Rect frame, std::uint32_t features = 0, bool editText = false);
  ~View() override;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  void AddSubview(View* child);
  void RemoveFromSuperview();
  View* Superview() const { return mParent; }
  const std::vector<View*>& Subviews() const { return mChildren; }
  Window* GetWindow() const;

  Rect Frame() const { return mFrame; }
  void SetFrame(Rect frame);
  // The frame's origin in the window's content coordinates.
  Point OriginInWindow() const;
  std::uint32_t Features() const { return mFeatures; }
  bool Visible() const { return mVisible; }
  void SetVisible(bool visible) { mVisible = visible; }

  // Invalid regions in the view's own coordinates.
  void SetNeedsDisplay();
  void SetNeedsDisplayInRect(Rect r);
  const std::vector<Rect>& Invalid() const { return mInvalid; }
  void ClearInvalid() { mInvalid.clear(); }

  // Edit-text views: the text, whether all of it is selected, single-line and font settings.
  bool IsEditText() const { return mEditText; }
  std::string mText;
  bool mAllSelected = false;
  bool mSingleLine = false;
  std::string mFontName;
  int mFontSize = 0;
  int mJustification = 0;  // 0 left, 1 centre, 2 right
  // What an edit-text view does with a key its handlers left alone.
  void EditTextKey(const Event& key);

 private:
  friend class Window;
  Rect mFrame;
  std::uint32_t mFeatures;
  bool mEditText;
  bool mVisible = true;
  View* mParent = nullptr;
  Window* mRootOf = nullptr;  // the window whose root or content view this is
  std::vector<View*> mChildren;
  std::vector<Rect> mInvalid;
};

class Window : public HandlerTarget {
 public:
  static constexpr int kDefaultTitleBar = 22;
  // A window whose content area of w x h points lies at (screenX, screenY) on the screen.
  Window(int w, int h, double backingScale = 1.0,
         std::uint32_t attributes = kWindowCompositingAttribute, int titleBarHeight = kDefaultTitleBar,
         int screenX = 100, int screenY = 100);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  std::uint32_t Attributes() const { return mAttributes; }
  int TitleBarHeight() const { return mTitleBar; }
  double BackingScale() const { return mScale; }
  // Content bounds in screen coordinates.
  Rect ContentBounds() const { return mContent; }
  // Moves or resizes the content area; the screen surface follows the size.
  bool SetContentBounds(Rect bounds);

  // The content view of a compositing window (always there).
  View* ContentView() { return mContentView.get(); }
  // The root control of a window without compositing: null until created.
  View* RootControl() { return mRootControl.get(); }
  View* CreateRootControl();

  // Focus: the view that gets keys first, and whether the window holds the user focus.
  View* KeyboardFocus() const { return mFocus; }
  void SetKeyboardFocus(View* view) { mFocus = view; }
  bool mUserFocus = false;
  std::uint32_t mThemeCursor = 0;

  // Sends one draw event to every visible view with invalid regions; true when any was drawn.
  bool DrawInvalidViews();
  // Redraws every view at once (the non-compositing "update controls").
  void UpdateControls();

  // Events that reached the end of the window's chain (the host saw them).
  std::vector<Event> mPassedOn;
  int mDeactivations = 0;

  kvimg::MemBitmap& Screen() { return mScreen; }
  const kvimg::MemBitmap& Screen() const { return mScreen; }
  bool WriteSnapshot(const std::string& path) const;

  // Window coordinates (title bar included) of a point in the content area.
  Point ContentToWindow(Point p) const { return {p.x, p.y + mTitleBar}; }

  void ForgetView(View* view);

 protected:
  int DefaultHandling(Event& event) override;

 private:
  void DrawTree(View* view, bool all, bool* drew);
  static Rect InvalidArea(const View& view, Point origin);
  std::uint32_t mAttributes;
  int mTitleBar;
  double mScale;
  Rect mContent;
  std::unique_ptr<View> mContentView;
  std::unique_ptr<View> mRootControl;
  View* mFocus = nullptr;
  kvimg::MemBitmap mScreen;
};

// An image over caller-owned pixels, made like the platform's image call: only 8 bits per
// component, 32 bits per pixel, "no alpha, first byte skipped" (info 6) are understood;
// anything else, or missing pixels, makes no image.
struct Image {
  const std::uint8_t* bytes = nullptr;
  int width = 0;
  int height = 0;
  int bytesPerRow = 0;
};
constexpr std::uint32_t kImageNoneSkipFirst = 6;
std::unique_ptr<Image> CreateImage(int width, int height, int bitsPerComponent, int bitsPerPixel,
                                   int bytesPerRow, std::uint32_t bitmapInfo,
                                   const void* pixels, std::size_t byteCount);

// The drawing context of a draw event: the window's screen seen from one view, with a
// transform of user space to the view's points (origin top left, y down, until changed).
class DrawContext {
 public:
  DrawContext(Window* window, Point viewOrigin, Rect clip);
  void TranslateCTM(double tx, double ty);
  void ScaleCTM(double sx, double sy);
  // Device pixels per point: (scale, scale).
  Point ConvertSizeToDeviceSpace(Point size) const;
  // The part of the view this draw reaches the screen in (where it was invalid), in the view's
  // points, origin top left.
  Rect ClipBoundingBox() const;
  // Draws the image into rect (user space). Like the platform, the image's first row lies at
  // the top of rect when user space has y going up; in a y-down space it is drawn upside down.
  void DrawImage(Rect rect, const Image& image);
  int mImagesDrawn = 0;

 private:
  Window* mWindow;
  Point mOrigin;  // view origin in window content points
  Rect mClip;     // in window content points
  double mTx = 0.0, mTy = 0.0, mSx = 1.0, mSy = 1.0;
};

}  // namespace wsys
