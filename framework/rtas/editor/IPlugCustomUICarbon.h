#pragma once
// The editor glue of the host route: it opens the plug-in's editor in the host's window
// (the Carbon view of IGraphicsMac) when the host attaches a port, closes it when the port
// goes, and answers the editor's rectangle. The editor object and its controls live for the
// plug-in's whole life; only the view around them is made and deleted.
//
// IPlugDigiView is the host view class the library creates inside the container view
// (CNoResourceView) handed to the host; its draw hook reaches the glue.
#include <array>
#include <cstdint>
#include <memory>

#include "framework/rtas/IPlugCustomUI.h"
#include "platform/hostlib/CEffectGroup.h"

class IGraphicsMac;
class IPlugBase;
namespace wsys {
class Window;
}

class IPlugCustomUICarbon : public IPlugCustomUI {
 public:
  IPlugCustomUICarbon(IPlugBase* plug, IGraphicsMac* graphics);
  // Forgets the editor; the view is not closed here (the process closes it first).
  ~IPlugCustomUICarbon() override { mGraphics = nullptr; }

  // Opens the editor in the window at (x, y), marks every control dirty and tells the plug-in.
  bool Open(wsys::Window* window, short x, short y);
  // Closes the editor's view (the editor stays).
  bool Close();
  // The host asks for a repaint: every control is marked dirty; the area is not used.
  void Draw(short left, short top, short right, short bottom);
  // 0, 0, the editor's width and height; nothing without an editor.
  void GetRect(short* left, short* top, short* right, short* bottom);
  // Two operations of the glue's interface that do nothing, and one that answers 0.
  void Idle() {}
  void Activate() {}
  void Query(void*, void*, void*, long* out) {
    if (out) *out = 0;
  }

  wsys::Window* mWindow = nullptr;
  IPlugBase* mPlug;
  IGraphicsMac* mGraphics;
};

// The host view class "IPlugDigiView": holds the glue, null until set.
class IPlugDigiView : public hostlib::CCustomView {
 public:
  // The library's draw hook (host rectangle order: top, left, bottom, right).
  void DrawContents(short top, short left, short bottom, short right);
  void SetEditorInterface(IPlugCustomUICarbon* glue) { mGlue = glue; }
  IPlugCustomUICarbon* mGlue = nullptr;
};

// The container view handed to the host; it owns the IPlugDigiView inside it.
class CNoResourceView : public hostlib::CCustomView {
 public:
  CNoResourceView(int w, int h) : mWidth(w), mHeight(h) {}
  int mWidth, mHeight;
  std::unique_ptr<hostlib::CCustomView> mSubview;
};

// The message that asks the host to renew the plug-in window after a size change: native
// 32-bit fields (token, 'SETV', 'WNRS', 'DGDN', 'Proc', token, 0, 0, 0) and the 16-bit 38 at
// offset 36. Every byte not named (the field at 32 and the tail) is zero.
constexpr std::size_t kWindowRenewalBytes = 40;
std::array<std::uint8_t, kWindowRenewalBytes> MakeWindowRenewalRecord(std::uint32_t hostToken);

// ---- The process object's editor operations, over the state it keeps ----
struct EditorRouteState {
  std::unique_ptr<IPlugCustomUICarbon> customUI;
  short rect[4] = {0, 0, 0, 0};  // top, left, bottom, right
  std::unique_ptr<CNoResourceView> container;
  IPlugDigiView* digiView = nullptr;
  wsys::Window* hostPort = nullptr;
  short offsetX = 0, offsetY = 0;
};

// With an editor: makes the glue when missing and answers (top, left, bottom, right).
bool EditorViewRect(IPlugBase* plug, EditorRouteState* state, short* top, short* left,
                    short* bottom, short* right);
// The container with its IPlugDigiView linked to the glue; null without an editor.
CNoResourceView* MakeEditorView(IPlugBase* plug, EditorRouteState* state);
// A port opens the editor in its window; null closes it.
void AttachHostPort(EditorRouteState* state, wsys::Window* port);
// Closes the view, lets the plug-in rebuild its controls, and sends the window renewal
// message through dispatch (the host's FicSDSDispatchToken); the host opens the view again
// later, never inside this call.
using DispatchTokenFn = long (*)(long token, void* data);
bool ResizeEditorRoute(EditorRouteState* state, IPlugBase* plug, int mode, std::uint32_t hostToken,
                       DispatchTokenFn dispatch);
