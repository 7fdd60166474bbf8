#pragma once
// IPlugBase: the framework base of the plug-in object. It owns the
// parameters, the preset records, the recursive plug-in mutex, the channel model with its
// double-precision buffers, the latency and its delay line, the host identity and the editor.
//
// Threads: the host adapter runs the block path (Bind*, RunProcessBlock*, CopyInputsToOutputs*)
// on the audio thread while holding mPlugLock; it allocates nothing. Parameter, preset and state
// operations run on the main thread and take mPlugLock where the preset and state operations need it;
// preset-file operations do their file work outside the mutex and hold it while they read or
// set parameter values.
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "framework/plug/HostTable.h"
#include "framework/plug/IByteBuffer.h"
#include "framework/plug/IEditorSeam.h"
#include "framework/plug/IParam.h"
#include "framework/plug/IPlugStructs.h"
#include "framework/plug/IPreset.h"

class TiXmlDocument;

// The delay line of the bypassed path: mNumIn rings of mLength samples,
// channel after channel, with one write position.
class LatencyDelayLine {
 public:
  // Frames of storage every delay line keeps from its creation, so that the latencies this
  // system reports (127 frames) never allocate when they change inside a block.
  static constexpr int kDefaultReserveFrames = 4096;

  LatencyDelayLine(int nIn, int nOut, int length);

  // mLength := n (0 for a negative n), every sample zero, write position 0. Allocates only when
  // n frames of every input do not fit the storage reserved so far (storage only ever grows).
  void SetLength(int n);
  // Keeps storage for `frames` frames of every input (call outside the block path).
  void Reserve(int frames);
  bool HoldsSamples() const { return !mBuffer.empty(); }
  // With outputs: outputs[c][f] := the delayed sample, then the ring takes inputs[c][f];
  // without outputs (null): the write only. Channels c below both mNumIn and mNumOut.
  void ProcessBlock(double** inputs, double** outputs, int nFrames);

  std::vector<double> mBuffer;
  int mWritePos = 0;
  int mNumIn = 0;
  int mNumOut = 0;
  int mLength = 0;
};

struct InputChannelRec {
  bool mConnected = false;
  double** mDest = nullptr;  // its entry in mInputPtrs
  std::vector<double> mScratchBuf;
};

struct OutputChannelRec {
  bool mConnected = false;
  double** mSrc = nullptr;  // its entry in mOutputPtrs
  float* mDest = nullptr;   // the host's output buffer of the current block; null outside one
  std::vector<double> mScratchBuf;
};

class IPlugBase {
 public:
  static constexpr int kMaxNameChars = 127;
  // Channel counts read from the channel-I/O text are capped at this many.
  static constexpr int kMaxChannels = 1024;
  // The unset marker of the named preset makers.
  static constexpr double kUnsetParamValue = 9.999e-8;

  IPlugBase(int nParams, const char* channelIOStr, int nPresets, const char* effectName,
            const char* productName, const char* mfrName, int versionPacked, int uniqueID,
            int mfrID, int latency, bool flag1 = false, bool flag2 = false, bool flag3 = false,
            int api = kvplug::kAPIRTAS);
  virtual ~IPlugBase();
  IPlugBase(const IPlugBase&) = delete;
  IPlugBase& operator=(const IPlugBase&) = delete;

