// The host driver: module loading, process placement and the host's side of every call.
#include "platform/hostdriver/HostDriver.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/files/RegularFile.h"

namespace kvhost {

// ---------------------------------------------------------------------------------------------
// Module

std::unique_ptr<HostModule> HostModule::Open(const std::string& path, std::string* error) {
  // Gives the messages somewhere to go when the caller passes no error string, so the paths below
  // can write to *error without testing it.
  std::string dummy;
  if (!error) error = &dummy;
  // The loader opens a FIFO in the module's place blocking, and would wait for a writer: only
  // a regular file is handed to it. (A name without a slash is searched for on the library
  // path, not opened where it stands.)
  if (path.find('/') != std::string::npos) {
    std::string refused;
    // The descriptor serves only as the check. The loader opens the path again by name, so it is
    // closed before dlopen.
    const int fd = kvfiles::OpenRegularFile(path, "module", &refused);
    struct stat st {};
    // A file that is not there is left to the loader, which says so in its own words.
    if (fd < 0 && stat(path.c_str(), &st) == 0) {
      *error = refused;
      // Reached only when the open failed although stat finds something at the path, for example a
      // FIFO or a file that may not be read.
      return nullptr;
    }
    if (fd >= 0) close(fd);
  }
  // RTLD_NOW resolves the module's function symbols here, so a host entry point the executable
  // does not export makes the load fail with a message instead of ending the process at the first
  // call. RTLD_LOCAL keeps the module's own symbols out of the lookups of libraries loaded later.
  void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    // dlerror may return null, and appending a null pointer to a string is undefined, hence the
    // fallback text.
    const char* why = dlerror();
    *error = "cannot load module " + path + ": " + (why ? why : "unknown error");
    return nullptr;
  }
  // From here the module object owns the library handle: each early return below runs the
  // destructor, which unloads it. The close function is not called on those paths, because mGroup
  // is still null.
  std::unique_ptr<HostModule> m(new HostModule());
  m->mLib = lib;
  m->mNew = reinterpret_cast<NewMachOPlugInFn>(dlsym(lib, kNewMachOPlugInName));
  m->mClose = reinterpret_cast<CloseMachOPlugInFn>(dlsym(lib, kCloseMachOPlugInName));
  if (!m->mNew || !m->mClose) {
    *error = std::string("module ") + path + " lacks the entry point " +
             (!m->mNew ? kNewMachOPlugInName : kCloseMachOPlugInName);
    return nullptr;
  }
  if (!m->Start(error)) return nullptr;
  return m;
}

// Same start as Open without a library: mLib stays null, so the destructor closes the group but
// unloads nothing.
std::unique_ptr<HostModule> HostModule::FromEntryPoints(NewMachOPlugInFn newFn,
                                                        CloseMachOPlugInFn closeFn,
                                                        std::string* error) {
  std::string dummy;
  if (!error) error = &dummy;
  if (!newFn || !closeFn) {
    *error = "missing module entry point";
    return nullptr;
  }
  std::unique_ptr<HostModule> m(new HostModule());
  m->mNew = newFn;
  m->mClose = closeFn;
  if (!m->Start(error)) return nullptr;
  return m;
}

// Calls the module's entry point to get its group. A success code with a null group counts as
// failure too, and the message then shows the success code. mGroup is set only on success, and the
// destructor relies on that to decide whether there is a group to close.
bool HostModule::Start(std::string* error) {
  hostlib::HostGroup* group = nullptr;
  const long r = mNew(&group);
  if (r != hostlib::kNoErr || !group) {
    *error = "the module's " + std::string(kNewMachOPlugInName) + " failed with code " +
             std::to_string(r);
    return false;
  }
  mGroup = group;
  return true;
}

// The group is closed before the library is unloaded, since the close function and the group's own
// code live in that library. The reverse order would jump into unmapped memory.
HostModule::~HostModule() {
  if (mGroup && mClose) mClose(mGroup);
  mGroup = nullptr;
  if (mLib) dlclose(mLib);
}

// The table is indexed by channel count and has gaps, so the code cannot be computed from the
// count: 2 channels give 1, 4 give 3, 5 give 5 and 8 give 12. A count of 0, a negative one or one
// above 8 gives -1.
std::int32_t StemForChannels(int channels) {
  static constexpr std::int32_t kStems[] = {-1, 0, 1, 2, 3, 5, 6, 8, 12};
  return channels >= 0 && channels <= 8 ? kStems[channels] : -1;
}

