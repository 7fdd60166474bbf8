#pragma once
// The boundary between a host and a plug-in module of the host's plug-in library: the records
// whose byte layout is fixed, the error codes, the host-facing faces of the group, the effect
// types and the process objects (all calls through virtual functions, so that a host reaches
// the module's code only through the two module entry points and the objects they hand out),
// the host-implemented objects (control callbacks, the direct MIDI node), and the names and
// signatures of the host entry points that the library resolves by name.
//
// Header only: hosts include it without linking the library.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/hostlib/FourCC.h"

namespace hostlib {

// ---- Error codes ----
constexpr long kNoErr = 0;
// Wrong chunk ID, chunk index or control index; a chunk that cannot hold what it must.
constexpr long kErrBadIndex = -7157;
constexpr long kErrChunk = -7157;
// The module could not make its group.
constexpr long kErrModuleLoad = -7003;
// Any other refused request (null argument, object not set up).
constexpr long kErrParam = -7001;

// ---- Host control values ----
// Every control value crosses the boundary as a 32-bit number in [0, kControlMax]; each
// control kind maps its own values onto that range (CPluginControl.h).
constexpr std::int32_t kControlMax = 0x7FFFFFFF;

enum ControlKind : std::int32_t {
  kControlOnOff = 1,
  kControlList = 2,
  kControlDiscrete = 3,
  kControlContinuous = 4,
  kControlLinear = 5,
};

struct HostControlInfo {
  std::int32_t kind = 0;
  OSType id = 0;
  const char* name = "";   // long to short names separated by '\n'; owned by the module
  std::int32_t numItems = 0;  // list and on/off controls: their items
  double minValue = 0.0;      // discrete: the lowest index; continuous: the lowest value
  double maxValue = 0.0;
  double step = 0.0;          // continuous controls
  std::int32_t defaultValue = 0;  // host value
  bool automatable = false;
};

// ---- State chunk (SFicPlugInChunk) ----
// Byte layout, native byte order: 0 int32 total size; 4..19 host fields; 20 uint32 chunk ID;
// 24..55 host fields; 56.. the state data. The host allocates the chunk and, before asking
// for it to be written, stores in the size field the number of bytes it allocated; the write
// replaces that with the size it filled.
struct SFicPlugInChunk {
  std::int32_t mSize;
  std::uint8_t mHostFieldsA[16];
  std::uint32_t mChunkID;
  std::uint8_t mHostFieldsB[32];
  // The state data follows the header.
};
constexpr int kChunkHeaderSize = 56;
constexpr int kChunkSizeOffset = 0;
constexpr int kChunkIdOffset = 20;
static_assert(sizeof(SFicPlugInChunk) == kChunkHeaderSize);
static_assert(offsetof(SFicPlugInChunk, mChunkID) == kChunkIdOffset);

// Field access by byte offset (the chunk is a byte block of the host's).
inline std::int32_t ChunkSizeField(const void* chunk) {
  std::int32_t v;
  std::memcpy(&v, static_cast<const std::uint8_t*>(chunk) + kChunkSizeOffset, sizeof v);
  return v;
}
inline void SetChunkSizeField(void* chunk, std::int32_t v) {
  std::memcpy(static_cast<std::uint8_t*>(chunk) + kChunkSizeOffset, &v, sizeof v);
}
inline OSType ChunkIdField(const void* chunk) {
  OSType v;
  std::memcpy(&v, static_cast<const std::uint8_t*>(chunk) + kChunkIdOffset, sizeof v);
  return v;
}
inline void SetChunkIdField(void* chunk, OSType v) {
  std::memcpy(static_cast<std::uint8_t*>(chunk) + kChunkIdOffset, &v, sizeof v);
}
inline std::uint8_t* ChunkData(void* chunk) {
  return static_cast<std::uint8_t*>(chunk) + kChunkHeaderSize;
}
inline const std::uint8_t* ChunkData(const void* chunk) {
  return static_cast<const std::uint8_t*>(chunk) + kChunkHeaderSize;
}

// ---- Direct MIDI input ----
// An event is 16 bytes: 0..3 int32 sample offset in the block, 8 status, 9 data1, 10 data2.
constexpr int kMidiEventBytes = 16;
constexpr int kMidiOffsetByte = 0;
constexpr int kMidiStatusByte = 8;
constexpr int kMidiData1Byte = 9;
constexpr int kMidiData2Byte = 10;
// Buffers a node's list holds at most (a count beyond it is read as this many).
constexpr int kMaxMidiBuffers = 16;

struct MidiEventBuffer {
  std::int32_t mCount;          // events in mEvents
  const std::uint8_t* mEvents;  // mCount records of kMidiEventBytes bytes
};
struct MidiBufferList {
  std::int32_t mCount;  // buffers in mBuffers
  const MidiEventBuffer* mBuffers[kMaxMidiBuffers];
};

// The host's direct MIDI client node: the plug-in's MIDI input, and the source of transport
// information. Implemented by the host. Results are kNoErr or an error code.
class DirectMidiNode {
 public:
  virtual long SetName(long arg0, const char* name, long arg2, long arg3) = 0;
  // The sample position while the transport runs (the first position query).
  virtual long GetSamplePosition(std::int64_t* pos) = 0;
  // The position the transport rests at while stopped (the second position query).
  virtual long GetStoppedSamplePosition(std::int64_t* pos) = 0;
  virtual long GetTempo(double* bpm) = 0;
  virtual long GetMeter(std::int32_t* numerator, std::int32_t* denominator) = 0;
  virtual long IsTransportRunning(bool* running) = 0;
  // Converts a sample position into the host's ticks (960000 per quarter note).
  virtual long SamplesToTicks(std::int64_t samplePos, std::int64_t* ticks) = 0;
  // The event buffers of the block about to be rendered (null: none).
  virtual const MidiBufferList* EventBuffers() = 0;

