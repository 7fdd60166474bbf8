#include "platform/wsys/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/imaging/Png.h"

namespace wsys {

// ---- Handler chains ----

int NextHandler::CallNext(Event& event) const { return mTarget->RunFrom(mIndex, event); }

HandlerRef HandlerTarget::InstallHandler(std::vector<std::uint32_t> classesAndKinds,
                                         Handler handler) {
  static HandlerRef next = 0;
  auto e = std::make_shared<Entry>();
  e->ref = ++next;
  e->filter = std::move(classesAndKinds);
  e->handler = std::move(handler);
  mEntries.push_back(e);
  return e->ref;
}

void HandlerTarget::RemoveHandler(HandlerRef ref) {
  for (auto it = mEntries.begin(); it != mEntries.end(); ++it) {
    if ((*it)->ref == ref) {
      (*it)->removed = true;
      mEntries.erase(it);
      return;
    }
  }
}

int HandlerTarget::HandlerCount() const { return static_cast<int>(mEntries.size()); }

int HandlerTarget::Dispatch(Event& event) { return RunFrom(mEntries.size(), event); }

// Runs the handlers below index (most recent first) that take the event.
int HandlerTarget::RunFrom(std::size_t index, Event& event) {
  index = std::min(index, mEntries.size());
  while (index > 0) {
    --index;
    std::shared_ptr<Entry> e = mEntries[index];  // kept alive while it runs
    bool takes = false;
    for (std::size_t i = 0; i + 1 < e->filter.size(); i += 2)
      if (e->filter[i] == event.eventClass && e->filter[i + 1] == event.kind) takes = true;
    if (!takes || e->removed) continue;
    // The next handler is the one below this entry, wherever it is by then.
    return e->handler(NextHandler(this, index), event);
  }
  return DefaultHandling(event);
}

// ---- Views ----

View::View(Rect frame, std::uint32_t features, bool editText)
    : mFrame(frame), mFeatures(features), mEditText(editText) {}

View::~View() {
  if (Window* w = GetWindow()) w->ForgetView(this);
  RemoveFromSuperview();
  for (View* c : mChildren) c->mParent = nullptr;
}

void View::AddSubview(View* child) {
  if (!child || child == this) return;
  child->RemoveFromSuperview();
  child->mParent = this;
  mChildren.push_back(child);
  child->SetNeedsDisplay();
}

void View::RemoveFromSuperview() {
  if (!mParent) return;
  if (Window* w = GetWindow()) w->ForgetView(this);
  auto& siblings = mParent->mChildren;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  mParent->SetNeedsDisplayInRect(mFrame);
  mParent = nullptr;
}

Window* View::GetWindow() const {
  const View* v = this;
  while (v->mParent) v = v->mParent;
  return v->mRootOf;
}

void View::SetFrame(Rect frame) {
  mFrame = frame;
  SetNeedsDisplay();
}

Point View::OriginInWindow() const {
  Point p;
  for (const View* v = this; v; v = v->mParent) {
    p.x += v->mFrame.x;
    p.y += v->mFrame.y;
  }
  return p;
}

void View::SetNeedsDisplay() { SetNeedsDisplayInRect({0, 0, mFrame.w, mFrame.h}); }

void View::SetNeedsDisplayInRect(Rect r) {
  if (r.Empty()) return;
  mInvalid.push_back(r);
}

void View::EditTextKey(const Event& key) {
  const char c = key.character;
  if (key.keyCode >= 123 && key.keyCode <= 126) {
    mAllSelected = false;
    return;
  }
  if (c == 8 || c == 127) {
    if (mAllSelected) {
      mText.clear();
    } else {
      // One character back: its continuation bytes, then the byte that began it.
      while (!mText.empty() && (static_cast<unsigned char>(mText.back()) & 0xC0) == 0x80)
        mText.pop_back();
      if (!mText.empty()) mText.pop_back();
    }
    mAllSelected = false;
    SetNeedsDisplay();
    return;
  }
  if (static_cast<unsigned char>(c) < 32) return;
  if (mAllSelected) mText.clear();
  mAllSelected = false;
  mText.push_back(c);
  SetNeedsDisplay();
}

// ---- Windows ----

Window::Window(int w, int h, double backingScale, std::uint32_t attributes, int titleBarHeight,
               int screenX, int screenY)
    : mAttributes(attributes), mTitleBar(titleBarHeight),
      mScale(backingScale >= 2.0 ? 2.0 : 1.0),
      mContent{static_cast<double>(screenX), static_cast<double>(screenY), static_cast<double>(w),
               static_cast<double>(h)} {
  mContentView = std::make_unique<View>(Rect{0, 0, mContent.w, mContent.h});
  mContentView->mRootOf = this;
  mScreen.Resize(static_cast<int>(w * mScale), static_cast<int>(h * mScale));
}

Window::~Window() {
  // Views still attached (owned elsewhere) lose their window.
  for (View* root : {mContentView.get(), mRootControl.get()})
    if (root)
      for (View* c : std::vector<View*>(root->Subviews())) c->RemoveFromSuperview();
  mFocus = nullptr;
}

bool Window::SetContentBounds(Rect bounds) {
  if (bounds.w < 0 || bounds.h < 0) return false;
  mContent = bounds;
  mContentView->mFrame = {0, 0, bounds.w, bounds.h};
  if (mRootControl) mRootControl->mFrame = {0, 0, bounds.w, bounds.h};
  mScreen.Resize(static_cast<int>(bounds.w * mScale), static_cast<int>(bounds.h * mScale));
  mContentView->SetNeedsDisplay();
  return true;
}

View* Window::CreateRootControl() {
  if (!mRootControl) {
    mRootControl = std::make_unique<View>(Rect{0, 0, mContent.w, mContent.h});
    mRootControl->mRootOf = this;
  }
  return mRootControl.get();
}

void Window::ForgetView(View* view) {
  if (mFocus == view) mFocus = nullptr;
}

int Window::DefaultHandling(Event& event) {
  mPassedOn.push_back(event);
  if (event.eventClass == kClassWindow && event.kind == kWindowDeactivated) ++mDeactivations;
  return kEventNotHandled;
}

// The union of the view's invalid rectangles within its frame, in window content points.
Rect Window::InvalidArea(const View& view, Point origin) {
  double x0 = view.mFrame.w, y0 = view.mFrame.h, x1 = 0.0, y1 = 0.0;
  for (const Rect& r : view.mInvalid) {
    x0 = std::min(x0, std::max(r.x, 0.0));
    y0 = std::min(y0, std::max(r.y, 0.0));
    x1 = std::max(x1, std::min(r.x + r.w, view.mFrame.w));
    y1 = std::max(y1, std::min(r.y + r.h, view.mFrame.h));
  }
  if (x1 <= x0 || y1 <= y0) return Rect{origin.x, origin.y, 0.0, 0.0};
  return Rect{origin.x + x0, origin.y + y0, x1 - x0, y1 - y0};
}

void Window::DrawTree(View* view, bool all, bool* drew) {
  if (!view->Visible()) return;
  if (all || !view->mInvalid.empty()) {
    const Point origin = view->OriginInWindow();
    // As on the platform, a draw reaches the screen only where the view was invalid (all of
    // it when every view is updated).
    Rect clip{origin.x, origin.y, view->mFrame.w, view->mFrame.h};
    if (!all) clip = InvalidArea(*view, origin);
    if (view != mContentView.get() && view != mRootControl.get()) {
      DrawContext ctx(this, origin, clip);
      Event e;
      e.eventClass = kClassControl;
      e.kind = kControlDraw;
      e.context = &ctx;
      view->Dispatch(e);
      *drew = true;
    }
    view->mInvalid.clear();
  }
  for (View* c : std::vector<View*>(view->mChildren)) DrawTree(c, all, drew);
}

bool Window::DrawInvalidViews() {
  bool drew = false;
  DrawTree(mContentView.get(), false, &drew);
  if (mRootControl) DrawTree(mRootControl.get(), false, &drew);
  return drew;
}

void Window::UpdateControls() {
  bool drew = false;
  DrawTree(mContentView.get(), true, &drew);
  if (mRootControl) DrawTree(mRootControl.get(), true, &drew);
}

bool Window::WriteSnapshot(const std::string& path) const { return kvimg::WritePng(path, mScreen); }

// ---- Images and drawing ----

std::unique_ptr<Image> CreateImage(int width, int height, int bitsPerComponent, int bitsPerPixel,
                                   int bytesPerRow, std::uint32_t bitmapInfo, const void* pixels,
                                   std::size_t byteCount) {
  if (!pixels || width <= 0 || height <= 0 || bitsPerComponent != 8 || bitsPerPixel != 32 ||
      bitmapInfo != kImageNoneSkipFirst || bytesPerRow < width * 4)
    return nullptr;
  if (byteCount < static_cast<std::size_t>(bytesPerRow) * static_cast<std::size_t>(height - 1) +
                      static_cast<std::size_t>(width) * 4)
    return nullptr;
  auto img = std::make_unique<Image>();
  img->bytes = static_cast<const std::uint8_t*>(pixels);
  img->width = width;
  img->height = height;
  img->bytesPerRow = bytesPerRow;
  return img;
}

DrawContext::DrawContext(Window* window, Point viewOrigin, Rect clip)
    : mWindow(window), mOrigin(viewOrigin), mClip(clip) {}

void DrawContext::TranslateCTM(double tx, double ty) {
  mTx += mSx * tx;
  mTy += mSy * ty;
}

void DrawContext::ScaleCTM(double sx, double sy) {
  mSx *= sx;
  mSy *= sy;
}

Rect DrawContext::ClipBoundingBox() const {
  return Rect{mClip.x - mOrigin.x, mClip.y - mOrigin.y, mClip.w, mClip.h};
}

Point DrawContext::ConvertSizeToDeviceSpace(Point size) const {
  const double s = mWindow ? mWindow->BackingScale() : 1.0;
  return {size.x * s * std::fabs(mSx), size.y * s * std::fabs(mSy)};
}

namespace {

// The least area, in bytes, copied past the cache: a few megabytes, more than a core's share of
// the cache holds.
constexpr std::size_t kStreamedBytes = std::size_t{4} << 20;

// Copies n words of an image row into the screen, each made opaque: bytes skipped, red, green,
// blue read as one word are the screen's word but its alpha. One pass over the row. Streamed,
// the screen is written past the cache, so its old pixels are not read in first: for an area
// too large to stay in the cache anyway (a small one is quicker through it). The caller fences
// the streamed stores.
void OpaqueRow(kvimg::Pixel* to, const std::uint8_t* from, std::size_t n, bool streamed) {
  std::size_t i = 0;
  auto one = [&](std::size_t k) {
    kvimg::Pixel word;
    std::memcpy(&word, from + 4 * k, sizeof word);
    to[k] = word | 0xFFu;
  };
#if defined(__SSE2__)
  if (streamed) {
    for (; i < n && reinterpret_cast<std::uintptr_t>(to + i) % 16 != 0; ++i) one(i);
    const __m128i opaque = _mm_set1_epi32(0xFF);
    for (; i + 4 <= n; i += 4) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 4 * i));
      _mm_stream_si128(reinterpret_cast<__m128i*>(to + i), _mm_or_si128(v, opaque));
    }
  }