// A count without a stem code is refused before the search, so -1 is never compared with a type's
// stems. When several types match, the one with the lowest index wins.
hostlib::HostEffectType* HostModule::TypeForChannels(int nIn, int nOut) const {
  const std::int32_t in = StemForChannels(nIn);
  const std::int32_t out = StemForChannels(nOut);
  if (in < 0 || out < 0) return nullptr;
  for (long i = 0; i < NumEffectTypes(); ++i) {
    hostlib::HostEffectType* t = EffectTypeAt(i);
    if (t && t->InputStem() == in && t->OutputStem() == out) return t;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// MIDI node

HostMidiNode::HostMidiNode() {
  // Each buffer's storage is allocated once at full size and mEvents points straight into it. The
  // storage must not be resized, nor the node copied or moved, while the plug-in may read the
  // list, or those pointers would refer to the wrong memory.
  for (int b = 0; b < kBuffers; ++b) {
    mStorage[b].assign(static_cast<std::size_t>(kMaxEventsPerBuffer) * hostlib::kMidiEventBytes, 0);
    mBuffers[b].mCount = 0;
    mBuffers[b].mEvents = mStorage[b].data();
  }
  mList.mCount = kBuffers;
  // The list has room for more buffers than this node fills; the spare entries are set to null
  // rather than left undefined.
  for (int b = 0; b < hostlib::kMaxMidiBuffers; ++b)
    mList.mBuffers[b] = b < kBuffers ? &mBuffers[b] : nullptr;
}

long HostMidiNode::SetName(long, const char* name, long, long) {
  mName = name ? name : "";
  return hostlib::kNoErr;
}

// This getter also counts its calls, even those with a null pos, so a caller can tell whether the
// plug-in asks for the position.
long HostMidiNode::GetSamplePosition(std::int64_t* pos) {
  std::lock_guard<std::mutex> lock(mTransportLock);
  ++mTransportQueries;
  if (pos) *pos = mTransport.samplePos;
  return hostlib::kNoErr;
}

long HostMidiNode::GetStoppedSamplePosition(std::int64_t* pos) {
  std::lock_guard<std::mutex> lock(mTransportLock);
  if (pos) *pos = mTransport.stoppedPos;
  return hostlib::kNoErr;
}

long HostMidiNode::GetTempo(double* bpm) {
  std::lock_guard<std::mutex> lock(mTransportLock);
  if (bpm) *bpm = mTransport.tempo;
  return hostlib::kNoErr;
}

// Both numbers are read under one lock, so a transport change from another thread cannot pair an
// old numerator with a new denominator. Either pointer may be null.
long HostMidiNode::GetMeter(std::int32_t* numerator, std::int32_t* denominator) {
  std::lock_guard<std::mutex> lock(mTransportLock);
  if (numerator) *numerator = mTransport.numerator;
  if (denominator) *denominator = mTransport.denominator;
  return hostlib::kNoErr;
}

long HostMidiNode::IsTransportRunning(bool* running) {
  std::lock_guard<std::mutex> lock(mTransportLock);
  if (running) *running = mTransport.running;
  return hostlib::kNoErr;
}

long HostMidiNode::SamplesToTicks(std::int64_t samplePos, std::int64_t* ticks) {
  std::lock_guard<std::mutex> lock(mTransportLock);
  // 960000 ticks per quarter note at the current tempo and the instance's sample rate.
  if (ticks) {
    // At 120 beats per minute and 48000 Hz, sample 48000 is 48000 * 120 / (60 * 48000) = 2
    // quarters, hence 1920000 ticks. The result is rounded to the nearest tick, not cut off.
    const double quarters =
        static_cast<double>(samplePos) * mTransport.tempo / (60.0 * mSampleRate);
    *ticks = static_cast<std::int64_t>(std::llround(quarters * 960000.0));
  }
  return hostlib::kNoErr;
}

const hostlib::MidiBufferList* HostMidiNode::EventBuffers() { return &mList; }

// Writes one fixed-size record behind those already queued. Events are kept in the order of the
// calls and are not sorted by offset, so a caller that needs them in time order must queue them
// that way.
bool HostMidiNode::Queue(int buffer, std::int32_t offset, std::uint8_t status, std::uint8_t d1,
                         std::uint8_t d2) {
  if (buffer < 0 || buffer >= kBuffers || mBuffers[buffer].mCount >= kMaxEventsPerBuffer)
    return false;
  std::uint8_t* rec = mStorage[buffer].data() +
                      static_cast<std::size_t>(mBuffers[buffer].mCount) * hostlib::kMidiEventBytes;
  // ClearEvents resets only the counts, so the slot may still hold an older event; the bytes not
  // set below must not carry over from it.
  std::memset(rec, 0, hostlib::kMidiEventBytes);
  // The offset is copied bytewise in the machine's byte order, which avoids an unaligned write
  // into the byte array.
  std::memcpy(rec + hostlib::kMidiOffsetByte, &offset, sizeof offset);
  rec[hostlib::kMidiStatusByte] = status;
  rec[hostlib::kMidiData1Byte] = d1;
  rec[hostlib::kMidiData2Byte] = d2;
  ++mBuffers[buffer].mCount;
  return true;
}

// Only the counts go back to 0; the storage and the pointers the plug-in may hold to it stay as
// they are.
void HostMidiNode::ClearEvents() {
  for (auto& b : mBuffers) b.mCount = 0;
}

// ---------------------------------------------------------------------------------------------
// Host entry points (resolved by name by the module's library)

namespace {

// Ties each process pointer to its instance, because the C entry points get only the process or
// the node. The instance pointers do not own: an instance adds itself on creation and removes
// itself on destruction. The lock guards the vectors and the dispatch counter.
struct Registry {
  std::mutex lock;
  std::vector<std::pair<hostlib::HostProcess*, HostInstance*>> instances;
  std::vector<long> midiCalls;
  long dispatches = 0;
};

// Built on first use, so an entry point that runs during static initialisation still finds a
// constructed registry.
Registry& TheRegistry() {
  static Registry r;
  return r;
}

}  // namespace

// Hands out the one shared object without a lock; the entry points read it at each call, so a
// change counts from the next call on.
HostEntrySettings& EntrySettings() {
  static HostEntrySettings s;
  return s;
}

std::vector<long> MidiRegistrationCalls() {
  std::lock_guard<std::mutex> g(TheRegistry().lock);
  return TheRegistry().midiCalls;
}

void ClearMidiRegistrationCalls() {
  std::lock_guard<std::mutex> g(TheRegistry().lock);
  TheRegistry().midiCalls.clear();
}

long DispatchCount() {
  std::lock_guard<std::mutex> g(TheRegistry().lock);
  return TheRegistry().dispatches;
}

// Finds the instance of the process and hands out its MIDI node. An instance accepts one
// registration at a time: a second one is refused until HostUnregisterMidi has cleared the flag.
// The process must already be in the registry, which CreateUninitialized sees to.
long HostRegisterMidi(long which, hostlib::HostProcess* process, hostlib::DirectMidiNode** node) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> g(r.lock);
  // Recorded before any check, so refused calls show up in MidiRegistrationCalls as well.
  r.midiCalls.push_back(which);
  if (!node) return hostlib::kErrParam;
  *node = nullptr;
  // The limit itself is accepted: with the default of 7, a first argument of 7 passes and 8 is
  // refused. *node is already null by then, so a refused caller holds no stale pointer.
  if (which > EntrySettings().midiAcceptLevel) return hostlib::kErrParam;
  for (auto& [proc, inst] : r.instances)
    if (proc == process) {
      if (inst->mMidiRegistered) return hostlib::kErrParam;
      inst->mMidiRegistered = true;
      *node = &inst->mMidi;
      return hostlib::kNoErr;
    }
  return hostlib::kErrParam;
}

// The node is identified by its address inside the instance. An instance that has left the
// registry is no longer found and the call returns kErrParam, which is why the destructor deletes
// the process first.
long HostUnregisterMidi(hostlib::DirectMidiNode* node) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> g(r.lock);
  for (auto& [proc, inst] : r.instances)
    if (&inst->mMidi == node) {
      inst->mMidiRegistered = false;
      return hostlib::kNoErr;
    }
  return hostlib::kErrParam;
}

}  // namespace kvhost