 protected:
  ~DirectMidiNode() = default;
};

// What a process tells its host about its controls. Implemented by the host.
class HostCallbacks {
 public:
  virtual void ControlValuePosted(long controlIdx, std::int32_t value) = 0;
  virtual void ControlTouched(long controlIdx) = 0;
  virtual void ControlReleased(long controlIdx) = 0;

 protected:
  ~HostCallbacks() = default;
};

// ---- Host-facing faces of the module's objects ----

// How a host places a process: channel counts, sample rate, its block size (0: none given)
// and the library's mode value (1: a process that gets no MIDI input).
struct ProcessSetup {
  std::int32_t numInputs = 1;
  std::int32_t numOutputs = 1;
  double sampleRate = 48000.0;
  std::int32_t hostBlockSize = 0;
  std::int32_t mode = 0;
};

// One readout of the editor as it shows it: name (stable key), caption, value text, unit text,
// and whether it is shown.
using ReadoutSink = void (*)(void* context, const char* name, const char* caption,
                             const char* text, const char* unit, bool shown);
// One preset of the plug-in's own preset list: its index and name.
using PresetSink = void (*)(void* context, long index, const char* name);
// One file a plug-in wrote on its own: what it holds, in a few words, and its path.
using FileSink = void (*)(void* context, const char* what, const char* path);

class HostProcess {
 public:
  virtual ~HostProcess() = default;

  virtual void SetHostCallbacks(HostCallbacks* callbacks) = 0;
  // Sets up the controls and the instance (once, after creation).
  virtual long Initialize() = 0;
  virtual void Idle() = 0;
  virtual long SetSampleRate(double rate) = 0;

