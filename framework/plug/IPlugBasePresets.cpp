// IPlugBase: parameters from the editor, preset records and makers, parameter state.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "framework/plug/IPlugBase.h"
#include "framework/plug/PlugTrace.h"

namespace {
using Lock = std::lock_guard<std::recursive_mutex>;

// Single precision of a double without the undefined conversion of values beyond the float
// range: those become infinities (and compare unequal to everything).
float ToSingle(double x) {
  if (std::isnan(x)) return std::numeric_limits<float>::quiet_NaN();
  if (x > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
  if (x < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(x);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Parameters from the editor

void IPlugBase::SetParameterFromGUI(int idx, double normalized) {
  KV_TRACE("SetParameterFromGUI", "%d:%f", idx, normalized);
  Lock lock(mPlugLock);
  IParam* param = GetParam(idx);
  if (!param) return;
  param->SetFromNormalized(normalized);
  NotifyHostParamValue(idx, normalized);
  HandleParamChange(idx);
}

void IPlugBase::SetParameterFromGUI1(int idx, double value, bool isNormalized) {
  Lock lock(mPlugLock);
  IParam* param = GetParam(idx);
  if (!param) return;
  const double n = isNormalized ? value : param->ToNormalized(value);
  KV_TRACE("SetParameterFromGUI1", "%d:%f", idx, n);
  param->SetFromNormalized(n);
  NotifyHostParamValue(idx, n);
}

void IPlugBase::NotifyHostAllParamValues() {
  Lock lock(mPlugLock);
  for (int i = 0; i < NParams(); ++i)
    NotifyHostParamValue(i, mParams[static_cast<std::size_t>(i)]->NormalizedValue());
}

// ---------------------------------------------------------------------------------------------
// Preset records

IPreset* IPlugBase::NextEmptyPreset() const {
  for (const auto& p : mPresets)
    if (!p->mInitialized) return p.get();
  return nullptr;
}

const char* IPlugBase::PresetNameAt(int idx) const {
  const IPreset* p = GetPreset(idx);
  return p ? p->mName.c_str() : "";
}

void IPlugBase::SetPresetName(int idx, const char* name) {
  IPreset* p = GetPreset(idx);
  if (p) p->SetName(name ? name : "");
}

void IPlugBase::DropEmptyPresets() {
  mPresets.erase(std::remove_if(mPresets.begin(), mPresets.end(),
                                [](const std::unique_ptr<IPreset>& p) { return !p->mInitialized; }),
                 mPresets.end());
}

bool IPlugBase::ApplyPreset(int idx, bool presetParamsOnly) {
  IPreset* preset = GetPreset(idx);
  if (!preset) return false;
  bool ok = false;
  if (preset->mInitialized) {
    // The reader's position alone cannot tell a refusal (some refusals return a position
    // inside the chunk); what it noted can.
    NoteRestore(false, "the preset's state was not read");
    if (presetParamsOnly)
      UnserializeStateFlag(&preset->mChunk, 0, true);
    else
      LoadState(&preset->mChunk, 0);
    ok = LastRestore().accepted;
  } else {
    // An empty record takes the current settings as a new user preset. The state is built in
    // a temporary, so that a failure leaves the record as it was.
    int n = 1;
    for (const auto& p : mPresets)
      if (p->mName.find("user preset") != std::string::npos) ++n;
    // A preset record holds the parameters only, never the plug-in's whole state (a day of
    // measurement history would be hundreds of MB copied under the plug-in mutex).
    Lock lock(mPlugLock);
    ok = FillPresetRecord(preset, ("user preset " + std::to_string(n)).c_str(), CurrentValues());
  }
  if (!ok) return false;
  mCurrentPresetIdx = idx;
  OnPresetRestored();
  RefreshParamControls();
  return true;
}

void IPlugBase::ModifyCurrentPreset(const char* newName) {
  IPreset* preset = GetPreset(mCurrentPresetIdx);
  if (!preset) return;
  KV_TRACE("ModifyCurrentPreset", "%d %s", mCurrentPresetIdx, preset->mName.c_str());
  // The current parameters as a preset chunk (no history: see ApplyPreset), built into a
  // temporary and swapped in only on success, so a failure leaves the record as it was.
  Lock lock(mPlugLock);
  const std::string name = newName && *newName ? std::string(newName) : preset->mName;
  FillPresetRecord(preset, name.c_str(), CurrentValues());
}

// ---------------------------------------------------------------------------------------------
// Preset makers

std::vector<double> IPlugBase::DefaultValues() const {
  std::vector<double> v(static_cast<std::size_t>(NParams()));
  for (int i = 0; i < NParams(); ++i) v[static_cast<std::size_t>(i)] = mParams[static_cast<std::size_t>(i)]->mDefault;
  return v;
}

std::vector<double> IPlugBase::CurrentValues() {
  Lock lock(mPlugLock);
  std::vector<double> v(static_cast<std::size_t>(NParams()));
  for (int i = 0; i < NParams(); ++i) v[static_cast<std::size_t>(i)] = mParams[static_cast<std::size_t>(i)]->mValue;
  return v;
}

namespace {
// A given value in the form its parameter's kind asks for: a whole number for bool, int and
// enum parameters (as the int of the original argument lists), else the double itself.
double AsKindValue(const IParam& param, double v) {
  if (param.mKind == IParam::kTypeBool || param.mKind == IParam::kTypeInt ||
      param.mKind == IParam::kTypeEnum) {
    const double t = std::trunc(v);
    return std::clamp(t, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX));
  }
  return v;
}
}  // namespace

bool IPlugBase::ValuesFromPairs(std::span<const IParamValue> pairs,
                                std::vector<double>* values) const {
  const int n = NParams();
  std::vector<double> v(static_cast<std::size_t>(n), kUnsetParamValue);
  for (const IParamValue& pair : pairs) {
    if (pair.paramIdx < 0 || pair.paramIdx >= n) return false;
    const IParam& param = *mParams[static_cast<std::size_t>(pair.paramIdx)];
    // A value that is not a number is not given.
    v[static_cast<std::size_t>(pair.paramIdx)] =
        std::isfinite(pair.value) ? AsKindValue(param, pair.value) : kUnsetParamValue;
  }
  for (int i = 0; i < n; ++i)
    if (v[static_cast<std::size_t>(i)] == kUnsetParamValue)
      v[static_cast<std::size_t>(i)] = mParams[static_cast<std::size_t>(i)]->mValue;
  *values = std::move(v);
  return true;
}

bool IPlugBase::WritePresetValues(std::span<const double> values, IByteBuffer* chunk,
                                  const char* name) {
  if (!chunk || values.size() < static_cast<std::size_t>(NParams())) return false;
  if (mStateIsXML) return SerializePresetParam2XMLString(values, chunk, name);
  for (int i = 0; i < NParams(); ++i)
    if (!chunk->Put(values[static_cast<std::size_t>(i)])) return false;
  return true;
}

bool IPlugBase::FillPresetRecord(IPreset* target, const char* name,
                                 std::span<const double> values) {
  if (!target) return false;
  IPreset made;
  made.SetName(name ? name : "");
  // The record's chunk is replaced, not appended to: ApplyPreset reads from the start, so
  // earlier content would otherwise win.
  if (!WritePresetChunk(values, &made.mChunk, made.mName.c_str())) return false;
  target->mChunk.Swap(made.mChunk);
  target->mName = std::move(made.mName);
  target->mInitialized = true;
  return true;
}

bool IPlugBase::MakePreset(const char* name, std::span<const double> values) {
  if (values.size() != static_cast<std::size_t>(NParams())) return false;
  std::vector<double> v(values.begin(), values.end());
  for (int i = 0; i < NParams(); ++i) {
    const IParam& param = *mParams[static_cast<std::size_t>(i)];
    double& x = v[static_cast<std::size_t>(i)];
    x = std::isfinite(x) ? AsKindValue(param, x) : param.mValue;
  }
  return FillPresetRecord(NextEmptyPreset(), name, v);
}

bool IPlugBase::MakePresetFromNamedParams(const char* name, std::span<const IParamValue> pairs) {
  IPreset* target = NextEmptyPreset();
  if (!target) return false;
  std::vector<double> v;
  if (!ValuesFromPairs(pairs, &v)) return false;
  return FillPresetRecord(target, name, v);
}

bool IPlugBase::MakeDefaultPreset(const char* name) {
  return FillPresetRecord(NextEmptyPreset(), name, DefaultValues());
}

bool IPlugBase::SetPresetFromNamedParams(int presetIdx, const char* name,
                                         std::span<const IParamValue> pairs) {
  IPreset* target = GetPreset(presetIdx);
  if (!target) return false;
  std::vector<double> v;
  if (!ValuesFromPairs(pairs, &v)) return false;
  return FillPresetRecord(target, name, v);
}

bool IPlugBase::FillPresetFromNamedParams(IPreset* preset, const char* name,
                                          std::span<const IParamValue> pairs) {
  if (!preset) return false;
  std::vector<double> v;
  if (!ValuesFromPairs(pairs, &v)) return false;
  return FillPresetRecord(preset, name, v);
}

bool IPlugBase::MakeDefaultPresetInto(IPreset* preset, const char* name) {
  if (!preset) return false;
  return FillPresetRecord(preset, name, DefaultValues());
}

bool IPlugBase::AddPresetFromNamedParams(const char* name, std::span<const IParamValue> pairs) {
  std::vector<double> v;
  if (!ValuesFromPairs(pairs, &v)) return false;
  auto preset = std::make_unique<IPreset>();
  preset->mAdded = true;
  if (!FillPresetRecord(preset.get(), name, v)) return false;
  mPresets.push_back(std::move(preset));
  return true;
}

// ---------------------------------------------------------------------------------------------
// Parameter state

namespace {

// A state SaveState wrote into a buffer of its own.
class BufferedState final : public IPlugBase::PreparedState {
 public:
  IByteBuffer bytes;
  int Size() const override { return bytes.Size(); }
  void WriteTo(std::uint8_t* dst) const override {
    if (bytes.Size() > 0) std::memcpy(dst, bytes.Data(), static_cast<std::size_t>(bytes.Size()));
  }
  std::size_t HeldBytes() const override { return bytes.Capacity(); }
};

}  // namespace

std::unique_ptr<IPlugBase::PreparedState> IPlugBase::PrepareState() {
  auto state = std::make_unique<BufferedState>();
  if (!SaveState(&state->bytes)) return nullptr;
  return state;
}

bool IPlugBase::SerializeParams(IByteBuffer* chunk) {
  Lock lock(mPlugLock);
  if (!chunk) return false;
  if (mStateIsXML) return SerializeParams2XMLString(chunk);
  if (AllowsParamStateOp(4)) {
    for (int i = 0; i < NParams(); ++i) {
      const IParam& p = *mParams[static_cast<std::size_t>(i)];
      KV_TRACE("SerializeParams", "%d %s %f", i, p.mName.c_str(), p.mValue);
      if (!chunk->Put(p.mValue)) return false;
    }
  }
  return true;
}

int IPlugBase::ReadParamSection(IByteBuffer* chunk, int startPos, bool presetParamsOnly,
                                ParamSection* out, std::string* why) {
  *out = ParamSection{};
  out->xml = mStateIsXML;
  if (mStateIsXML) return ReadXmlParamSection(chunk, startPos, presetParamsOnly, out, why);
  if (!chunk) {
    if (why) *why = "there are no parameter values";
    return -1;
  }
  int pos = startPos < 0 ? -1 : startPos;
  for (int i = 0; i < NParams() && pos >= 0; ++i) {
    const IParam& p = *mParams[static_cast<std::size_t>(i)];
    double v = 0.0;
    const int next = chunk->Get(&v, pos);
    // Where the data ends, the parameter reads 0.0 (its last value then stops the read).
    if (next < 0) v = 0.0;
    pos = next;
    KV_TRACE("UnserializeParams", "%d %s %f", i, p.mName.c_str(), v);
    if (!presetParamsOnly || p.mInPreset) out->values.push_back(IParamValue{i, v});
    if (pos < 0 && why)
      *why = "the parameter values end at parameter " + std::to_string(i) + " of " +
             std::to_string(NParams());
  }
  return pos;
}

void IPlugBase::NoteRestore(bool accepted, std::string text) {
  mLastRestore.accepted = accepted;
  mLastRestore.reason = accepted ? std::string() : text;
  mLastRestore.note = accepted ? std::move(text) : std::string();
}

void IPlugBase::ApplyParamSection(const ParamSection& section) {
  Lock lock(mPlugLock);
  if (section.xml && section.rename && !mPresets.empty())
    mPresets.front()->SetName(section.presetName);
  // A stored value that is not a finite number is unreadable: the parameter keeps its value.
  if (AllowsParamStateOp(section.xml ? 1 : 2))
    for (const IParamValue& v : section.values)
      mParams[static_cast<std::size_t>(v.paramIdx)]->SetPlainClamped(v.value);
  for (int i = 0; i < NParams(); ++i) HandleParamChange(i);
}

int IPlugBase::UnserializeParams(IByteBuffer* chunk, int startPos, bool presetParamsOnly) {
  Lock lock(mPlugLock);
  if (mStateIsXML) return UnSerializeXMLString2Params(chunk, startPos, presetParamsOnly);
  if (!chunk) {
    NoteRestore(false, "there are no parameter values");
    return -1;
  }
  // The value form applies what it read even when the data ends early; that restore is
  // reported as failed, as its result -1 says.
  ParamSection section;
  std::string why;
  const int pos = ReadParamSection(chunk, startPos, presetParamsOnly, &section, &why);
  ApplyParamSection(section);
  NoteRestore(pos >= 0, why);
  return pos;
}

bool IPlugBase::CompareParamValues(const void* data, int nBytes, int start) {
  if (mStateIsXML) return false;
  const int n = NParams();
  if (n == 0) return true;
  if (!data || start < 0 || nBytes < 0) return false;
  const long long needed = (static_cast<long long>(start) + n) * static_cast<long long>(sizeof(double));
  if (needed > nBytes) return false;
  const auto* bytes = static_cast<const unsigned char*>(data);
  Lock lock(mPlugLock);
  for (int i = 0; i < n; ++i) {
    double stored;
    std::memcpy(&stored, bytes + (static_cast<std::size_t>(start) + static_cast<std::size_t>(i)) * sizeof(double),
                sizeof stored);
    const float a = ToSingle(mParams[static_cast<std::size_t>(i)]->mValue);
    const float b = ToSingle(stored);
    if (!(std::fabs(a - b) < 1e-5f)) return false;
  }
  return true;
}
