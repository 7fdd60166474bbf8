#pragma once
// The library's process objects: CEffectProcess holds what every process has (channel counts,
// sample rate, host block size, mode, the controls with the master bypass, the chunk change
// counter, the host's callbacks) and answers the host through the HostProcess face by calling
// its hooks; CEffectProcessRTAS adds the render, latency, automation and side-chain hooks.
// A plug-in's process class derives from both (CEffectProcess is a virtual base).
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/hostlib/CPluginControl.h"
#include "platform/hostlib/HostFacing.h"

namespace hostlib {

class CEffectGroup;
class CEffectTypeRTAS;

class CEffectProcess : public HostProcess {
 public:
  CEffectProcess();
  ~CEffectProcess() override;

  // ---- What the library offers to its process classes ----
  long GetNumInputs() const { return mSetup.numInputs; }
  long GetNumOutputs() const { return mSetup.numOutputs; }
  double GetSampleRate() const { return mSetup.sampleRate; }
  // The host's block size; 0 when the host gave none.
  long GetHostBlockSize() const { return mSetup.hostBlockSize; }
  long GetMode() const { return mSetup.mode; }
  bool IsMasterBypassed() const { return mBypassed.load(std::memory_order_acquire); }

  // Takes ownership; returns the control's index (the first control is 1).
  long AddControl(CPluginControl* control);
  void DefineMasterBypassControlIndex(long controlIdx) { mMasterBypassIdx = controlIdx; }
  long MasterBypassControlIndex() const { return mMasterBypassIdx; }
  bool IsValidControlIndex(long controlIdx) const {
    return controlIdx >= 1 && controlIdx <= static_cast<long>(mControls.size());
  }
  CPluginControl* GetControl(long controlIdx) const {
    return IsValidControlIndex(controlIdx) ? mControls[static_cast<std::size_t>(controlIdx - 1)].get()
                                           : nullptr;
  }
  // Stores the value into the control and sends it to the host.
  long PostControlValue(long controlIdx, std::int32_t value);
  long TouchControl(long controlIdx);
  long ReleaseControl(long controlIdx);
  void IncrementChunkChangeCounter() { mChunkChanges.fetch_add(1, std::memory_order_relaxed); }

  // The library's own idle work, event handling and resource map (this stand-in keeps no
  // resources; the map is counted so that pairs of use and restore balance).
  void DoIdleWork() { ++mIdleCount; }
  long DoEvent(long /*event*/) { return 0; }
  std::int16_t UseBundleResources();
  void RestoreResources(std::int16_t previous);
  long IdleCount() const { return mIdleCount; }
  CEffectGroup* Group() const { return mGroup; }
  void SetSideChainFlag(bool on) { mSideChain = on; }
  bool SideChainFlag() const { return mSideChain; }

  // ---- Hooks of the process classes ----
  virtual void InitEffectControls() {}
  // After the host changed a control's value.
  virtual void ApplyHostControlValue(long /*controlIdx*/) {}
  virtual void RunHostIdle() { DoIdleWork(); }
  // After the host changed the sample rate (the library's value is already the new one).
  virtual void SampleRateChanged() {}
  virtual long StateChunkCount(long* n) {
    if (n) *n = 0;
    return kNoErr;
  }
  virtual long StateChunkIdAt(long, OSType*) { return kErrBadIndex; }
  virtual long StateChunkSize(OSType, long*) { return kErrChunk; }
  virtual long WriteStateChunk(OSType, SFicPlugInChunk*) { return kErrChunk; }
  virtual long ReadStateChunk(OSType, SFicPlugInChunk*) { return kErrChunk; }
  virtual long CompareStateChunk(SFicPlugInChunk*, bool*) { return kErrChunk; }
  // The editor: a process without one has no view and no readouts.
  virtual bool EditorViewRect(short* /*top*/, short* /*left*/, short* /*bottom*/,
                              short* /*right*/) {
    return false;
  }
  virtual void* MakeHostEditorView() { return nullptr; }
  virtual void AttachEditorPort(void* /*window*/) {}
  virtual void ReportEditorReadouts(ReadoutSink /*sink*/, void* /*context*/) {}
  // A control value's text as the plug-in shows it: a process without such texts gives none.
  virtual bool FormatControlValueText(long /*controlIdx*/, std::int32_t /*value*/, char* /*text*/,
                                      int /*size*/) {
    return false;
  }
  // The plug-in's presets: a process without them lists none and chooses none.
  virtual void ReportPresets(PresetSink /*sink*/, void* /*context*/) {}
  virtual long ApplyChosenPreset(long /*index*/) { return kErrBadIndex; }
  virtual const char* RestoreFailureText() { return ""; }
  virtual const char* RestoreNoteText() { return ""; }
  virtual long MeasurementRestartCount(const char** lastReason) {
    if (lastReason) *lastReason = "";
    return 0;
  }
  virtual long long MeasuredFrameCount(const char** whyNot) {
    if (whyNot) *whyNot = "";
    return -1;
  }
  virtual void ReportWrittenFiles(FileSink /*sink*/, void* /*context*/) {}
  virtual long MeasurementBytesNow(void* /*bytes*/, long /*size*/) { return 0; }
  virtual bool PressNamedEditorButton(const char* /*name*/) { return false; }

