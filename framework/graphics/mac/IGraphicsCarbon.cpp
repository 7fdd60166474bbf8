/*
 * Ties one editor to a host window: the constructor makes a pane, installs the event handlers and
 * starts a timer, and the destructor undoes all of it. Mouse and key events become editor points
 * and key codes and go to mGraphics. Painting in a composited window takes two steps: the timer
 * invalidates what the editor reports as dirty, and the draw event that follows lends its context
 * through mCGC while the editor draws. An open text field has its own key handler and is closed
 * through EndUserInput, except on destruction. Calls into the editor or host can delete this
 * object, which is what mAlive is for.
 */
#include "framework/graphics/mac/IGraphicsCarbon.h"

#include <cmath>
#include <cstring>

#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphicsStructs.h"
#include "framework/graphics/mac/IGraphicsMac.h"
#include "framework/plug/IParam.h"
#include "framework/plug/IPopupMenu.h"
#include "framework/plug/PlugText.h"

using wsys::Event;
using wsys::kEventNotHandled;
using wsys::kNoErr;

// x and y are the pane's offset in the window, kept to convert mouse points. Without a window the
// pane, its draw handler and the timer are still made, but the pane is embedded nowhere and
// OpenStatus gives -1.
IGraphicsCarbon::IGraphicsCarbon(IGraphicsMac* graphics, wsys::Window* window,
                                 wsys::View* parent, short x, short y)
    : mGraphics(graphics), mIsComposited(window && (window->Attributes() &
                                                    wsys::kWindowCompositingAttribute) != 0),
      mWindow(window), mLeftOffset(x), mTopOffset(y) {
  const double w = graphics->Width(), h = graphics->Height();
  mView = std::make_unique<wsys::View>(wsys::Rect{0, 0, w, h},
                                       mIsComposited ? kPaneFeaturesComposited : kPaneFeatures);
  // One closure serves both the pane's draw event and the window's input events. It holds a bare
  // this, so both handlers must be removed before the object goes.
  auto handler = [this](const wsys::NextHandler& next, Event& e) {
    return HandleCarbonEvent(next, e);
  };
  mControlHandler = mView->InstallHandler({wsys::kClassControl, wsys::kControlDraw}, handler);
  if (mWindow) {
    mWindowHandler = mWindow->InstallHandler(
        {wsys::kClassMouse, wsys::kMouseDown, wsys::kClassMouse, wsys::kMouseUp,
         wsys::kClassMouse, wsys::kMouseMoved, wsys::kClassMouse, wsys::kMouseDragged,
         wsys::kClassMouse, wsys::kMouseWheelMoved, wsys::kClassKeyboard, wsys::kRawKeyDown,
         wsys::kClassWindow, wsys::kWindowDeactivated},
        handler);
    wsys::MainEventLoop().AddWindow(mWindow);
  }
  // A frame rate of 0 or less falls back to 25, a tick every 0.04 seconds.
  const int fps = graphics->mFPS > 0 ? graphics->mFPS : 25;
  // The timer shares ownership of the flag, so a tick that comes after the deletion can still read
  // it and do nothing.
  std::shared_ptr<bool> alive = mAlive;
  mTimer = wsys::MainEventLoop().InstallTimer(0.0, 1.0 / fps, [this, alive] {
    if (*alive) HandleCarbonTimer();
  });
  if (!mWindow) {
    mOpenStatus = -1;
    return;
  }
  if (mIsComposited) {
    (parent ? parent : mWindow->ContentView())->AddSubview(mView.get());
  } else {
    // A non-composited window holds its panes under a root control, which is made here if the
    // window has none yet.
    wsys::View* root = parent ? parent : mWindow->RootControl();
    if (!root) root = mWindow->CreateRootControl();
    root->AddSubview(mView.get());
  }
  mView->SetFrame({0, 0, w, h});
}

// Text in an open field is dropped, not committed. The handlers and the timer capture this, so
// they are removed before the pane is destroyed.
IGraphicsCarbon::~IGraphicsCarbon() {
  *mAlive = false;
  if (mTextEntryView) {
    mTextEntryView->RemoveHandler(mTextEntryHandler);
    mTextEntryView.reset();
    if (mWindow) mWindow->mUserFocus = false;
  }
  mEdControl = nullptr;
  mEdParam = nullptr;
  HideTooltip();
  wsys::MainEventLoop().RemoveTimer(mTimer);
  mView->RemoveHandler(mControlHandler);
  if (mWindow) mWindow->RemoveHandler(mWindowHandler);
  mView.reset();
}

