// IPlugProcessRTAS: render, latency, automation, transport and side-chain answers.
#include "framework/rtas/IPlugProcessRTAS.h"

#include <mutex>

// Answers the host's audio, latency, automation, side-chain and transport calls from the plug-in
// object and the MIDI node. For an audio block the connected channels are set first, then the
// block takes either the bypass route or MIDI delivery followed by normal processing. The plug-in
// calls back through the process bound here, which is how its own transport query reaches
// QueryTransportInfo. Without a plug-in, a block renders through the base class and latency reads
// as zero.
IPlugProcessRTAS::IPlugProcessRTAS(hostlib::OSType pluginCode) : IPlugProcess(pluginCode) {
  // A plug-in that could not be made is never bound: the process then answers without one.
  if (mPlug) mPlug->BindProcess(this);
}

void IPlugProcessRTAS::RenderBlock(float** inputs, float** outputs, long nFrames) {
  if (nFrames <= 0) return;
  // long can be wider than int, so the count is capped before the cast could turn it negative.
  const int n = nFrames > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(nFrames);
  if (!mPlug) {
    // Without a plug-in the outputs carry silence rather than whatever the host left there.
    CEffectProcess::Render(inputs, outputs, nFrames);
    return;
  }
  mPlug->SetChannelCounts(static_cast<int>(GetNumInputs()), static_cast<int>(GetNumOutputs()));
  if (IsMasterBypassed()) {
    mPlug->ProcessAudioBypassed(inputs, outputs, n);
    return;
  }
  // Events go in ahead of the audio so this block can use them, and before ProcessAudio takes the
  // plug-in mutex.
  DeliverMidiEvents();
  mPlug->ProcessAudio(inputs, outputs, n);
}

long IPlugProcessRTAS::ReportLatency(long* samples) {
  if (!samples) return hostlib::kErrParam;
  if (!mPlug) {
    *samples = 0;
    return hostlib::kNoErr;
  }
  // The audio block may change the latency; read it under the plug-in mutex.
  std::lock_guard<std::recursive_mutex> lock(mPlug->mPlugLock);
  *samples = mPlug->GetLatency();
  return hostlib::kNoErr;
}

long IPlugProcessRTAS::IsHostControlAutomatable(long controlIdx, std::int16_t* result) {
  if (!IsValidControlIndex(controlIdx)) return hostlib::kErrBadIndex;
  std::int16_t automatable = 0;
  if (controlIdx == kMasterBypassControl) {
    automatable = 1;
  } else {
    // Control 2 maps to parameter 0 and control 5 to parameter 3; a valid index without a
    // parameter is still refused.
    const IParam* p = mPlug ? mPlug->GetParam(static_cast<int>(controlIdx) - kFirstParamControl)
                            : nullptr;
    if (!p) return hostlib::kErrBadIndex;
    automatable = p->mAutomatable ? 1 : 0;
  }
  if (result) *result = automatable;
  return hostlib::kNoErr;
}

void IPlugProcessRTAS::SideChainInputConnected() {
  SetSideChainFlag(true);
  if (mPlug) mPlug->SetSideChainConnected(true);
}

void IPlugProcessRTAS::SideChainInputDisconnected() {
  SetSideChainFlag(false);
  if (mPlug) mPlug->SetSideChainConnected(false);
}

void IPlugProcessRTAS::QueryTransportInfo(ITransportInfo* info) {
  if (!mMidiNode || !info) return;
  std::int64_t pos = 0;
  mMidiNode->GetSamplePosition(&pos);
  info->mSamplePos = static_cast<double>(pos);
  double bpm = 0.0;
  mMidiNode->GetTempo(&bpm);
  info->mTempo = bpm;
  std::int32_t num = 0;
  std::int32_t den = 0;
  mMidiNode->GetMeter(&num, &den);
  info->mNumerator = num;
  info->mDenominator = den;
  bool running = false;
  mMidiNode->IsTransportRunning(&running);
  info->mTransportIsRunning = running;
  std::int64_t tickPos = 0;
  // The musical position follows the stopped position while the transport rests, whereas
  // mSamplePos keeps GetSamplePosition's answer.
  if (running)
    mMidiNode->GetSamplePosition(&tickPos);
  else
    mMidiNode->GetStoppedSamplePosition(&tickPos);
  std::int64_t ticks = 0;
  mMidiNode->SamplesToTicks(tickPos, &ticks);
  // For example, 1440000 ticks give a position of 1.5 quarter notes.
  info->mQuarterNotePos = static_cast<double>(ticks) / kTicksPerQuarterNote;
  info->mLastBar = 0.0;
  info->mCycleStart = 0.0;
  info->mCycleEnd = 0.0;
  info->mTransportLoopEnabled = false;
}