// C linkage keeps the name unmangled and default visibility keeps it exported, as the module looks
// it up by exactly this name.
extern "C" __attribute__((visibility("default"))) long FicRegisterDirectMIDIClient(
    long which, hostlib::HostProcess* process, void*, hostlib::DirectMidiNode** node) {
  return kvhost::HostRegisterMidi(which, process, node);
}

extern "C" __attribute__((visibility("default"))) long FicUnRegisterDirectMIDIClient(
    hostlib::DirectMidiNode* node) {
  return kvhost::HostUnregisterMidi(node);
}

extern "C" __attribute__((visibility("default"))) std::int16_t FicGetVersion() {
  return kvhost::EntrySettings().version;
}

// Both arguments are ignored: the call is only counted, and success is reported.
extern "C" __attribute__((visibility("default"))) long FicSDSDispatchToken(long, void*) {
  std::lock_guard<std::mutex> g(kvhost::TheRegistry().lock);
  ++kvhost::TheRegistry().dispatches;
  return hostlib::kNoErr;
}

namespace kvhost {

// ---------------------------------------------------------------------------------------------
// Instance

std::unique_ptr<HostInstance> HostInstance::CreateUninitialized(HostModule& module,
                                                                const InstanceOptions& options,
                                                                std::string* error) {
  std::string dummy;
  if (!error) error = &dummy;
  // One channel count serves both sides, so only effect types with equal input and output stems
  // can be chosen here.
  hostlib::HostEffectType* type = module.TypeForChannels(options.numChannels, options.numChannels);
  if (!type) {
    *error = "the module offers no effect type for " + std::to_string(options.numChannels) +
             " channels";
    return nullptr;
  }
  hostlib::ProcessSetup setup;
  setup.numInputs = options.numChannels;
  setup.numOutputs = options.numChannels;
  setup.sampleRate = options.sampleRate;
  setup.hostBlockSize = options.hostBlockSize;
  setup.mode = options.mode;
  hostlib::HostProcess* process = type->CreateProcess(setup);
  if (!process) {
    *error = "the effect type made no process";
    return nullptr;
  }
  // From here the instance owns the process and its destructor deletes it.
  std::unique_ptr<HostInstance> inst(new HostInstance());
  inst->mOptions = options;
  inst->mType = type;
  inst->mProcess = process;
  inst->mMidi.mSampleRate = options.sampleRate;
  {
    // The entry must exist before Initialize is called: a process that registers its MIDI client
    // there is looked up by this pointer and would otherwise be refused.
    std::lock_guard<std::mutex> g(TheRegistry().lock);
    TheRegistry().instances.emplace_back(process, inst.get());
  }
  process->SetHostCallbacks(inst.get());
  return inst;
}

// When Initialize fails, returning null destroys the instance, which deletes the process and
// removes its registry entry. The caller has nothing to clean up.
std::unique_ptr<HostInstance> HostInstance::Create(HostModule& module,
                                                   const InstanceOptions& options,
                                                   std::string* error) {
  std::unique_ptr<HostInstance> inst = CreateUninitialized(module, options, error);
  if (!inst) return nullptr;
  const long r = inst->Initialize();
  if (r != hostlib::kNoErr) {
    if (error) *error = "the process failed to initialise with code " + std::to_string(r);
    return nullptr;
  }
  return inst;
}

long HostInstance::Initialize() { return mProcess->Initialize(); }

HostInstance::~HostInstance() {
  // The window is detached while the process still exists to be told about it.
  CloseEditor();
  // The process goes before the registry entry, so that it can still release its MIDI node through
  // HostUnregisterMidi. The registry lock is taken only afterwards: that call takes the same
  // non-recursive mutex, and holding it here would deadlock.
  delete mProcess;
  mProcess = nullptr;
  std::lock_guard<std::mutex> g(TheRegistry().lock);
  auto& v = TheRegistry().instances;
  v.erase(std::remove_if(v.begin(), v.end(), [this](const auto& e) { return e.second == this; }),
          v.end());
}

void HostInstance::Render(float** inputs, float** outputs, long nFrames) {
  // The process runs first, so during the block it sees the queued events and the position of the
  // block's first sample. The transport lock must not be held across this call, because the node's
  // getters take it when the plug-in asks for the transport.
  mProcess->Render(inputs, outputs, nFrames);
  mMidi.ClearEvents();
  std::lock_guard<std::mutex> lock(mMidi.mTransportLock);
  // A running transport at 1000 stands at 1512 after a block of 512 frames. A stopped one stays
  // put, as does one given an empty block.
  if (mMidi.mTransport.running && nFrames > 0) mMidi.mTransport.samplePos += nFrames;
}

void HostInstance::PlayTransport() {
  std::lock_guard<std::mutex> lock(mMidi.mTransportLock);
  Transport& t = mMidi.mTransport;
  // Without this return, a second play would throw the position back to the last resting place in
  // mid-playback.
  if (t.running) return;
  t.samplePos = t.stoppedPos;
  t.running = true;
}

void HostInstance::StopTransport() {
  std::lock_guard<std::mutex> lock(mMidi.mTransportLock);
  Transport& t = mMidi.mTransport;
  if (!t.running) return;
  // The reached position becomes the resting place, so the next play goes on from there: started
  // at 0 and stopped after 4800 samples, it resumes at 4800.
  t.stoppedPos = t.samplePos;
  t.running = false;
}

// Leaves the running flag alone, so a playing transport goes on from the new position. Setting
// both fields keeps a later play from returning to the old resting place.
void HostInstance::LocateTransport(std::int64_t samplePos) {
  std::lock_guard<std::mutex> lock(mMidi.mTransportLock);
  Transport& t = mMidi.mTransport;
  t.samplePos = samplePos;
  t.stoppedPos = samplePos;
}

long HostInstance::SetSampleRate(double rate) {
  const long r = mProcess->SetSampleRate(rate);
  // The host's copies follow only when the process accepts the rate; after a refusal Options and
  // the tick conversion keep the old one.
  if (r == hostlib::kNoErr) {
    mOptions.sampleRate = rate;
    mMidi.mSampleRate = rate;
  }
  return r;
}

long HostInstance::NumControls() const { return mProcess->NumControls(); }

hostlib::HostControlInfo HostInstance::ControlInfo(long controlIdx) const {
  hostlib::HostControlInfo info;
  mProcess->GetControlInfo(controlIdx, &info);
  return info;
}

std::string HostInstance::ControlName(long controlIdx) const {
  // The name field may hold several names separated by line breaks. Without a break, find returns
  // npos and substr yields the whole text.
  const std::string names = ControlInfo(controlIdx).name;
  return names.substr(0, names.find('\n'));
}

long HostInstance::FindControl(const std::string& name) const {
  // Controls count from 1, which leaves 0 free to mean not found. Of controls with the same name,
  // the lowest index wins.
  for (long i = 1; i <= NumControls(); ++i)
    if (ControlName(i) == name) return i;
  return 0;
}

// The process's result code is dropped here: if it leaves v untouched, the caller reads 0 and
// cannot tell that from a real value of 0.
std::int32_t HostInstance::ControlValue(long controlIdx) const {
  std::int32_t v = 0;
  mProcess->GetControlValue(controlIdx, &v);
  return v;
}

double HostInstance::ControlPlain(long controlIdx) const {
  double p = 0.0;
  mProcess->ControlPlainForValue(controlIdx, ControlValue(controlIdx), &p);
  return p;
}

std::string HostInstance::ControlText(long controlIdx) const {
  // The plug-in's own text first: a number at its precision, not the host value's noise.
  char shown[64];
  if (mProcess->ControlValueText(controlIdx, ControlValue(controlIdx), shown, sizeof shown))
    return shown;
  const hostlib::HostControlInfo info = ControlInfo(controlIdx);
  const double plain = ControlPlain(controlIdx);
  if (info.kind == hostlib::kControlList || info.kind == hostlib::kControlOnOff) {
    // For lists and switches the plain value is the item's index, rounded to the nearest whole
    // number. A null item falls through to the number below.
    const char* item = mProcess->ControlItemText(controlIdx, std::lround(plain));
    if (item) return item;
  }
  // The shortest text that reads back as the same value: a colour's 16726061 stays whole.
  char buf[64];
  // Six digits would print 16726061 as 1.67261e+07, which reads back as 16726100; eight digits
  // give it whole and end the loop. Seventeen digits are enough to restore any finite double, so
  // the last pass needs no fallback.
  for (int digits = 6; digits <= 17; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, plain);
    if (std::strtod(buf, nullptr) == plain) break;
  }
  return buf;
}

