// The meter module's plug-in factory, called by the host adapter's process object.
#include "plugin/Korvanelle.h"

IPlugRTAS* CreatePlugInstance() { return CreateKorvanelle(); }