  // ---- HostProcess face ----
  void SetHostCallbacks(HostCallbacks* callbacks) override { mCallbacks = callbacks; }
  long Initialize() override;
  void Idle() override { RunHostIdle(); }
  long SetSampleRate(double rate) override;
  long NumControls() override { return static_cast<long>(mControls.size()); }
  long GetControlInfo(long controlIdx, HostControlInfo* info) override;
  const char* ControlItemText(long controlIdx, long item) override;
  bool ControlValueText(long controlIdx, std::int32_t value, char* text, int size) override {
    return FormatControlValueText(controlIdx, value, text, size);
  }
  long GetControlValue(long controlIdx, std::int32_t* value) override;
  long SetControlValue(long controlIdx, std::int32_t value) override;
  long ControlValueForPlain(long controlIdx, double plain, std::int32_t* value) override;
  long ControlPlainForValue(long controlIdx, std::int32_t value, double* plain) override;
  long IsControlAutomatable(long controlIdx, std::int16_t* result) override;
  long MasterBypassControl() override { return mMasterBypassIdx; }
  long SetMasterBypass(bool on) override;
  void Render(float** inputs, float** outputs, long nFrames) override;
  long GetLatency(long* samples) override;
  long ChunkCount(long* n) override { return StateChunkCount(n); }
  long ChunkIdAt(long index, OSType* id) override { return StateChunkIdAt(index, id); }
  long ChunkSize(OSType id, long* size) override { return StateChunkSize(id, size); }
  long GetChunk(OSType id, SFicPlugInChunk* chunk) override { return WriteStateChunk(id, chunk); }
  long SetChunk(OSType id, SFicPlugInChunk* chunk) override { return ReadStateChunk(id, chunk); }
  long CompareChunk(SFicPlugInChunk* chunk, bool* equal) override {
    return CompareStateChunk(chunk, equal);
  }
  long ChunkChangeCounter() override { return mChunkChanges.load(std::memory_order_relaxed); }
  long ConnectSideChain(bool connected) override;
  bool GetViewRect(short* top, short* left, short* bottom, short* right) override {
    return EditorViewRect(top, left, bottom, right);
  }
  void* CreateEditorView() override { return MakeHostEditorView(); }
  void SetViewPort(void* window) override { AttachEditorPort(window); }
  void ListEditorReadouts(ReadoutSink sink, void* context) override {
    ReportEditorReadouts(sink, context);
  }
  void ListPresets(PresetSink sink, void* context) override { ReportPresets(sink, context); }
  long ChoosePreset(long index) override { return ApplyChosenPreset(index); }
  const char* LastRestoreFailure() override { return RestoreFailureText(); }
  const char* LastRestoreNote() override { return RestoreNoteText(); }
  long MeasurementRestarts(const char** lastReason) override {
    return MeasurementRestartCount(lastReason);
  }
  long long MeasuredFrames(const char** whyNot) override { return MeasuredFrameCount(whyNot); }
  void ListWrittenFiles(FileSink sink, void* context) override { ReportWrittenFiles(sink, context); }
  long MeasurementNow(void* bytes, long size) override { return MeasurementBytesNow(bytes, size); }
  bool PressEditorButton(const char* name) override { return PressNamedEditorButton(name); }

 private:
  friend class CEffectTypeRTAS;

  ProcessSetup mSetup;
  CEffectGroup* mGroup = nullptr;
  HostCallbacks* mCallbacks = nullptr;
  std::vector<std::unique_ptr<CPluginControl>> mControls;
  long mMasterBypassIdx = 0;
  std::atomic<bool> mBypassed{false};
  std::atomic<long> mChunkChanges{0};
  bool mInitialized = false;
  bool mSideChain = false;
  long mIdleCount = 0;
  int mResourceUsers = 0;
};

// The RTAS render interface of a process.
class CEffectProcessRTAS : public virtual CEffectProcess {
 public:
  CEffectProcessRTAS() = default;

  virtual void RenderBlock(float** inputs, float** outputs, long nFrames) = 0;
  virtual long ReportLatency(long* samples) = 0;
  virtual long IsHostControlAutomatable(long controlIdx, std::int16_t* result) = 0;
  // The side-chain input gets or loses its buffer.
  virtual void SideChainInputConnected() { SetSideChainFlag(true); }
  virtual void SideChainInputDisconnected() { SetSideChainFlag(false); }

  void Render(float** inputs, float** outputs, long nFrames) override {
    RenderBlock(inputs, outputs, nFrames);
  }
  long GetLatency(long* samples) override { return ReportLatency(samples); }
  long IsControlAutomatable(long controlIdx, std::int16_t* result) override {
    return IsHostControlAutomatable(controlIdx, result);
  }
  long ConnectSideChain(bool connected) override;
};

}  // namespace hostlib
