/*
 * Passes audio through, delayed by the latency that kLatency selects, and records the resets,
 * parameter changes, blocks and MIDI events it is given. HandleParamChange switches the latency
 * and ProcessAudioBlock reads it anew for each block; both work on the same delay memory. Reset
 * and HandleParamChange take mPlugLock themselves, ProcessAudioBlock does not.
 */
#include "tests/support/module/TestPlug.h"

#include <algorithm>
#include <mutex>

#include "plugin/KorvanelleIdentity.h"
#include "tests/support/module/TestEditor.h"

TestModulePlug::TestModulePlug()
    : IPlugRTAS(kNumParams, kNumParams, kvmeter::kChannelConfigText, 1, "Korvanelle Test",
                kvmeter::kProductName, kvmeter::kMakerName, 0x020013,
                static_cast<int>(kvmeter::kPlugInCode), static_cast<int>(kvmeter::kMakerCode), 0,
                false, false, false, 0) {
  mStateIsXML = true;
  mVendor = kvmeter::kMakerName;
  mPluginName = kvmeter::kProductName;
  mPluginVersion = "2.0.13";

  IParam* p = GetParam(kEnable);
  p->mKind = IParam::kTypeBool;
  p->SetupEnum("Enable", 1, 2);
  p->AddDisplayText(0, "off");
  p->AddDisplayText(1, "on");
  GetParam(kCount)->SetupInt("Count", 3, 0, 10);
  p = GetParam(kMode);
  p->SetupEnum("Mode", 1, 3);
  p->AddDisplayText(0, "Low");
  p->AddDisplayText(1, "Mid");
  p->AddDisplayText(2, "High");
  GetParam(kGain)->SetupDouble("Gain", 0.0, -60.0, 12.0, 0.1, "dB");
  // kSpare keeps no kind, like the meter's unused parameters.
  GetParam(kSpare)->mName = "Spare";
  p = GetParam(kLatency);
  p->mKind = IParam::kTypeBool;
  p->SetupEnum("Latency", 0, 2);
  p->AddDisplayText(0, "Off");
  p->AddDisplayText(1, "On");
  p = GetParam(kTone);
  p->SetupDouble("Tone", 0.5, 0.0, 1.0, 0.001);
  p->mAutomatable = false;

  // Sized once for the longest delay, 8 times 64 slots, so switching the latency never resizes it.
  mDelay.assign(static_cast<std::size_t>(kMaxChannels) * kLatencyOn, 0.0);
  mParamChanges.reserve(4096);
  ReserveLatencySamples(kLatencyOn);
  // Comes after the parameter setup because each bar copies its parameter's value when it is
  // built.
  testmodule::AttachEditor(this);
}

TestModulePlug::~TestModulePlug() {
  // The flag belongs to whoever set it and must outlive the plug-in.
  if (mDestroyed) mDestroyed->store(true);
}

void TestModulePlug::ClearDelay() {
  std::fill(mDelay.begin(), mDelay.end(), 0.0);
  mDelayPos = 0;
}

void TestModulePlug::Reset() {
  std::lock_guard<std::recursive_mutex> lock(mPlugLock);
  ClearDelay();
  ++mResets;
}

void TestModulePlug::HandleParamChange(int paramIdx) {
  std::lock_guard<std::recursive_mutex> lock(mPlugLock);
  // Stops at the reserved capacity, so push_back never reallocates; later changes go unrecorded.
  if (mParamChanges.size() < mParamChanges.capacity()) mParamChanges.push_back(paramIdx);
  if (paramIdx == kLatency) {
    const int latency = GetParam(kLatency)->mValue >= 0.5 ? kLatencyOn : 0;
    // Setting the same latency again leaves the delayed audio in place.
    if (latency != GetLatency()) {
      SetLatencySamples(latency);
      ClearDelay();
    }
  }
}

void TestModulePlug::ProcessAudioBlock(double** inputs, double** outputs, int nFrames) {
  ++mBlocks;
  mFrames += nFrames;
  mLargestBlock = std::max(mLargestBlock, nFrames);
  if (mBypassed) mSawBypassed = true;
  QueryTransportInfo(&mTransport);
  const int nCh = std::min({NInChannels(), NOutChannels(), kMaxChannels});
  const int latency = GetLatency();
  if (latency == 0) {
    for (int c = 0; c < nCh; ++c) std::copy(inputs[c], inputs[c] + nFrames, outputs[c]);
  } else {
    // The same delay the bypassed path applies, so that switching between them is seamless.
    const int len = std::min(latency, kLatencyOn);
    for (int f = 0; f < nFrames; ++f) {
      for (int c = 0; c < nCh; ++c) {
        // Each slot is read before it is overwritten, so a sample written at frame 5 comes out at
        // frame 69 with a latency of 64. The position moves on once all channels are done and
        // carries over to the next block.
        double& slot = mDelay[static_cast<std::size_t>(c) * kLatencyOn + mDelayPos];
        const double in = inputs[c][f];
        outputs[c][f] = slot;
        slot = in;
      }
      mDelayPos = (mDelayPos + 1) % len;
    }
  }
  // Outputs without a matching input get silence instead of whatever the buffer held.
  for (int c = nCh; c < NOutChannels(); ++c) std::fill(outputs[c], outputs[c] + nFrames, 0.0);
}

void TestModulePlug::HandleMidiEvent(IMidiEvent* event) {
  if (event && mNumMidi < kMaxMidi) mMidi[static_cast<std::size_t>(mNumMidi++)] = *event;
}