long HostInstance::SetControlValue(long controlIdx, std::int32_t value) {
  return mProcess->SetControlValue(controlIdx, value);
}

long HostInstance::SetControlPlain(long controlIdx, double plain) {
  std::int32_t v = 0;
  // The process does the conversion from plain to host value; if it refuses, its code is returned
  // and the control keeps its value.
  const long r = mProcess->ControlValueForPlain(controlIdx, plain, &v);
  if (r != hostlib::kNoErr) return r;
  return mProcess->SetControlValue(controlIdx, v);
}

long HostInstance::SetControlFromText(long controlIdx, const std::string& text) {
  const hostlib::HostControlInfo info = ControlInfo(controlIdx);
  if (info.kind == 0) return hostlib::kErrBadIndex;
  // Item texts are tried before numbers, so an item that reads "2" is chosen by its text even if
  // its index is 0. The match is exact, including case and spaces.
  for (long i = 0; i < info.numItems; ++i) {
    const char* item = mProcess->ControlItemText(controlIdx, i);
    if (item && text == item) return SetControlPlain(controlIdx, static_cast<double>(i));
  }
  // strtod sets errno on a range error but does not clear it on success, so an older ERANGE would
  // otherwise reject a good number.
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // The whole text must be consumed: "3 dB" stops at the space and is refused. Empty text needs
  // its own test, as its end pointer already equals the end of the text. "1e999" fails by ERANGE,
  // and "inf" and "nan" by isfinite.
  if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v))
    return hostlib::kErrParam;
  return SetControlPlain(controlIdx, v);
}

