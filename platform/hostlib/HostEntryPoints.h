#pragma once
// The host entry points the library calls, resolved by name in the running process each time
// they are needed (a host exports them; without a host that does, each call fails cleanly).
#include <cstdint>

#include "platform/hostlib/HostFacing.h"

namespace hostlib {

// FicRegisterDirectMIDIClient; kErrParam when the host does not offer it.
long RegisterDirectMidiClient(long which, HostProcess* process, void* client,
                              DirectMidiNode** node);
// FicUnRegisterDirectMIDIClient; kErrParam when the host does not offer it.
long UnregisterDirectMidiClient(DirectMidiNode* node);
// FicGetVersion; 0 when the host does not offer it.
std::int16_t HostVersion();
// FicSDSDispatchToken; kErrParam when the host does not offer it.
long DispatchToken(long token, void* data);

// The address of a host entry point, or null.
void* ResolveHostEntryPoint(const char* name);

}  // namespace hostlib
