#include "dsp/DialogGate.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "dsp/speech/SpeechDetector.h"

namespace {

// The priming run feeds silence until the detector decides; it decides in the 21st call of
// 100 ms at the three rates. This bounds the loop for any samplesPerCall (the first decision
// needs 32 resampler blocks, at most 32 x 3072 samples).
constexpr int kMaxPrimingCalls = 100000;

bool IsSupportedRate(int rate) { return rate == 32000 || rate == 44100 || rate == 48000; }

// Process-wide cache of primed detector images, one per (rate, samplesPerCall). An entry is
// written once, under the mutex, and never changed or freed before the process ends. The
// mutex is taken only by DialogGate::Init (set-up), never by Reset or ProcessBlock.
struct PrimedImage {
  int rate = 0;
  int samplesPerCall = 0;
  int latencyBlocks = 0;
  uint32_t size = 0;
  std::unique_ptr<uint8_t[]> bytes;
};

constexpr int kCacheEntries = 16;

std::mutex& CacheMutex() {
  static std::mutex m;
  return m;
}

PrimedImage* Cache() {
  static PrimedImage entries[kCacheEntries];
  return entries;
}

// Initialises and primes a detector in `state` (size bytes). Returns the number of -1 answers
// before the first decision, or -1 when the detector cannot be initialised or never decides.
int PrimeDetector(uint8_t* state, uint32_t size, int rate, int samplesPerCall) {
  if (SpeechDetectorInit(state, size, (uint32_t)rate, (uint32_t)samplesPerCall) != 0) return -1;
  std::unique_ptr<float[]> zeros(new (std::nothrow) float[(size_t)samplesPerCall]());
  if (!zeros) return -1;
  for (int calls = 0; calls < kMaxPrimingCalls; ++calls) {
    const int32_t d = SpeechDetectorProcess(state, zeros.get(), (uint32_t)samplesPerCall);
    if (d != -1) return calls;
  }
  return -1;
}

// Fills `image` with the primed detector for (rate, samplesPerCall) and returns the latency in
// blocks, or -1 on failure.
int GetPrimedImage(uint8_t* image, uint32_t size, int rate, int samplesPerCall) {
  std::lock_guard<std::mutex> lock(CacheMutex());
  PrimedImage* cache = Cache();
  for (int i = 0; i < kCacheEntries; ++i) {
    PrimedImage& e = cache[i];
    if (e.bytes && e.rate == rate && e.samplesPerCall == samplesPerCall && e.size == size) {
      std::memcpy(image, e.bytes.get(), size);
      return e.latencyBlocks;
    }
  }
  const int n = PrimeDetector(image, size, rate, samplesPerCall);
  if (n < 0) return -1;
  // Latency in blocks = samplesPerCall x (n + 1) / (rate / 10), integer arithmetic.
  const long long latency = (long long)samplesPerCall * (n + 1) / (rate / 10);
  for (int i = 0; i < kCacheEntries; ++i) {
    PrimedImage& e = cache[i];
    if (!e.bytes) {
      e.bytes.reset(new (std::nothrow) uint8_t[size]);
      if (e.bytes) {
        std::memcpy(e.bytes.get(), image, size);
        e.rate = rate;
        e.samplesPerCall = samplesPerCall;
        e.size = size;
        e.latencyBlocks = (int)latency;
      }
      break;
    }
  }
  return (int)latency;
}

}  // namespace

double DialogDelayLine::Process(double x) {
  int cap = mCapacity;
  if (cap < 1 || cap > kCapacity) cap = kCapacity;
  int len = mLength;
  if (len <= 0) return x;
  if (len > cap) len = cap;
  int pos = mPos;
  if (pos < 0 || pos >= cap) pos = 0;
  int r = pos - len;
  if (r < 0) r += cap;
  const double out = mData[r];
  mData[pos] = x;
  mPos = pos + 1 >= cap ? 0 : pos + 1;
  return out;
}

DialogGate::DialogGate() = default;

DialogGate::~DialogGate() { FreeBuffers(); }

void DialogGate::FreeBuffers() {
  delete[] mBlocks;
  mBlocks = nullptr;
  delete[] mDetectorState;
  mDetectorState = nullptr;
  delete[] mPrimedState;
  mPrimedState = nullptr;
  mDetectorSize = 0;
  mCapacity = 0;
}

