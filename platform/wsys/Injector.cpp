/*
 * Turns calls in editor coordinates into window-system events and delivers them synchronously.
 * Pointer events take their position from ToWindow and go to the window; keys go to the focus view
 * if there is one. After a dispatch the event loop takes a Turn, so posted work and redraws are
 * done before the caller sends its next event. SendMouse also keeps the mouse position and button
 * state in the shared services, where the pop-up menu code reads the button.
 */
#include "platform/wsys/Injector.h"

#include "platform/wsys/EventLoop.h"
#include "platform/wsys/Services.h"
#include "platform/wsys/Window.h"

namespace wsys {

Point Injector::ToWindow(double x, double y) const {
  Point origin = mView ? mView->OriginInWindow() : Point{};
  Point p{origin.x + x, origin.y + y};
  return mWindow ? mWindow->ContentToWindow(p) : p;
}

int Injector::SendMouse(std::uint32_t kind, double x, double y, std::uint32_t modifiers,
                        int button, int clicks) {
  if (!mWindow) return kEventNotHandled;
  Event e;
  e.eventClass = kClassMouse;
  e.kind = kind;
  e.windowMouse = ToWindow(x, y);
  e.modifiers = modifiers;
  e.button = button;
  e.clickCount = clicks;
  const Rect c = mWindow->ContentBounds();
  Services& services = SystemServices();
  // The window point includes the title bar but the content bounds do not, so its height is taken
  // off: with content at (100, 80), a title bar of 22 and window point (30, 52), the mouse is at
  // (130, 110). It is stored before the dispatch, so handlers see the new position.
  services.mMouseAt = {c.x + e.windowMouse.x, c.y + e.windowMouse.y - mWindow->TitleBarHeight()};
  if (kind == kMouseUp) {
    services.mButtonDown = false;
    // A menu opened while the button was down has used up this release, so the window does not get
    // it. The flag is cleared, and the next release goes through as normal.
    if (services.mMenuTookMouseUp) {
      services.mMenuTookMouseUp = false;
      return kNoErr;
    }
  }
  // Set before the dispatch, because a handler may open a menu during the press and
  // PopUpMenuSelect checks whether the button is down.
  if (kind == kMouseDown) services.mButtonDown = true;
  const int r = mWindow->Dispatch(e);
  MainEventLoop().Turn();
  return r;
}

int Injector::MouseDown(double x, double y, std::uint32_t m, int button, int clicks) {
  return SendMouse(kMouseDown, x, y, m, button, clicks);
}
int Injector::MouseUp(double x, double y, std::uint32_t m, int button) {
  return SendMouse(kMouseUp, x, y, m, button, 1);
}
int Injector::MouseDrag(double x, double y, std::uint32_t m) {
  return SendMouse(kMouseDragged, x, y, m, 1, 1);
}
int Injector::MouseMove(double x, double y, std::uint32_t m) {
  return SendMouse(kMouseMoved, x, y, m, 1, 1);
}
int Injector::MouseLeave() {
  // The point lies 1000 to the right of the view's width and 1000 above its top: (1400, -1000) for
  // a view 400 wide.
  const double w = mView ? mView->Frame().w : 0.0;
  return SendMouse(kMouseMoved, w + 1000.0, -1000.0, 0, 1, 1);
}

int Injector::Wheel(double x, double y, int delta, int axis, std::uint32_t m) {
  if (!mWindow) return kEventNotHandled;
  Event e;
  e.eventClass = kClassMouse;
  e.kind = kMouseWheelMoved;
  e.windowMouse = ToWindow(x, y);
  e.modifiers = m;
  e.wheelAxis = axis;
  e.wheelDelta = delta;
  const int r = mWindow->Dispatch(e);
  MainEventLoop().Turn();
  return r;
}

// Returns the result of the release, not of the press.
int Injector::Click(double x, double y, std::uint32_t m) {
  MouseDown(x, y, m);
  return MouseUp(x, y, m);
}

int Injector::DoubleClick(double x, double y, std::uint32_t m) {
  MouseDown(x, y, m, 1, 1);
  MouseUp(x, y, m);
  // The second press carries click count 2; both releases carry 1.
  MouseDown(x, y, m, 1, 2);
  return MouseUp(x, y, m);
}

namespace {

// The character a key gives when the caller names none: Return, Enter, Backspace and Space
// type their control characters as a keyboard does, so that a field ends its entry on Return.
char CharacterOfKey(int keyCode) {
  switch (keyCode) {
    case kKeyReturn: return '\r';
    case kKeyEnter: return 3;
    case kKeyBackspace: return 8;
    case kKeySpace: return ' ';
    default: return 0;
  }
}

}  // namespace

int Injector::Key(int keyCode, char character, std::uint32_t m) {
  if (!mWindow) return kEventNotHandled;
  if (character == 0) character = CharacterOfKey(keyCode);
  Event e;
  e.eventClass = kClassKeyboard;
  e.kind = kRawKeyDown;
  e.keyCode = keyCode;
  e.character = character;
  e.modifiers = m;
  int r;
  if (View* focus = mWindow->KeyboardFocus()) {
    r = focus->Dispatch(e);
    // The focus view's handlers go first, and only a key they leave alone is entered as text. If
    // the view is no edit text, the key stays unhandled and is not passed on to the window.
    if (r == kEventNotHandled && focus->IsEditText()) {
      focus->EditTextKey(e);
      r = kNoErr;
    }
  } else {
    r = mWindow->Dispatch(e);
  }
  MainEventLoop().Turn();
  return r;
}

void Injector::Text(const std::string& text) {
  for (char c : text) {
    int code = 0;
    if (c == ' ') code = kKeySpace;
    else if (c == '\r') code = kKeyReturn;
    else if (c == 3) code = kKeyEnter;
    else if (c == 8) code = kKeyBackspace;
    Key(code, c);
  }
}

int Injector::Deactivate() {
  if (!mWindow) return kEventNotHandled;
  Event e;
  e.eventClass = kClassWindow;
  e.kind = kWindowDeactivated;
  const int r = mWindow->Dispatch(e);
  MainEventLoop().Turn();
  return r;
}

}  // namespace wsys
