// IPlugBase: construction, channels, block path, latency, editor and host identity.
#include "framework/plug/IPlugBase.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <ctime>

#include "framework/plug/PlugTrace.h"

namespace {

// Spelled out instead of calling isspace(), so the process locale plays no part and a negative
// char is a valid argument.
bool IsScanfSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// "%d" as sscanf reads it (white space, an optional sign, digits), saturating at the channel
// cap instead of overflowing. False when no digit follows.
bool ReadCount(const char*& p, int* out) {
  // Works on a copy, so that a failed read leaves both p and *out untouched.
  const char* q = p;
  while (IsScanfSpace(*q)) ++q;
  bool negative = false;
  if (*q == '+' || *q == '-') {
    negative = *q == '-';
    ++q;
  }
  if (*q < '0' || *q > '9') return false;
  long long v = 0;
  while (*q >= '0' && *q <= '9') {
    // Capping after each digit keeps v small however long the digit run is: "5000" goes 5, 50,
    // 500, 1024. The remaining digits are still consumed, so p ends after the whole number.
    v = std::min<long long>(v * 10 + (*q - '0'), IPlugBase::kMaxChannels);
    ++q;
  }
  *out = static_cast<int>(negative ? -v : v);
  p = q;
  return true;
}

// One pair "%d-%d" at p: a lone number gives nIn only; what does not match leaves zeros.
IOConfig ReadPair(const char* p) {
  // "2-1" gives nIn 2 and nOut 1. The '-' must follow the first number directly, and a second one
  // is read as a sign, so "2--1" gives nOut -1. The constructor's maxima start at 0, so a negative
  // count never sizes a channel list.
  IOConfig c;
  if (!ReadCount(p, &c.nIn)) return c;
  if (*p != '-') return c;
  ++p;
  ReadCount(p, &c.nOut);
  return c;
}

std::string CutName(const char* s) {
  return kvplug::TruncateUtf8(s ? s : "", IPlugBase::kMaxNameChars);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// LatencyDelayLine

LatencyDelayLine::LatencyDelayLine(int nIn, int nOut, int length)
    : mNumIn(std::max(nIn, 0)), mNumOut(std::max(nOut, 0)) {
  // Reserving before SetLength lets its assign() fill storage that is already there. With 2 inputs
  // and length 127 this is room for 2 * 4096 samples.
  Reserve(std::max(length, kDefaultReserveFrames));
  SetLength(length);
}

void LatencyDelayLine::Reserve(int frames) {
  if (frames <= 0 || mNumIn == 0) return;
  mBuffer.reserve(static_cast<std::size_t>(frames) * static_cast<std::size_t>(mNumIn));
}

void LatencyDelayLine::SetLength(int n) {
  mLength = std::max(n, 0);
  // assign() keeps the storage when the new size fits it.
  mBuffer.assign(static_cast<std::size_t>(mLength) * static_cast<std::size_t>(mNumIn), 0.0);
  // The old position may lie beyond the new length, where len - pos in ProcessBlock would wrap
  // around, so it has to restart along with the cleared samples.
  mWritePos = 0;
}

// inputs[c] and outputs[c] must be different buffers: the delayed sample is written to out before
// in is read at the same index, so sharing one would feed the delayed signal back into the ring.
void LatencyDelayLine::ProcessBlock(double** inputs, double** outputs, int nFrames) {
  if (mBuffer.empty() || mLength <= 0 || !inputs || nFrames <= 0) return;
  const int nCh = std::min(mNumIn, mNumOut);
  const std::size_t len = static_cast<std::size_t>(mLength);
  // Channel by channel, in runs up to the end of the ring: per frame the slot is read out before
  // the input takes its place, as the frame-by-frame form does.
  for (int c = 0; c < nCh; ++c) {
    double* line = mBuffer.data() + static_cast<std::size_t>(c) * len;
    const double* in = inputs[c];
    double* out = outputs ? outputs[c] : nullptr;
    // Each channel starts from the same mWritePos; the member itself moves only after the last
    // channel, which keeps the rings in step.
    std::size_t pos = static_cast<std::size_t>(mWritePos);
    for (int f = 0; f < nFrames;) {
      // A run stops at the block end or the ring end, whichever comes first. With len 4, position
      // 3 and 6 frames the runs are 1, 4 and 1, leaving the position at 1.
      const int run = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(nFrames - f), len - pos));
      for (int i = 0; i < run; ++i) {
        if (out) out[f + i] = line[pos + static_cast<std::size_t>(i)];
        line[pos + static_cast<std::size_t>(i)] = in[f + i];
      }
      f += run;
      pos = (pos + static_cast<std::size_t>(run)) % len;
    }
  }
  // Gives the position the channel loops ended on: (3 + 6 % 4) % 4 = 1 in the same case.
  mWritePos = static_cast<int>((static_cast<std::size_t>(mWritePos) + static_cast<std::size_t>(nFrames) % len) % len);
}

