/*
 * Advances peak meters over a block of inputs by giving each meter a vector lane and turning the
 * step's branches into lane-wise selections. StepMetersKernelFor picks a build, whose StepAll cuts
 * the meter list into groups; StepGroup then copies a group's fields into vectors, runs the frames
 * and writes the changed fields back. All state between calls lives in the MeterLane records, so
 * successive blocks continue one another.
 */
#include "dsp/simd/BallisticsKernels.h"

#include "dsp/simd/VectorTypes.h"

namespace kvsimd {

namespace {

constexpr int64_t kHolding = 1;
constexpr int64_t kReleasing = 4;
constexpr int64_t kCounterTop = 0x7fffffff;

template <class V>
KV_KERNEL V Select(typename MaskOf<V>::type m, V a, V b) {
  return m ? a : b;
}

// N meters (at most the lanes of V; the lanes above run on zeros and are dropped).
template <class V, int N>
KV_KERNEL void StepGroup(MeterLane* m, int frames) {
  typedef typename MaskOf<V>::type I;
  constexpr int W = kLanes<V>;
  // Row k holds one field of every meter, so a row loads as one vector; the order of values below
  // must match the row numbers in the loads.
  double d[10][W] = {};
  int64_t n[3][W] = {};
  const double* x[N];
  for (int l = 0; l < N; ++l) {
    const double values[10] = {m[l].level,  m[l].levelMax, m[l].held,       m[l].peakMax,    m[l].attack,
                               m[l].release, m[l].holdAttack, m[l].holdRelease, 0.0, 0.0};
    for (int k = 0; k < 10; ++k) d[k][l] = values[k];
    n[0][l] = m[l].holdCounter;
    n[1][l] = m[l].holdState;
    n[2][l] = m[l].holdLength;
    x[l] = m[l].x;
  }
  V level = Load<V>(d[0]), levelMax = Load<V>(d[1]), held = Load<V>(d[2]), peakMax = Load<V>(d[3]);
  const V attack = Load<V>(d[4]), release = Load<V>(d[5]), holdAttack = Load<V>(d[6]), holdRelease = Load<V>(d[7]);
  I counter, state, holdLength;
  std::memcpy(&counter, n[0], sizeof counter);
  std::memcpy(&state, n[1], sizeof state);
  std::memcpy(&holdLength, n[2], sizeof holdLength);
  const I zero = {};
  const I one = zero + 1;
  const I holding = zero + kHolding;
  const I releasing = zero + kReleasing;
  const I top = zero + kCounterTop;
  for (int i = 0; i < frames; ++i) {
    double xl[W] = {};
    for (int l = 0; l < N; ++l) xl[l] = x[l][i];
    const V v = Load<V>(xl);
    peakMax = Select<V>(v > peakMax, v, peakMax);
    levelMax = Select<V>(v > levelMax, v, levelMax);
    // The coefficient is the share of the old distance that remains: level 1.0, input 0 and
    // release 0.9 give 0.9.
    level = v + (level - v) * Select<V>(v > level, attack, release);
    const I rise = v > held;
    const I wasHolding = state == holding;
    // Only lanes that entered the frame holding and do not rise may count or expire. An input
    // equal to held is not a rise.
    const I steps = ~rise & wasHolding;
    // Tests the count before this frame's increment: with holdLength 2, two frames after the rise
    // pass at counts 0 and 1, and the third releases.
    const I toRelease = steps & (counter >= holdLength);
    // A true mask is all ones, so masking with one adds exactly 1; at kCounterTop the count stays
    // put instead of growing further.
    const I counted = counter + (steps & (counter < top) & one);
    state = rise ? holding : (toRelease ? releasing : state);
    // Reads the updated state, so a hold that expires in this frame also starts decaying in it.
    // Lanes neither rising nor releasing keep held unchanged.
    const I releases = ~rise & (state == releasing);
    const V risen = v + (held - v) * holdAttack;
    const V released = v + (held - v) * holdRelease;
    held = Select<V>(rise, risen, Select<V>(releases, released, held));
    counter = rise ? zero : counted;
  }
  Store(d[0], level);
  Store(d[1], levelMax);
  Store(d[2], held);
  Store(d[3], peakMax);
  std::memcpy(n[0], &counter, sizeof counter);
  std::memcpy(n[1], &state, sizeof state);
  for (int l = 0; l < N; ++l) {
    m[l].level = d[0][l];
    m[l].levelMax = d[1][l];
    m[l].held = d[2][l];
    m[l].peakMax = d[3][l];
    m[l].holdCounter = n[0][l];
    m[l].holdState = n[1][l];
  }
}

// Uses the narrowest vector that fits what is left, up to Widest lanes: 11 meters with Widest 8
// run as 8 in V8, then 3 in V4. A count of 0 does nothing.
template <int Widest>
KV_KERNEL void StepAll(MeterLane* m, int count, int frames) {
  while (count > 0) {
    int n;
    if (Widest >= 8 && count > 4) {
      n = count < 8 ? count : 8;
      switch (n) {
        case 5: StepGroup<V8, 5>(m, frames); break;
        case 6: StepGroup<V8, 6>(m, frames); break;
        case 7: StepGroup<V8, 7>(m, frames); break;
        default: StepGroup<V8, 8>(m, frames); break;
      }
    } else if (Widest >= 4 && count > 2) {
      n = count < 4 ? count : 4;
      if (n == 3) {
        StepGroup<V4, 3>(m, frames);
      } else {
        StepGroup<V4, 4>(m, frames);
      }
    } else {
      n = count < 2 ? count : 2;
      if (n == 1) {
        StepGroup<V2, 1>(m, frames);
      } else {
        StepGroup<V2, 2>(m, frames);
      }
    }
    m += n;
    count -= n;
  }
}

void StepSse2(MeterLane* m, int count, int frames) { StepAll<2>(m, count, frames); }
KV_TARGET_AVX2 void StepAvx2(MeterLane* m, int count, int frames) { StepAll<4>(m, count, frames); }
KV_TARGET_AVX512 void StepAvx512(MeterLane* m, int count, int frames) { StepAll<8>(m, count, frames); }

}  // namespace

StepMetersKernel StepMetersKernelFor(Isa isa) {
  switch (isa) {
    case Isa::kAvx2: return StepAvx2;
    case Isa::kAvx512: return StepAvx512;
    default: return StepSse2;
  }
}

}  // namespace kvsimd
