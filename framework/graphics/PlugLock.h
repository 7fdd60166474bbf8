#pragma once
// The plug-in mutex as the editor core takes it: held when there is a plug-in, nothing without.
#include <mutex>

#include "framework/plug/IPlugBase.h"

using PlugLock = std::unique_lock<std::recursive_mutex>;

inline PlugLock LockPlug(IPlugBase* plug) { return plug ? PlugLock(plug->mPlugLock) : PlugLock(); }