// ---------------------------------------------------------------------------------------------
// Construction and destruction

IPlugBase::IPlugBase(int nParams, const char* channelIOStr, int nPresets, const char* effectName,
                     const char* productName, const char* mfrName, int versionPacked,
                     int uniqueID, int mfrID, int latency, bool, bool, bool, int api)
    : mUniqueID(uniqueID), mMfrID(mfrID), mVersion(versionPacked), mAPI(api),
      mHostLatency(std::max(latency, 0)) {
  {
    char stamp[64] = "";
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local)) {
      char base[32];
      std::strftime(base, sizeof base, "%Y%m%d %H:%M ", &local);
      // tm_gmtoff is in seconds, so off is in minutes. The sign is printed separately and the
      // magnitude split: -12600 s is -210 min and prints as "-0330".
      const long off = local.tm_gmtoff / 60;
      std::snprintf(stamp, sizeof stamp, "%s%c%02ld%02ld", base, off < 0 ? '-' : '+',
                    (off < 0 ? -off : off) / 60, (off < 0 ? -off : off) % 60);
    }
    KV_TRACE("IPlugBase", "%s %s", effectName ? effectName : "", stamp);
  }

  for (int i = 0; i < nParams; ++i) mParams.push_back(std::make_unique<IParam>());
  for (int i = 0; i < nPresets; ++i) {
    auto preset = std::make_unique<IPreset>();
    preset->mName = "empty " + std::to_string(i);
    mPresets.push_back(std::move(preset));
  }

  mEffectName = CutName(effectName);
  mProductName = CutName(productName);
  mMfrName = CutName(mfrName);

  // A null text leaves the plug-in without configurations or channels, while an empty one still
  // adds a single configuration with zero counts.
  if (channelIOStr) {
    int maxIn = 0;
    int maxOut = 0;
    const char* p = channelIOStr;
    for (;;) {
      // ReadPair takes its pointer by value, so p does not move here and the loop below looks for
      // the next space itself. "1-1 2-2" yields two configurations and room for two inputs and two
      // outputs.
      const IOConfig c = ReadPair(p);
      maxIn = std::max(maxIn, c.nIn);
      maxOut = std::max(maxOut, c.nOut);
      mIOConfigs.push_back(c);
      while (*p && *p != ' ') ++p;
      if (!*p) break;
      ++p;
    }
    // The pointer tables get their final size before the records take addresses into them.
    // Resizing either table later would leave mDest and mSrc dangling.
    mInputPtrs.assign(static_cast<std::size_t>(maxIn), nullptr);
    mOutputPtrs.assign(static_cast<std::size_t>(maxOut), nullptr);
    mInputChannels.resize(static_cast<std::size_t>(maxIn));
    mOutputChannels.resize(static_cast<std::size_t>(maxOut));
    for (int i = 0; i < maxIn; ++i)
      mInputChannels[static_cast<std::size_t>(i)].mDest = &mInputPtrs[static_cast<std::size_t>(i)];
    for (int i = 0; i < maxOut; ++i)
      mOutputChannels[static_cast<std::size_t>(i)].mSrc = &mOutputPtrs[static_cast<std::size_t>(i)];
    // The scratch buffers are still empty, and mHostBlockSize is 0, so BlockFrames cuts every
    // block to nothing until ChangeBlockSize has run.
    PointChannelsAtScratch();
  }
}

// Left to themselves, members are destroyed in reverse order of declaration, which would free the
// parameters and presets before mGraphics. The explicit steps put the editor first.
IPlugBase::~IPlugBase() {
  mGraphics.reset();  // the editor first, with its controls
  mParams.clear();
  while (!mPresets.empty()) mPresets.pop_back();  // last first
  mInputChannels.clear();
  mOutputChannels.clear();
  mIOConfigs.clear();
  mLatencyDelay.reset();
}

