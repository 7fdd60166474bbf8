#pragma once
// The test module linked into the test itself, so that tests reach the adapter and the
// plug-in object behind the host-facing faces. The plug-in the factory makes can be switched.
#include <memory>

#include "framework/rtas/IPlugProcess.h"
#include "platform/hostdriver/HostDriver.h"
#include "tests/support/module/TestPlug.h"

namespace hosttest {

using PlugMaker = IPlugRTAS* (*)();
// The maker CreatePlugInstance uses from now on; null restores the test module's plug-in.
void SetPlugMaker(PlugMaker maker);
PlugMaker CurrentPlugMaker();

std::unique_ptr<kvhost::HostModule> OpenInProcessModule();

inline IPlugProcess* AdapterOf(kvhost::HostInstance& inst) {
  return dynamic_cast<IPlugProcess*>(inst.Process());
}
inline TestModulePlug* PlugOf(kvhost::HostInstance& inst) {
  IPlugProcess* p = AdapterOf(inst);
  return p ? dynamic_cast<TestModulePlug*>(p->GetPlug()) : nullptr;
}

}  // namespace hosttest