  // Controls are numbered from 1.
  virtual long NumControls() = 0;
  virtual long GetControlInfo(long controlIdx, HostControlInfo* info) = 0;
  virtual const char* ControlItemText(long controlIdx, long item) = 0;
  // The text the plug-in shows for a host value of a control, at most size - 1 characters
  // into text: its list item, a number at the precision the plug-in gives it, or a word the
  // plug-in shows for that value. False when the process has none for the control. The
  // stand-in offers it so that a host shows a value as the plug-in does.
  virtual bool ControlValueText(long controlIdx, std::int32_t value, char* text, int size) = 0;
  virtual long GetControlValue(long controlIdx, std::int32_t* value) = 0;
  // A host change of a control (automation, the host's own control surface).
  virtual long SetControlValue(long controlIdx, std::int32_t value) = 0;
  // The control's host value for a plain value (a list item index, a discrete index, a
  // continuous value) and back.
  virtual long ControlValueForPlain(long controlIdx, double plain, std::int32_t* value) = 0;
  virtual long ControlPlainForValue(long controlIdx, std::int32_t value, double* plain) = 0;
  virtual long IsControlAutomatable(long controlIdx, std::int16_t* result) = 0;
  virtual long MasterBypassControl() = 0;
  virtual long SetMasterBypass(bool on) = 0;

  virtual void Render(float** inputs, float** outputs, long nFrames) = 0;
  virtual long GetLatency(long* samples) = 0;

  virtual long ChunkCount(long* n) = 0;
  virtual long ChunkIdAt(long index, OSType* id) = 0;
  virtual long ChunkSize(OSType id, long* size) = 0;
  virtual long GetChunk(OSType id, SFicPlugInChunk* chunk) = 0;
  virtual long SetChunk(OSType id, SFicPlugInChunk* chunk) = 0;
  virtual long CompareChunk(SFicPlugInChunk* chunk, bool* equal) = 0;
  virtual long ChunkChangeCounter() = 0;

  virtual long ConnectSideChain(bool connected) = 0;

  // The editor in a host window: its rectangle (top, left, bottom, right; false when the
  // process has no view), the host view that carries it (null when it has none), and the
  // host's window it opens in (a wsys::Window*; null closes it).
  virtual bool GetViewRect(short* top, short* left, short* bottom, short* right) = 0;
  virtual void* CreateEditorView() = 0;
  virtual void SetViewPort(void* window) = 0;
  // Every readout the editor shows, in the editor's order (none without readouts). The real
  // library has no such call; our stand-in offers it to hosts that report measurements.
  virtual void ListEditorReadouts(ReadoutSink sink, void* context) = 0;
  // The plug-in's presets as its preset menu lists them, and the choice of one, applied as
  // that menu applies it (kErrBadIndex for an index outside the list). The real library has no
  // such calls either; the stand-in offers them to hosts that choose presets from outside.
  virtual void ListPresets(PresetSink sink, void* context) = 0;
  virtual long ChoosePreset(long index) = 0;
  // Why the last SetChunk or ChoosePreset failed, in one line ("" when it did not fail or the
  // process does not say). The real library has no such call; the stand-in offers it so that
  // a host can tell the user what a refused restore did.
  virtual const char* LastRestoreFailure() = 0;
  // What the last SetChunk that was taken left out, in one line ("" when it brought the whole
  // state, failed, or the process does not say): a history that was not restored, or the
  // records restored of a state cut inside its history. The real library has no such call
  // either; the stand-in offers it so that a host can tell the user what a restore brought.
  virtual const char* LastRestoreNote() = 0;
  // How many times the plug-in started its measurement anew since the process was created,
  // and why the last time, in a few words ("" and 0 when it measures nothing or does not
  // say). The real library has no such call; the stand-in offers it so that a host can tell
  // which part of its audio the readings cover.
  virtual long MeasurementRestarts(const char** lastReason) = 0;
  // The frames of audio the plug-in measured since the process was created, and why it does
  // not measure now, in a few words ("" while it does); -1 and "" when it measures nothing or
  // does not say. The real library has no such call either; the stand-in offers it so that a
  // host can tell which stretches of its audio went unmeasured.
  virtual long long MeasuredFrames(const char** whyNot) = 0;
  // Every file the plug-in wrote on its own (not at a dialog's answer) since the last call,
  // oldest first, once those it has begun are written. The real library has no such call
  // either; the stand-in offers it so that a host can name the files a run left.
  virtual void ListWrittenFiles(FileSink sink, void* context) = 0;
  // What the plug-in has measured until now, in its own format, into at most `size` bytes;
  // the bytes written, 0 when it measures nothing or does not say (the meter gives one record
  // of its history's format, as it would take one now). The real library has no such call
  // either; the stand-in offers it so that a host can report a measurement where the audio
  // ends, between two history records.
  virtual long MeasurementNow(void* bytes, long size) = 0;
  // Presses the button of the plug-in's open editor that the plug-in names so (the meter's
  // "CSV export" and "Log export"), as a click on it does; false when no editor is open or
  // it has no such button. The real library has no such call either; the stand-in offers it so
  // that a host can run a plug-in's own command for its user without knowing where the
  // button lies in whatever layout the editor shows.
  virtual bool PressEditorButton(const char* name) = 0;
};

class HostEffectType {
 public:
  virtual OSType TypeCode() const = 0;
  virtual OSType PlugInCode() const = 0;
  virtual std::int32_t CategoryBits() const = 0;
  virtual const char* Name() const = 0;
  virtual std::int32_t Option() const = 0;
  virtual std::int32_t InputStem() const = 0;
  virtual std::int32_t OutputStem() const = 0;
  virtual std::int32_t SideChainStem() const = 0;
  virtual bool HasCapability(std::int32_t selector) const = 0;
  virtual long NumCapabilities() const = 0;
  virtual std::int32_t CapabilityAt(long i) const = 0;
  // The answer to a host capability query (32: the type's option; others 0).
  virtual std::int32_t QueryCapability(std::int32_t query) const = 0;
  // A new process for one track instance; null when the type has no process creator or it
  // failed. The host owns it and deletes it.
  virtual HostProcess* CreateProcess(const ProcessSetup& setup) = 0;

