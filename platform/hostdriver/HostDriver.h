#pragma once
// The host driver: loads a plug-in module (a shared library, or entry points already in the
// process), lists its effect types, places a process for a channel count, sample rate and
// host block size, and drives it as a host does: render blocks, control values and the master
// bypass, transport and MIDI, latency, and the state chunk (count, ID, size, write, read).
// It also is the host whose entry points the module's library resolves by name: executables
// that use it export their symbols (CMake ENABLE_EXPORTS) so that the module finds them.
//
// Threads: Render runs on the caller's audio thread; control changes may come from another
// thread; everything else runs on one main thread.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/hostlib/HostFacing.h"

namespace kvhost {

class HostModule {
 public:
  // dlopen()s the module and fetches its entry points; null with *error set on failure.
  static std::unique_ptr<HostModule> Open(const std::string& path, std::string* error);
  // A module whose entry points are linked into this process.
  static std::unique_ptr<HostModule> FromEntryPoints(NewMachOPlugInFn newFn,
                                                     CloseMachOPlugInFn closeFn,
                                                     std::string* error);
  // Closes the group (CloseMachOPlugIn), then unloads the library. Every instance made from
  // the module must be gone before.
  ~HostModule();
  HostModule(const HostModule&) = delete;
  HostModule& operator=(const HostModule&) = delete;

  hostlib::HostGroup* Group() const { return mGroup; }
  long NumEffectTypes() const { return mGroup ? mGroup->NumEffectTypes() : 0; }
  hostlib::HostEffectType* EffectTypeAt(long i) const {
    return mGroup ? mGroup->EffectTypeAt(i) : nullptr;
  }
  // The first effect type whose stem formats are those of nIn inputs and nOut outputs.
  hostlib::HostEffectType* TypeForChannels(int nIn, int nOut) const;

 private:
  HostModule() = default;
  bool Start(std::string* error);
  void* mLib = nullptr;
  NewMachOPlugInFn mNew = nullptr;
  CloseMachOPlugInFn mClose = nullptr;
  hostlib::HostGroup* mGroup = nullptr;
};

// The host's stem format code for a channel count (the codes the library uses).
std::int32_t StemForChannels(int channels);

struct Transport {
  std::int64_t samplePos = 0;     // advanced by every rendered block while running
  std::int64_t stoppedPos = 0;    // where the transport rests while stopped
  double tempo = 120.0;
  std::int32_t numerator = 4;
  std::int32_t denominator = 4;
  bool running = false;
};

// One recorded control notification of the process.
struct ControlEvent {
  enum Kind { kTouch, kValue, kRelease } kind;
  long controlIdx;
  std::int32_t value;
};

struct InstanceOptions {
  int numChannels = 2;  // inputs = outputs
  double sampleRate = 48000.0;
  int hostBlockSize = 512;  // 0: the host reports none
  int mode = 0;             // the library's mode value (1: no MIDI input)
};

class HostInstance;

// The host's direct MIDI client node of one instance.
class HostMidiNode final : public hostlib::DirectMidiNode {
 public:
  static constexpr int kBuffers = 2;
  static constexpr int kMaxEventsPerBuffer = 256;
  HostMidiNode();

  long SetName(long arg0, const char* name, long arg2, long arg3) override;
  long GetSamplePosition(std::int64_t* pos) override;
  long GetStoppedSamplePosition(std::int64_t* pos) override;
  long GetTempo(double* bpm) override;
  long GetMeter(std::int32_t* numerator, std::int32_t* denominator) override;
  long IsTransportRunning(bool* running) override;
  long SamplesToTicks(std::int64_t samplePos, std::int64_t* ticks) override;
  const hostlib::MidiBufferList* EventBuffers() override;

  // Queues an event for the next block into one of the node's buffers; false when full.
  bool Queue(int buffer, std::int32_t offset, std::uint8_t status, std::uint8_t d1,
             std::uint8_t d2);
  void ClearEvents();

  std::string mName;
  // The transport is advanced by the render thread and read by the plug-in from any thread
  // (its editor's tick asks for the position): every access holds the lock.
  mutable std::mutex mTransportLock;
  Transport mTransport;
  double mSampleRate = 48000.0;
  int mTransportQueries = 0;

 private:
  std::vector<std::uint8_t> mStorage[kBuffers];
  hostlib::MidiEventBuffer mBuffers[kBuffers];
  hostlib::MidiBufferList mList;
};

class HostInstance final : public hostlib::HostCallbacks {
 public:
  // Creates the process of the effect type for the channel count and initialises it (its
  // controls, MIDI node, channels and sample rate); null with *error set on failure.
  static std::unique_ptr<HostInstance> Create(HostModule& module, const InstanceOptions& options,
                                              std::string* error);
  // Creates the process without initialising it (a host that renders first).
  static std::unique_ptr<HostInstance> CreateUninitialized(HostModule& module,
                                                           const InstanceOptions& options,
                                                           std::string* error);
  // Deletes the process (which closes the plug-in and releases the MIDI node).
  ~HostInstance();
  HostInstance(const HostInstance&) = delete;
  HostInstance& operator=(const HostInstance&) = delete;