long HostInstance::SetBypass(bool on) { return mProcess->SetMasterBypass(on); }

long HostInstance::Latency() const {
  long samples = 0;
  mProcess->GetLatency(&samples);
  return samples;
}

// Asks the process in order for the chunk count, the first chunk's ID and its size, then lets it
// fill a buffer of that size. Only the first chunk is saved; chunk indices start at 1.
long HostInstance::SaveState(std::vector<std::uint8_t>* chunk) const {
  if (!chunk) return hostlib::kErrParam;
  long count = 0;
  long r = mProcess->ChunkCount(&count);
  if (r != hostlib::kNoErr) return r;
  if (count < 1) return hostlib::kErrChunk;
  hostlib::OSType id = 0;
  if ((r = mProcess->ChunkIdAt(1, &id)) != hostlib::kNoErr) return r;
  long size = 0;
  if ((r = mProcess->ChunkSize(id, &size)) != hostlib::kNoErr) return r;
  // The size must hold at least the header and must fit the header's signed 32-bit size field.
  if (size < hostlib::kChunkHeaderSize || size > 0x7FFFFFFF) return hostlib::kErrChunk;
  chunk->assign(static_cast<std::size_t>(size), 0);
  // Size and ID go into the header before the call, so the process can see how much room it has
  // and which chunk is meant.
  hostlib::SetChunkSizeField(chunk->data(), static_cast<std::int32_t>(size));
  hostlib::SetChunkIdField(chunk->data(), id);
  r = mProcess->GetChunk(id, reinterpret_cast<hostlib::SFicPlugInChunk*>(chunk->data()));
  if (r != hostlib::kNoErr) {
    chunk->clear();
    return r;
  }
  // The process may write less than it announced: with 100 bytes announced and 80 in the size
  // field afterwards, the chunk is cut to 80.
  const std::int32_t written = hostlib::ChunkSizeField(chunk->data());
  if (written < hostlib::kChunkHeaderSize || written > size) return hostlib::kErrChunk;
  chunk->resize(static_cast<std::size_t>(written));
  return hostlib::kNoErr;
}