 protected:
  ~HostEffectType() = default;
};

class HostGroup {
 public:
  virtual const char* MakerName() const = 0;
  virtual OSType MakerCode() const = 0;
  virtual const char* ProductName() const = 0;
  virtual std::int32_t ProductNumber() const = 0;
  virtual bool HasCapability(std::int32_t selector) const = 0;
  virtual long NumEffectTypes() const = 0;
  virtual HostEffectType* EffectTypeAt(long i) = 0;
  virtual bool HasViewClass(const char* className) const = 0;

 protected:
  ~HostGroup() = default;
};

// Stem format codes of the library, by channel count.
constexpr std::int32_t kStemNone = -1;

}  // namespace hostlib

// ---- Module entry points (exported by every plug-in module) ----
extern "C" {
typedef long (*NewMachOPlugInFn)(hostlib::HostGroup** group);
typedef long (*CloseMachOPlugInFn)(hostlib::HostGroup* group);
}
constexpr const char* kNewMachOPlugInName = "NewMachOPlugIn";
constexpr const char* kCloseMachOPlugInName = "CloseMachOPlugIn";

// ---- Host entry points (exported by the host, resolved by name) ----
extern "C" {
// Registers a direct MIDI client for the process; 0 and *node set on success.
typedef long (*FicRegisterDirectMIDIClientFn)(long which, hostlib::HostProcess* process,
                                               void* client, hostlib::DirectMidiNode** node);
typedef long (*FicUnRegisterDirectMIDIClientFn)(hostlib::DirectMidiNode* node);
// The host's version as a 16-bit value (0x1020: 10.2).
typedef std::int16_t (*FicGetVersionFn)();
// Dispatches a host token; token kDispatchRenewWindow renews the plug-in's window after its
// size changed (data: the process).
typedef long (*FicSDSDispatchTokenFn)(long token, void* data);
}
constexpr const char* kFicRegisterDirectMIDIClientName = "FicRegisterDirectMIDIClient";
constexpr const char* kFicUnRegisterDirectMIDIClientName = "FicUnRegisterDirectMIDIClient";
constexpr const char* kFicGetVersionName = "FicGetVersion";
constexpr const char* kFicSDSDispatchTokenName = "FicSDSDispatchToken";
constexpr long kDispatchRenewWindow = 1;
