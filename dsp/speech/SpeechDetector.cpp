/*
 * Turns a stream of float samples into a running speech decision, with all working data in one
 * block of memory. Init computes the layout, stores the offset of each part in the header and sets
 * the ready mark last. Process scales samples to 16-bit units, queues them in a ring and runs one
 * block whenever the resampler's next request can be met. A block yields 1024 samples at 16 kHz,
 * which go to seven feature modules. The first decision comes after 32 blocks and later ones 8
 * blocks apart; in between, Process returns the stored value.
 */
#include "dsp/speech/SpeechDetector.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "dsp/speech/Resampler16k.h"
#include "dsp/speech/SpeechClassifier.h"
#include "dsp/speech/SpeechFeatures.h"

// Single-precision results must not depend on the compiler: no contraction into fused
// multiply-adds (clang contracts by default, also when it folds constants; GCC in ISO mode does not).
#if defined(__clang__)
#pragma clang fp contract(off)
#endif

namespace {

constexpr uint32_t kMagic = 0x53504431u;       // "SPD1": initialised
constexpr uint32_t kFailedMagic = 0x53504430u; // "SPD0": Init failed
// 1024 samples are 64 ms at 16 kHz. The slices in RunBlock depend on this size: two of 512, four
// of 256 or the whole block.
constexpr uint32_t kOutputBlock = 1024;
constexpr uint32_t kOutputRate = 16000;
constexpr uint32_t kMaxBlockLimit = 1u << 22;  // keeps every size far below 4 GiB
// This is 2^21. Mean squares near the limit reach about 2^42, which still leaves float range for
// squaring their spectra later.
constexpr float kClamp = 64.0f * 32768.0f;

// A new module needs its own case in ModuleSize, since the default there returns the size for kZc.
enum Module { kSlope, kEnergy, kLow, kModulation, kFlux, kZcr, kZc, kModuleCount };

struct Header {
  uint32_t magic;
  uint32_t size;
  uint32_t inputRate;
  uint32_t maxBlock;
  uint32_t module[kModuleCount];  // offsets of the module states
  uint32_t ring;
  uint32_t classifier;
  uint32_t resampler;
  float features[7];
  uint32_t inputBlock;
  uint32_t outputBlock;
  // Starts at -24 and runs to 8, so the first decision waits for 32 blocks. That is 128 frames of
  // 256 samples, enough to fill the main ring of each module. Later rounds start at 0.
  int32_t blockCounter;
  uint32_t scratch;
  int32_t decision;
  uint32_t inputNeeded;
};

// Rounds up to a multiple of 16: 20 gives 35 & ~15 = 32, and 32 stays 32. Offsets are relative, so
// an address is 16-byte aligned only when the state itself is.
constexpr uint32_t Align16(uint32_t n) { return (n + 15u) & ~15u; }

uint32_t ModuleSize(int m) {
  switch (m) {
    case kSlope: return SpectralSlopeFeatureSize();
    case kEnergy: return FrameEnergyFeatureSize();
    case kLow: return LowEnergyFeatureSize();
    case kModulation: return ModulationFeatureSize();
    case kFlux: return SpectralFluxFeatureSize();
    case kZcr: return ZeroCrossRatioFeatureSize();
    default: return ZeroCrossFeatureSize();
  }
}

struct Layout {
  uint32_t module[kModuleCount];
  uint32_t classifier, resampler, resamplerSize, scratch, inputBlock, outputBlock, ring, ringCapacity;
  uint32_t inputNeeded;
  uint32_t total;
};

Layout MakeLayout(uint32_t inputRate, uint32_t maxBlock) {
  Layout l{};
  uint32_t at = Align16(sizeof(Header));
  for (int m = 0; m < kModuleCount; ++m) {
    l.module[m] = at;
    at += Align16(ModuleSize(m));
  }
  l.classifier = at;
  at += Align16(SpeechClassifierSize());
  l.resamplerSize = Resampler16kSize(inputRate, kOutputRate, kOutputBlock, &l.inputNeeded);
  l.resampler = at;
  at += Align16(l.resamplerSize);
  l.scratch = at;
  at += Align16(maxBlock * (uint32_t)sizeof(float));
  l.inputBlock = at;
  at += Align16(l.inputNeeded * (uint32_t)sizeof(float));
  l.outputBlock = at;
  at += Align16(kOutputBlock * (uint32_t)sizeof(float));
  // A ring whose write index catches up with its read index looks empty, so the fill must stay
  // below the capacity. Process leaves less than one request in the ring before it adds at most
  // maxBlock samples. With inputNeeded 2823 and maxBlock 480 the capacity is 5646, while the fill
  // peaks at 2822 + 480 = 3302.
  l.ringCapacity = 2 * (l.inputNeeded > maxBlock ? l.inputNeeded : maxBlock);
  l.ring = at;
  at += Align16(RingBufferSize(l.ringCapacity));
  l.total = at;
  return l;
}

template <typename T>
T* At(void* state, uint32_t offset) {
  return reinterpret_cast<T*>(static_cast<unsigned char*>(state) + offset);
}

float* RingData(SpeechRingBuffer* r) { return reinterpret_cast<float*>(reinterpret_cast<unsigned char*>(r) + r->dataOffset); }

bool IsAligned(const void* p) { return (reinterpret_cast<uintptr_t>(p) % alignof(Header)) == 0; }

// Scaled to 16-bit units; non-finite samples become 0, huge ones are clamped at +-64 full scale.
inline float Sanitize(float x) {
  // The product can overflow to infinity for a huge finite x, and the clamp brings it back to the
  // limit. That is why finiteness is tested on x and not on v. 0.5 becomes 16384, and 100 becomes
  // 2097152.
  const float v = x * 32768.0f;
  const float c = v > kClamp ? kClamp : (v < -kClamp ? -kClamp : v);
  return (x - x == 0.0f) ? c : 0.0f;  // x - x is 0 only for a finite x
}

const Header* ValidHeader(const void* state) {
  if (!state || !IsAligned(state)) return nullptr;
  const auto* h = static_cast<const Header*>(state);
  return h->magic == kMagic ? h : nullptr;
}

// The caller must make sure that the ring holds a full resampler request, because RingBufferRead
// does not check the fill.
void RunBlock(void* state, Header* h) {
  SpeechRingBuffer* ring = At<SpeechRingBuffer>(state, h->ring);
  void* rs = At<void>(state, h->resampler);
  float* in = At<float>(state, h->inputBlock);
  float* out = At<float>(state, h->outputBlock);

  const uint32_t k = Resampler16kInputNeeded(rs);
  RingBufferRead(ring, in, k);
  // The largest abs value below 1.0 (the samples are finite): every sample below 1.0.
  bool silent = true;
  for (uint32_t i = 0; i < k; ++i) {
    if (std::fabs(in[i]) >= 1.0f) {
      silent = false;
      break;
    }
  }
  // A silent block is zeroed but still resampled and analysed, so the resampler, the module rings
  // and the block counter advance in step.
  if (silent) std::memset(in, 0, k * sizeof(float));
  Resampler16kProcess(rs, k, in, out);

  void* slope = At<void>(state, h->module[kSlope]);
  void* energy = At<void>(state, h->module[kEnergy]);
  void* low = At<void>(state, h->module[kLow]);
  void* modulation = At<void>(state, h->module[kModulation]);
  void* flux = At<void>(state, h->module[kFlux]);
  void* zcr = At<void>(state, h->module[kZcr]);
  void* zc = At<void>(state, h->module[kZc]);

  for (int q = 0; q < 2; ++q) SpectralSlopeFeatureProcess(slope, out + 512 * q);
  for (int q = 0; q < 4; ++q) FrameEnergyFeatureProcess(energy, out + 256 * q);
  for (int q = 0; q < 4; ++q) LowEnergyFeatureProcess(low, out + 256 * q);
  for (int q = 0; q < 4; ++q) ModulationFeatureProcess(modulation, out + 256 * q);
  SpectralFluxFeatureProcess(flux, out);
  for (int q = 0; q < 4; ++q) ZeroCrossRatioFeatureProcess(zcr, out + 256 * q);
  for (int q = 0; q < 4; ++q) ZeroCrossFeatureProcess(zc, out + 256 * q);

  h->blockCounter += 1;
  if (h->blockCounter >= 8) {
    // This order is the classifier's and differs from the module order. Each Compute must run once
    // per 8 blocks: FrameEnergyFeatureCompute moves its history on by 32 frames, the 4 * 8 added
    // since the last decision, and ModulationFeatureCompute shifts its smoothing history.
    h->features[0] = SpectralFluxFeatureCompute(flux);
    h->features[1] = SpectralSlopeFeatureCompute(slope);
    h->features[2] = LowEnergyFeatureCompute(low);
    h->features[3] = ComputeSkewness128(zc);
    h->features[4] = ZeroCrossRatioFeatureCompute(zcr);
    h->features[5] = ModulationFeatureCompute(modulation);
    h->features[6] = FrameEnergyFeatureCompute(energy);
    h->decision = SpeechClassifierDecide(At<void>(state, h->classifier), h->features);
    h->blockCounter = 0;
  }
}

}  // namespace

