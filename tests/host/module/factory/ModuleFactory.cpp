// The plug-in factory of the host test module.
#include "tests/host/module/TestPlug.h"

IPlugRTAS* CreatePlugInstance() { return new TestModulePlug(); }