void DialogGate::ClearAccumulation() {
  mPowerSum = 0.0;
  mBlockPos = 0;
  mFull = 0;
  mGatedPower = 0.0;
  mBlocksSeen = 0;
  mSpeechBlocks = 0;
}

bool DialogGate::RunsAtRate(double sampleRate) {
  return std::isfinite(sampleRate) && IsSupportedRate(static_cast<int>(std::trunc(
                                          std::fmin(std::fmax(sampleRate, 0.0), 1e9))));
}

void DialogGate::Init(int maxBlocks, double sampleRate, int samplesPerCall) {
  mSampleRate = sampleRate;
  FreeBuffers();
  ClearAccumulation();
  mEnabled = 0;
  mLatencyBlocks = 0;
  mSamplesPerCall = 0;
  // A new set-up starts the delay lines afresh (the first delayed values are 0).
  for (DialogDelayLine* line : {&mMomentaryDelay, &mShortTermDelay}) {
    std::memset(line->mData, 0, sizeof(line->mData));
    line->mCapacity = DialogDelayLine::kCapacity;
    line->mLength = 0;
    line->mPos = 0;
  }

  const double truncated = std::isfinite(sampleRate) ? std::trunc(sampleRate) : 0.0;
  const int rate = (truncated > 0.0 && truncated < 1e9) ? (int)truncated : 0;
  if (!IsSupportedRate(rate) || maxBlocks < 1 || samplesPerCall < 1) return;

  const uint32_t size = SpeechDetectorSize((uint32_t)rate, (uint32_t)samplesPerCall);
  if (size == 0) return;
  mBlocks = new (std::nothrow) double[(size_t)maxBlocks]();
  mDetectorState = new (std::nothrow) uint8_t[size];
  mPrimedState = new (std::nothrow) uint8_t[size];
  if (!mBlocks || !mDetectorState || !mPrimedState) {
    FreeBuffers();
    return;
  }
  const int latency = GetPrimedImage(mPrimedState, size, rate, samplesPerCall);
  if (latency < 0) {
    FreeBuffers();
    return;
  }
  mCapacity = maxBlocks;
  mSamplesPerCall = samplesPerCall;
  mDetectorSize = size;
  mLatencyBlocks = latency;
  mEnabled = 1;
  Reset();
}

void DialogGate::Reset() {
  if (!mEnabled) return;
  // The ring is not zeroed: after ClearAccumulation an entry is read only once the ring is
  // full again, by which time every entry has been rewritten. So a reset stays cheap even
  // with a whole day's ring.
  ClearAccumulation();
  // The primed detector: initialised and fed silence until its first decision.
  std::memcpy(mDetectorState, mPrimedState, mDetectorSize);
  const int length = mLatencyBlocks < DialogDelayLine::kCapacity ? mLatencyBlocks : DialogDelayLine::kCapacity;
  for (DialogDelayLine* line : {&mMomentaryDelay, &mShortTermDelay}) {
    if (line->mLength != length) line->mLength = length;
  }
}

int DialogGate::ProcessBlock(double momentaryPower, const float* samples) {
  if (!mEnabled) return 0;
  const double d = mMomentaryDelay.Process(std::isfinite(momentaryPower) ? momentaryPower : 0.0);

  int decision;
  if (mDecisionSource) {
    decision = mDecisionSource(mDecisionContext, samples, mSamplesPerCall);
  } else {
    decision = SpeechDetectorProcess(mDetectorState, samples, (uint32_t)mSamplesPerCall);
  }

  if (decision == 1) {
    mSpeechBlocks += 1;
    if (mFull) {
      mPowerSum -= mBlocks[mBlockPos];
      if (mPowerSum < 0.0) mPowerSum = 0.0;
    }
    mPowerSum += d;
    mBlocks[mBlockPos] = d;
    mBlockPos += 1;
  }
  mBlocksSeen += 1;
  const int n = mFull ? mCapacity : mBlockPos;
  if (n != 0) mGatedPower = mPowerSum / n;
  if (mBlockPos >= mCapacity) {
    mBlockPos = 0;
    mFull = 1;
  }
  return decision == 1 ? 1 : 0;
}