// ---------------------------------------------------------------- ring buffer

uint32_t RingBufferSize(uint32_t n) { return (uint32_t)sizeof(SpeechRingBuffer) + n * (uint32_t)sizeof(float); }

int32_t RingBufferInit(void* ring, uint32_t size, uint32_t n) {
  if (!ring || n == 0 || size < RingBufferSize(n)) return -1;
  auto* r = static_cast<SpeechRingBuffer*>(ring);
  r->dataOffset = sizeof(SpeechRingBuffer);
  r->capacity = n;
  r->write = 0;
  r->read = 0;
  std::memset(RingData(r), 0, n * sizeof(float));
  return 0;
}

void RingBufferWrite(void* ring, const float* src, uint32_t count) {
  auto* r = static_cast<SpeechRingBuffer*>(ring);
  if (r->capacity == 0) return;
  float* d = RingData(r);
  while (count > 0) {
    const uint32_t room = r->capacity - r->write;
    const uint32_t n = count < room ? count : room;
    std::memcpy(d + r->write, src, n * sizeof(float));
    // An index that reaches the end goes back to 0, so room is at least 1 and the loop finishes.
    // With capacity 8, write 6 and count 5, it copies 2 samples, then 3, and write ends at 3.
    r->write = r->write + n >= r->capacity ? 0 : r->write + n;
    src += n;
    count -= n;
  }
}