  long Initialize();
  hostlib::HostProcess* Process() const { return mProcess; }
  hostlib::HostEffectType* Type() const { return mType; }
  const InstanceOptions& Options() const { return mOptions; }

  // Renders planar blocks (one pointer per channel). Queued MIDI goes with this block; the
  // transport position advances while it runs.
  void Render(float** inputs, float** outputs, long nFrames);
  long SetSampleRate(double rate);

  // Controls (1-based, as the host numbers them).
  long NumControls() const;
  hostlib::HostControlInfo ControlInfo(long controlIdx) const;
  // The first line of the control's names.
  std::string ControlName(long controlIdx) const;
  // The control whose (first) name equals name; 0 when none.
  long FindControl(const std::string& name) const;
  std::int32_t ControlValue(long controlIdx) const;
  double ControlPlain(long controlIdx) const;
  // The control's value as text: as the plug-in shows it, else its list item or its plain
  // value.
  std::string ControlText(long controlIdx) const;
  long SetControlValue(long controlIdx, std::int32_t value);
  long SetControlPlain(long controlIdx, double plain);
  // A list item's text, or a plain number; kErrParam when the text is neither.
  long SetControlFromText(long controlIdx, const std::string& text);
  long SetBypass(bool on);
  long Latency() const;

  // The state chunk as the host stores it (header and data).
  long SaveState(std::vector<std::uint8_t>* chunk) const;
  // Hands a stored chunk back (its size field is set to the bytes given); a caller that needs
  // the bytes no more moves them in, so that the hand-over makes no copy.
  long LoadState(std::vector<std::uint8_t> chunk) const;

  // The plug-in's editor in a host window (a wsys::Window of the editor's size): asks the
  // process for the rectangle, makes its view and attaches the window. False (and nothing
  // opened) when the process has no view.
  bool OpenEditor(void* window);
  // Detaches the window; the editor and its controls stay with the plug-in.
  void CloseEditor();
  bool EditorOpen() const { return mEditorWindow != nullptr; }
  // The editor's width and height; false when the process has no view.
  bool EditorSize(int* width, int* height) const;
  // The editor's readouts as it shows them (empty for a plug-in without readouts).
  struct Readout {
    std::string name, caption, text, unit;
    bool shown = true;
  };
  std::vector<Readout> EditorReadouts() const;
  // What the plug-in has measured until now, in its own format (empty when it does not say).
  std::vector<std::uint8_t> MeasurementNow() const;
  // Presses the button of the open editor that the plug-in names so, as a click on it does.
  bool PressEditorButton(const std::string& name);
  // The plug-in's presets (index and name) as its preset menu lists them, and the choice of
  // one before the audio, as that menu makes it.
  struct Preset {
    long index = 0;
    std::string name;
  };
  std::vector<Preset> Presets() const;
  long ChoosePreset(long index);

  HostMidiNode& Midi() { return mMidi; }
  bool MidiRegistered() const { return mMidiRegistered; }
  void SetTransport(const Transport& t) {
    std::lock_guard<std::mutex> lock(mMidi.mTransportLock);
    mMidi.mTransport = t;
  }
  Transport TransportState() const {
    std::lock_guard<std::mutex> lock(mMidi.mTransportLock);
    return mMidi.mTransport;
  }
  // The transport as a user drives it: play starts from where it rests, stop rests where
  // playback reached, locate moves the position (and the resting place) to samplePos.
  void PlayTransport();
  void StopTransport();
  void LocateTransport(std::int64_t samplePos);

  // Control notifications received, in order (main thread).
  std::vector<ControlEvent> mEvents;

  // hostlib::HostCallbacks
  void ControlValuePosted(long controlIdx, std::int32_t value) override;
  void ControlTouched(long controlIdx) override;
  void ControlReleased(long controlIdx) override;

 private:
  friend long HostRegisterMidi(long, hostlib::HostProcess*, hostlib::DirectMidiNode**);
  friend long HostUnregisterMidi(hostlib::DirectMidiNode*);
  HostInstance() = default;

  InstanceOptions mOptions;
  hostlib::HostEffectType* mType = nullptr;
  hostlib::HostProcess* mProcess = nullptr;
  HostMidiNode mMidi;
  void* mEditorWindow = nullptr;
  bool mMidiRegistered = false;
  bool mRecordEvents = true;
};

// Host-wide settings of the entry points the module resolves.
struct HostEntrySettings {
  std::int16_t version = 0x1020;
  // FicRegisterDirectMIDIClient accepts a first argument up to this (0: refuses all).
  long midiAcceptLevel = 7;
};
HostEntrySettings& EntrySettings();
// The first arguments FicRegisterDirectMIDIClient was called with, in order.
std::vector<long> MidiRegistrationCalls();
void ClearMidiRegistrationCalls();
// How often FicSDSDispatchToken was called.
long DispatchCount();

}  // namespace kvhost