  // ---- Virtual operations ----
  virtual void Reset();
  virtual void HandleParamChange(int paramIdx);
  virtual void SpareHook4() {}
  // Asked with 4 before the value form is written, 2 before its values are applied, 3 before
  // XML text is written, 1 before XML values are applied.
  virtual bool AllowsParamStateOp(int /*op*/) { return true; }
  virtual void ProcessAudioBlock(double** inputs, double** outputs, int nFrames);
  virtual void OnEditorOpened() {}
  virtual void OnEditorClosed() {}
  virtual void OnHostIdle() {}
  virtual void OnEditorIdle() {}
  virtual void OnIdleThreadTick() {}
  virtual void OnTransportStateChange(bool started);
  virtual void HandleMidiEvent(IMidiEvent* event) { SendMidiEvent(event); }
  virtual void SpareHook14() {}
  virtual int SpareQuery15(int, bool* out) {
    if (out) *out = false;
    return 0;
  }
  // XML preset text. values holds one plain value per parameter (fewer: false).
  virtual bool SerializePresetParam2XMLString(std::span<const double> values, IByteBuffer* chunk,
                                              const char* presetName);
  virtual bool SerializeParams2XMLString(IByteBuffer* chunk);
  virtual int UnSerializeXMLString2Params(IByteBuffer* chunk, int startPos, bool presetParamsOnly);
  virtual bool SaveState(IByteBuffer* chunk) { return SerializeParams(chunk); }
  virtual int LoadState(IByteBuffer* chunk, int startPos) {
    return UnserializeParams(chunk, startPos, false);
  }
  virtual int UnserializeStateFlag(IByteBuffer* chunk, int startPos, bool presetParamsOnly) {
    return UnserializeParams(chunk, startPos, presetParamsOnly);
  }
  // Compares the current values with the value form held in data (nBytes bytes), from the
  // double at index start. False in XML state, and when the data is too short.
  virtual bool CompareParamValues(const void* data, int nBytes, int start);

