// IPlugProcess: host controls, state chunk, transport queries and teardown of the process
// object.
#include "framework/rtas/IPlugProcess.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "framework/graphics/mac/IGraphicsMac.h"
#include "framework/plug/IEditorTeardown.h"
#include "framework/rtas/PlugDeclaration.h"
#include "platform/hostlib/CEffectGroup.h"
#include "platform/hostlib/HostEntryPoints.h"

namespace {

// The plug-in factory, with allocation failure turned into "no plug-in".
IPlugRTAS* MakePlug() {
  try {
    return CreatePlugInstance();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// The integer part of a parameter value, limited to the range of long.
long IntegerPart(double v) {
  if (std::isnan(v)) return 0;
  constexpr double lo = static_cast<double>(std::numeric_limits<int>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<int>::max());
  return static_cast<long>(std::clamp(std::trunc(v), lo, hi));
}

// The items of a list control: the parameter's display texts in their stored order, or,
// for a parameter without any, the value texts of its whole numbers min .. max.
std::vector<std::string> ListItems(const IParam& p) {
  std::vector<std::string> items;
  for (int i = 0; i < p.DisplayTextCount(); ++i) items.emplace_back(p.DisplayTextAt(i, nullptr));
  if (items.empty()) {
    const long lo = IntegerPart(p.mMin);
    const long hi = std::max(lo, IntegerPart(p.mMax));
    for (long v = lo; v <= hi && items.size() < 4096; ++v) items.push_back(std::to_string(v));
  }
  return items;
}

}  // namespace

IPlugProcess::IPlugProcess(hostlib::OSType pluginCode) : mPluginCode(pluginCode) {
  mPlug.reset(MakePlug());
}

IPlugProcess::~IPlugProcess() {
  // Everything that may still call into the plug-in stops first: the editor's view and its
  // worker thread, then the editor glue; the MIDI node goes before the plug-in it feeds.
  if (mPlug)
    if (auto* teardown = dynamic_cast<IEditorTeardown*>(mPlug->GetGUI())) {
      teardown->CloseEditorView();
      teardown->StopWorkerThread();
    }
  mCustomUI.reset();
  mEditorRoute.hostPort = nullptr;
  mEditorRoute.digiView = nullptr;
  mEditorRoute.container.reset();
  mEditorRoute.customUI.reset();
  if (mMidiNode) {
    hostlib::UnregisterDirectMidiClient(mMidiNode);
    mMidiNode = nullptr;
  }
  // A prepared state may keep parts of the plug-in (its histories) until it is written.
  mPreparedState.reset();
  mPlug.reset();
}

// ---- ProcessInterface ----

void IPlugProcess::PostControlValue(int controlIdx, long value) {
  if (!IsValidControlIndex(controlIdx)) return;
  const long v = std::clamp<long>(value, 0, hostlib::kControlMax);
  CEffectProcess::PostControlValue(controlIdx, static_cast<std::int32_t>(v));
}

long IPlugProcess::ReadHostControlValue(int controlIdx, long* value) {
  const hostlib::CPluginControl* c = GetControl(controlIdx);
  if (!c) return hostlib::kErrBadIndex;
  if (value) *value = c->Value();
  return hostlib::kNoErr;
}

long IPlugProcess::ReadHostControlDefault(int controlIdx, long* value) {
  const hostlib::CPluginControl* c = GetControl(controlIdx);
  if (!c) return hostlib::kErrBadIndex;
  if (value) *value = c->DefaultValue();
  return hostlib::kNoErr;
}

void IPlugProcess::SetEditorInterface(IPlugCustomUI* customUI) {
  if (customUI != mCustomUI.get()) mCustomUI.reset(customUI);
}

void IPlugProcess::TouchHostControl(int controlIdx) { TouchControl(controlIdx); }

void IPlugProcess::ReleaseHostControl(int controlIdx) { ReleaseControl(controlIdx); }

void IPlugProcess::GroupEventHook() {
  DoEvent(0);
  if (hostlib::CEffectGroup* group = Group()) group->EventLoop();
}

short IPlugProcess::UseResourceFile() { return UseBundleResources(); }

void IPlugProcess::RestoreResourceFile(short previous) { RestoreResources(previous); }

// ---- Editor route ----

namespace {
// The host route shows only an IGraphicsMac editor.
bool HasMacEditor(const IPlugRTAS* plug) {
  return plug && dynamic_cast<IGraphicsMac*>(plug->GetGUI()) != nullptr;
}
}  // namespace

void IPlugProcess::AttachHostPort(void* port) {
  if (!HasMacEditor(mPlug.get())) {
    mEditorRoute.hostPort = nullptr;
    return;
  }
  ::AttachHostPort(&mEditorRoute, static_cast<wsys::Window*>(port));
}

bool IPlugProcess::EditorViewRect(EditorRect* rect) {
  if (rect) *rect = EditorRect{};
  if (!HasMacEditor(mPlug.get())) return false;
  short t = 0, l = 0, b = 0, r = 0;
  if (!::EditorViewRect(mPlug.get(), &mEditorRoute, &t, &l, &b, &r)) return false;
  if (rect) *rect = EditorRect{t, l, b, r};
  return true;
}

bool IPlugProcess::EditorViewRect(short* top, short* left, short* bottom, short* right) {
  EditorRect rect;
  const bool ok = EditorViewRect(&rect);
  if (top) *top = rect.top;
  if (left) *left = rect.left;
  if (bottom) *bottom = rect.bottom;
  if (right) *right = rect.right;
  return ok;
}

long IPlugProcess::MeasurementRestartCount(const char** lastReason) {
  if (!mPlug) {
    if (lastReason) *lastReason = "";
    return 0;
  }
  return mPlug->MeasurementRestarts(lastReason);
}

void IPlugProcess::ReportWrittenFiles(hostlib::FileSink sink, void* context) {
  if (mPlug && sink) mPlug->ReportWrittenFiles(sink, context);
}

long long IPlugProcess::MeasuredFrameCount(const char** whyNot) {
  if (!mPlug) {
    if (whyNot) *whyNot = "";
    return -1;
  }
  return mPlug->MeasuredFrames(whyNot);
}

long IPlugProcess::MeasurementBytesNow(void* bytes, long size) {
  if (!mPlug || !bytes || size <= 0) return 0;
  return mPlug->MeasurementNow(bytes, size);
}

bool IPlugProcess::PressNamedEditorButton(const char* name) {
  return mPlug && name && mPlug->PressEditorButton(name);
}

void IPlugProcess::ReportEditorReadouts(hostlib::ReadoutSink sink, void* context) {
  if (mPlug && sink) mPlug->ReportReadouts(sink, context);
}

void IPlugProcess::ReportPresets(hostlib::PresetSink sink, void* context) {
  if (!mPlug || !sink) return;
  std::lock_guard<std::recursive_mutex> lock(mPlug->mPlugLock);
  for (int i = 0; i < mPlug->NPresets(); ++i) sink(context, i, mPlug->PresetNameAt(i));
}

long IPlugProcess::ApplyChosenPreset(long index) {
  mRestoreFailure.clear();
  if (!mPlug || index < 0 || index >= mPlug->NPresets()) return hostlib::kErrBadIndex;
  // The plug-in's own menu choice, which also tells the host every control's new value.
  if (!mPlug->ApplyPresetAsWorkingPreset(static_cast<int>(index))) {
    const IPlugBase::RestoreOutcome& outcome = mPlug->LastRestore();
    mRestoreFailure =
        outcome.accepted || outcome.reason.empty() ? "the preset does not apply" : outcome.reason;
    return hostlib::kErrParam;
  }
  BumpChunkChangeCounter();
  return hostlib::kNoErr;
}

void* IPlugProcess::MakeEditorView() {
  if (!HasMacEditor(mPlug.get())) return nullptr;
  return ::MakeEditorView(mPlug.get(), &mEditorRoute);
}

// The editor has taken its new size already; the view is closed and the host asked to renew
// the window, after which it opens the view again at that size.
bool IPlugProcess::ResizeEditor(int, int, int mode) {
  if (!HasMacEditor(mPlug.get())) return true;
  // The host knows the process by its address; the renewal record carries its low 32 bits.
  const auto token = static_cast<std::uint32_t>(
      reinterpret_cast<std::uintptr_t>(static_cast<hostlib::HostProcess*>(this)));
  return ResizeEditorRoute(&mEditorRoute, mPlug.get(), mode, token, &hostlib::DispatchToken);
}

long IPlugProcess::ControlIndexAtPoint(int, int, long* controlIdx) {
  if (controlIdx) *controlIdx = 0;
  return hostlib::kNoErr;
}

// ---- Host controls ----

void IPlugProcess::InitEffectControls() {
  if (!mPlug) return;
  const long bypass = AddControl(new hostlib::CPluginControl_OnOff(
      kBypassControlId, kBypassControlName, false, true));
  DefineMasterBypassControlIndex(bypass);

  // One control per parameter, so that parameter i is always control i + 2. A parameter of
  // no kind gets a discrete 0 .. 1 control.
  for (int i = 0; i < mPlug->NParams(); ++i) {
    const IParam& p = *mPlug->GetParam(i);
    const hostlib::OSType id = kParamControlIdBase + static_cast<hostlib::OSType>(i);
    hostlib::CPluginControl* c = nullptr;
    switch (p.mKind) {
      case IParam::kTypeBool:
      case IParam::kTypeEnum: {
        auto* list = new hostlib::CPluginControl_List(id, p.NameText(), ListItems(p),
                                                      IntegerPart(p.mDefault), p.mAutomatable);
        // The default item stays the built-in default; the control starts at the value the
        // plug-in holds (a default preset file may have set it), as the other kinds do, so
        // that host and plug-in agree and the host never writes the built-in value back.
        list->SetValue(list->ValueForIndex(IntegerPart(p.mValue)));
        c = list;
        break;
      }
      case IParam::kTypeInt:
        c = new hostlib::CPluginControl_Discrete(id, p.NameText(), IntegerPart(p.mMin),
                                                 IntegerPart(p.mMax), IntegerPart(p.mValue),
                                                 p.mAutomatable);
        break;
      case IParam::kTypeDouble:
        c = new hostlib::CPluginControl_Linear(id, p.NameText(), p.mMin, p.mMax, p.mStep,
                                               p.mValue, p.mAutomatable, 0,
                                               hostlib::kNumDisplayPrefixes - 1);
        break;
      default:
        c = new hostlib::CPluginControl_Discrete(id, p.NameText(), 0, 1, IntegerPart(p.mValue),
                                                 p.mAutomatable);
        break;
    }
    AddControl(c);
  }

  if (GetMode() != 1) {
    for (long which = 7; which >= 1; --which) {
      hostlib::DirectMidiNode* node = nullptr;
      const long r = hostlib::RegisterDirectMidiClient(
          which, static_cast<hostlib::HostProcess*>(this), static_cast<ProcessInterface*>(this),
          &node);
      if (r == hostlib::kNoErr && node) {
        mMidiNode = node;
        mMidiNode->SetName(0, ModuleDeclaration().midiNodeName, 1, 0);
        break;
      }
    }
  }

  mPlug->SetChannelCounts(static_cast<int>(GetNumInputs()), static_cast<int>(GetNumOutputs()));
  mPlug->SetSampleRate(GetSampleRate());
  mPlug->Reset();
}

void IPlugProcess::SampleRateChanged() {
  if (!mPlug) return;
  std::lock_guard<std::recursive_mutex> lock(mPlug->mPlugLock);
  mPlug->SetSampleRate(GetSampleRate());
  mPlug->Reset();
}

void IPlugProcess::ApplyHostControlValue(long controlIdx) {
  if (!mPlug || !IsValidControlIndex(controlIdx) || controlIdx == MasterBypassControl()) return;
  const int paramIdx = static_cast<int>(controlIdx) - kFirstParamControl;
  const IParam* param = mPlug->GetParam(paramIdx);
  double value = 0.0;
  // The control's new value goes to the plug-in with the call: it never asks back.
  if (!param || !ParamValueFromHostControl(static_cast<int>(controlIdx), *param, &value)) return;
  mPlug->SetParameterFromHostControl(paramIdx, value);
}

bool IPlugProcess::HostValueForParam(int controlIdx, const IParam& param,
                                     std::int32_t* hostValue) const {
  const hostlib::CPluginControl* c = GetControl(controlIdx);
  if (!c || controlIdx == MasterBypassControlIndex()) return false;
  if (const auto* cont = dynamic_cast<const hostlib::CPluginControl_Continuous*>(c))
    *hostValue = cont->ValueForContinuous(param.mValue);
  else if (const auto* disc = dynamic_cast<const hostlib::CPluginControl_Discrete*>(c))
    *hostValue = disc->ValueForIndex(IntegerPart(param.mValue));
  else
    return false;
  return true;
}

bool IPlugProcess::ParamValueFromHostControl(int controlIdx, const IParam&, double* value) const {
  const hostlib::CPluginControl* c = GetControl(controlIdx);
  return c && ParamValueForHostValue(controlIdx, c->Value(), value);
}

bool IPlugProcess::ParamValueForHostValue(int controlIdx, std::int32_t hostValue,
                                          double* value) const {
  const hostlib::CPluginControl* c = GetControl(controlIdx);
  if (!c || controlIdx == MasterBypassControlIndex()) return false;
  if (const auto* cont = dynamic_cast<const hostlib::CPluginControl_Continuous*>(c))
    *value = cont->PlainForValue(hostValue);
  else if (const auto* disc = dynamic_cast<const hostlib::CPluginControl_Discrete*>(c))
    *value = static_cast<double>(disc->IndexForValue(hostValue));
  else
    return false;
  return true;
}

bool IPlugProcess::FormatControlValueText(long controlIdx, std::int32_t value, char* text,
                                          int size) {
  const IParam* param =
      mPlug ? mPlug->GetParam(static_cast<int>(controlIdx) - kFirstParamControl) : nullptr;
  double plain = 0.0;
  if (!param || !text || size <= 0 ||
      !ParamValueForHostValue(static_cast<int>(controlIdx), value, &plain))
    return false;
  // The parameter's texts and precision are set once, at construction: no lock is needed.
  std::snprintf(text, static_cast<std::size_t>(size), "%s",
                param->ValueText(plain, false, true).c_str());
  return true;
}

void IPlugProcess::PostAllParamValues() {
  if (!mPlug) return;
  // The values are read under the plug-in mutex, which every writer of a parameter holds (a
  // control change may come from another thread); the host hears of them outside it.
  std::vector<std::pair<int, std::int32_t>> posts;
  {
    std::lock_guard<std::recursive_mutex> lock(mPlug->mPlugLock);
    posts.reserve(static_cast<std::size_t>(mPlug->NParams()));
    for (int i = 0; i < mPlug->NParams(); ++i) {
      std::int32_t v = 0;
      if (HostValueForParam(i + kFirstParamControl, *mPlug->GetParam(i), &v))
        posts.emplace_back(i + kFirstParamControl, v);
    }
  }
  for (const auto& [controlIdx, v] : posts) PostControlValue(controlIdx, v);
}

void IPlugProcess::RunHostIdle() {
  DoIdleWork();
  if (mPlug) mPlug->OnHostIdle();
}

// ---- State chunk ----

long IPlugProcess::StateChunkIdAt(long index, hostlib::OSType* id) {
  if (index != 1) return hostlib::kErrBadIndex;
  if (id) *id = mPluginCode;
  return hostlib::kNoErr;
}

long IPlugProcess::StateChunkCount(long* n) {
  if (n) *n = 1;
  return hostlib::kNoErr;
}

std::unique_ptr<IPlugBase::PreparedState> IPlugProcess::PrepareChunkState() {
  mPreparedState.reset();
  std::unique_ptr<IPlugBase::PreparedState> state;
  try {
    state = mPlug->PrepareState();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  if (state && state->Size() > std::numeric_limits<std::int32_t>::max() - hostlib::kChunkHeaderSize)
    return nullptr;
  return state;
}

long IPlugProcess::StateChunkSize(hostlib::OSType id, long* size) {
  mPreparedState.reset();
  if (id != mPluginCode || !mPlug || !size) return hostlib::kErrChunk;
  // The state is fixed here and the next write hands over exactly these bytes, so that what
  // the host allocated from this answer always fits; it is written only then, straight into
  // the host's chunk.
  mPreparedState = PrepareChunkState();
  if (!mPreparedState) return hostlib::kErrChunk;
  *size = hostlib::kChunkHeaderSize + mPreparedState->Size();
  return hostlib::kNoErr;
}

long IPlugProcess::WriteStateChunk(hostlib::OSType id, hostlib::SFicPlugInChunk* chunk) {
  if (id != mPluginCode || !mPlug || !chunk) return hostlib::kErrChunk;
  // A write without a size call before it: the state is fixed now.
  std::unique_ptr<IPlugBase::PreparedState> state =
      mPreparedState ? std::move(mPreparedState) : PrepareChunkState();
  if (!state) return hostlib::kErrChunk;
  const long needed = hostlib::kChunkHeaderSize + static_cast<long>(state->Size());
  // The size field holds what the host allocated.
  if (hostlib::ChunkSizeField(chunk) < needed) return hostlib::kErrChunk;
  hostlib::SetChunkSizeField(chunk, static_cast<std::int32_t>(needed));
  state->WriteTo(hostlib::ChunkData(chunk));
  // Once handed over (or refused) the state is not kept, so a saved project costs no second
  // copy of the history for the rest of the session.
  return hostlib::kNoErr;
}

long IPlugProcess::ReadStateChunk(hostlib::OSType id, hostlib::SFicPlugInChunk* chunk) {
  mRestoreFailure.clear();
  mRestoreNote.clear();
  // A state a size call prepared stays for the write that follows, which hands over the state
  // of the size call whatever came between: its lists are kept apart from the ones the restore
  // puts in place.
  const auto refuse = [this](std::string why) {
    mRestoreFailure = std::move(why);
    return hostlib::kErrChunk;
  };
  if (!mPlug || !chunk) return refuse("there is no state chunk");
  if (id != mPluginCode) return refuse("the chunk is not this plug-in's state");
  const std::int32_t total = hostlib::ChunkSizeField(chunk);
  if (total < hostlib::kChunkHeaderSize) return refuse("the chunk is shorter than its header");
  const int length = total - hostlib::kChunkHeaderSize;
  IByteBuffer state;
  if (!state.Append(hostlib::ChunkData(chunk), length))
    return refuse("not enough memory to read the state");
  // Whether the restore was accepted is what the plug-in noted, not the position its reader
  // returns: some refusals stop at a position inside the chunk.
  mPlug->NoteRestore(false, "the plug-in did not read the state");
  mPlug->LoadState(&state, 0);
  const IPlugBase::RestoreOutcome& outcome = mPlug->LastRestore();
  const bool ok = outcome.accepted;
  if (!ok)
    mRestoreFailure = outcome.reason.empty() ? "the plug-in refused the state" : outcome.reason;
  else
    mRestoreNote = outcome.note;
  // Whatever the reader managed to apply, the host's controls and the editor's show the
  // plug-in's values.
  PostAllParamValues();
  mPlug->RefreshParamControls();
  BumpChunkChangeCounter();
  return ok ? hostlib::kNoErr : hostlib::kErrChunk;
}

long IPlugProcess::CompareStateChunk(hostlib::SFicPlugInChunk* chunk, bool* equal) {
  if (!chunk || !mPlug || hostlib::ChunkIdField(chunk) != mPluginCode) return hostlib::kErrChunk;
  const std::int32_t total = hostlib::ChunkSizeField(chunk);
  if (total < hostlib::kChunkHeaderSize) return hostlib::kErrChunk;
  const bool same = mPlug->CompareParamValues(hostlib::ChunkData(chunk),
                                              total - hostlib::kChunkHeaderSize, 0);
  if (equal) *equal = same;
  return hostlib::kNoErr;
}

// ---- Host queries ----

int IPlugProcess::HostBlockSize() const {
  const long n = GetHostBlockSize();
  return n > 0 ? static_cast<int>(std::min<long>(n, std::numeric_limits<int>::max())) : 32;
}

double IPlugProcess::QueryTempo() {
  if (!mMidiNode) return 0.0;
  double bpm = 0.0;
  mMidiNode->GetTempo(&bpm);
  return bpm;
}

void IPlugProcess::QueryTimeSignature(int* num, int* denom) {
  if (!mMidiNode) return;
  std::int32_t n = 0;
  std::int32_t d = 0;
  if (mMidiNode->GetMeter(&n, &d) != hostlib::kNoErr) return;
  if (num) *num = n;
  if (denom) *denom = d;
}

int IPlugProcess::QuerySamplePosition() {
  if (!mMidiNode) return 0;
  std::int64_t pos = 0;
  mMidiNode->GetSamplePosition(&pos);
  return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(pos)));
}

int IPlugProcess::QueryHostVersion() {
  const int h = static_cast<int>(hostlib::HostVersion());  // sign-extended
  const int s = 16 * h;
  return (s & 0xFF0) | ((s & 0xFF000) * 10);
}

// ---- MIDI ----

void IPlugProcess::DeliverMidiEvents() {
  if (!mMidiNode || !mPlug) return;
  const hostlib::MidiBufferList* list = mMidiNode->EventBuffers();
  if (!list) return;
  const int nBuffers = std::clamp<int>(list->mCount, 0, hostlib::kMaxMidiBuffers);
  for (int b = 0; b < nBuffers; ++b) {
    const hostlib::MidiEventBuffer* buf = list->mBuffers[b];
    if (!buf || !buf->mEvents) continue;
    for (std::int32_t e = 0; e < buf->mCount; ++e) {
      const std::uint8_t* rec = buf->mEvents + static_cast<std::size_t>(e) * hostlib::kMidiEventBytes;
      IMidiEvent ev;
      std::int32_t offset = 0;
      std::memcpy(&offset, rec + hostlib::kMidiOffsetByte, sizeof offset);
      ev.mOffset = offset;
      ev.mStatus = rec[hostlib::kMidiStatusByte];
      ev.mData1 = rec[hostlib::kMidiData1Byte];
      ev.mData2 = rec[hostlib::kMidiData2Byte];
      mPlug->HandleMidiEvent(&ev);
    }
  }
}
