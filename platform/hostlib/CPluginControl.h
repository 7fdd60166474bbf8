#pragma once
// The library's host controls: one value in [0, kControlMax] each, as the host automates it,
// and the mapping of each kind between that value and what the control means.
//   on/off:     value 0 is off, any other value on (on posts kControlMax)
//   list:       n items; item i sits at i / (n - 1) of the range
//   discrete:   indices min .. max spread evenly over the range
//   continuous / linear: values min .. max spread linearly over the range, snapped to the step
#include <cstdint>
#include <string>
#include <vector>

#include "platform/hostlib/HostFacing.h"

namespace hostlib {

class CPluginControl {
 public:
  CPluginControl(OSType id, const char* name, bool automatable);
  virtual ~CPluginControl() = default;
  CPluginControl(const CPluginControl&) = delete;
  CPluginControl& operator=(const CPluginControl&) = delete;

  virtual std::int32_t Kind() const = 0;
  // The host value for a plain value (item, index or continuous value), limited to the range.
  virtual std::int32_t ValueForPlain(double plain) const = 0;
  // The plain value a host value stands for.
  virtual double PlainForValue(std::int32_t value) const = 0;
  virtual void Describe(HostControlInfo* info) const;
  virtual const char* ItemText(long /*item*/) const { return nullptr; }

  OSType ID() const { return mID; }
  const char* Name() const { return mName.c_str(); }
  bool IsAutomatable() const { return mAutomatable; }
  std::int32_t Value() const { return mValue; }
  std::int32_t DefaultValue() const { return mDefault; }
  // Stores a host value, limited to [0, kControlMax].
  void SetValue(std::int32_t value) { mValue = value < 0 ? 0 : value; }

 protected:
  void SetDefaultValue(std::int32_t value) {
    mDefault = value < 0 ? 0 : value;
    mValue = mDefault;
  }

 private:
  OSType mID;
  std::string mName;
  bool mAutomatable;
  std::int32_t mValue = 0;
  std::int32_t mDefault = 0;
};

// Indices minIdx .. maxIdx (the base of list and on/off controls).
class CPluginControl_Discrete : public CPluginControl {
 public:
  CPluginControl_Discrete(OSType id, const char* name, long minIdx, long maxIdx, long defaultIdx,
                          bool automatable);
  std::int32_t Kind() const override { return kControlDiscrete; }
  std::int32_t ValueForPlain(double plain) const override;
  double PlainForValue(std::int32_t value) const override;
  void Describe(HostControlInfo* info) const override;

  // The discrete index of the current value, and the value of an index.
  long CurrentIndex() const { return IndexForValue(Value()); }
  std::int32_t ValueForIndex(long idx) const;
  long IndexForValue(std::int32_t value) const;
  long MinIndex() const { return mMin; }
  long MaxIndex() const { return mMax; }

 private:
  long mMin;
  long mMax;
};

class CPluginControl_List : public CPluginControl_Discrete {
 public:
  CPluginControl_List(OSType id, const char* name, std::vector<std::string> items,
                      long defaultItem, bool automatable);
  std::int32_t Kind() const override { return kControlList; }
  void Describe(HostControlInfo* info) const override;
  const char* ItemText(long item) const override;
  long NumItems() const { return static_cast<long>(mItems.size()); }

 private:
  std::vector<std::string> mItems;
};

class CPluginControl_OnOff : public CPluginControl_List {
 public:
  CPluginControl_OnOff(OSType id, const char* name, bool defaultOn, bool automatable);
  std::int32_t Kind() const override { return kControlOnOff; }
  bool IsOn() const { return Value() != 0; }
};

class CPluginControl_Continuous : public CPluginControl {
 public:
  CPluginControl_Continuous(OSType id, const char* name, double minValue, double maxValue,
                            double step, double defaultValue, bool automatable);
  std::int32_t Kind() const override { return kControlContinuous; }
  std::int32_t ValueForPlain(double plain) const override;
  double PlainForValue(std::int32_t value) const override;
  void Describe(HostControlInfo* info) const override;

  // The continuous value of the current host value, and the host value of a continuous value.
  double CurrentValue() const { return PlainForValue(Value()); }
  std::int32_t ValueForContinuous(double v) const { return ValueForPlain(v); }

 protected:
  double mMin;
  double mMax;
  double mStep;
};

// A continuous control with a linear taper and a number display (the range of display
// prefixes it may use).
class CPluginControl_Linear : public CPluginControl_Continuous {
 public:
  CPluginControl_Linear(OSType id, const char* name, double minValue, double maxValue,
                        double step, double defaultValue, bool automatable, int firstPrefix = 0,
                        int lastPrefix = 0);
  std::int32_t Kind() const override { return kControlLinear; }
  int FirstDisplayPrefix() const { return mFirstPrefix; }
  int LastDisplayPrefix() const { return mLastPrefix; }

 private:
  int mFirstPrefix;
  int mLastPrefix;
};

// Display prefixes of the number display ("" and the metric prefixes); the prefix-free
// entry is index 0.
constexpr int kNumDisplayPrefixes = 5;

}  // namespace hostlib