// The chunk is taken by value because its size field is rewritten before the hand-over; the
// caller's copy, if it kept one, is not changed. The ID comes from the stored header, so the
// length check must come before it is read.
long HostInstance::LoadState(std::vector<std::uint8_t> chunk) const {
  if (chunk.size() < static_cast<std::size_t>(hostlib::kChunkHeaderSize) ||
      chunk.size() > 0x7FFFFFFF)
    return hostlib::kErrChunk;
  hostlib::SetChunkSizeField(chunk.data(), static_cast<std::int32_t>(chunk.size()));
  const hostlib::OSType id = hostlib::ChunkIdField(chunk.data());
  return mProcess->SetChunk(id, reinterpret_cast<hostlib::SFicPlugInChunk*>(chunk.data()));
}

// An empty or inverted rectangle counts as no view. A top of 0, left of 0, bottom of 300 and right
// of 500 give a width of 500 and a height of 300. Either output pointer may be null, which
// OpenEditor uses to ask only whether there is a view.
bool HostInstance::EditorSize(int* width, int* height) const {
  short t = 0, l = 0, b = 0, r = 0;
  if (!mProcess || !mProcess->GetViewRect(&t, &l, &b, &r) || r <= l || b <= t) return false;
  if (width) *width = r - l;
  if (height) *height = b - t;
  return true;
}

