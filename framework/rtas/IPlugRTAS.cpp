// IPlugRTAS: the plug-in side of the host adapter.
#include "framework/rtas/IPlugRTAS.h"

#include <algorithm>
#include <mutex>

#include "framework/plug/HostTable.h"
#include "framework/rtas/IPlugProcess.h"

// Links the plug-in base to the process object in both directions. Host audio arrives through
// SetChannelCounts and then ProcessAudio or ProcessAudioBypassed, which lock the plug-in and share
// one slicing loop. Parameter changes made in the plug-in go out through the Notify calls, while
// host changes come in through SetParameterFromHostControl. Until BindProcess supplies a process,
// notifications do nothing and position and tempo queries return zero.
IPlugRTAS::IPlugRTAS(int nRTASControls, int nParams, const char* channelIOStr, int nPresets,
                     const char* effectName, const char* productName, const char* mfrName,
                     int versionPacked, int uniqueID, int mfrID, int latency, bool flag1,
                     bool flag2, bool flag3, int sideChainInputs)
    : IPlugBase(nParams, channelIOStr, nPresets, effectName, productName, mfrName, versionPacked,
                uniqueID, mfrID, latency, flag1, flag2, flag3, kvplug::kAPIRTAS) {
  mSideChainConnected = false;
  mNumRTASControls = nRTASControls;
  if (NInChannels() > 0) CreateLatencyDelayLine(NInChannels(), NOutChannels(), latency);
  ConnectInputChannels(0, NInChannels(), true);
  ConnectOutputChannels(0, NOutChannels(), true);
  mHasSideChain = sideChainInputs > 0;
  ChangeBlockSize(1024);
  mProcess = nullptr;
  mSliceInputs.assign(static_cast<std::size_t>(NInChannels()), nullptr);
  mSliceOutputs.assign(static_cast<std::size_t>(NOutChannels()), nullptr);
}

// The process is stored first, so OnProcessAttached can already reach it, and the host's block
// size replaces the 1024 set at construction. A null process keeps the current block size.
void IPlugRTAS::BindProcess(IPlugProcess* process) {
  mProcess = process;
  DropEmptyPresets();
  if (process) ChangeBlockSize(process->HostBlockSize());
  OnProcessAttached(process);
}

void IPlugRTAS::SetChannelCounts(int nIn, int nOut) {
  // A connected side chain counts as one more input: with nIn 2, channels 0 to 2 are connected and
  // those from 3 up are disconnected.
  const int in = std::max(nIn + (mSideChainConnected ? 1 : 0), 0);
  const int out = std::max(nOut, 0);
  ConnectInputChannels(0, in, true);
  ConnectInputChannels(in, NInChannels() - in, false);
  ConnectOutputChannels(0, out, true);
  ConnectOutputChannels(out, NOutChannels() - out, false);
}

void IPlugRTAS::RunSliced(float** inputs, float** outputs, int nFrames, bool bypassed) {
  const int prepared = GetBlockSize();
  // A prepared size of zero would make every slice empty, and the loop below would never advance.
  if (nFrames <= 0 || prepared <= 0) return;
  // The host supplies one pointer per connected channel.
  int nHostIn = 0;
  // These counts rest on the connections SetChannelCounts made, so it must run before the block.
  // They limit how many host pointers are read and cannot exceed the slice arrays, which have one
  // entry per channel.
  for (int c = 0; c < NInChannels(); ++c)
    if (IsInputConnected(c)) ++nHostIn;
  int nHostOut = 0;
  for (int c = 0; c < NOutChannels(); ++c)
    if (IsOutputConnected(c)) ++nHostOut;

  // With 1024 frames prepared, a block of 2500 runs as slices of 1024, 1024 and 452, starting at
  // frames 0, 1024 and 2048.
  for (int done = 0; done < nFrames;) {
    const int n = std::min(prepared, nFrames - done);
    float** in = nullptr;
    float** out = nullptr;
    // A missing channel stays null in every slice instead of becoming a null pointer plus an
    // offset; a missing array is passed on as null.
    if (inputs) {
      for (int k = 0; k < nHostIn; ++k)
        mSliceInputs[static_cast<std::size_t>(k)] = inputs[k] ? inputs[k] + done : nullptr;
      in = mSliceInputs.data();
    }
    if (outputs) {
      for (int k = 0; k < nHostOut; ++k)
        mSliceOutputs[static_cast<std::size_t>(k)] = outputs[k] ? outputs[k] + done : nullptr;
      out = mSliceOutputs.data();
    }
    BindInputBuffers(0, NInChannels(), in, n);
    BindOutputBuffers(0, NOutChannels(), out);
    mBypassed = bypassed;
    if (bypassed)
      CopyInputsToOutputsFloat(n);
    else
      RunProcessBlockFloat(n);
    done += n;
  }
}

