/*
 * Runs an editor without a window: EditorFixture makes the plug-in, makes the editor on it and
 * binds the two, and probes added afterwards write the input they receive to one shared log. That
 * log keeps arrival order across probes, while the plug-in holds its host notifications in vectors
 * of its own. Only the idle-thread counter is atomic; the other records have no lock.
 */
#pragma once
// A plug-in for the editor tests: three parameters, host notifications recorded, and the
// editor's hooks counted.
#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/graphics/IGraphicsHeadless.h"
#include "tests/support/HostlessPlug.h"

class GfxTestPlug : public HostlessPlug {
 public:
  // Parameters: 0 "Gain" double -60 .. 12 default -6; 1 "Mode" enum Off/On/Auto default 1;
  // 2 "Freq" double 0 .. 20000 default 1000; 3 "Level" double 0 .. 1 default 0.5.
  GfxTestPlug()
      : HostlessPlug(4, "1-1", 1, "GfxTest", "GfxTest", "Test", 0x010000, 0x57523239, 0x5752444E,
                     0) {
    GetParam(0)->SetupDouble("Gain", -6.0, -60.0, 12.0, 0.1, "dB");
    GetParam(1)->SetupEnum("Mode", 1, 3);
    GetParam(1)->AddDisplayText(0, "Off");
    GetParam(1)->AddDisplayText(1, "On");
    GetParam(1)->AddDisplayText(2, "Auto");
    GetParam(2)->SetupDouble("Freq", 1000.0, 0.0, 20000.0, 1.0, "Hz");
    GetParam(3)->SetupDouble("Level", 0.5, 0.0, 1.0, 0.01);
  }
  ~GfxTestPlug() override {
    // The worker thread calls into this object: stop it before anything of it goes.
    if (IGraphics* g = GraphicsOf(this)) g->StopIdleThread();
  }

  void HandleParamChange(int paramIdx) override {
    IPlugBase::HandleParamChange(paramIdx);
    mChanged.push_back(paramIdx);
  }
  void OnEditorIdle() override { ++mEditorIdles; }
  // Called on the worker thread, so the counter is atomic and a test can read it while that thread
  // runs.
  void OnIdleThreadTick() override { mIdleThreadTicks.fetch_add(1); }
  void OnGUIReset() override { ++mGUIResets; }
  // Shares mEvents with the release, so a gesture reads "touch 1", "release 1" in order; the
  // values between them go to mPosted.
  void NotifyHostTouchParam(int idx) override { mEvents.push_back("touch " + std::to_string(idx)); }
  void NotifyHostParamValue(int idx, double n) override { mPosted.emplace_back(idx, n); }
  void NotifyHostReleaseParam(int idx) override {
    mEvents.push_back("release " + std::to_string(idx));
  }
  bool ResizeEditor(int w, int h, int mode) override {
    // Only notes the request and reports success; nothing is resized here.
    mResizes.push_back({w, h, mode});
    return true;
  }

  struct ResizeCall {
    int w, h, mode;
  };
  std::vector<int> mChanged;
  std::vector<std::string> mEvents;
  std::vector<std::pair<int, double>> mPosted;
  std::vector<ResizeCall> mResizes;
  int mEditorIdles = 0;
  int mGUIResets = 0;
  std::atomic<int> mIdleThreadTicks{0};
};

// A control that records what reaches it and fills its rectangle when drawn.
class ProbeControl : public IControl {
 public:
  // With a null log the probe notes no events, but its counters and mEntered still work. A log
  // that is given must outlive the probe.
  ProbeControl(IPlugBase* plug, IRECT r, int paramIdx = -1, std::vector<std::string>* log = nullptr,
               std::string name = "probe")
      : IControl(plug, IRECTResize(r.left, r.top, r.W(), r.H()), paramIdx),
        mLog(log),
        mName(std::move(name)) {}

  bool Draw(IGraphics* g) override {
    ++mDraws;
    g->FillRectArea(&mColor, &mRECT, &mBlend);
    return true;
  }
  void HandleMouseDown(int x, int y, IMouseMod* mod) override {
    // Noted before the base handler runs, so this entry precedes any that the handler causes.
    Note("down", x, y);
    IControl::HandleMouseDown(x, y, mod);
  }
  void HandleMouseUp(int x, int y, IMouseMod*) override { Note("up", x, y); }
  void HandleMouseDrag(int x, int y, int dX, int dY, IMouseMod*) override {
    // The move comes before the position: a drag by 3,-2 ending at 13,8 is logged as "probe drag
    // 3,-2 13,8".
    Note("drag " + std::to_string(dX) + "," + std::to_string(dY), x, y);
  }
  void HandleDoubleClick(int x, int y, IMouseMod* mod) override {
    Note("dbl", x, y);
    IControl::HandleDoubleClick(x, y, mod);
  }
  void HandleMouseWheel(int x, int y, IMouseMod* mod, int d) override {
    // The " w" suffix appears only when a modifier is passed with its wheel flag set, as in "probe
    // wheel -1 w 5,6".
    Note("wheel " + std::to_string(d) + (mod && mod->wheel ? " w" : ""), x, y);
  }
  bool HandleKeyDown(int x, int y, int key) override {
    Note("key " + std::to_string(key), x, y);
    return true;
  }
  void HandleMouseOver(int x, int y, IMouseMod*) override { Note("over", x, y); }
  // No position comes with this event or a file drop, so 0,0 is a filler.
  void HandleMouseOut() override { Note("out", 0, 0); }
  void HandleFileDrop(const char* path) override { Note(std::string("drop ") + path, 0, 0); }
  void OnIdleRefresh() override { ++mIdleRefreshes; }
  // A std::string must not be assigned a null pointer, so null is stored as empty text and the two
  // look alike afterwards.
  void ApplyEnteredText(const char* text) override { mEntered = text ? text : ""; }

  void Note(const std::string& what, int x, int y) {
    if (mLog)
      mLog->push_back(mName + " " + what + " " + std::to_string(x) + "," + std::to_string(y));
  }

  std::vector<std::string>* mLog;
  std::string mName;
  IColor mColor = ColorRed;
  int mDraws = 0;
  int mIdleRefreshes = 0;
  std::string mEntered;
};

// A plug-in with a bound headless editor.
struct EditorFixture {
  explicit EditorFixture(int w = 200, int h = 100, std::string resources = std::string()) {
    plug = new GfxTestPlug();
    graphics = new IGraphicsHeadless(plug, w, h, 60, std::move(resources));
    plug->BindEditor(graphics);
  }
  // The log is a member and is destroyed after this body, so it still exists while the plug-in is
  // torn down.
  ~EditorFixture() { delete plug; }
  // A copy would hold the same plug pointer and delete it a second time.
  EditorFixture(const EditorFixture&) = delete;
  EditorFixture& operator=(const EditorFixture&) = delete;

  // Probes of one fixture share its log, so give them different names to tell their entries apart.
  // The returned pointer is for inspection, not for the test to delete.
  ProbeControl* Add(IRECT r, int paramIdx = -1, const char* name = "probe") {
    auto* c = new ProbeControl(plug, r, paramIdx, &log, name);
    graphics->AppendControl(c);
    return c;
  }

  GfxTestPlug* plug;
  IGraphicsHeadless* graphics;
  std::vector<std::string> log;
};