// ---------------------------------------------------------------------------------------------
// Base bodies of virtual operations

void IPlugBase::Reset() { std::lock_guard<std::recursive_mutex> lock(mPlugLock); }

// The mutex is recursive, so a thread that already holds mPlugLock can call this without
// deadlocking.
void IPlugBase::HandleParamChange(int) { std::lock_guard<std::recursive_mutex> lock(mPlugLock); }

void IPlugBase::OnTransportStateChange(bool) {
  std::lock_guard<std::recursive_mutex> lock(mPlugLock);
}

// The default processing is a pass-through: with 1 input and 2 outputs, output 0 copies input 0
// and output 1 is silent. It does not bound nFrames; RunProcessBlock has already cut it to the
// buffer size.
void IPlugBase::ProcessAudioBlock(double** inputs, double** outputs, int nFrames) {
  const int nIn = NInChannels();
  const int nOut = NOutChannels();
  const int both = std::min(nIn, nOut);
  for (int i = 0; i < nOut; ++i) {
    double* out = outputs[i];
    if (i < both)
      std::copy(inputs[i], inputs[i] + nFrames, out);
    else
      std::fill(out, out + nFrames, 0.0);
  }
}

// ---------------------------------------------------------------------------------------------
// Channels

void IPlugBase::PointChannelsAtScratch() {
  for (InputChannelRec& r : mInputChannels) *r.mDest = r.mScratchBuf.data();
  for (OutputChannelRec& r : mOutputChannels) *r.mSrc = r.mScratchBuf.data();
}

void IPlugBase::ConnectInputChannels(int start, int count, bool connected) {
  // The sum is formed in long long so that a large start plus count cannot overflow. The range is
  // clipped at both ends: start -1 with count 3 touches channels 0 and 1.
  const long long end = std::min<long long>(static_cast<long long>(start) + count, NInChannels());
  for (long long i = std::max(start, 0); i < end; ++i) {
    InputChannelRec& r = mInputChannels[static_cast<std::size_t>(i)];
    r.mConnected = connected;
    if (!connected) *r.mDest = r.mScratchBuf.data();
  }
}

void IPlugBase::ConnectOutputChannels(int start, int count, bool connected) {
  const long long end = std::min<long long>(static_cast<long long>(start) + count, NOutChannels());
  for (long long i = std::max(start, 0); i < end; ++i) {
    OutputChannelRec& r = mOutputChannels[static_cast<std::size_t>(i)];
    r.mConnected = connected;
    if (!connected) *r.mSrc = r.mScratchBuf.data();
  }
}

bool IPlugBase::IsInputConnected(int ch) const {
  return ch >= 0 && ch < NInChannels() && mInputChannels[static_cast<std::size_t>(ch)].mConnected;
}

bool IPlugBase::IsOutputConnected(int ch) const {
  return ch >= 0 && ch < NOutChannels() &&
         mOutputChannels[static_cast<std::size_t>(ch)].mConnected;
}

// Every scratch buffer holds mHostBlockSize samples, so this bound keeps the block path inside
// them. ChangeBlockSize refuses negative sizes, which keeps the range valid for std::clamp.
int IPlugBase::BlockFrames(int nFrames) const { return std::clamp(nFrames, 0, mHostBlockSize); }

void IPlugBase::BindInputBuffers(int start, int count, float** inputs, int nFrames) {
  nFrames = BlockFrames(nFrames);
  const long long end = std::min<long long>(static_cast<long long>(start) + count, NInChannels());
  // k counts connected channels only, because the host's pointers come without gaps: with channels
  // 0 and 2 of three connected, inputs[1] belongs to channel 2. A null entry still uses up its
  // place and gives silence.
  int k = 0;
  for (long long i = std::max(start, 0); i < end; ++i) {
    InputChannelRec& r = mInputChannels[static_cast<std::size_t>(i)];
    if (!r.mConnected) continue;
    const float* src = inputs ? inputs[k] : nullptr;
    ++k;
    double* dst = r.mScratchBuf.data();
    if (src)
      for (int f = 0; f < nFrames; ++f) dst[f] = static_cast<double>(src[f]);
    else
      std::fill(dst, dst + nFrames, 0.0);
    *r.mDest = dst;
  }
}

