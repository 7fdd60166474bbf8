#pragma once
// A plug-in for the control tests, with a bound headless editor. Every parameter change that
// reaches the plug-in is recorded together with the editor's user-gesture flag at that moment.
#include <string>
#include <utility>
#include <vector>

#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/IGraphicsHeadless.h"
#include "platform/imaging/Bitmap.h"
#include "tests/support/HostlessPlug.h"

class ControlsTestPlug : public HostlessPlug {
 public:
  enum {
    kLevel = 0,
    kSwitch = 1,
    kPage = 2,
    kOut = 3,
    kMode = 4,
    kScale = 5,
    kColor = 6,
    kNumParams = 7
  };
  static constexpr int kCommand = 226;  // a command number beyond the parameters

  // kLevel: double -20 .. 20, step 0.1, default 0 (linear: normalised 0.5 is 0.0);
  // kSwitch: enum "Off"/"On", default 0; kPage: enum of 7 pages, default 0;
  // kOut: double 0 .. 1, step 0.000001, default 0; kMode: enum "Off"/"On"/"Auto", default 0;
  // kScale: enum "50%" .. "300%" in steps of 25 %, default 2 ("100%"); kColor: int 0 ..
  // 0xFFFFFF, a packed colour 0xRRGGBB, default 0x102030.
  ControlsTestPlug()
      : HostlessPlug(kNumParams, "1-1", 1, "CtlTest", "CtlTest", "Test", 0x010000, 0x4B564354,
                     0x4B56444E, 0) {
    GetParam(kLevel)->SetupDouble("Level", 0.0, -20.0, 20.0, 0.1, "dB");
    GetParam(kSwitch)->SetupEnum("Switch", 0, 2);
    GetParam(kSwitch)->AddDisplayText(0, "Off");
    GetParam(kSwitch)->AddDisplayText(1, "On");
    GetParam(kPage)->SetupEnum("Page", 0, 7);
    GetParam(kOut)->SetupDouble("Out", 0.0, 0.0, 1.0, 0.000001);
    GetParam(kMode)->SetupEnum("Mode", 0, 3);
    const char* const modes[] = {"Off", "On", "Auto"};
    for (int i = 0; i < 3; ++i) GetParam(kMode)->AddDisplayText(i, modes[i]);
    GetParam(kScale)->SetupEnum("Scale", 2, 11);
    for (int i = 0; i < 11; ++i)
      GetParam(kScale)->AddDisplayText(i, (std::to_string(50 + 25 * i) + "%").c_str());
    GetParam(kColor)->SetupInt("Color", 0x102030, 0, 0xFFFFFF);
  }
  ~ControlsTestPlug() override {
    if (IGraphics* g = GraphicsOf(this)) g->StopIdleThread();
  }

  struct Change {
    int idx;
    bool gesture;
  };

  void HandleParamChange(int paramIdx) override {
    IPlugBase::HandleParamChange(paramIdx);
    IGraphics* g = GraphicsOf(this);
    mChanges.push_back({paramIdx, g && g->mUserGesture});
  }

  std::vector<Change> mChanges;
};

// A plug-in with a bound headless editor of w x h pixels.
struct ControlsFixture {
  explicit ControlsFixture(int w = 400, int h = 200) {
    plug = new ControlsTestPlug();
    graphics = new IGraphicsHeadless(plug, w, h, 60);
    plug->BindEditor(graphics);
  }
  ~ControlsFixture() { delete plug; }
  ControlsFixture(const ControlsFixture&) = delete;
  ControlsFixture& operator=(const ControlsFixture&) = delete;

  // Appends the control to the editor (which owns it) and returns it.
  template <class T>
  T* Add(T* control) {
    graphics->AppendControl(control);
    return control;
  }

  // Paints the whole editor onto a cleared back buffer.
  void PaintAll() {
    kvimg::Bitmap* b = graphics->GetDrawBitmap();
    for (int y = 0; y < b->Height(); ++y)
      for (int x = 0; x < b->Width(); ++x) b->Row(y)[x] = 0;
    IRECT all(0, 0, graphics->Width(), graphics->Height());
    graphics->Draw(&all);
  }

  // Pixels of the back buffer that are not 0, inside r and outside r.
  int PaintedIn(const IRECT& r) const {
    const kvimg::Bitmap* b = graphics->GetDrawBitmap();
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += b->At(x, y) != 0;
    return n;
  }
  int PaintedOutside(const IRECT& r) const {
    const kvimg::Bitmap* b = graphics->GetDrawBitmap();
    int n = 0;
    for (int y = 0; y < b->Height(); ++y)
      for (int x = 0; x < b->Width(); ++x) n += !r.Contains(x, y) && b->At(x, y) != 0;
    return n;
  }

  ControlsTestPlug* plug;
  IGraphicsHeadless* graphics;
};