bool HostInstance::OpenEditor(void* window) {
  if (!mProcess || !window) return false;
  // An editor already open is detached from its old window first. If a later step fails, the
  // instance is left with no editor open.
  if (mEditorWindow) CloseEditor();
  if (!EditorSize(nullptr, nullptr) || !mProcess->CreateEditorView()) return false;
  mProcess->SetViewPort(window);
  // Set last, so EditorOpen reports true only after the view was made and the window handed over.
  mEditorWindow = window;
  return true;
}

std::vector<HostInstance::Readout> HostInstance::EditorReadouts() const {
  std::vector<Readout> out;
  if (!mProcess) return out;
  mProcess->ListEditorReadouts(
      [](void* ctx, const char* name, const char* caption, const char* text, const char* unit,
         bool shown) {
        auto* list = static_cast<std::vector<Readout>*>(ctx);
        list->push_back({name ? name : "", caption ? caption : "", text ? text : "",
                         unit ? unit : "", shown});
      },
      &out);
  return out;
}

std::vector<std::uint8_t> HostInstance::MeasurementNow() const {
  // Larger than what a plug-in of ours reports.
  std::vector<std::uint8_t> bytes(4096);
  const long n = mProcess ? mProcess->MeasurementNow(bytes.data(), static_cast<long>(bytes.size())) : 0;
  // A result of 0, a negative one or one larger than the buffer yields an empty vector, so a
  // measurement that does not fit is dropped instead of being returned cut short.
  bytes.resize(n > 0 && n <= static_cast<long>(bytes.size()) ? static_cast<std::size_t>(n) : 0);
  return bytes;
}

bool HostInstance::PressEditorButton(const std::string& name) {
  return mProcess && mProcess->PressEditorButton(name.c_str());
}

std::vector<HostInstance::Preset> HostInstance::Presets() const {
  std::vector<Preset> out;
  if (!mProcess) return out;
  mProcess->ListPresets(
      [](void* ctx, long index, const char* name) {
        // The index is kept as the process gives it rather than taken from the list position; it
        // is what ChoosePreset expects.
        static_cast<std::vector<Preset>*>(ctx)->push_back(Preset{index, name ? name : ""});
      },
      &out);
  return out;
}

long HostInstance::ChoosePreset(long index) {
  return mProcess ? mProcess->ChoosePreset(index) : hostlib::kErrBadIndex;
}

void HostInstance::CloseEditor() {
  // Makes a repeated close harmless: the destructor calls this whether or not an editor is open.
  if (!mEditorWindow) return;
  if (mProcess) mProcess->SetViewPort(nullptr);
  mEditorWindow = nullptr;
}

void HostInstance::ControlValuePosted(long controlIdx, std::int32_t value) {
  // While recording is on, events pile up in the order received until the owner of the instance
  // empties mEvents. Touch and release carry a value of 0 that has no meaning.
  if (mRecordEvents) mEvents.push_back({ControlEvent::kValue, controlIdx, value});
}

void HostInstance::ControlTouched(long controlIdx) {
  if (mRecordEvents) mEvents.push_back({ControlEvent::kTouch, controlIdx, 0});
}

void HostInstance::ControlReleased(long controlIdx) {
  if (mRecordEvents) mEvents.push_back({ControlEvent::kRelease, controlIdx, 0});
}

}  // namespace kvhost