// This also stops the countdown, so a caller that wants a new one has to set mTooltipTimer after
// the call.
void IGraphicsCarbon::HideTooltip() {
  mTooltipTimer = 0;
  if (mShowingTooltip) wsys::SystemServices().HideTag(wsys::MainEventLoop().Now());
  mShowingTooltip = false;
}

// Space and the arrows are told by key code, digits and letters by character, ignoring case: '7'
// gives 12, and both 'c' and 'C' give 17.
int IGraphicsCarbon::KeyCodeOf(int carbonKeyCode, char c) {
  switch (carbonKeyCode) {
    case 49: return 0;
    case 126: return 1;
    case 125: return 2;
    case 123: return 3;
    case 124: return 4;
    default: break;
  }
  if (c >= '0' && c <= '9') return 5 + (c - '0');
  if (c >= 'A' && c <= 'Z') return 15 + (c - 'A');
  if (c >= 'a' && c <= 'z') return 15 + (c - 'a');
  return -1;
}

// The result decides who sees the event next: kNoErr uses it up, kEventNotHandled leaves it to
// others, such as the open text field.
int IGraphicsCarbon::HandleCarbonEvent(const wsys::NextHandler& next, Event& e) {
  if (e.eventClass == wsys::kClassMouse) {
    // Window location to editor point: the pane offset and the title bar come off.
    const int x = static_cast<int>(e.windowMouse.x - mLeftOffset);
    // With a pane offset of 10 and a title bar of 22, a window y of 100 is editor row 68.
    const int y = static_cast<int>(e.windowMouse.y - mTopOffset -
                                   (mWindow ? mWindow->TitleBarHeight() : 0));
    const bool command = (e.modifiers & wsys::kModCommand) != 0;
    // left is set for every mouse event, moves included; right means button 2, or button 1 with
    // the command key.
    IMouseMod mod(true, e.button == 2 || (e.button == 1 && command),
                  (e.modifiers & wsys::kModShift) != 0, (e.modifiers & wsys::kModControl) != 0,
                  (e.modifiers & wsys::kModOption) != 0);
    switch (e.kind) {
      case wsys::kMouseDown: {
        HideTooltip();
        if (mTextEntryView) {
          // A click inside the field is left for the field; one outside commits the text and then
          // counts as an ordinary press.
          const wsys::Rect f = mTextEntryView->Frame();
          if (f.Contains({static_cast<double>(x), static_cast<double>(y)}))
            return kEventNotHandled;
          EndUserInput(true);
        }
        if (mod.right && mod.control && mGraphics->GetParamIdxAt(x, y) >= 0)
          return next.CallNext(e);  // the host takes it for its parameter menu
        // Handlers further down the chain may close the editor, so the flag is copied before the
        // call and tested before a member is used again.
        std::shared_ptr<bool> alive = mAlive;
        next.CallNext(e);
        if (!*alive) return kNoErr;
        // The second press of a double click goes to HandleDoubleClick in place of
        // HandleMouseDown, not in addition to it.
        if (e.clickCount >= 2) {
          mGraphics->HandleDoubleClick(x, y, &mod);
          return kNoErr;
        }
        // A press that no control takes is left to the window, as the system expects.
        return mGraphics->HandleMouseDown(x, y, &mod) ? kNoErr : kEventNotHandled;
      }
      case wsys::kMouseUp:
        mGraphics->HandleMouseUp(x, y, &mod);
        return kNoErr;
      case wsys::kMouseMoved: {
        // Kept for key presses, which are sent to the editor with the point of the last move.
        mPrevX = x;
        mPrevY = y;
        mGraphics->HandleMouseOver(x, y, &mod);
        // Only a change of the hovered control counts, so moving within one control does not
        // restart the wait. At 20 frames a second the wait is 20 * 3 / 2 = 30 ticks, or 1.5
        // seconds.
        if (mGraphics->mEnableTooltips && mGraphics->mMouseOver != mTooltipIdx) {
          mTooltipIdx = mGraphics->mMouseOver;
          HideTooltip();
          IControl* c = mGraphics->GetControl(mTooltipIdx);
          if (c && !c->mTooltip.empty()) {
            mTooltipText = c->mTooltip;
            mTooltipTimer = (mGraphics->mFPS * 3) / 2;
          }
        }
        return kNoErr;
      }
      case wsys::kMouseDragged:
        // While a field is open, drags are used up here so that no control moves underneath it.
        if (mTextEntryView) return kNoErr;
        return mGraphics->HandleMouseDrag(x, y, &mod) ? kNoErr : kEventNotHandled;
      case wsys::kMouseWheelMoved:
        if (e.wheelAxis != wsys::kWheelAxisY) return kEventNotHandled;
        // Scrolling discards the field's text, unlike a click outside it, which commits.
        if (mTextEntryView) EndUserInput(false);
        mod.wheel = false;
        mGraphics->HandleMouseWheel(x, y, &mod, e.wheelDelta);
        return kNoErr;
      default:
        return kEventNotHandled;
    }
  }
  if (e.eventClass == wsys::kClassKeyboard && e.kind == wsys::kRawKeyDown) {
    // Left unhandled so that the key reaches the field and not a control.
    if (mTextEntryView) return kEventNotHandled;
    const int key = KeyCodeOf(e.keyCode, e.character);
    if (key < 0) return kEventNotHandled;
    return mGraphics->HandleKeyDown(mPrevX, mPrevY, key) ? kNoErr : kEventNotHandled;
  }
  if (e.eventClass == wsys::kClassControl && e.kind == wsys::kControlDraw) {
    if (mIsComposited && e.context) {
      // The context exists only while this event runs.
      mCGC = e.context;
      // The part of the pane the window system draws: what the timer asked for, or all of it
      // when the window is shown anew.
      const wsys::Rect clip = mCGC->ClipBoundingBox();
      // The clip is read before the axes are turned, so it still counts from the top. Rounding
      // outwards keeps partly covered pixels: x 10.5 with width 4.2 gives columns 10 to 15, right
      // exclusive.
      const IRECT all(0, 0, mGraphics->Width(), mGraphics->Height());
      IRECT r = all.Intersect(IRECT(static_cast<int>(std::floor(clip.x)),
                                    static_cast<int>(std::floor(clip.y)),
                                    static_cast<int>(std::ceil(clip.x + clip.w)),
                                    static_cast<int>(std::ceil(clip.y + clip.h))));
      // From here on y runs upwards from the pane's bottom edge, which BlitToScreen relies on when
      // it places its areas.
      mCGC->TranslateCTM(0.0, mGraphics->Height());
      mCGC->ScaleCTM(1.0, -1.0);
      // Drawing may delete this view, and then mCGC may no longer be written. Otherwise it is
      // cleared, so that a blit outside a draw event finds no context.
      std::shared_ptr<bool> alive = mAlive;
      mGraphics->Draw(&r);
      if (*alive) mCGC = nullptr;
    }
    return kNoErr;
  }
  if (e.eventClass == wsys::kClassWindow && e.kind == wsys::kWindowDeactivated) {
    // Losing the window's activation discards the entry; the event stays unhandled so that others
    // can react to it too.
    if (mTextEntryView) EndUserInput(false);
    return kEventNotHandled;
  }
  return kEventNotHandled;
}

