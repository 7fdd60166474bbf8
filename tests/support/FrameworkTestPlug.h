/*
 * Lets tests run the plug-in base with neither a host nor a real editor: calls that reach the
 * overrides land in public counters and vectors, which the test compares with what it expects.
 * XmlPlug adds fixed parameters and identity strings to that recording. Nothing here resets the
 * records, so a test that looks at one step has to clear them first.
 */
#pragma once
// Fakes for the framework tests: an editor behind the editor seam, and a plug-in that
// implements the host adapter's operations by recording them.
#include <string>
#include <utility>
#include <vector>

#include "tests/support/HostlessPlug.h"

struct EditorCall {
  int paramIdx;
  double value;
  bool isNormalized;
};

class FakeEditor : public IEditorSeam {
 public:
  explicit FakeEditor(bool* deletedFlag = nullptr) : mDeleted(deletedFlag) {}
  ~FakeEditor() override {
    // The counters die with the object, so deletion is reported through the caller's flag, which
    // must outlive the editor; null means no report.
    if (mDeleted) *mDeleted = true;
  }
  void CreateDrawBitmaps() override { ++mDrawBitmapsCalls; }
  void SetParamControlsFromPlug(int paramIdx, double value, bool isNormalized) override {
    mCalls.push_back({paramIdx, value, isNormalized});
  }
  int mDrawBitmapsCalls = 0;
  std::vector<EditorCall> mCalls;
  bool* mDeleted;
};

class TestPlug : public HostlessPlug {
 public:
  explicit TestPlug(int nParams = 3, const char* io = "1-1 2-2", int nPresets = 1, int latency = 0)
      : HostlessPlug(nParams, io, nPresets, "TestEffect", "TestProduct", "TestMaker", 0x010203,
                     0x57523239 /* WR29 */, 0x5752444E /* WRDN */, latency) {}

  void HandleParamChange(int paramIdx) override {
    IPlugBase::HandleParamChange(paramIdx);
    mChanged.push_back(paramIdx);
  }
  bool AllowsParamStateOp(int op) override {
    // Noted before the answer, so refused operations are recorded too; mAllow gives the same
    // answer for every op.
    mOpsAsked.push_back(op);
    return mAllow;
  }
  void OnPresetRestored() override { ++mPresetRestored; }

  // Touches, values and releases go to separate vectors: order is kept within a kind, not between
  // kinds.
  void NotifyHostTouchParam(int idx) override { mTouched.push_back(idx); }
  void NotifyHostParamValue(int idx, double normalized) override {
    mPosted.emplace_back(idx, normalized);
  }
  void NotifyHostReleaseParam(int idx) override { mReleased.push_back(idx); }

  bool mAllow = true;
  int mPresetRestored = 0;
  std::vector<int> mChanged;
  std::vector<int> mOpsAsked;
  std::vector<int> mTouched;
  std::vector<int> mReleased;
  std::vector<std::pair<int, double>> mPosted;
};

// A plug-in with the meter's vendor and product and three configured parameters:
// 0 "Gain" double -60 .. 12 step 0.1, 1 "Mode" enum of 3, 2 "Count" int 0 .. 10.
class XmlPlug : public TestPlug {
 public:
  explicit XmlPlug(bool xml = true, int nPresets = 1) : TestPlug(3, "1-1 2-2", nPresets) {
    mStateIsXML = xml;
    // Assigned after the base constructor has run, replacing the names TestPlug passed to it.
    mVendor = "Brindlecor";
    mPluginName = "Korvanelle";
    mPluginVersion = "2.0.13";
    GetParam(0)->SetupDouble("Gain", -6.0, -60.0, 12.0, 0.1, "dB");
    GetParam(1)->SetupEnum("Mode", 1, 3);
    GetParam(1)->AddDisplayText(0, "Off");
    GetParam(1)->AddDisplayText(1, "On");
    GetParam(1)->AddDisplayText(2, "Auto");
    GetParam(2)->SetupInt("Count", 4, 0, 10);
  }
};
