#pragma once
// The placement that an effect type hands to the process it is constructing (the process's
// library base reads it in its constructor, before the plug-in's own constructors run).
#include "platform/hostlib/HostFacing.h"

namespace hostlib {

class CEffectGroup;

struct ProcessContext {
  ProcessSetup setup;
  CEffectGroup* group = nullptr;
};

// The context of the construction running on this thread; null outside one.
const ProcessContext* CurrentProcessContext();

// Installs a context for the scope of one construction.
class ScopedProcessContext {
 public:
  explicit ScopedProcessContext(const ProcessContext& ctx);
  ~ScopedProcessContext();
  ScopedProcessContext(const ScopedProcessContext&) = delete;
  ScopedProcessContext& operator=(const ScopedProcessContext&) = delete;

 private:
  const ProcessContext* mPrevious;
};

}  // namespace hostlib