// Idle work comes first, so that what it makes dirty is part of the same tick's redraw test; the
// tooltip countdown comes last.
void IGraphicsCarbon::HandleCarbonTimer() {
  std::shared_ptr<bool> alive = mAlive;
  mGraphics->OnEditorIdle();
  // The idle call may have resized the editor and so deleted this view.
  if (!*alive) return;
  IRECT r;
  if (mGraphics->NeedsRedraw(&r)) {
    // This only marks the area; the pixels follow in a draw event whose clip covers it.
    if (mIsComposited)
      mView->SetNeedsDisplayInRect({static_cast<double>(r.left), static_cast<double>(r.top),
                                    static_cast<double>(r.right - r.left),
                                    static_cast<double>(r.bottom - r.top)});
    else if (mWindow)
      mWindow->UpdateControls();
    if (!*alive) return;
  }
  // One counter serves both phases: the wait before the tag appears, then its display time of mFPS
  // * 10 ticks, about 10 seconds. Reaching 0 shows the tag in the first phase and hides it in the
  // second.
  if (mTooltipTimer > 0 && --mTooltipTimer == 0) {
    wsys::Services& services = wsys::SystemServices();
    if (mShowingTooltip) {
      services.HideTag(wsys::MainEventLoop().Now());
      mShowingTooltip = false;
    } else if (mWindow) {
      const wsys::Rect content = mWindow->ContentBounds();
      const wsys::Point origin = mView->OriginInWindow();
      // Adding the content and pane origins turns the editor's mouse point into a screen point, 23
      // pixels below the pointer.
      const wsys::Point at{content.x + origin.x + mGraphics->mMouseX,
                           content.y + origin.y + mGraphics->mMouseY + kTooltipYOffset};
      services.DisplayTag(mTooltipText, at, kTagSide, wsys::MainEventLoop().Now());
      mShowingTooltip = true;
      mTooltipTimer = mGraphics->mFPS * 10;
    }
  }
}