// Only notes where the samples have to go. FloatStep does the writing after processing, so the
// host's buffers must stay valid until then.
void IPlugBase::BindOutputBuffers(int start, int count, float** outputs) {
  const long long end = std::min<long long>(static_cast<long long>(start) + count, NOutChannels());
  int k = 0;
  for (long long i = std::max(start, 0); i < end; ++i) {
    OutputChannelRec& r = mOutputChannels[static_cast<std::size_t>(i)];
    *r.mSrc = r.mScratchBuf.data();
    if (!r.mConnected) {
      r.mDest = nullptr;
      continue;
    }
    r.mDest = outputs ? outputs[k] : nullptr;
    ++k;
  }
}

// BindInputBuffers passes over unconnected inputs, so it takes this call or ChangeBlockSize to
// silence what their buffers hold.
void IPlugBase::ClearScratchBuffers() {
  for (InputChannelRec& r : mInputChannels) std::fill(r.mScratchBuf.begin(), r.mScratchBuf.end(), 0.0);
  for (OutputChannelRec& r : mOutputChannels)
    std::fill(r.mScratchBuf.begin(), r.mScratchBuf.end(), 0.0);
}

void IPlugBase::ChangeBlockSize(int blockSize) {
  // An unchanged size returns early and keeps the buffered samples; a real change zeroes them.
  if (blockSize == mHostBlockSize || blockSize < 0) return;
  const std::size_t n = static_cast<std::size_t>(blockSize);
  for (InputChannelRec& r : mInputChannels) r.mScratchBuf.assign(n, 0.0);
  for (OutputChannelRec& r : mOutputChannels) r.mScratchBuf.assign(n, 0.0);
  // Every entry follows its resized buffer (a connected one is bound again before each block,
  // but must never point at freed storage in between).
  PointChannelsAtScratch();
  // Set once the buffers have the new size, since BlockFrames takes this as their length.
  mHostBlockSize = blockSize;
}

// Does not set mHostLatency, and the block path uses the line only while that is non-zero.
// ProcessBlock indexes the channel pointers by the line's own counts, so the smaller of nIn and
// nOut must not exceed either channel count.
void IPlugBase::CreateLatencyDelayLine(int nIn, int nOut, int latency) {
  mLatencyDelay = std::make_unique<LatencyDelayLine>(nIn, nOut, std::max(latency, 0));
}

void IPlugBase::ReserveLatencySamples(int maxLatency) {
  // Does nothing before CreateLatencyDelayLine has run. Growing the storage keeps the samples and
  // the write position.
  if (mLatencyDelay) mLatencyDelay->Reserve(maxLatency);
}

void IPlugBase::SetLatencySamples(int samples) {
  mHostLatency = std::max(samples, 0);
  // This drops the signal in flight, so a bypassed block starts with that many silent frames. With
  // 0 the line holds no samples and bypass copies the inputs directly.
  if (mLatencyDelay) mLatencyDelay->SetLength(mHostLatency);
}

// ---------------------------------------------------------------------------------------------
// Block path

void IPlugBase::FloatStep(int nFrames) {
  for (OutputChannelRec& r : mOutputChannels) {
    // An output that is unconnected or was given no host buffer is skipped; its doubles are
    // computed but go nowhere.
    if (!r.mConnected || !r.mDest) continue;
    const double* src = *r.mSrc;
    if (src)
      for (int f = 0; f < nFrames; ++f) r.mDest[f] = static_cast<float>(src[f]);
    // Forgetting the pointer makes a block that was not bound again write nothing, instead of
    // writing into the previous block's host memory.
    r.mDest = nullptr;
  }
}

void IPlugBase::RunProcessBlock(int nFrames) {
  nFrames = BlockFrames(nFrames);
  // The normal path keeps feeding the delay line, so that a switch to bypass continues the
  // delayed signal.
  if (mHostLatency != 0 && mLatencyDelay && mLatencyDelay->HoldsSamples())
    mLatencyDelay->ProcessBlock(mInputPtrs.data(), nullptr, nFrames);
  // Runs after the delay line has taken the inputs, because an override receives them as writable
  // pointers and could change them.
  ProcessAudioBlock(mInputPtrs.data(), mOutputPtrs.data(), nFrames);
}