  // A state save in two steps, for a host that asks for the state's size before it hands over
  // the memory to hold it: PrepareState fixes the state as it is now and knows its size, and
  // WriteTo then writes it into the host's memory, so that no second copy of a large state is
  // made in between. What SaveState would append, byte for byte.
  class PreparedState {
   public:
    virtual ~PreparedState() = default;
    // The state's length in bytes.
    virtual int Size() const = 0;
    // Writes the Size() bytes of the state at dst.
    virtual void WriteTo(std::uint8_t* dst) const = 0;
    // Bytes of memory the prepared state holds until it is written.
    virtual std::size_t HeldBytes() const = 0;
  };
  // The state as it is now, ready to be written; null when it cannot be written (SaveState
  // false). This one holds what SaveState wrote; a plug-in with a large state gives one that
  // writes it only in WriteTo.
  virtual std::unique_ptr<PreparedState> PrepareState();
  virtual int SpareQuery23() { return 0; }
  virtual void RebuildGUI(int /*mode*/) {}
  virtual void OnGUIReset() {}
  virtual int SpareQuery26() { return 0; }
  // Hands every readout the plug-in's editor shows to sink (name, caption, text, unit, shown);
  // a plug-in without readouts reports none. Main thread.
  using ReadoutSink = void (*)(void* context, const char* name, const char* caption,
                               const char* text, const char* unit, bool shown);
  virtual void ReportReadouts(ReadoutSink /*sink*/, void* /*context*/) {}
  // How many times the plug-in started what it measures anew since its construction, and why
  // the last time, in a few words (a string that lives as long as the plug-in). A plug-in that
  // measures nothing reports 0 and "". Any thread.
  virtual long MeasurementRestarts(const char** lastReason) {
    if (lastReason) *lastReason = "";
    return 0;
  }
  // The frames of audio the plug-in measured since its construction, and why it does not
  // measure now, in a few words (a string literal; "" while it measures). A plug-in that
  // measures nothing reports -1 and "". Any thread.
  virtual long long MeasuredFrames(const char** whyNot) {
    if (whyNot) *whyNot = "";
    return -1;
  }
  // Hands every file the plug-in wrote on its own since the last call (what it holds, its
  // path) to sink, once those it has begun are written; a plug-in that writes none reports
  // none. Main thread.
  using FileSink = void (*)(void* context, const char* what, const char* path);
  virtual void ReportWrittenFiles(FileSink /*sink*/, void* /*context*/) {}
  // What the plug-in has measured until now, in its own format, into at most `size` bytes;
  // the bytes written (0: it measures nothing). Main thread.
  virtual long MeasurementNow(void* /*bytes*/, long /*size*/) { return 0; }
  // Presses the button of its open editor that the plug-in names so, as a click on it does;
  // false without an open editor or such a button. Main thread.
  virtual bool PressEditorButton(const char* /*name*/) { return false; }
  virtual void OnProcessAttached(ProcessInterface* /*process*/) {}
  virtual void SpareHook28() {}
  virtual double SpareQuery29() { return 0.0; }
  virtual void SetParameterFromGUI(int idx, double normalized);
  virtual void SetParameterFromGUI1(int idx, double value, bool isNormalized);
  virtual void NotifyHostTouchParam(int idx) = 0;
  virtual void NotifyHostParamValue(int idx, double normalized) = 0;
  virtual void NotifyHostReleaseParam(int idx) = 0;
  virtual void NotifyHostAllParams() = 0;
  virtual int SpareQuery36() { return 0; }
  virtual int QuerySamplePosition() = 0;
  virtual double QueryTempo() = 0;
  virtual void QueryTimeSignature(int* num, int* denom) = 0;
  virtual void QueryTransportInfo(ITransportInfo* info) = 0;
  virtual int QueryHostId() { return mHostId; }
  virtual int PluginApiId() { return mAPI; }
  virtual bool ResizeEditor(int w, int h, int mode) = 0;
  // Preset files. Paths are folder + fileName + ext; an empty folder is refused.
  virtual bool SavePresetFile(const std::string& vendor, const std::string& name,
                              const std::string& version, std::string* folder,
                              const std::string& fileName, const std::string& ext,
                              std::string* presetName, bool presetParamsOnly, bool withData,
                              const std::string& data);
  virtual bool CheckPresetFile(const std::string& vendor, const std::string& name,
                               const std::string& version, const std::string& folder,
                               const std::string& fileName, const std::string& ext);
  virtual bool LoadPresetFile(const std::string& vendor, const std::string& name,
                              const std::string& version, const std::string& folder,
                              const std::string& fileName, const std::string& ext,
                              std::string* presetNameOut, bool presetParamsOnly, bool withData,
                              std::string* dataOut);
  virtual bool LoadPresetFileToPreset(const std::string& vendor, const std::string& name,
                                      const std::string& version, IPreset* preset,
                                      const std::string& folder, const std::string& fileName,
                                      const std::string& ext, bool presetParamsOnly);
  // The preset menu's load of a user preset file into the working preset (preset 0): the
  // file is read and checked (readable, a preset text, this vendor and product) before
  // anything changes; then preset 0's settings are applied, the file's preset parameters set
  // over them, stored in preset 0 under the file's preset name and applied. False, with
  // nothing changed and a sentence for the user in *failure, when the check fails.
  bool LoadPresetFileIntoWorkingPreset(const std::string& folder, const std::string& fileName,
                                       const std::string& ext, std::string* failure);
  // The preset menu's choice of preset idx: its settings and name are copied into the working
  // preset (preset 0), which is applied with the preset parameters only and keeps that name;
  // the host then hears every parameter's value. False for an index outside the list or a
  // preset that does not apply; idx 0 applies the working preset itself.
  bool ApplyPresetAsWorkingPreset(int idx);
  // The same for a record outside the list (the factory default): null or an empty record
  // changes nothing (false).
  bool ApplyPresetRecordAsWorkingPreset(const IPreset* chosen);
  virtual void SpareHook48() {}
  // Takes ownership of the editor (null is ignored; a different editor replaces and deletes
  // the one bound before).
  virtual void BindEditor(IEditorSeam* editor);
  virtual void SetLatencySamples(int samples);
  virtual bool SendMidiEvent(IMidiEvent* event) = 0;
  virtual int SpareQuery52() { return 0; }
  // Preset makers. Each returns whether the preset was made; a failing call
  // changes no record. values holds one value per parameter in index order; pairs name
  // parameters by index (an index outside the list makes the call fail).
  virtual bool MakePreset(const char* name, std::span<const double> values);
  virtual bool MakePresetFromNamedParams(const char* name, std::span<const IParamValue> pairs);
  virtual bool MakeDefaultPreset(const char* name);
  virtual bool SetPresetFromNamedParams(int presetIdx, const char* name,
                                        std::span<const IParamValue> pairs);
  virtual bool FillPresetFromNamedParams(IPreset* preset, const char* name,
                                         std::span<const IParamValue> pairs);
  virtual bool MakeDefaultPresetInto(IPreset* preset, const char* name);
  virtual bool AddPresetFromNamedParams(const char* name, std::span<const IParamValue> pairs);
  virtual void RefreshParamControls();
  virtual void NotifyStateChanged() {}
  virtual void OnPresetRestored() {}
  virtual void ChangeBlockSize(int blockSize);