// The window's content area keeps its place and takes the new size, and the pane follows. The
// editor's own size is not touched here, so the caller changes that itself.
bool IGraphicsCarbon::Resize(int w, int h) {
  if (!mWindow || !mView) return false;
  wsys::Rect b = mWindow->ContentBounds();
  b.w = w;
  b.h = h;
  mWindow->SetContentBounds(b);
  mView->SetFrame({0, 0, static_cast<double>(w), static_cast<double>(h)});
  return true;
}

// ---- Popup menus ----

wsys::Menu* IGraphicsCarbon::BuildCarbonMenu(IPopupMenu* menu,
                                            std::vector<std::unique_ptr<wsys::Menu>>* made) {
  if (!menu || menu->GetNItems() == 0 || !made) return nullptr;
  static int uniqueId = 1000;
  // Each menu has its own heap block, so m stays valid when building submenus makes the vector
  // grow.
  made->push_back(std::make_unique<wsys::Menu>(++uniqueId, kMenuAttributes));
  wsys::Menu* m = made->back().get();
  const int prefix = menu->GetPrefix();
  // Separators take a place like other items, so a native item number minus 1 is the index in the
  // IPopupMenu.
  for (int i = 0; i < menu->GetNItems(); ++i) {
    IPopupMenuItem* item = menu->GetItem(i);
    if (item->GetIsSeparator()) {
      m->AppendItem("", wsys::Menu::kSeparator);
      continue;
    }
    // The number is the item's position, separators counted: with prefix 2 the item at index 4
    // starts with "05: ".
    char number[16] = "";
    if (prefix == 1) std::snprintf(number, sizeof number, "%1d: ", i + 1);
    else if (prefix == 2) std::snprintf(number, sizeof number, "%02d: ", i + 1);
    else if (prefix == 3) std::snprintf(number, sizeof number, "%03d: ", i + 1);
    std::uint32_t flags = 0;
    if (item->GetIsTitle()) flags |= wsys::Menu::kSectionHeader;
    if (!item->GetEnabled()) flags |= wsys::Menu::kDisabled;
    if (item->GetChecked()) flags |= wsys::Menu::kChecked;
    const int n = m->AppendItem(std::string(number) + item->GetText(), flags);
    if (IPopupMenu* sub = item->GetSubmenu())
      if (wsys::Menu* subMenu = BuildCarbonMenu(sub, made)) m->GetItem(n)->submenu = subMenu;
  }
  // Links the native menu to its source, so that a choice made in a submenu leads back to the
  // right IPopupMenu.
  m->SetRefCon(0, menu);
  return m;
}

IPopupMenu* IGraphicsCarbon::CreateIPopupMenu(IPopupMenu* menu, IRECT* rect) {
  // Owns all native menus until the return; the menu named in the selection is one of them, so it
  // must be read before then.
  std::vector<std::unique_ptr<wsys::Menu>> made;
  wsys::Menu* m = BuildCarbonMenu(menu, &made);
  if (!m || !mWindow) return nullptr;
  const IRECT r = rect ? *rect : IRECT();
  const wsys::Rect content = mWindow->ContentBounds();
  const wsys::Point at{content.x + mLeftOffset + r.left, content.y + mTopOffset + r.bottom + 5};
  const wsys::MenuChoice choice = wsys::SystemServices().PopUpMenuSelect(m, at, 1);
  if (!choice.menu || choice.item < 1) return nullptr;
  auto* chosen = static_cast<IPopupMenu*>(choice.menu->GetRefCon(0));
  if (!chosen) return nullptr;
  // The result is the menu that holds the chosen item, possibly a submenu of the one passed in;
  // null means that nothing was chosen.
  chosen->SetChosenItemIdx(choice.item - 1);
  return chosen;
}

// ---- Text entry ----

