#pragma once
// An IGraphicsMac editor of a test plug-in shown in a window of the window-system stand-in.
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/mac/IGraphicsCarbon.h"
#include "framework/graphics/mac/IGraphicsMac.h"
#include "platform/wsys/EventLoop.h"
#include "platform/wsys/Injector.h"
#include "platform/wsys/Services.h"
#include "platform/wsys/Window.h"
#include "tests/support/GfxTestPlug.h"

// A control that remembers the modifiers of its last mouse down.
class ModControl : public ProbeControl {
 public:
  using ProbeControl::ProbeControl;
  void HandleMouseDown(int x, int y, IMouseMod* mod) override {
    if (mod) mLastMod = *mod;
    ProbeControl::HandleMouseDown(x, y, mod);
  }
  IMouseMod mLastMod;
};

template <class Plug = GfxTestPlug>
struct MacFixture {
  static constexpr int kW = 200, kH = 100;
  explicit MacFixture(double scale = 1.0,
                      std::uint32_t attributes = wsys::kWindowCompositingAttribute) {
    wsys::MainEventLoop().Reset();
    wsys::SystemServices().Reset();
    plug = new Plug();
    graphics = new IGraphicsMac(plug, kW, kH, 60);
    plug->BindEditor(graphics);
    window = std::make_unique<wsys::Window>(kW, kH, scale, attributes);
    in.SetWindow(window.get());
    const IColor blue(255, 0, 0, 255);
    graphics->AddBackgroundPanel(&blue);
  }
  ~MacFixture() {
    delete plug;  // deletes the editor, which closes its view
    window.reset();
    wsys::MainEventLoop().Reset();
    wsys::SystemServices().Reset();
  }
  MacFixture(const MacFixture&) = delete;
  MacFixture& operator=(const MacFixture&) = delete;

  void Open(short x = 0, short y = 0) {
    pane = static_cast<wsys::View*>(graphics->OpenInCarbonWindow(window.get(), nullptr, x, y));
    graphics->MarkAllControlsDirty(false);
    in.SetView(pane);
  }
  // n timer ticks at 60 per second (the first tick after opening comes at once).
  void Ticks(int n) { wsys::MainEventLoop().RunFor(n / 60.0); }
  wsys::Services& Services() { return wsys::SystemServices(); }

  template <class C = ProbeControl>
  C* Add(IRECT r, int paramIdx = -1, const char* name = "probe") {
    auto* c = new C(plug, r, paramIdx, &log, name);
    graphics->AppendControl(c);
    return c;
  }

  Plug* plug;
  IGraphicsMac* graphics;
  std::unique_ptr<wsys::Window> window;
  wsys::View* pane = nullptr;
  wsys::Injector in{nullptr, nullptr};
  std::vector<std::string> log;
};
