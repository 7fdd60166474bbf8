#pragma once
// The library's plug-in group and effect types: what a module declares to its host (maker,
// product, capabilities, one effect type per channel configuration, view classes), stored by
// the library and answered through the HostGroup and HostEffectType faces.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/hostlib/HostFacing.h"

namespace hostlib {

class CEffectProcess;
class CEffectGroup;

// A host view created by class name (the editor's host view derives from it).
class CCustomView {
 public:
  virtual ~CCustomView() = default;
};

using ProcessCreator = CEffectProcess* (*)();
using ViewCreator = CCustomView* (*)();

class CEffectTypeRTAS : public HostEffectType {
 public:
  CEffectTypeRTAS(OSType typeCode, OSType plugInCode, std::int32_t categoryBits);
  virtual ~CEffectTypeRTAS() = default;

  void SetName(const char* name) { mName = name ? name : ""; }
  void SetOption(std::int32_t option) { mOption = option; }
  void SetStemFormats(std::int32_t inputStem, std::int32_t outputStem, std::int32_t sideChainStem);
  void AddCapability(std::int32_t selector);
  void SetProcessCreator(ProcessCreator creator) { mCreator = creator; }

  // HostEffectType face.
  OSType TypeCode() const override { return mTypeCode; }
  OSType PlugInCode() const override { return mPlugInCode; }
  std::int32_t CategoryBits() const override { return mCategory; }
  const char* Name() const override { return mName.c_str(); }
  std::int32_t Option() const override { return mOption; }
  std::int32_t InputStem() const override { return mInputStem; }
  std::int32_t OutputStem() const override { return mOutputStem; }
  std::int32_t SideChainStem() const override { return mSideChainStem; }
  bool HasCapability(std::int32_t selector) const override;
  long NumCapabilities() const override { return static_cast<long>(mCapabilities.size()); }
  std::int32_t CapabilityAt(long i) const override;
  std::int32_t QueryCapability(std::int32_t query) const override;
  HostProcess* CreateProcess(const ProcessSetup& setup) override;

 private:
  friend class CEffectGroup;
  OSType mTypeCode;
  OSType mPlugInCode;
  std::int32_t mCategory;
  std::string mName;
  std::int32_t mOption = 0;
  std::int32_t mInputStem = kStemNone;
  std::int32_t mOutputStem = kStemNone;
  std::int32_t mSideChainStem = 0;
  std::vector<std::int32_t> mCapabilities;
  ProcessCreator mCreator = nullptr;
  CEffectGroup* mGroup = nullptr;
};

class CEffectGroup : public HostGroup {
 public:
  CEffectGroup() = default;
  virtual ~CEffectGroup() = default;
  CEffectGroup(const CEffectGroup&) = delete;
  CEffectGroup& operator=(const CEffectGroup&) = delete;

  // The group's initialisation: the library's part registers the effect types.
  virtual void Initialize() { RegisterEffectTypes(); }
  virtual void RegisterEffectTypes() {}

  // The group's share of the host's event handling (this stand-in has nothing to do).
  void EventLoop() {}

  void SetMaker(const char* name, OSType code);
  void SetProduct(const char* name, std::int32_t number);
  // Recorded once however often it is added.
  void AddCapability(std::int32_t selector);
  // Takes ownership of the type.
  void AddEffectType(CEffectTypeRTAS* type);
  void RegisterViewClass(const char* className, ViewCreator creator);
  // A new view of a registered class; null for an unknown class or when the creator gives none.
  CCustomView* CreateView(const char* className) const;

  // HostGroup face.
  const char* MakerName() const override { return mMakerName.c_str(); }
  OSType MakerCode() const override { return mMakerCode; }
  const char* ProductName() const override { return mProductName.c_str(); }
  std::int32_t ProductNumber() const override { return mProductNumber; }
  bool HasCapability(std::int32_t selector) const override;
  long NumEffectTypes() const override { return static_cast<long>(mTypes.size()); }
  HostEffectType* EffectTypeAt(long i) override;
  bool HasViewClass(const char* className) const override;

 private:
  struct ViewClass {
    std::string name;
    ViewCreator creator;
  };
  std::string mMakerName;
  OSType mMakerCode = 0;
  std::string mProductName;
  std::int32_t mProductNumber = 0;
  std::vector<std::int32_t> mCapabilities;
  std::vector<std::unique_ptr<CEffectTypeRTAS>> mTypes;
  std::vector<ViewClass> mViewClasses;
};

}  // namespace hostlib

// The module's group factory, supplied by the plug-in's framework.
hostlib::CEffectGroup* CreateIPlugGroup();
