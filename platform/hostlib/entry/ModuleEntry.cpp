// The module entry points of a plug-in module. Built into each module (not into the static
// library) so that the module exports them.
#include <new>

#include "platform/hostlib/CEffectGroup.h"

namespace {
// The module's only group, from load to unload.
hostlib::CEffectGroup* gGroup = nullptr;
}  // namespace

extern "C" __attribute__((visibility("default"))) long NewMachOPlugIn(hostlib::HostGroup** group) {
  if (!group) return hostlib::kErrParam;
  *group = nullptr;
  if (!gGroup) {
    hostlib::CEffectGroup* g = nullptr;
    try {
      g = CreateIPlugGroup();
      if (g) g->Initialize();
    } catch (const std::bad_alloc&) {
      delete g;
      g = nullptr;
    }
    if (!g) return hostlib::kErrModuleLoad;
    gGroup = g;
  }
  *group = gGroup;
  return hostlib::kNoErr;
}

extern "C" __attribute__((visibility("default"))) long CloseMachOPlugIn(hostlib::HostGroup* group) {
  if (!gGroup || group != static_cast<hostlib::HostGroup*>(gGroup)) return hostlib::kErrParam;
  delete gGroup;
  gGroup = nullptr;
  return hostlib::kNoErr;
}
