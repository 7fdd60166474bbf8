/*
 * Keeps a per-thread context pointer that nested scopes save and restore like a stack.
 */
#include "platform/hostlib/ProcessContext.h"

namespace hostlib {

namespace {
thread_local const ProcessContext* tContext = nullptr;
}

const ProcessContext* CurrentProcessContext() { return tContext; }

ScopedProcessContext::ScopedProcessContext(const ProcessContext& ctx) : mPrevious(tContext) {
  // Stores just the address, so ctx must outlive this object.
  tContext = &ctx;
}

ScopedProcessContext::~ScopedProcessContext() { tContext = mPrevious; }

}  // namespace hostlib