uint32_t RingBufferFill(const void* ring) {
  const auto* r = static_cast<const SpeechRingBuffer*>(ring);
  // With capacity 8, write 3 and read 6 the fill is 3 + 8 - 6 = 5. Equal indices mean an empty
  // ring.
  return r->write >= r->read ? r->write - r->read : r->write + r->capacity - r->read;
}

void RingBufferRead(void* ring, float* dst, uint32_t count) {
  auto* r = static_cast<SpeechRingBuffer*>(ring);
  if (r->capacity == 0) return;
  const float* d = RingData(r);
  while (count > 0) {
    const uint32_t left = r->capacity - r->read;
    const uint32_t n = count < left ? count : left;
    std::memcpy(dst, d + r->read, n * sizeof(float));
    r->read = r->read + n >= r->capacity ? 0 : r->read + n;
    dst += n;
    count -= n;
  }
}

// ---------------------------------------------------------------- detector

uint32_t SpeechDetectorSize(uint32_t inputRate, uint32_t maxBlock) {
  if (maxBlock == 0 || maxBlock > kMaxBlockLimit) return 0;
  return MakeLayout(inputRate, maxBlock).total;
}

int32_t SpeechDetectorInit(void* state, uint32_t size, uint32_t inputRate, uint32_t maxBlock) {
  if (!state || !IsAligned(state) || size < sizeof(Header)) return -1;
  auto* h = static_cast<Header*>(state);
  // The failure mark goes in before the arguments are checked, so a block that held a working
  // detector is refused after a failed Init.
  h->magic = kFailedMagic;
  h->decision = -1;
  const uint32_t need = SpeechDetectorSize(inputRate, maxBlock);
  if (need == 0 || size < need) return -1;
  const Layout l = MakeLayout(inputRate, maxBlock);
  if (l.resamplerSize == 0 || l.inputNeeded == 0) return -1;

  std::memset(state, 0, l.total);
  // The memset cleared the mark, so it is set again and stays until the resampler and the ring
  // have been initialised.
  h->magic = kFailedMagic;
  h->size = l.total;
  h->inputRate = inputRate;
  h->maxBlock = maxBlock;
  for (int m = 0; m < kModuleCount; ++m) h->module[m] = l.module[m];
  h->ring = l.ring;
  h->classifier = l.classifier;
  h->resampler = l.resampler;
  h->inputBlock = l.inputBlock;
  h->outputBlock = l.outputBlock;
  h->scratch = l.scratch;
  h->blockCounter = -24;
  h->decision = -1;
  h->inputNeeded = l.inputNeeded;

  SpectralSlopeFeatureInit(At<void>(state, l.module[kSlope]));
  FrameEnergyFeatureInit(At<void>(state, l.module[kEnergy]));
  LowEnergyFeatureInit(At<void>(state, l.module[kLow]));
  ModulationFeatureInit(At<void>(state, l.module[kModulation]));
  SpectralFluxFeatureInit(At<void>(state, l.module[kFlux]));
  ZeroCrossRatioFeatureInit(At<void>(state, l.module[kZcr]));
  ZeroCrossFeatureInit(At<void>(state, l.module[kZc]));
  SpeechClassifierInit(At<void>(state, l.classifier));
  if (Resampler16kInit(At<void>(state, l.resampler), l.resamplerSize, kOutputBlock, inputRate, kOutputRate) != 0) return -1;
  if (RingBufferInit(At<void>(state, l.ring), RingBufferSize(l.ringCapacity), l.ringCapacity) != 0) return -1;
  h->magic = kMagic;
  return 0;
}

