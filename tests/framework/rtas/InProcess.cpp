/*
 * Wraps the module entry points linked into the test in a HostModule and supplies
 * CreatePlugInstance, which calls whatever maker gMaker holds at that moment, so a switch affects
 * plug-ins made afterwards and not those already made.
 */
#include "tests/framework/rtas/InProcess.h"

#include <gtest/gtest.h>

#include <string>

extern "C" long NewMachOPlugIn(hostlib::HostGroup** group);
extern "C" long CloseMachOPlugIn(hostlib::HostGroup* group);

namespace hosttest {

namespace {
IPlugRTAS* MakeDefault() { return new TestModulePlug(); }
PlugMaker gMaker = &MakeDefault;
}  // namespace

void SetPlugMaker(PlugMaker maker) { gMaker = maker ? maker : &MakeDefault; }
PlugMaker CurrentPlugMaker() { return gMaker; }

std::unique_ptr<kvhost::HostModule> OpenInProcessModule() {
  std::string error;
  auto m = kvhost::HostModule::FromEntryPoints(&NewMachOPlugIn, &CloseMachOPlugIn, &error);
  EXPECT_TRUE(m) << error;
  return m;
}

}  // namespace hosttest

IPlugRTAS* CreatePlugInstance() { return hosttest::CurrentPlugMaker()(); }
