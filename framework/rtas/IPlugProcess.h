#pragma once
// IPlugProcess: the process object's library half and its ProcessInterface: it owns the
// plug-in object, publishes one host control per parameter after the master bypass, answers
// the chunk calls with one state chunk, and carries the MIDI node that also answers the
// transport queries. The editor route works when the plug-in's editor is an IGraphicsMac; with
// no editor, or another kind, the process has no view.
#include <cstdint>
#include <memory>

#include "framework/plug/IPlugBase.h"
#include "framework/rtas/IPlugCustomUI.h"
#include "framework/rtas/IPlugRTAS.h"
#include "framework/rtas/ProcessInterface.h"
#include "framework/rtas/editor/IPlugCustomUICarbon.h"
#include "platform/hostlib/CEffectProcess.h"

class IPlugProcess : public virtual hostlib::CEffectProcess, public ProcessInterface {
 public:
  struct EditorRect {
    std::int16_t top = 0;
    std::int16_t left = 0;
    std::int16_t bottom = 0;
    std::int16_t right = 0;
  };
  struct EditorOffset {
    std::int16_t x = 0;
    std::int16_t y = 0;
  };

  // Control 1 is the master bypass; parameter i is control i + 2.
  static constexpr int kMasterBypassControl = 1;
  static constexpr int kFirstParamControl = 2;
  static constexpr hostlib::OSType kBypassControlId = hostlib::FourCC("bypa");
  static constexpr hostlib::OSType kParamControlIdBase = 0x206C6420;
  static constexpr const char* kBypassControlName = "Master Bypass\nMastrByp\nMByp\nByp";
  // Host ticks per quarter note.
  static constexpr double kTicksPerQuarterNote = 960000.0;

  explicit IPlugProcess(hostlib::OSType pluginCode);
  ~IPlugProcess() override;

  // ---- ProcessInterface ----
  void PostControlValue(int controlIdx, long value) override;
  long ReadHostControlValue(int controlIdx, long* value) override;
  long ReadHostControlDefault(int controlIdx, long* value) override;
  void SetEditorInterface(IPlugCustomUI* customUI) override;
  void TouchHostControl(int controlIdx) override;
  void ReleaseHostControl(int controlIdx) override;
  void GroupEventHook() override;
  void* CurrentEditorInterface() override { return mReserved; }
  short UseResourceFile() override;
  void RestoreResourceFile(short previous) override;

  // ---- Editor route ----
  // The host's window (a wsys::Window*) opens the editor in it; null closes it.
  void AttachHostPort(void* port);
  // The editor's rectangle; false (and an empty rectangle) while there is no view.
  bool EditorViewRect(EditorRect* rect);
  // The host view that carries the editor (a CNoResourceView); null without a Mac editor.
  void* MakeEditorView();
  long SpareQuery() { return 0; }
  bool ResizeEditor(int w, int h, int mode);
  // The host control of the editor's last clicked parameter; 0 when none (no editor here).
  long ControlIndexAtPoint(int x, int y, long* controlIdx);

  // ---- Library hooks ----
  void RunHostIdle() override;
  void InitEffectControls() override;
  void ApplyHostControlValue(long controlIdx) override;
  void SampleRateChanged() override;
  long StateChunkIdAt(long index, hostlib::OSType* id) override;
  long StateChunkCount(long* n) override;
  long StateChunkSize(hostlib::OSType id, long* size) override;
  long WriteStateChunk(hostlib::OSType id, hostlib::SFicPlugInChunk* chunk) override;
  long ReadStateChunk(hostlib::OSType id, hostlib::SFicPlugInChunk* chunk) override;
  long CompareStateChunk(hostlib::SFicPlugInChunk* chunk, bool* equal) override;

  IPlugBase* GetPlug() const { return mPlug.get(); }
  IPlugRTAS* GetRTASPlug() const { return mPlug.get(); }
  IEditorSeam* GetGraphics() const { return mPlug ? mPlug->GetGUI() : nullptr; }
  void BumpChunkChangeCounter() { IncrementChunkChangeCounter(); }
  int HostBlockSize() const;
  double QueryTempo();
  void QueryTimeSignature(int* num, int* denom);
  int QuerySamplePosition();
  virtual void QueryTransportInfo(ITransportInfo* info) = 0;
  int QueryHostVersion();

  // ---- The library's editor hooks ----
  bool EditorViewRect(short* top, short* left, short* bottom, short* right) override;
  void* MakeHostEditorView() override { return MakeEditorView(); }
  void AttachEditorPort(void* window) override { AttachHostPort(window); }
  void ReportEditorReadouts(hostlib::ReadoutSink sink, void* context) override;
  // A control value's text: its parameter's value text (Master Bypass has none).
  bool FormatControlValueText(long controlIdx, std::int32_t value, char* text, int size) override;
  // ---- The library's preset hooks ----
  void ReportPresets(hostlib::PresetSink sink, void* context) override;
  long ApplyChosenPreset(long index) override;
  // Why the last state read or preset choice failed ("" when it did not).
  const char* RestoreFailureText() override { return mRestoreFailure.c_str(); }
  // What the last state read that was taken left out ("" when it brought everything).
  const char* RestoreNoteText() override { return mRestoreNote.c_str(); }
  long MeasurementRestartCount(const char** lastReason) override;
  long long MeasuredFrameCount(const char** whyNot) override;
  void ReportWrittenFiles(hostlib::FileSink sink, void* context) override;
  long MeasurementBytesNow(void* bytes, long size) override;
  bool PressNamedEditorButton(const char* name) override;

  // The host value of a parameter's current value on its control; false without control.
  bool HostValueForParam(int controlIdx, const IParam& param, std::int32_t* hostValue) const;
  // The parameter value a control's current host value stands for; false without control.
  bool ParamValueFromHostControl(int controlIdx, const IParam& param, double* value) const;
  // The parameter value a host value of a control stands for; false without control.
  bool ParamValueForHostValue(int controlIdx, std::int32_t hostValue, double* value) const;

  hostlib::DirectMidiNode* MidiNode() const { return mMidiNode; }
  hostlib::OSType PluginCode() const { return mPluginCode; }
  // Bytes of storage the process holds for a state between the host's size and write calls.
  std::size_t HeldStateBytes() const { return mPreparedState ? mPreparedState->HeldBytes() : 0; }

 protected:
  // Posts every parameter's value to its host control.
  void PostAllParamValues();
  // Hands every event of the MIDI node's buffers to the plug-in (outside the plug-in mutex).
  void DeliverMidiEvents();

  std::unique_ptr<IPlugCustomUI> mCustomUI;
  // The host route's glue, host view and port; used only with a Mac editor.
  EditorRouteState mEditorRoute;
  std::unique_ptr<IPlugRTAS> mPlug;
  void* mReserved = nullptr;
  hostlib::DirectMidiNode* mMidiNode = nullptr;
  hostlib::OSType mPluginCode = 0;

 private:
  // The plug-in's state prepared for a write into the host's chunk; null when it cannot be
  // written or is too large for a chunk.
  std::unique_ptr<IPlugBase::PreparedState> PrepareChunkState();
  // The state as the size call found it, written by the next write call straight into the
  // host's chunk.
  std::unique_ptr<IPlugBase::PreparedState> mPreparedState;
  std::string mRestoreFailure;
  std::string mRestoreNote;
};
