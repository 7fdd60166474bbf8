/*
 * Holds what a module declares about itself and builds processes from it on request. Setup code
 * fills a group with its names, capabilities, view classes and effect types, after which lookups
 * by index, selector or class name answer from those lists. An effect type turns a requested
 * channel setup into a process through its registered creator function. The setup and the owning
 * group travel to the new object through a scoped context, not as arguments, so a type has to join
 * its group before it creates processes that need one.
 */
#include "platform/hostlib/CEffectGroup.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/hostlib/CEffectProcess.h"
#include "platform/hostlib/ProcessContext.h"

namespace hostlib {

// ---- Effect type ----

CEffectTypeRTAS::CEffectTypeRTAS(OSType typeCode, OSType plugInCode, std::int32_t categoryBits)
    : mTypeCode(typeCode), mPlugInCode(plugInCode), mCategory(categoryBits) {}

void CEffectTypeRTAS::SetStemFormats(std::int32_t inputStem, std::int32_t outputStem,
                                     std::int32_t sideChainStem) {
  mInputStem = inputStem;
  mOutputStem = outputStem;
  mSideChainStem = sideChainStem;
}

void CEffectTypeRTAS::AddCapability(std::int32_t selector) {
  if (!HasCapability(selector)) mCapabilities.push_back(selector);
}

bool CEffectTypeRTAS::HasCapability(std::int32_t selector) const {
  return std::find(mCapabilities.begin(), mCapabilities.end(), selector) != mCapabilities.end();
}

// An index outside the list gives 0, so callers should bound their loop by NumCapabilities() and
// not stop at the first 0.
std::int32_t CEffectTypeRTAS::CapabilityAt(long i) const {
  if (i < 0 || i >= NumCapabilities()) return 0;
  return mCapabilities[static_cast<std::size_t>(i)];
}

std::int32_t CEffectTypeRTAS::QueryCapability(std::int32_t query) const {
  return query == 32 ? mOption : 0;
}

HostProcess* CEffectTypeRTAS::CreateProcess(const ProcessSetup& setup) {
  if (!mCreator || setup.numInputs < 0 || setup.numOutputs < 0) return nullptr;
  ProcessContext ctx;
  ctx.setup = setup;
  ctx.group = mGroup;
  // The creator takes no arguments, so the CEffectProcess constructor reads its setup and group
  // from the current context. The scope must therefore open before mCreator() runs and last until
  // it returns.
  ScopedProcessContext scope(ctx);
  try {
    return mCreator();
  } catch (const std::bad_alloc&) {
    // Exceptions never cross the module boundary.
    return nullptr;
  }
}

// ---- Group ----

void CEffectGroup::SetMaker(const char* name, OSType code) {
  // A std::string must not be assigned a null pointer, so a null name is stored as empty text.
  mMakerName = name ? name : "";
  mMakerCode = code;
}

void CEffectGroup::SetProduct(const char* name, std::int32_t number) {
  mProductName = name ? name : "";
  mProductNumber = number;
}

void CEffectGroup::AddCapability(std::int32_t selector) {
  if (!HasCapability(selector)) mCapabilities.push_back(selector);
}

bool CEffectGroup::HasCapability(std::int32_t selector) const {
  return std::find(mCapabilities.begin(), mCapabilities.end(), selector) != mCapabilities.end();
}

void CEffectGroup::AddEffectType(CEffectTypeRTAS* type) {
  if (!type) return;
  // The back pointer is what CreateProcess hands to new processes. The group deletes the type
  // later, so each type must be heap-allocated and added only once.
  type->mGroup = this;
  mTypes.emplace_back(type);
}

HostEffectType* CEffectGroup::EffectTypeAt(long i) {
  if (i < 0 || i >= NumEffectTypes()) return nullptr;
  return mTypes[static_cast<std::size_t>(i)].get();
}

void CEffectGroup::RegisterViewClass(const char* className, ViewCreator creator) {
  if (!className || !creator) return;
  // Names stay unique: registering a known class again swaps its creator in place and adds no
  // second entry.
  for (ViewClass& v : mViewClasses)
    if (v.name == className) {
      v.creator = creator;
      return;
    }
  mViewClasses.push_back({className, creator});
}

bool CEffectGroup::HasViewClass(const char* className) const {
  if (!className) return false;
  for (const ViewClass& v : mViewClasses)
    if (v.name == className) return true;
  return false;
}

CCustomView* CEffectGroup::CreateView(const char* className) const {
  if (!className) return nullptr;
  // The creator is called without a null check because RegisterViewClass refuses null creators.
  for (const ViewClass& v : mViewClasses)
    if (v.name == className) return v.creator();
  return nullptr;
}

}  // namespace hostlib