  // ---- Channels (host adapter) ----
  int NInChannels() const { return static_cast<int>(mInputChannels.size()); }
  int NOutChannels() const { return static_cast<int>(mOutputChannels.size()); }
  void ConnectInputChannels(int start, int count, bool connected);
  void ConnectOutputChannels(int start, int count, bool connected);
  bool IsInputConnected(int ch) const;
  bool IsOutputConnected(int ch) const;
  // Converts nFrames floats of each connected input from start (the next host pointer for
  // each) into its scratch buffer. nFrames is cut to the block size.
  void BindInputBuffers(int start, int count, float** inputs, int nFrames);
  void BindOutputBuffers(int start, int count, float** outputs);
  void ClearScratchBuffers();
  // Creates the delay line of the bypassed path (the host adapter's constructor).
  void CreateLatencyDelayLine(int nIn, int nOut, int latency);
  // Keeps delay storage for latencies up to maxLatency (outside the block path).
  void ReserveLatencySamples(int maxLatency);

  // ---- Sample rate, block size, latency ----
  void SetSampleRate(double sampleRate) { mHostSampleRate = sampleRate; }
  double GetSampleRate() const { return mHostSampleRate; }
  int GetBlockSize() const { return mHostBlockSize; }
  int GetLatency() const { return mHostLatency; }

  // ---- Block path (under the host adapter's hold of mPlugLock) ----
  void RunProcessBlock(int nFrames);
  void CopyInputsToOutputs(int nFrames);
  void RunProcessBlockFloat(int nFrames);
  void CopyInputsToOutputsFloat(int nFrames);

  // ---- Parameters and presets ----
  int NParams() const { return static_cast<int>(mParams.size()); }
  IParam* GetParam(int idx) const {
    return idx >= 0 && idx < NParams() ? mParams[static_cast<std::size_t>(idx)].get() : nullptr;
  }
  int NPresets() const { return static_cast<int>(mPresets.size()); }
  IPreset* GetPreset(int idx) const {
    return idx >= 0 && idx < NPresets() ? mPresets[static_cast<std::size_t>(idx)].get() : nullptr;
  }
  IPreset* NextEmptyPreset() const;
  const char* PresetNameAt(int idx) const;
  void SetPresetName(int idx, const char* name);
  void DropEmptyPresets();
  bool ApplyPreset(int idx, bool presetParamsOnly);
  void ModifyCurrentPreset(const char* newName);
  // What the last state restore (LoadState or UnserializeStateFlag, also through ApplyPreset)
  // did: accepted, or refused with nothing changed and a one-line reason; an accepted one that
  // did not bring all it holds says what it left in a one-line note. The position a reader
  // returns cannot tell this: some refusals return a position inside the chunk, and a state
  // cut inside its history is accepted with -1.
  struct RestoreOutcome {
    bool accepted = false;
    std::string reason;  // empty when accepted
    std::string note;    // empty when refused, or when everything was restored
  };
  const RestoreOutcome& LastRestore() const { return mLastRestore; }
  // Records what a state restore did; every state reader calls it once it has decided. The
  // text is the reason of a refusal, or the note of an accepted restore.
  void NoteRestore(bool accepted, std::string text);
  bool SerializeParams(IByteBuffer* chunk);
  int UnserializeParams(IByteBuffer* chunk, int startPos, bool presetParamsOnly);
  void NotifyHostAllParamValues();

  // ---- Host identity ----
  void SetHost(const char* hostName, int version);
  void HostNameText(std::string* out);
  const char* PluginApiText() { return kvplug::ApiText(PluginApiId()); }
  // The architecture this module was built for.
  static constexpr const char* ArchitectureText() {
#if defined(__x86_64__) || defined(_M_X64)
    return "x64";
#elif defined(__aarch64__) || defined(_M_ARM64)
    return "arm64";
#elif defined(__i386__) || defined(_M_IX86)
    return "x32";
#else
    return "unknown";
#endif
  }

  IEditorSeam* GetGUI() const { return mGraphics.get(); }

