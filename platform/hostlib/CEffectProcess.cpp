/*
 * Answers host calls on a process by validating the control index, updating the control and then
 * calling a hook or a host callback. Values travel two ways: SetControlValue takes one from the
 * host and tells the plug-in, while PostControlValue takes one from the plug-in and tells the
 * host. Both also refresh an atomic bypass flag when the control is the master bypass. Channel
 * counts and sample rate come from the context that is current during construction, and the
 * controls are created by a hook that Initialize runs once.
 */
#include "platform/hostlib/CEffectProcess.h"

#include "platform/hostlib/ProcessContext.h"

namespace hostlib {

CEffectProcess::CEffectProcess() {
  // The library constructs processes inside its effect type's CreateProcess, which hands the
  // host's placement over; a process made elsewhere keeps the defaults.
  if (const ProcessContext* ctx = CurrentProcessContext()) {
    mSetup = ctx->setup;
    mGroup = ctx->group;
  }
}

CEffectProcess::~CEffectProcess() = default;

long CEffectProcess::AddControl(CPluginControl* control) {
  // Indices start at 1, so the size after the append is the new control's index, and 0 is free to
  // report a null control.
  if (!control) return 0;
  mControls.emplace_back(control);
  return static_cast<long>(mControls.size());
}

long CEffectProcess::PostControlValue(long controlIdx, std::int32_t value) {
  CPluginControl* c = GetControl(controlIdx);
  if (!c) return kErrBadIndex;
  // The value is read back after this store because SetValue limits it: posting -5 stores 0, and
  // the host is then told 0.
  c->SetValue(value);
  // The release store pairs with the acquire load in IsMasterBypassed(), so another thread can
  // read the flag without touching the control.
  if (controlIdx == mMasterBypassIdx) mBypassed.store(c->Value() != 0, std::memory_order_release);
  if (mCallbacks) mCallbacks->ControlValuePosted(controlIdx, c->Value());
  return kNoErr;
}

long CEffectProcess::TouchControl(long controlIdx) {
  if (!IsValidControlIndex(controlIdx)) return kErrBadIndex;
  if (mCallbacks) mCallbacks->ControlTouched(controlIdx);
  return kNoErr;
}

long CEffectProcess::ReleaseControl(long controlIdx) {
  if (!IsValidControlIndex(controlIdx)) return kErrBadIndex;
  if (mCallbacks) mCallbacks->ControlReleased(controlIdx);
  return kNoErr;
}

std::int16_t CEffectProcess::UseBundleResources() {
  // Tells the caller whether the resources were already in use: 0 for the first user, 1 for a
  // nested one. The count, not this result, drives RestoreResources, which ignores its argument.
  const std::int16_t previous = static_cast<std::int16_t>(mResourceUsers == 0 ? 0 : 1);
  ++mResourceUsers;
  return previous;
}

void CEffectProcess::RestoreResources(std::int16_t) {
  if (mResourceUsers > 0) --mResourceUsers;
}

long CEffectProcess::Initialize() {
  if (mInitialized) return kNoErr;
  // Set before the hook runs, so a repeated or nested call returns at once and cannot add the
  // controls a second time.
  mInitialized = true;
  InitEffectControls();
  return kNoErr;
}

long CEffectProcess::SetSampleRate(double rate) {
  // Written as a negated comparison so that NaN is refused along with zero and negative rates.
  if (!(rate > 0.0)) return kErrParam;
  // Stored before the hook, which may read the new rate through GetSampleRate().
  mSetup.sampleRate = rate;
  SampleRateChanged();
  return kNoErr;
}

long CEffectProcess::GetControlInfo(long controlIdx, HostControlInfo* info) {
  const CPluginControl* c = GetControl(controlIdx);
  if (!c) return kErrBadIndex;
  if (!info) return kErrParam;
  c->Describe(info);
  return kNoErr;
}

const char* CEffectProcess::ControlItemText(long controlIdx, long item) {
  const CPluginControl* c = GetControl(controlIdx);
  return c ? c->ItemText(item) : nullptr;
}

long CEffectProcess::GetControlValue(long controlIdx, std::int32_t* value) {
  const CPluginControl* c = GetControl(controlIdx);
  if (!c) return kErrBadIndex;
  if (!value) return kErrParam;
  *value = c->Value();
  return kNoErr;
}

long CEffectProcess::SetControlValue(long controlIdx, std::int32_t value) {
  CPluginControl* c = GetControl(controlIdx);
  if (!c) return kErrBadIndex;
  c->SetValue(value);
  if (controlIdx == mMasterBypassIdx) mBypassed.store(c->Value() != 0, std::memory_order_release);
  // Runs last, so the hook sees both the limited value and the current bypass flag. The host
  // callback is not called here, since the change came from the host.
  ApplyHostControlValue(controlIdx);
  return kNoErr;
}

long CEffectProcess::ControlValueForPlain(long controlIdx, double plain, std::int32_t* value) {
  const CPluginControl* c = GetControl(controlIdx);
  if (!c) return kErrBadIndex;
  if (!value) return kErrParam;
  *value = c->ValueForPlain(plain);
  return kNoErr;
}

long CEffectProcess::ControlPlainForValue(long controlIdx, std::int32_t value, double* plain) {
  const CPluginControl* c = GetControl(controlIdx);
  if (!c) return kErrBadIndex;
  if (!plain) return kErrParam;
  *plain = c->PlainForValue(value);
  return kNoErr;
}

long CEffectProcess::IsControlAutomatable(long controlIdx, std::int16_t* result) {
  const CPluginControl* c = GetControl(controlIdx);
  if (!c) return kErrBadIndex;
  // A null result pointer is accepted and the call still succeeds, unlike in GetControlValue; it
  // then only checks the index.
  if (result) *result = c->IsAutomatable() ? 1 : 0;
  return kNoErr;
}

long CEffectProcess::SetMasterBypass(bool on) {
  // Index 0 means that no bypass control was defined. Otherwise the change goes through
  // SetControlValue, which keeps control, flag and hook in step and returns kErrBadIndex if the
  // defined index has no control.
  if (mMasterBypassIdx != 0) return SetControlValue(mMasterBypassIdx, on ? kControlMax : 0);
  mBypassed.store(on, std::memory_order_release);
  return kNoErr;
}

void CEffectProcess::Render(float**, float** outputs, long nFrames) {
  // A process without a render interface produces silence.
  if (!outputs || nFrames <= 0) return;
  for (long c = 0; c < GetNumOutputs(); ++c)
    if (outputs[c])
      for (long f = 0; f < nFrames; ++f) outputs[c][f] = 0.0f;
}

long CEffectProcess::GetLatency(long* samples) {
  if (samples) *samples = 0;
  return kNoErr;
}

long CEffectProcess::ConnectSideChain(bool connected) {
  SetSideChainFlag(connected);
  return kNoErr;
}

// Goes through the two hooks instead of setting the flag directly. Their defaults set it, so an
// override that still wants SideChainFlag() to be right must call SetSideChainFlag itself.
long CEffectProcessRTAS::ConnectSideChain(bool connected) {
  if (connected)
    SideChainInputConnected();
  else
    SideChainInputDisconnected();
  return kNoErr;
}

}  // namespace hostlib