#else
  (void)streamed;
#endif
  for (; i < n; ++i) one(i);
}

}  // namespace

void DrawContext::DrawImage(Rect rect, const Image& image) {
  if (!mWindow || rect.Empty() || image.width <= 0 || image.height <= 0) return;
  ++mImagesDrawn;
  kvimg::MemBitmap& screen = mWindow->Screen();
  const double scale = mWindow->BackingScale();
  // The rectangle's corners in view points, then in screen pixels.
  const double vx0 = mTx + mSx * rect.x, vx1 = mTx + mSx * (rect.x + rect.w);
  const double vy0 = mTy + mSy * rect.y, vy1 = mTy + mSy * (rect.y + rect.h);
  const double left = std::min(vx0, vx1), right = std::max(vx0, vx1);
  const double top = std::min(vy0, vy1), bottom = std::max(vy0, vy1);
  // Image row 0 lies at the largest user y; it is at the top when user y goes up (mSy < 0).
  const bool rowZeroAtTop = mSy < 0;
  const bool mirrorX = mSx < 0;
  const double cl = std::max(left + mOrigin.x, mClip.x);
  const double cr = std::min(right + mOrigin.x, mClip.x + mClip.w);
  const double ct = std::max(top + mOrigin.y, mClip.y);
  const double cb = std::min(bottom + mOrigin.y, mClip.y + mClip.h);
  const int px0 = std::max(0, static_cast<int>(std::floor(cl * scale)));
  const int px1 = std::min(screen.Width(), static_cast<int>(std::ceil(cr * scale)));
  const int py0 = std::max(0, static_cast<int>(std::floor(ct * scale)));
  const int py1 = std::min(screen.Height(), static_cast<int>(std::ceil(cb * scale)));
  const double rw = right - left, rh = bottom - top;
  // The image column of each screen column, found once for all rows.
  std::vector<int> columns(static_cast<std::size_t>(std::max(0, px1 - px0)));
  for (int px = px0; px < px1; ++px) {
    const double vx = (px + 0.5) / scale - mOrigin.x;
    double fx = (vx - left) / rw;
    if (mirrorX) fx = 1.0 - fx;
    columns[static_cast<std::size_t>(px - px0)] =
        std::clamp(static_cast<int>(fx * image.width), 0, image.width - 1);
  }
  // Columns one for one (the image drawn at its size, not mirrored): each row is copied as it
  // lies, its words with the skipped byte made opaque.
  bool oneForOne = !columns.empty();
  for (std::size_t i = 0; oneForOne && i < columns.size(); ++i)
    oneForOne = columns[i] == columns[0] + static_cast<int>(i);
  const bool streamed =
      oneForOne && columns.size() * static_cast<std::size_t>(py1 - py0) * 4 >= kStreamedBytes;
  for (int py = py0; py < py1; ++py) {
    const double vy = (py + 0.5) / scale - mOrigin.y;  // view points
    double fy = (vy - top) / rh;                       // 0 at the top of the rectangle
    if (!rowZeroAtTop) fy = 1.0 - fy;
    const int iy = std::clamp(static_cast<int>(fy * image.height), 0, image.height - 1);
    const std::uint8_t* row = image.bytes + static_cast<std::size_t>(iy) * image.bytesPerRow;
    kvimg::Pixel* out = screen.Row(py);
    if (oneForOne) {
      OpaqueRow(out + px0, row + static_cast<std::size_t>(columns[0]) * 4, columns.size(),
                streamed);
      continue;
    }
    for (int px = px0; px < px1; ++px) {
      const int ix = columns[static_cast<std::size_t>(px - px0)];
      const std::uint8_t* p = row + static_cast<std::size_t>(ix) * 4;
      // Bytes: skipped, red, green, blue. The screen is opaque.
      out[px] = kvimg::MakeWord(255, p[1], p[2], p[3]);
    }
  }
#if defined(__SSE2__)
  if (streamed) _mm_sfence();  // the streamed words are seen before anything that follows
#endif
}

}  // namespace wsys