  // ---- Members ----
  std::vector<IOConfig> mIOConfigs;
  std::recursive_mutex mPlugLock;
  std::string mEffectName;
  std::string mProductName;
  std::string mMfrName;
  int mUniqueID = 0;
  int mMfrID = 0;
  int mVersion = 0;
  int mAPI = kvplug::kAPIRTAS;
  int mHostId = -1;
  int mHostVersion = 0;
  bool mStateIsXML = false;
  std::string mVendor;
  std::string mPluginName;
  std::string mPluginVersion;
  bool mBypassed = false;
  int mCurrentPresetIdx = 0;
  double mHostSampleRate = 44100.0;
  int mHostBlockSize = 0;
  int mHostLatency = 0;
  std::unique_ptr<LatencyDelayLine> mLatencyDelay;
  std::unique_ptr<IEditorSeam> mGraphics;
  std::vector<std::unique_ptr<IParam>> mParams;
  std::vector<std::unique_ptr<IPreset>> mPresets;
  std::vector<double*> mInputPtrs;
  std::vector<double*> mOutputPtrs;
  std::vector<InputChannelRec> mInputChannels;
  std::vector<OutputChannelRec> mOutputChannels;

 protected:
  // A parameter section read from a chunk but not applied yet.
  struct ParamSection {
    bool xml = false;
    bool rename = false;     // the XML text names the working preset (preset 0)
    std::string presetName;
    std::vector<IParamValue> values;  // the values to set, filtered by presetParamsOnly
  };
  // Reads the parameter section at startPos as UnserializeParams would, changing nothing:
  // the position after it; 0 for an XML text that is refused; -1 when the value form ends
  // early; with a one-line reason in *why (may be null) when it is not read whole. A state
  // reader that must apply all or nothing reads first, then applies. It reads only what the
  // main thread alone sets (the parameters' names and preset flags, the product's names), so
  // it takes no lock: a state restore reads its chunk before it takes the plug-in mutex.
  int ReadParamSection(IByteBuffer* chunk, int startPos, bool presetParamsOnly, ParamSection* out,
                       std::string* why = nullptr);
  // Sets what ReadParamSection read (as UnserializeParams does: the preset name, the values,
  // then the parameter-change handler for every parameter).
  void ApplyParamSection(const ParamSection& section);
  // The validated content of a preset document.
  struct PresetTextContent {
    std::string presetName;
    bool hasData = false;
    std::string data;
    std::vector<IParamValue> values;  // matched parameters in document order
  };
  // Checks a parsed document against the reading rules for the given vendor and
  // product and collects the values it names (all of them, or those in presets when
  // presetParamsOnly). emptyNameMatches: a "Param" with an empty name matches a parameter
  // whose name is empty (the import into a record) instead of being skipped.
  // False with a one-line reason in *why (may be null) when the document is refused.
  bool ReadPresetDocument(const TiXmlDocument& doc, const std::string& vendor,
                          const std::string& product, bool presetParamsOnly, bool emptyNameMatches,
                          PresetTextContent* out, std::string* why = nullptr) const;
  // The XML preset document of the given values.
  void BuildPresetDocument(TiXmlDocument* doc, const std::string& vendor,
                           const std::string& product, const std::string& version,
                           const std::string* data, const char* presetName,
                           std::span<const double> values, bool presetParamsOnly) const;
  // Writes values into a chunk in the current parameter-section form.
  bool WritePresetValues(std::span<const double> values, IByteBuffer* chunk, const char* name);
  int ReadXmlParamSection(IByteBuffer* chunk, int startPos, bool presetParamsOnly,
                          ParamSection* out, std::string* why);
  // The chunk every preset maker and the preset file import write into a record: here the
  // parameter section alone; a plug-in whose state wraps that section in a layout of its own
  // writes the same layout, so that its state reader reads its presets too.
  virtual bool WritePresetChunk(std::span<const double> values, IByteBuffer* chunk,
                                const char* name) {
    return WritePresetValues(values, chunk, name);
  }
  // The makers' common part: builds into a temporary and swaps it into target on success.
  bool FillPresetRecord(IPreset* target, const char* name, std::span<const double> values);
  // values := the current values, then the given pairs; false for a pair naming no parameter.
  bool ValuesFromPairs(std::span<const IParamValue> pairs, std::vector<double>* values) const;
  std::vector<double> DefaultValues() const;
  std::vector<double> CurrentValues();

 private:
  RestoreOutcome mLastRestore;
  int BlockFrames(int nFrames) const;
  void FloatStep(int nFrames);
  void PointChannelsAtScratch();
};
