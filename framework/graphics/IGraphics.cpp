#include "framework/graphics/IGraphics.h"

#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/graphics/IPanelControl.h"
#include "framework/plug/IParam.h"
#include "framework/plug/IPlugBase.h"
#include "framework/plug/IPopupMenu.h"

namespace {
using PlugLock = std::unique_lock<std::recursive_mutex>;

// Holds the plug-in mutex when there is a plug-in.
PlugLock LockPlug(IPlugBase* plug) {
  return plug ? PlugLock(plug->mPlugLock) : PlugLock();
}
}  // namespace

IGraphics* GraphicsOf(IPlugBase* plug) {
  return plug ? dynamic_cast<IGraphics*>(plug->GetGUI()) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Construction, destruction and the worker thread

IGraphics::IGraphics(IPlugBase* plug, int width, int height, int fps)
    : mFPS(fps > 0 ? fps : 25), mPlug(plug), mWidth(width), mHeight(height) {}

IGraphics::~IGraphics() {
  StopIdleThread();
  DeleteAllControls();
  mDrawBitmap.reset();
  mScaledImageCache.Clear();
  mFontCache.Clear();
  mImageCache.Clear();
}

void IGraphics::StartIdleThread() {
  if (mIdleThread.joinable() || mIdleThreadStopped) return;
  mIdleThreadRun.store(true);
  mIdleThread = std::thread(&IGraphics::IdleThreadLoop, this);
  // Priority 32, brought into the range of the thread's policy; left alone when the thread's
  // parameters cannot be read.
  int policy = 0;
  sched_param param{};
  if (pthread_getschedparam(mIdleThread.native_handle(), &policy, &param) == 0) {
    const int lo = sched_get_priority_min(policy);
    const int hi = sched_get_priority_max(policy);
    int priority = kIdleThreadPriority;
    if (priority < lo) priority = lo;
    if (priority > hi) priority = hi;
    param.sched_priority = priority;
    pthread_setschedparam(mIdleThread.native_handle(), policy, &param);
  }
}

void IGraphics::IdleThreadLoop() {
  std::unique_lock<std::mutex> lock(mIdleStopLock);
  while (mIdleThreadRun.load()) {
    // Sleeps one period, waking at once when the editor stops the thread.
    if (mIdleStopCond.wait_for(lock, std::chrono::milliseconds(kIdleThreadPeriodMs),
                               [this] { return !mIdleThreadRun.load(); }))
      break;
    lock.unlock();
    if (mPlug) mPlug->OnIdleThreadTick();
    lock.lock();
  }
}

void IGraphics::StopIdleThread() {
  {
    std::lock_guard<std::mutex> lock(mIdleStopLock);
    mIdleThreadRun.store(false);
    mIdleThreadStopped = true;
  }
  mIdleStopCond.notify_all();
  if (mIdleThread.joinable() && mIdleThread.get_id() != std::this_thread::get_id())
    mIdleThread.join();
}

void IGraphics::CreateDrawBitmaps() {
  mDrawBitmap = std::make_unique<kvimg::MemBitmap>(mWidth, mHeight);
  ForgetBackdrop();
}

// ---------------------------------------------------------------------------------------------
// Control list

int IGraphics::AppendControl(IControl* control) {
  if (!control) return -1;
  ForgetBackdrop();
  mControls.emplace_back(control);
  return NControls() - 1;
}

void IGraphics::AddBackgroundPanel(const IColor* colour) {
  auto* panel = new IPanelControl(mPlug, IRECTResize(0, 0, mWidth, mHeight),
                                  colour ? *colour : ColorBlack);
  panel->mResizable = false;
  ForgetBackdrop();
  mControls.insert(mControls.begin(), std::unique_ptr<IControl>(panel));
  // Every remembered index moved up by one with the controls.
  if (mMouseCapture >= 0) ++mMouseCapture;
  if (mMouseOver >= 0) ++mMouseOver;
}

IControl* IGraphics::GetControl(int idx) const {
  return idx >= 0 && idx < NControls() ? mControls[static_cast<std::size_t>(idx)].get() : nullptr;
}

void IGraphics::HideParamControls(int paramIdx, bool hide) {
  for (auto& c : mControls)
    if (c->mParamIdx == paramIdx) c->SetHidden(hide);
}

void IGraphics::MarkAllControlsDirty(bool pushToPlug) {
  for (auto& c : mControls) c->MarkDirty(pushToPlug);
}

void IGraphics::RescaleControls(int offsetX, int offsetY, double scaleX, double scaleY) {
  if (mRescaling) return;
  mRescaling = true;
  for (std::size_t i = 0; i < mControls.size(); ++i) {
    IControl* c = mControls[i].get();
    if (!c->mResizable) continue;
    c->mOffsetX = offsetX;
    c->mOffsetY = offsetY;
    c->mScaleX = scaleX;
    c->mScaleY = scaleY;
    c->Rescale(scaleX, scaleY);
    c->SetAllRects(GetResizedRECT(c));
    c->MarkDirty(false);
  }
  mRescaling = false;
}

void IGraphics::DeleteAllControls() {
  mMouseCapture = mMouseOver = -1;
  mMouseX = mMouseY = -1;
  mLastClickedParam = -1;
  mIdleTicks = 0;
  ForgetBackdrop();
  while (!mControls.empty()) mControls.pop_back();
}

// ---------------------------------------------------------------------------------------------
// Parameters and controls

void IGraphics::SetParamControlsFromPlug(int paramIdx, double value, bool isNormalized) {
  if (!isNormalized) {
    const IParam* p = mPlug ? mPlug->GetParam(paramIdx) : nullptr;
    if (!p) return;
    value = p->ToNormalized(value);
  }
  for (auto& c : mControls) {
    if (c->mParamIdx == paramIdx) c->ApplyValueFromPlug(value);
    const int aux = c->AuxParamIdx(paramIdx);
    if (aux >= 0) c->ApplyAuxValueFromPlug(aux, value);
  }
}

void IGraphics::SetControlValueFromPlug(int controlIdx, double normalizedValue) {
  if (IControl* c = GetControl(controlIdx)) c->ApplyValueFromPlug(normalizedValue);
}

void IGraphics::SetParameterFromPlugAndNotify(int paramIdx, double value, bool isNormalized) {
  double n = value;
  if (!isNormalized) {
    const IParam* p = mPlug ? mPlug->GetParam(paramIdx) : nullptr;
    if (!p) return;
    n = p->ToNormalized(value);
  }
  // A control's push may re-enter this editor; walk by index so a list that grows stays valid.
  for (std::size_t i = 0; i < mControls.size(); ++i) {
    IControl* c = mControls[i].get();
    if (c->mParamIdx == paramIdx) c->ApplyValueFromUser(n);
  }
}

void IGraphics::BeginTextEntry(IControl* control, IParam* param, IRECT* rect) {
  if (!control || !param || !rect) return;
  const bool menu = param->mKind == IParam::kTypeEnum ||
                    (param->mKind == IParam::kTypeBool && param->DisplayTextCount() > 0);
  char current[IParam::kValueTextSize] = {};
  if (menu) {
    param->FormatValueText(param->mValue, false, current, true);
    IPopupMenu popup;
    for (int i = 0; i < param->DisplayTextCount(); ++i) {
      const char* text = param->GetDisplayTextForValue(i);
      if (!text) text = "";
      const int flags = std::strcmp(text, current) == 0 ? IPopupMenuItem::kChecked
                                                         : IPopupMenuItem::kNoFlags;
      popup.AddItem(text, -1, flags);
    }
    IPopupMenu* chosen = CreateIPopupMenu(&popup, rect);
    if (chosen && chosen->GetChosenItemIdx() >= 0)
      control->ApplyValueFromUser(param->ToNormalized(chosen->GetChosenItemIdx()));
    popup.DestroyItems();
    return;
  }
  param->FormatValueText(param->mValue, false, current, false);
  CreateTextEntry(control, &control->mText, rect, current, param);
}

void IGraphics::ApplyTextEntryResult(IControl* control, IParam* param, const char* text) {
  if (!control || !param) return;
  if (!text) text = "";
  double value;
  if (param->mKind == IParam::kTypeBool || param->mKind == IParam::kTypeEnum) {
    int v = 0;
    value = param->FindDisplayTextValue(text, &v) ? v : 0;
  } else {
    value = ParseValueText(text);
    if (param->mShowNegated) value = -value;
  }
  control->ApplyValueFromUser(param->ToNormalized(value));
}

double IGraphics::ParseValueText(const char* text) {
  if (!text) return 0.0;
  std::string copy(text);
  std::size_t k = copy.find('k');
  if (k == std::string::npos) k = copy.find('K');
  if (k == std::string::npos) return std::atof(copy.c_str());
  copy[k] = '.';
  return std::atof(copy.c_str()) * 1000.0;
}

int IGraphics::GetParamIdxAt(int x, int y) {
  const int idx = CapturedOrHit(x, y);
  mLastClickedParam = idx > 0 ? mControls[static_cast<std::size_t>(idx)]->mParamIdx : -1;
  return mLastClickedParam;
}

int IGraphics::TakeLastClickedParamIdx() {
  const int idx = mLastClickedParam;
  mLastClickedParam = -1;
  return idx;
}

// ---------------------------------------------------------------------------------------------
// Draw cycle

void IGraphics::OnEditorIdle() {
  if (mPlug) mPlug->OnEditorIdle();
}

namespace {
bool ContainsRect(const IRECT& outer, const IRECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

bool Drawable(const IControl& c) { return !c.mHide && !c.mDrawSuppressed && !c.mRECT.Empty(); }
}  // namespace

// Adds r to the list of areas to repaint, merged with every area it meets, so that the list
// holds separate areas only.
void IGraphics::AddDirtyRect(const IRECT& r) {
  if (r.W() <= 0 || r.H() <= 0) return;
  IRECT merged = r;
  bool again = true;
  while (again) {
    again = false;
    for (std::size_t i = 0; i < mDirtyRects.size(); ++i) {
      const IRECT& o = mDirtyRects[i];
      if (o.left <= merged.right && merged.left <= o.right && o.top <= merged.bottom &&
          merged.top <= o.bottom) {
        merged = merged.Union(o);
        mDirtyRects[i] = mDirtyRects.back();
        mDirtyRects.pop_back();
        again = true;
        break;
      }
    }
  }
  mDirtyRects.push_back(merged);
}

bool IGraphics::NeedsRedraw(IRECT* area) {
  if (!area) return false;
  PlugLock lock = LockPlug(mPlug);
  mDirtyRects.clear();
  bool any = false;
  for (auto& c : mControls) {
    if (!Drawable(*c)) {
      // A control that went away leaves pixels behind until what lies beneath is painted again.
      if (!c->mPaintedBounds.Empty()) {
        AddDirtyRect(c->mPaintedBounds);
        any = true;
      }
      continue;
    }
    if (!c->NeedsRedraw()) continue;
    // Where the control draws now, and where it drew before (a text that became shorter).
    AddDirtyRect(c->PaintBounds(this));
    AddDirtyRect(c->mPaintedBounds);
    any = true;
  }
  if (any) {
    for (const IRECT& r : mDirtyRects) *area = area->Union(r);
    mDirtyUnion = *area;
    mIdleTicks = 0;
    return true;
  }
  if (mIdleTicks < kIdleTicksBeforeRefresh) {
    ++mIdleTicks;
    return false;
  }
  for (std::size_t i = 0; i < mControls.size(); ++i) mControls[i]->OnIdleRefresh();
  mIdleTicks = 0;
  return false;
}

bool IGraphics::BackdropFits(const IRECT& area, const std::vector<IRECT>& bounds) {
  const Backdrop& k = mBackdrop;
  // A paint that logs its texts draws every control.
  if (!k.kept || mTextLog || !ContainsRect(k.area, area) || k.nControls != mControls.size() ||
      bounds.size() != mControls.size() || mControls[k.index].get() != k.owner)
    return false;
  for (std::size_t i = 0; i < k.index; ++i) {
    IControl* c = mControls[i].get();
    if (!Drawable(*c)) {
      // Pixels it left behind are painted over by drawing the controls.
      if (area.Intersects(c->mPaintedBounds)) return false;
      continue;
    }
    if (area.Intersects(bounds[i]) && (c->NeedsRedraw() || c->mRedraw)) return false;
  }
  return true;
}

void IGraphics::CopyBackdrop(const IRECT& area, bool keep) {
  const Backdrop& k = mBackdrop;
  const IRECT r = area.Intersect(k.area);
  if (r.W() <= 0 || r.H() <= 0) return;
  const std::size_t w = static_cast<std::size_t>(r.W());
  const std::size_t span = static_cast<std::size_t>(k.area.W());
  for (int y = r.top; y < r.bottom; ++y) {
    kvimg::Pixel* kept = mBackdrop.pixels.data() + static_cast<std::size_t>(y - k.area.top) * span +
                         static_cast<std::size_t>(r.left - k.area.left);
    kvimg::Pixel* shown = mDrawBitmap->Row(y) + r.left;
    if (keep)
      std::memcpy(kept, shown, w * sizeof(kvimg::Pixel));
    else
      std::memcpy(shown, kept, w * sizeof(kvimg::Pixel));
  }
}

void IGraphics::ReachBackdropOwner(std::size_t index, const IRECT& area, const IRECT& bounds) {
  Backdrop& k = mBackdrop;
  const IRECT r = mDrawBitmap && !bounds.Empty()
                      ? bounds.Intersect(IRECT(0, 0, mDrawBitmap->Width(), mDrawBitmap->Height()))
                      : IRECT();
  if (r.W() <= 0 || r.H() <= 0 || !ContainsRect(area, r)) {
    // What this paint drew beneath the owner is its backdrop now.
    if (k.kept && k.index == index && k.owner == mControls[index].get() &&
        k.nControls == mControls.size())
      CopyBackdrop(area, true);
    return;
  }
  // The paint has drawn everything beneath the owner's bounds: they are kept whole.
  k.pixels.resize(static_cast<std::size_t>(r.W()) * static_cast<std::size_t>(r.H()));
  k.owner = mControls[index].get();
  k.index = index;
  k.nControls = mControls.size();
  k.area = r;
  k.kept = true;
  CopyBackdrop(area, true);
}

void IGraphics::DrawPass(const IRECT& area, const std::vector<IRECT>& bounds, bool backdropFits) {
  mDrawRECT = area;
  std::size_t first = 0;
  // An earlier part of the same paint may have dropped the kept pixels since they were found
  // to fit.
  const bool reuse = backdropFits && mBackdrop.kept;
  if (reuse) {
    // The kept pixels and the back buffer are this thread's: no lock.
    CopyBackdrop(area, false);
    first = mBackdrop.index;
  }
  for (std::size_t i = first; i < bounds.size(); ++i) {
    // The list changes on this thread alone.
    if (mControls.size() != bounds.size()) {
      ForgetBackdrop();
      return;
    }
    IControl* c = mControls[i].get();
    const IRECT& b = bounds[i];
    // The first control that draws without the mutex gets a backdrop (not the one just put
    // back).
    if (c->DrawsWithoutPlugLock() && (!mBackdrop.kept || mBackdrop.index == i) &&
        !(reuse && i == first))
      ReachBackdropOwner(i, area, b);
    // A control that does not meet the area and left no pixels in it has nothing to do here:
    // its bounds and painted bounds are this thread's.
    if (!area.Intersects(b) && !ContainsRect(area, c->mPaintedBounds)) continue;
    // One control at a time, so that the audio thread waits for one control's drawing at most.
    PlugLock lock = LockPlug(mPlug);
    if (!Drawable(*c)) {
      // Everything it left behind inside the area is painted over now.
      if (ContainsRect(area, c->mPaintedBounds)) c->mPaintedBounds = IRECT();
      continue;
    }
    if (b.Empty() || !area.Intersects(b)) continue;
    // Drawn beneath the kept backdrop where the paint leaves part of it out: that part may be
    // out of date now.
    if (mBackdrop.kept && i < mBackdrop.index) {
      const IRECT under = b.Intersect(mBackdrop.area);
      if (under.W() > 0 && under.H() > 0 && !ContainsRect(area, under)) ForgetBackdrop();
    }
    if (c->DrawsWithoutPlugLock()) {
      // Its dirty marks are cleared before it draws: a change while it draws is drawn next time.
      c->ClearDirty();
      if (lock.owns_lock()) lock.unlock();
      c->Draw(this);
    } else {
      c->Draw(this);
      c->ClearDirty();
    }
    // Pixels of an earlier paint outside the area are still there.
    c->mPaintedBounds = ContainsRect(area, c->mPaintedBounds) ? b : b.Union(c->mPaintedBounds);
  }
}

bool IGraphics::Draw(IRECT* area) {
  if (mControls.empty() || !area) return true;
  // The area the last redraw test asked for is painted as its separate parts: the pixels
  // between them are right already.
  std::vector<IRECT>& parts = mPassRects;
  parts.clear();
  if (!area->Empty() && *area == mDirtyUnion && !mDirtyRects.empty() &&
      mDirtyRects.size() <= kMaxDirtyRects)
    parts = mDirtyRects;
  else if (!area->Empty())
    parts.push_back(*area);
  mDirtyRects.clear();
  mDirtyUnion = IRECT();
  std::vector<IRECT>& bounds = mBoundsScratch;
  std::vector<char>& fits = mBackdropFits;
  {
    const PlugLock lock = LockPlug(mPlug);
    // Where each control draws: a control that is not dirty draws where it drew last time.
    bounds.resize(mControls.size());
    for (std::size_t i = 0; i < mControls.size(); ++i) {
      IControl* c = mControls[i].get();
      const bool fresh = c->NeedsRedraw() || c->mPaintedBounds.Empty();
      bounds[i] = !Drawable(*c) ? IRECT() : fresh ? c->PaintBounds(this) : c->mPaintedBounds;
    }
    fits.resize(parts.size());
    for (std::size_t p = 0; p < parts.size(); ++p) fits[p] = BackdropFits(parts[p], bounds);
  }
  for (std::size_t p = 0; p < parts.size(); ++p) DrawPass(parts[p], bounds, fits[p] != 0);
  return BlitToScreen(area);
}

// ---------------------------------------------------------------------------------------------
// Events

int IGraphics::TopmostHit(int x, int y) {
  for (int i = NControls() - 1; i >= 0; --i) {
    IControl* c = mControls[static_cast<std::size_t>(i)].get();
    if (c->mHide || c->mGrayed) continue;
    if (c->HitTest(x, y)) return i;
  }
  return -1;
}

int IGraphics::CapturedOrHit(int x, int y) {
  if (mMouseCapture >= 0 && mMouseCapture < NControls()) return mMouseCapture;
  return TopmostHit(x, y);
}

void IGraphics::EndMouseCapture() {
  mMouseCapture = -1;
  mMouseX = mMouseY = -1;
}

// To the user, the backdrop is no control: a plain panel, or a control without a parameter
// that covers the whole editor (its background picture).
bool IGraphics::TakesClicks(const IControl* c) const {
  if (c->mParamIdx >= 0) return true;
  if (dynamic_cast<const IPanelControl*>(c)) return false;
  const IRECT& r = c->mRECT;
  return !(r.left <= 0 && r.top <= 0 && r.right >= mWidth && r.bottom >= mHeight);
}

bool IGraphics::HandleMouseDown(int x, int y, IMouseMod* mod) {
  mUserGesture = true;
  EndMouseCapture();
  const int idx = TopmostHit(x, y);
  if (idx < 0) return false;
  mMouseCapture = idx;
  mMouseX = x;
  mMouseY = y;
  IControl* c = mControls[static_cast<std::size_t>(idx)].get();
  const int paramIdx = c->mParamIdx;
  if (paramIdx >= 0 && mPlug) mPlug->NotifyHostTouchParam(paramIdx);
  c->HandleMouseDown(x, y, mod);
  return TakesClicks(c);
}

void IGraphics::HandleMouseUp(int x, int y, IMouseMod* mod) {
  mUserGesture = false;
  const int idx = CapturedOrHit(x, y);
  EndMouseCapture();
  IControl* c = GetControl(idx);
  if (!c) return;
  const int paramIdx = c->mParamIdx;
  c->HandleMouseUp(x, y, mod);
  if (paramIdx >= 0 && mPlug) mPlug->NotifyHostReleaseParam(paramIdx);
}

bool IGraphics::HandleMouseDrag(int x, int y, IMouseMod* mod) {
  mUserGesture = true;
  IControl* c = GetControl(mMouseCapture);
  if (!c) return false;
  const bool control = TakesClicks(c);
  if (x == mMouseX && y == mMouseY) return control;
  const int dX = x - mMouseX, dY = y - mMouseY;
  mMouseX = x;
  mMouseY = y;
  c->HandleMouseDrag(x, y, dX, dY, mod);
  return control;
}

bool IGraphics::HandleMouseOver(int x, int y, IMouseMod* mod) {
  if (!mHandleMouseOver) return false;
  const int idx = CapturedOrHit(x, y);
  IControl* c = GetControl(idx);
  if (!c) return true;
  mMouseX = x;
  mMouseY = y;
  c->HandleMouseOver(x, y, mod);
  if (mMouseOver >= 0 && mMouseOver != idx) {
    if (IControl* old = GetControl(mMouseOver)) old->HandleMouseOut();
  }
  mMouseOver = idx;
  return true;
}

bool IGraphics::HandleDoubleClick(int x, int y, IMouseMod* mod) {
  EndMouseCapture();
  if (IControl* c = GetControl(TopmostHit(x, y))) c->HandleDoubleClick(x, y, mod);
  return false;
}

void IGraphics::HandleMouseWheel(int x, int y, IMouseMod* mod, int delta) {
  if (mod) mod->wheel = true;
  if (IControl* c = GetControl(CapturedOrHit(x, y))) c->HandleMouseWheel(x, y, mod, delta);
}

bool IGraphics::HandleKeyDown(int x, int y, int key) {
  int idx = mMouseCapture > 0 && mMouseCapture < NControls() ? mMouseCapture : -1;
  if (idx < 0) {
    const int hit = TopmostHit(x, y);
    idx = hit > 0 ? hit : -1;
  }
  IControl* c = GetControl(idx);
  return c ? c->HandleKeyDown(x, y, key) : false;
}

void IGraphics::HandleFileDrop(const char* path, int x, int y) {
  if (!mAcceptDrops) return;
  int idx = mMouseCapture > 0 && mMouseCapture < NControls() ? mMouseCapture : -1;
  if (idx < 0) {
    const int hit = TopmostHit(x, y);
    idx = hit > 0 ? hit : -1;
  }
  if (IControl* c = GetControl(idx)) c->HandleFileDrop(path);
}

// ---------------------------------------------------------------------------------------------
// Resizing

bool IGraphics::Resize(int width, int height, int mode) {
  mWidth = width;
  mHeight = height;
  if (mode == 0) {
    // The audio block reaches controls through the list: delete them under the plug-in mutex.
    PlugLock lock = LockPlug(mPlug);
    DeleteAllControls();
  }
  CreateDrawBitmaps();
  return mPlug ? mPlug->ResizeEditor(width, height, mode) : false;
}

void IGraphics::ClearControlsAndBitmaps() {
  {
    PlugLock lock = LockPlug(mPlug);
    DeleteAllControls();
  }
  CreateDrawBitmaps();
  if (mPlug) mPlug->OnGUIReset();
}