void IPlugRTAS::ProcessAudio(float** inputs, float** outputs, int nFrames) {
  std::lock_guard<std::recursive_mutex> lock(mPlugLock);
  RunSliced(inputs, outputs, nFrames, false);
}

void IPlugRTAS::ProcessAudioBypassed(float** inputs, float** outputs, int nFrames) {
  std::lock_guard<std::recursive_mutex> lock(mPlugLock);
  RunSliced(inputs, outputs, nFrames, true);
}

void IPlugRTAS::NotifyHostTouchParam(int paramIdx) {
  const int controlIdx = paramIdx + IPlugProcess::kFirstParamControl;
  if (mProcess && GetParam(paramIdx) && mProcess->IsValidControlIndex(controlIdx))
    mProcess->TouchHostControl(controlIdx);
}

// The value argument is ignored: what gets posted is the parameter's current value, converted to
// its control's host range. Store the new value in the parameter before calling this.
void IPlugRTAS::NotifyHostParamValue(int paramIdx, double) {
  if (!mProcess) return;
  const IParam* param = GetParam(paramIdx);
  if (!param) return;
  const int controlIdx = paramIdx + IPlugProcess::kFirstParamControl;
  std::int32_t hostValue = 0;
  if (mProcess->HostValueForParam(controlIdx, *param, &hostValue))
    mProcess->PostControlValue(controlIdx, hostValue);
}

void IPlugRTAS::NotifyHostReleaseParam(int paramIdx) {
  const int controlIdx = paramIdx + IPlugProcess::kFirstParamControl;
  if (mProcess && GetParam(paramIdx) && mProcess->IsValidControlIndex(controlIdx))
    mProcess->ReleaseHostControl(controlIdx);
}

void IPlugRTAS::NotifyHostAllParams() {
  // Each parameter gets a complete touch, value, release sequence before the next one starts. The
  // 0.0 is a filler, since NotifyHostParamValue reads the parameter itself.
  for (int i = 0; i < mNumRTASControls; ++i) {
    NotifyHostTouchParam(i);
    NotifyHostParamValue(i, 0.0);
    NotifyHostReleaseParam(i);
  }
}

int IPlugRTAS::QuerySamplePosition() { return mProcess ? mProcess->QuerySamplePosition() : 0; }

double IPlugRTAS::QueryTempo() { return mProcess ? mProcess->QueryTempo() : 0.0; }

void IPlugRTAS::QueryTimeSignature(int* num, int* denom) {
  if (mProcess) mProcess->QueryTimeSignature(num, denom);
}

void IPlugRTAS::QueryTransportInfo(ITransportInfo* info) {
  if (mProcess && info) mProcess->QueryTransportInfo(info);
}

int IPlugRTAS::QueryHostId() {
  // An id of -1 means the host is not identified yet, so it is set on demand; version 10 is used
  // when no process is bound.
  if (mHostId == -1) SetHost("ProTools", mProcess ? mProcess->QueryHostVersion() : 10);
  return mHostId;
}

bool IPlugRTAS::ResizeEditor(int w, int h, int mode) {
  if (mProcess) mProcess->ResizeEditor(w, h, mode);
  return true;
}

bool IPlugRTAS::SendMidiEvent(IMidiEvent*) { return false; }

void IPlugRTAS::NotifyStateChanged() {
  if (mProcess) mProcess->BumpChunkChangeCounter();
}

void IPlugRTAS::SetParameterFromHostControl(int paramIdx, double value) {
  IParam* param = GetParam(paramIdx);
  if (!param) return;
  // ProcessAudio holds the same mutex for its whole block, so the value and the handler's work
  // change between blocks, not during one.
  std::lock_guard<std::recursive_mutex> lock(mPlugLock);
  if (IEditorSeam* editor = GetGUI()) editor->SetParamControlsFromPlug(paramIdx, value, false);
  // With a range of 0 to 1, a value of 1.3 is stored as 1. The store comes before
  // HandleParamChange so the handler can read the new value.
  param->mValue = value < param->mMin ? param->mMin : std::min(value, param->mMax);
  HandleParamChange(paramIdx);
}

void IPlugRTAS::SetSideChainConnected(bool connected) {
  // Repeating the current state leaves the scratch buffers alone. A real change clears them, so
  // samples from the former input layout do not linger, and the next SetChannelCounts picks up the
  // new flag.
  if (connected == mSideChainConnected) return;
  ClearScratchBuffers();
  mSideChainConnected = connected;
}
