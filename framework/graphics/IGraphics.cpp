/*
 * Keeps an ordered list of owned controls and passes user input and parameter values through it.
 * List order decides hits: the last control that is neither hidden nor grayed and contains the
 * point wins. A press stores that control's index as the capture, and drags and the release follow
 * the index until the release clears it. Values from the plug-in arrive normalized at the bound
 * controls, while menu choices and typed text go through the control as user changes. Stored
 * indices are positions in the list, so code that inserts or deletes controls must adjust or reset
 * them.
 */
#include "framework/graphics/IGraphics.h"

#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/graphics/IPanelControl.h"
#include "framework/graphics/PlugLock.h"
#include "framework/plug/IParam.h"
#include "framework/plug/IPlugBase.h"
#include "framework/plug/IPopupMenu.h"

IGraphics* GraphicsOf(IPlugBase* plug) {
  return plug ? dynamic_cast<IGraphics*>(plug->GetGUI()) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Construction, destruction and the worker thread

IGraphics::IGraphics(IPlugBase* plug, int width, int height, int fps)
    : mFPS(fps > 0 ? fps : 25), mPlug(plug), mWidth(width), mHeight(height) {}

// The worker is joined first, so no tick can run while members go. The controls are then deleted
// while the back buffer and the caches still exist.
IGraphics::~IGraphics() {
  StopIdleThread();
  DeleteAllControls();
  mDrawBitmap.reset();
  mScaledImageCache.Clear();
  mFontCache.Clear();
  mImageCache.Clear();
}

void IGraphics::StartIdleThread() {
  // A stopped worker is no longer joinable, so the second flag is what makes a stop final.
  if (mIdleThread.joinable() || mIdleThreadStopped) return;
  // Set before the thread exists: the loop tests this flag first and would end at once if it still
  // read false.
  mIdleThreadRun.store(true);
  mIdleThread = std::thread(&IGraphics::IdleThreadLoop, this);
  // Priority 32, brought into the range of the thread's policy; left alone when the thread's
  // parameters cannot be read.
  int policy = 0;
  sched_param param{};
  if (pthread_getschedparam(mIdleThread.native_handle(), &policy, &param) == 0) {
    const int lo = sched_get_priority_min(policy);
    const int hi = sched_get_priority_max(policy);
    // The policy stays as it was and only the priority is clamped. With a range of 0 to 0, as
    // Linux gives for SCHED_OTHER, 32 becomes 0; with 15 to 47 it stays 32.
    int priority = kIdleThreadPriority;
    if (priority < lo) priority = lo;
    if (priority > hi) priority = hi;
    param.sched_priority = priority;
    pthread_setschedparam(mIdleThread.native_handle(), policy, &param);
  }
}

void IGraphics::IdleThreadLoop() {
  // The mutex is held whenever the run flag is tested and is given up only by the wait itself and
  // around the tick.
  std::unique_lock<std::mutex> lock(mIdleStopLock);
  while (mIdleThreadRun.load()) {
    // Sleeps one period, waking at once when the editor stops the thread.
    if (mIdleStopCond.wait_for(lock, std::chrono::milliseconds(kIdleThreadPeriodMs),
                               [this] { return !mIdleThreadRun.load(); }))
      break;
    // Released during the tick so that StopIdleThread can set the flag while the plug-in is
    // working; the loop condition then sees it once the lock is taken again.
    lock.unlock();
    if (mPlug) mPlug->OnIdleThreadTick();
    lock.lock();
  }
}

void IGraphics::StopIdleThread() {
  {
    // Changing the flag under the mutex closes the gap between the worker's test and its sleep,
    // where a notification would otherwise be lost and the stop would wait out the period.
    std::lock_guard<std::mutex> lock(mIdleStopLock);
    mIdleThreadRun.store(false);
    mIdleThreadStopped = true;
  }
  // The mutex is free again by now. Holding it across the join would deadlock, because the worker
  // must retake it to leave its wait or finish its tick. A call from the worker itself skips the
  // join, since a thread cannot join itself.
  mIdleStopCond.notify_all();
  if (mIdleThread.joinable() && mIdleThread.get_id() != std::this_thread::get_id())
    mIdleThread.join();
}

void IGraphics::CreateDrawBitmaps() {
  // Takes its size from mWidth and mHeight, so callers that resize must store the new size first.
  mDrawBitmap = std::make_unique<kvimg::MemBitmap>(mWidth, mHeight);
  // The new buffer holds no control's pixels: every control is painted anew.
  for (auto& c : mControls) {
    c->mPaintedBounds = IRECT();
    c->mPaintedLookKnown = false;
  }
  ListChanged();
}

// ---------------------------------------------------------------------------------------------
// Control list

int IGraphics::AppendControl(IControl* control) {
  if (!control) return -1;
  // The list owns the control from here and will delete it. The index returned stays right only
  // until the list shifts; AddBackgroundPanel, for one, moves it up by one.
  mControls.emplace_back(control);
  ListChanged();
  return NControls() - 1;
}

void IGraphics::AddBackgroundPanel(const IColor* colour) {
  auto* panel = new IPanelControl(mPlug, IRECTResize(0, 0, mWidth, mHeight),
                                  colour ? *colour : ColorBlack);
  // RescaleControls skips the panel because of this, so it keeps the rectangle it was given here.
  panel->mResizable = false;
  mControls.insert(mControls.begin(), std::unique_ptr<IControl>(panel));
  ListChanged();
  // Every remembered index moved up by one with the controls.
  if (mMouseCapture >= 0) ++mMouseCapture;
  if (mMouseOver >= 0) ++mMouseOver;
}

IControl* IGraphics::GetControl(int idx) const {
  // An index of -1, used throughout for no control, gives null, so callers can pass a hit result
  // straight in.
  return idx >= 0 && idx < NControls() ? mControls[static_cast<std::size_t>(idx)].get() : nullptr;
}

void IGraphics::HideParamControls(int paramIdx, bool hide) {
  for (auto& c : mControls)
    if (c->mParamIdx == paramIdx) c->SetHidden(hide);
}

void IGraphics::MarkAllControlsDirty(bool pushToPlug) {
  // The dirty marks are the audio thread's too.
  const PlugLock lock = LockPlug(mPlug);
  // Every control painted anew: also those that look as they were painted.
  for (auto& c : mControls) {
    c->MarkDirty(pushToPlug);
    c->mPaintedLookKnown = false;
  }
}

void IGraphics::RescaleControls(int offsetX, int offsetY, double scaleX, double scaleY) {
  // Guards against re-entry: a control whose Rescale or SetAllRects leads back here does not start
  // a second pass.
  if (mRescaling) return;
  mRescaling = true;
  for (std::size_t i = 0; i < mControls.size(); ++i) {
    IControl* c = mControls[i].get();
    if (!c->mResizable) continue;
    // The control carries its new offsets and scales before GetResizedRECT is asked for its place,
    // so these assignments must stay ahead of that call.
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
  // Indices are forgotten before the first control dies, so a destructor that looks at the editor
  // finds no capture or hover pointing into the shrinking list.
  mMouseCapture = mMouseOver = -1;
  mMouseX = mMouseY = -1;
  mLastClickedParam = -1;
  mIdleTicks = 0;
  while (!mControls.empty()) mControls.pop_back();
  ListChanged();
}

// ---------------------------------------------------------------------------------------------
// Parameters and controls

void IGraphics::SetParamControlsFromPlug(int paramIdx, double value, bool isNormalized) {
  if (!isNormalized) {
    // Controls work on normalized values, so a plain value needs its parameter for the conversion;
    // without one no control is touched.
    const IParam* p = mPlug ? mPlug->GetParam(paramIdx) : nullptr;
    if (!p) return;
    value = p->ToNormalized(value);
  }
  for (auto& c : mControls) {
    if (c->mParamIdx == paramIdx) c->ApplyValueFromPlug(value);
    // A control can follow a parameter as its main one, as an auxiliary one, or both, so this test
    // is independent of the one above.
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
    // Goes in as a user's change, unlike SetParamControlsFromPlug, which uses ApplyValueFromPlug.
    if (c->mParamIdx == paramIdx) c->ApplyValueFromUser(n);
  }
}

void IGraphics::BeginTextEntry(IControl* control, IParam* param, IRECT* rect) {
  if (!control || !param || !rect) return;
  // A bool parameter without display texts is not offered as a menu and falls through to the text
  // field.
  const bool menu = param->mKind == IParam::kTypeEnum ||
                    (param->mKind == IParam::kTypeBool && param->DisplayTextCount() > 0);
  char current[IParam::kValueTextSize] = {};
  if (menu) {
    param->FormatValueText(param->mValue, false, current, true);
    IPopupMenu popup;
    for (int i = 0; i < param->DisplayTextCount(); ++i) {
      const char* text = param->GetDisplayTextForValue(i);
      if (!text) text = "";
      // The check mark is found by comparing texts, so each item whose text equals the current one
      // gets it.
      const int flags = std::strcmp(text, current) == 0 ? IPopupMenuItem::kChecked
                                                         : IPopupMenuItem::kNoFlags;
      popup.AddItem(text, -1, flags);
    }
    IPopupMenu* chosen = CreateIPopupMenu(&popup, rect);
    // The item's position is taken as the parameter's plain value: choosing the third item applies
    // ToNormalized(2). No menu returned, or a negative index, leaves the control unchanged.
    if (chosen && chosen->GetChosenItemIdx() >= 0)
      control->ApplyValueFromUser(param->ToNormalized(chosen->GetChosenItemIdx()));
    // Must follow the reading of the choice above; it runs whether or not something was chosen.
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
    // Text that matches no display text counts as value 0.
    value = param->FindDisplayTextValue(text, &v) ? v : 0;
  } else {
    value = ParseValueText(text);
    // The user types the number as shown, so the sign is turned back: 12 typed becomes -12 before
    // it is normalized.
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
  // The k stands where the decimal point would: "2k5" becomes "2.5" and gives 2500, and "3k"
  // becomes "3." and gives 3000. In "1.5k" the second point ends the number for atof, giving 1500.
  // Text that does not start with a number gives 0.
  copy[k] = '.';
  return std::atof(copy.c_str()) * 1000.0;
}

int IGraphics::GetParamIdxAt(int x, int y) {
  const int idx = CapturedOrHit(x, y);
  // The control at index 0 counts as none here, as does a miss. The result is also remembered for
  // TakeLastClickedParamIdx.
  mLastClickedParam = idx > 0 ? mControls[static_cast<std::size_t>(idx)]->mParamIdx : -1;
  return mLastClickedParam;
}

int IGraphics::TakeLastClickedParamIdx() {
  const int idx = mLastClickedParam;
  // Reading clears it, so a second call without a new lookup gives -1.
  mLastClickedParam = -1;
  return idx;
}

// ---------------------------------------------------------------------------------------------
// Events

int IGraphics::TopmostHit(int x, int y) {
  for (int i = NControls() - 1; i >= 0; --i) {
    IControl* c = mControls[static_cast<std::size_t>(i)].get();
    // Hidden and grayed controls let the mouse through to whatever lies beneath them.
    if (c->mHide || c->mGrayed) continue;
    if (c->HitTest(x, y)) return i;
  }
  return -1;
}

int IGraphics::CapturedOrHit(int x, int y) {
  // While a capture is held the position does not matter, so the control keeps its events even
  // when the mouse leaves it.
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
  // A control bound to a parameter counts even when it fills the editor.
  if (c->mParamIdx >= 0) return true;
  if (dynamic_cast<const IPanelControl*>(c)) return false;
  const IRECT& r = c->mRECT;
  // In an editor of 400 by 300, a control from 0, 0 to 400, 300 is backdrop, while one ending at
  // 399 is not.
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
  // The host hears of the touch before the control acts, so value changes made by the press fall
  // inside the gesture that HandleMouseUp closes.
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
  // Read before the handler runs, so the release below does not need the control any more.
  const int paramIdx = c->mParamIdx;
  c->HandleMouseUp(x, y, mod);
  if (paramIdx >= 0 && mPlug) mPlug->NotifyHostReleaseParam(paramIdx);
}

bool IGraphics::HandleMouseDrag(int x, int y, IMouseMod* mod) {
  mUserGesture = true;
  IControl* c = GetControl(mMouseCapture);
  if (!c) return false;
  const bool control = TakesClicks(c);
  // A repeated position is not passed on. Otherwise the control gets the step since the last
  // event: from 10, 20 to 13, 18 is dX 3 and dY -2.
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
  // The newly entered control has already been told; only then does the one left behind get
  // HandleMouseOut. Staying on the same control sends none.
  if (mMouseOver >= 0 && mMouseOver != idx) {
    if (IControl* old = GetControl(mMouseOver)) old->HandleMouseOut();
  }
  mMouseOver = idx;
  return true;
}

bool IGraphics::HandleDoubleClick(int x, int y, IMouseMod* mod) {
  EndMouseCapture();
  if (IControl* c = GetControl(TopmostHit(x, y))) c->HandleDoubleClick(x, y, mod);
  // False is returned even when a control handled the double click.
  return false;
}

void IGraphics::HandleMouseWheel(int x, int y, IMouseMod* mod, int delta) {
  // Marks the caller's own struct before the control sees it.
  if (mod) mod->wheel = true;
  if (IControl* c = GetControl(CapturedOrHit(x, y))) c->HandleMouseWheel(x, y, mod, delta);
}

bool IGraphics::HandleKeyDown(int x, int y, int key) {
  // Unlike CapturedOrHit, index 0 is refused both as capture and as hit, so the bottom control
  // gets no keys.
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
  // Chosen as in HandleKeyDown: the capture first, then the topmost hit, and never index 0.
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
    // Only mode 0 empties the list; other modes keep the controls, which CreateDrawBitmaps then
    // marks as unpainted.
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
  // Called last and outside the lock scope above, when the list is empty and the new buffer
  // exists.
  if (mPlug) mPlug->OnGUIReset();
}
