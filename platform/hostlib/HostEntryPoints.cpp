/*
 * Forwards calls to functions that the running host exports: a wrapper looks its function up by
 * name, casts the address to the matching signature and passes its arguments on, or returns a
 * fallback value when the lookup gives null.
 */
#include "platform/hostlib/HostEntryPoints.h"

#include <dlfcn.h>

namespace hostlib {

void* ResolveHostEntryPoint(const char* name) { return name ? dlsym(RTLD_DEFAULT, name) : nullptr; }

namespace {
template <typename Fn>
Fn Resolve(const char* name) {
  // The cast is unchecked: Fn must match the export's real signature, since the lookup compares
  // names alone.
  return reinterpret_cast<Fn>(ResolveHostEntryPoint(name));
}
}  // namespace

long RegisterDirectMidiClient(long which, HostProcess* process, void* client,
                              DirectMidiNode** node) {
  auto fn = Resolve<FicRegisterDirectMIDIClientFn>(kFicRegisterDirectMIDIClientName);
  return fn ? fn(which, process, client, node) : kErrParam;
}

long UnregisterDirectMidiClient(DirectMidiNode* node) {
  auto fn = Resolve<FicUnRegisterDirectMIDIClientFn>(kFicUnRegisterDirectMIDIClientName);
  return fn ? fn(node) : kErrParam;
}

std::int16_t HostVersion() {
  auto fn = Resolve<FicGetVersionFn>(kFicGetVersionName);
  return fn ? fn() : static_cast<std::int16_t>(0);
}

long DispatchToken(long token, void* data) {
  auto fn = Resolve<FicSDSDispatchTokenFn>(kFicSDSDispatchTokenName);
  return fn ? fn(token, data) : kErrParam;
}

}  // namespace hostlib