void IGraphicsCarbon::CreateTextEntry(IControl* control, IText* text, IRECT* rect,
                                      const char* str, IParam* param) {
  // One field at a time, and only in a composited window. A refused request changes nothing: a
  // field already open keeps its text and its target.
  if (!control || mTextEntryView || !mIsComposited || !mWindow) return;
  const IRECT r = rect ? *rect : IRECT();
  mTextEntryView = std::make_unique<wsys::View>(
      wsys::Rect{static_cast<double>(r.left), static_cast<double>(r.top),
                 static_cast<double>(r.right - r.left), static_cast<double>(r.bottom - r.top)},
      0, true);
  mView->AddSubview(mTextEntryView.get());
  mTextEntryHandler = mTextEntryView->InstallHandler(
      {wsys::kClassKeyboard, wsys::kRawKeyDown, wsys::kClassKeyboard, wsys::kRawKeyRepeat},
      [this](const wsys::NextHandler& next, Event& e) { return HandleTextEntryEvent(next, e); });
  mTextEntryView->mText = str ? str : "";
  // Existing text starts out selected, so the first character typed replaces it.
  mTextEntryView->mAllSelected = !mTextEntryView->mText.empty();
  if (text) {
    mTextEntryView->mFontName = text->mFontName;
    mTextEntryView->mFontSize = text->mSize;
    mTextEntryView->mJustification = text->mAlign == 0 ? 0 : text->mAlign == 2 ? 2 : 1;
  }
  mTextEntryView->mSingleLine = true;
  mTextEntryView->SetVisible(true);
  mWindow->SetKeyboardFocus(mTextEntryView.get());
  mWindow->mUserFocus = true;
  mEdControl = control;
  mEdParam = param;
}

int IGraphicsCarbon::HandleTextEntryEvent(const wsys::NextHandler&, Event& e) {
  if (!mTextEntryView) return kEventNotHandled;
  const char c = e.character;
  // Enter (3) and Return (13) both commit.
  if (c == 3 || c == 13) {
    EndUserInput(true);
    return kNoErr;
  }
  // Arrows and deleting keys pass before the filter and the limit; otherwise a full field could
  // not be corrected.
  if ((e.keyCode >= 123 && e.keyCode <= 126) || c == 8 || c == 127) return kEventNotHandled;
  if (mEdParam) {
    const bool digitOrSign = (c >= '0' && c <= '9') || c == '+' || c == '-';
    // Other characters are dropped one by one: typing 1.5 for a parameter that is not kTypeDouble
    // leaves 15.
    const bool ok = mEdParam->mKind == IParam::kTypeDouble ? digitOrSign || c == '.'
                                                           : digitOrSign;
    if (!ok) return kNoErr;  // swallowed
  }
  // A character arrives byte by byte: the rest of one already begun is always taken. A selected
  // text is replaced by the key, so it does not count against the limit of characters.
  const std::string& text = mTextEntryView->mText;
  // UTF-8 bytes after a character's first have the top bits 10. In the pair C3 A9, once C3 is in
  // the field, A9 must follow even at the limit, or half a character would remain.
  const bool continuation = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
  if (continuation && !mTextEntryView->mAllSelected && kvplug::Utf8EndsInsideCharacter(text))
    return kEventNotHandled;
  const std::size_t held = mTextEntryView->mAllSelected ? 0 : kvplug::Utf8Length(text);
  // With a limit of 5 and 5 characters held, a further key is swallowed; if those 5 are selected,
  // held is 0 and the key is taken.
  if (mEdControl && static_cast<long>(held) >= mEdControl->mMaxEntryLength) return kNoErr;
  return kEventNotHandled;  // the field takes it
}

void IGraphicsCarbon::EndUserInput(bool commit) {
  if (!mTextEntryView) return;
  mTextEntryView->RemoveHandler(mTextEntryHandler);
  mTextEntryHandler = 0;
  IControl* control = mEdControl;
  IParam* param = mEdParam;
  // The members are emptied before the text is applied, so a nested call made by the control finds
  // no open field and cannot apply the text twice.
  std::unique_ptr<wsys::View> field = std::move(mTextEntryView);
  mEdControl = nullptr;
  mEdParam = nullptr;
  if (commit && control) {
    std::string text = kvplug::TruncateUtf8(field->mText, kMaxEnteredBytes);
    // Text for a parameter goes through the editor; without one the control gets it directly.
    if (param) mGraphics->ApplyTextEntryResult(control, param, text.c_str());
    else control->ApplyEnteredText(text.c_str());
  }
  field->SetVisible(false);
  field.reset();  // removes it from the pane
  // The place the field covered has to be painted again.
  if (mIsComposited) {
    mView->SetNeedsDisplay();
  } else if (control) {
    control->MarkDirty(false);
  }
  if (mWindow) {
    mWindow->mThemeCursor = 0;
    mWindow->mUserFocus = false;
  }
  wsys::SystemServices().SetCursor(0);
}
