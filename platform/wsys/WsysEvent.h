#pragma once
// Events, results and modifier bits of the window-system stand-in. Event classes and kinds
// are four-character codes and small numbers, as the back ends expect them.
#include <cstdint>

namespace wsys {

class DrawContext;

constexpr std::uint32_t FourCC(const char (&s)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(s[0])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[2])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[3]));
}

constexpr std::uint32_t kClassMouse = FourCC("mous");
constexpr std::uint32_t kClassKeyboard = FourCC("keyb");
constexpr std::uint32_t kClassControl = FourCC("cntl");
constexpr std::uint32_t kClassWindow = FourCC("wind");

constexpr std::uint32_t kMouseDown = 1;
constexpr std::uint32_t kMouseUp = 2;
constexpr std::uint32_t kMouseMoved = 5;
constexpr std::uint32_t kMouseDragged = 6;
constexpr std::uint32_t kMouseWheelMoved = 10;
constexpr std::uint32_t kRawKeyDown = 1;
constexpr std::uint32_t kRawKeyRepeat = 2;
constexpr std::uint32_t kControlDraw = 4;
constexpr std::uint32_t kWindowDeactivated = 6;

constexpr int kNoErr = 0;
constexpr int kEventNotHandled = -9874;

// Keyboard modifier bits.
constexpr std::uint32_t kModCommand = 1u << 8;
constexpr std::uint32_t kModShift = 1u << 9;
constexpr std::uint32_t kModOption = 1u << 11;
constexpr std::uint32_t kModControl = 1u << 12;

constexpr int kWheelAxisX = 0;
constexpr int kWheelAxisY = 1;

// Window attribute bit of a compositing window.
constexpr std::uint32_t kWindowCompositingAttribute = 1u << 19;

struct Point {
  double x = 0.0;
  double y = 0.0;
};

// A rectangle of origin and size (floating point, like the views' frames).
struct Rect {
  double x = 0.0;
  double y = 0.0;
  double w = 0.0;
  double h = 0.0;
  bool Contains(Point p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
  bool Empty() const { return w <= 0.0 || h <= 0.0; }
};

struct Event {
  std::uint32_t eventClass = 0;
  std::uint32_t kind = 0;
  Point windowMouse;  // mouse location in window coordinates (title bar included)
  int button = 1;     // 1 primary, 2 secondary
  int clickCount = 1;
  std::uint32_t modifiers = 0;
  int wheelAxis = kWheelAxisY;
  int wheelDelta = 0;
  int keyCode = 0;
  char character = 0;
  DrawContext* context = nullptr;  // draw events
};

}  // namespace wsys