void IPlugBase::CopyInputsToOutputs(int nFrames) {
  nFrames = BlockFrames(nFrames);
  const int nOut = NOutChannels();
  int filled = 0;  // outputs below this index hold their (delayed) input
  if (mHostLatency != 0 && mLatencyDelay && mLatencyDelay->HoldsSamples()) {
    mLatencyDelay->ProcessBlock(mInputPtrs.data(), mOutputPtrs.data(), nFrames);
    // ProcessBlock writes only channels below both of the line's counts, which are set separately
    // from the channel lists, so the smallest of all four tells which outputs were really filled.
    filled = std::min({mLatencyDelay->mNumIn, mLatencyDelay->mNumOut, nOut, NInChannels()});
  } else {
    filled = std::min(NInChannels(), nOut);
    for (int i = 0; i < filled; ++i)
      std::copy(mInputPtrs[static_cast<std::size_t>(i)],
                mInputPtrs[static_cast<std::size_t>(i)] + nFrames,
                mOutputPtrs[static_cast<std::size_t>(i)]);
  }
  // The other outputs carry silence (never the stale samples of an earlier block).
  for (int i = filled; i < nOut; ++i)
    std::fill(mOutputPtrs[static_cast<std::size_t>(i)],
              mOutputPtrs[static_cast<std::size_t>(i)] + nFrames, 0.0);
}

void IPlugBase::RunProcessBlockFloat(int nFrames) {
  RunProcessBlock(nFrames);
  // RunProcessBlock cuts only its own copy of nFrames, so the count is cut again before the
  // samples are converted.
  FloatStep(BlockFrames(nFrames));
}

void IPlugBase::CopyInputsToOutputsFloat(int nFrames) {
  CopyInputsToOutputs(nFrames);
  FloatStep(BlockFrames(nFrames));
}

// ---------------------------------------------------------------------------------------------
// Editor

void IPlugBase::BindEditor(IEditorSeam* editor) {
  // The editor already bound must not reach the unique_ptr below, as two owners would delete it
  // twice.
  if (!editor || editor == mGraphics.get()) return;
  // Owned from the start: a failure while it is set up releases it.
  std::unique_ptr<IEditorSeam> owned(editor);
  // Declared after owned, so if the set-up throws, the mutex is released before the editor is
  // deleted.
  std::lock_guard<std::recursive_mutex> lock(mPlugLock);
  owned->CreateDrawBitmaps();
  for (int i = 0; i < NParams(); ++i)
    owned->SetParamControlsFromPlug(i, mParams[static_cast<std::size_t>(i)]->NormalizedValue(),
                                    true);
  // The editor bound before is deleted here, still under the mutex, and only once the new one has
  // been set up completely.
  mGraphics = std::move(owned);
}

void IPlugBase::RefreshParamControls() {
  // Passes plain values with false, where BindEditor passes normalised ones with true; the value
  // and the flag must be changed together.
  IEditorSeam* g = mGraphics.get();
  if (!g) return;
  for (int i = 0; i < NParams(); ++i)
    g->SetParamControlsFromPlug(i, mParams[static_cast<std::size_t>(i)]->mValue, false);
}

// ---------------------------------------------------------------------------------------------
// Host identity

void IPlugBase::SetHost(const char* hostName, int version) {
  mHostId = kvplug::LookUpHost(hostName);
  mHostVersion = version;
  char ver[48];
  // One byte per part: 0x020305 prints as "v2.3.5". Bits above the lowest 24 are left out of the
  // text, but mHostVersion keeps them.
  std::snprintf(ver, sizeof ver, "v%d.%d.%d", (version >> 16) & 0xFF, (version >> 8) & 0xFF,
                version & 0xFF);
  KV_TRACE("SetHost", "host_%sknown:%s:%s", mHostId == 0 ? "un" : "", hostName ? hostName : "",
           ver);
}

void IPlugBase::HostNameText(std::string* out) {
  // The id comes from the virtual QueryHostId rather than from mHostId, so an override decides
  // which name is shown.
  if (!out) return;
  *out = kvplug::HostDisplayName(QueryHostId());
}
