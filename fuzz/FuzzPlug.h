#pragma once
// The plug-in the harnesses read into: the meter's vendor and product, and one parameter of
// each kind with display texts, so that the readers meet every kind of target.
#include <cmath>
#include <cstdlib>

#include "tests/support/HostlessPlug.h"

class FuzzPlug : public HostlessPlug {
 public:
  explicit FuzzPlug(bool xml) : HostlessPlug(4, "1-1 2-2", 2, "Fuzz", "Korvanelle", "Brindlecor",
                                          0x020013, 1, 2, 0) {
    mStateIsXML = xml;
    mVendor = "Brindlecor";
    mPluginName = "Korvanelle";
    mPluginVersion = "2.0.13";
    GetParam(0)->SetupDouble("Gain", -6.0, -60.0, 12.0, 0.1, "dB");
    GetParam(1)->SetupEnum("Mode", 1, 3);
    GetParam(1)->AddDisplayText(0, "Off");
    GetParam(1)->AddDisplayText(1, "On");
    GetParam(2)->SetupInt("Count", 4, 0, 10);
    GetParam(3)->SetupDouble("Shape", 0.5, 0.0, 1.0, 0.001, "", "", 2.0);
    GetParam(3)->mInPreset = false;
  }

  // Every value is a finite number inside its range, whatever was read.
  void CheckValues() const {
    for (int i = 0; i < NParams(); ++i) {
      const IParam& p = *GetParam(i);
      if (!std::isfinite(p.mValue) || p.mValue < p.mMin || p.mValue > p.mMax) std::abort();
    }
  }

  void HandleParamChange(int) override { ++mAnnounced; }
  void QueryTimeSignature(int*, int*) override {}
  bool ResizeEditor(int, int, int) override { return false; }

  int mAnnounced = 0;
};
