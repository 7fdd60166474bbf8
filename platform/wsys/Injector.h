#pragma once
// Injected input: mouse, wheel, keys and text in the coordinates of one view (the editor's
// pane), delivered to the window as the window system would: mouse events to the window's
// handlers at window coordinates (title bar included), keys to the keyboard-focus view first.
#include <cstdint>
#include <string>

#include "platform/wsys/WsysEvent.h"

namespace wsys {

class View;
class Window;

class Injector {
 public:
  Injector(Window* window, View* view) : mWindow(window), mView(view) {}
  void SetView(View* view) { mView = view; }
  void SetWindow(Window* window) { mWindow = window; }

  int MouseDown(double x, double y, std::uint32_t modifiers = 0, int button = 1, int clicks = 1);
  int MouseUp(double x, double y, std::uint32_t modifiers = 0, int button = 1);
  int MouseDrag(double x, double y, std::uint32_t modifiers = 0);
  int MouseMove(double x, double y, std::uint32_t modifiers = 0);
  // The mouse leaves the view: a move to a point outside it.
  int MouseLeave();
  int Wheel(double x, double y, int delta, int axis = kWheelAxisY, std::uint32_t modifiers = 0);
  int Click(double x, double y, std::uint32_t modifiers = 0);
  int DoubleClick(double x, double y, std::uint32_t modifiers = 0);
  // A raw key down; keys the focus view's handlers leave alone go into an edit-text view.
  int Key(int keyCode, char character, std::uint32_t modifiers = 0);
  // One key down per character (key code 0 unless it is a known special key).
  void Text(const std::string& text);
  int Deactivate();

  // Editor point to window point.
  Point ToWindow(double x, double y) const;

 private:
  int SendMouse(std::uint32_t kind, double x, double y, std::uint32_t modifiers, int button,
                int clicks);
  Window* mWindow;
  View* mView;
};

// Key codes of the special keys.
constexpr int kKeySpace = 49, kKeyReturn = 36, kKeyEnter = 76, kKeyBackspace = 51,
              kKeyDelete = 117, kKeyLeft = 123, kKeyRight = 124, kKeyDown = 125, kKeyUp = 126;

}  // namespace wsys
