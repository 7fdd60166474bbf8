// The plug-in factory of the host test module.
#include "tests/support/module/TestPlug.h"

IPlugRTAS* CreatePlugInstance() { return new TestModulePlug(); }