int32_t SpeechDetectorProcess(void* state, const float* samples, uint32_t count) {
  if (!ValidHeader(state)) return -1;
  auto* h = static_cast<Header*>(state);
  if (!samples) return h->decision;
  float* scratch = At<float>(state, h->scratch);
  SpeechRingBuffer* ring = At<SpeechRingBuffer>(state, h->ring);
  const void* rs = At<void>(state, h->resampler);

  while (count > 0) {
    const uint32_t n = count < h->maxBlock ? count : h->maxBlock;
    for (uint32_t i = 0; i < n; ++i) scratch[i] = Sanitize(samples[i]);
    // The ring is drained after each piece and not once per call, because its capacity covers only
    // one piece on top of the leftover.
    RingBufferWrite(ring, scratch, n);
    samples += n;
    count -= n;
    // Each pass takes at least inputNeeded - 1 >= 1 samples out of a finite ring: bounded.
    for (;;) {
      const uint32_t need = Resampler16kInputNeeded(rs);
      if (need == 0 || need > RingBufferFill(ring)) break;
      RunBlock(state, h);
    }
  }
  return h->decision;
}

// The pointer leads into the state, so the values change with the next decision. Before the first
// one they are zeros.
const float* SpeechDetectorFeatures(const void* state) {
  const Header* h = ValidHeader(state);
  return h ? h->features : nullptr;
}

int32_t SpeechDetectorBlockCounter(const void* state) {
  const Header* h = ValidHeader(state);
  return h ? h->blockCounter : 0;
}
