// Peak meters side by side, one per vector lane, frame by frame, the meter's branches as
// selections.
// Included by each instruction set's kernel source (KernelsSse2.cpp and its siblings): the
// templates are compiled for that set alone, and have internal linkage there.

namespace kvsimd {
namespace {

constexpr int64_t kHolding = 1;
constexpr int64_t kReleasing = 4;
constexpr int64_t kCounterTop = 0x7fffffff;

// The meters of a group as vectors, one meter per lane. The hold counter, state and length
// ride in double lanes (whole numbers below 2^31, exact), so that every selection is a
// comparison of doubles, which every build keeps in vector registers.
template <class V>
struct Meters {
  V level, levelMax, held, peakMax, attack, release, holdAttack, holdRelease, counter, state, holdLength;

  // One frame's inputs: PeakBallistics::Step lane by lane, its branches as selections
  // (1 and 0 stand for true and false).
  KV_KERNEL void Step(V v) {
    const V zero = {};
    const V one = Splat<V>(1.0);
    const V holding = Splat<V>(static_cast<double>(kHolding));
    const V releasing = Splat<V>(static_cast<double>(kReleasing));
    const V top = Splat<V>(static_cast<double>(kCounterTop));
    peakMax = v > peakMax ? v : peakMax;
    levelMax = v > levelMax ? v : levelMax;
    level = v + (level - v) * (v > level ? attack : release);
    // Without a rise, a holding meter counts (up to the top) and, once the count it had
    // reached the hold length, releases from this frame on.
    // (No product of two selections: the compiler would fold it into a form it cannot keep
    // in vector registers.)
    const V rise = v > held ? one : zero;
    const V isHolding = state == holding ? one : zero;
    const V steps = v > held ? zero : isHolding;
    const V toRelease = counter >= holdLength ? steps : zero;
    const V counted = counter + (counter < top ? steps : zero);
    const V next = toRelease > zero ? releasing : state;
    state = rise > zero ? holding : next;
    counter = rise > zero ? zero : counted;
    const V risen = v + (held - v) * holdAttack;
    const V released = v + (held - v) * holdRelease;
    const V stays = state == releasing ? released : held;
    held = rise > zero ? risen : stays;
  }
};

// N meters (at most the lanes of V; the lanes above run on zeros and are dropped).
template <class V, int N>
KV_KERNEL void StepGroup(MeterLane* m, int frames) {
  constexpr int W = kLanes<V>;
  constexpr int kFields = 11;
  double d[kFields][W] = {};
  const double* x[N];
  for (int l = 0; l < N; ++l) {
    const double values[kFields] = {m[l].level,      m[l].levelMax,    m[l].held,
                                    m[l].peakMax,    m[l].attack,      m[l].release,
                                    m[l].holdAttack, m[l].holdRelease, static_cast<double>(m[l].holdCounter),
                                    static_cast<double>(m[l].holdState), static_cast<double>(m[l].holdLength)};
    for (int k = 0; k < kFields; ++k) d[k][l] = values[k];
    x[l] = m[l].x;
  }
  Meters<V> g;
  V* fields[kFields] = {&g.level,      &g.levelMax,    &g.held,    &g.peakMax, &g.attack,    &g.release,
                        &g.holdAttack, &g.holdRelease, &g.counter, &g.state,   &g.holdLength};
  for (int k = 0; k < kFields; ++k) *fields[k] = Load<V>(d[k]);
  int i = 0;
  for (; i + W <= frames; i += W) {
    V rows[W];
    for (int c = 0; c < W; ++c) rows[c] = c < N ? Load<V>(x[c] + i) : V{};
    Transpose(rows);
    for (int j = 0; j < W; ++j) g.Step(rows[j]);
  }
  for (; i < frames; ++i) g.Step(Gather<V, N>(x, i));
  for (int k = 0; k < kFields; ++k) Store(d[k], *fields[k]);
  for (int l = 0; l < N; ++l) {
    m[l].level = d[0][l];
    m[l].levelMax = d[1][l];
    m[l].held = d[2][l];
    m[l].peakMax = d[3][l];
    m[l].holdCounter = static_cast<int64_t>(d[8][l]);
    m[l].holdState = static_cast<int64_t>(d[9][l]);
  }
}

template <int Widest>
KV_KERNEL void StepAll(MeterLane* m, int count, int frames) {
  while (count > 0) {
    int n = count < 2 ? count : 2;
    if constexpr (Widest >= 8) {
      if (count > 4) n = count < 8 ? count : 8;
    }
    if constexpr (Widest >= 4) {
      if (count > 2 && n == 2) n = count < 4 ? count : 4;
    }
    switch (n) {
      case 1: StepGroup<V2, 1>(m, frames); break;
      case 2: StepGroup<V2, 2>(m, frames); break;
      default:
        if constexpr (Widest >= 4) {
          if (n == 3) StepGroup<V4, 3>(m, frames);
          if (n == 4) StepGroup<V4, 4>(m, frames);
        }
        if constexpr (Widest >= 8) {
          if (n == 5) StepGroup<V8, 5>(m, frames);
          if (n == 6) StepGroup<V8, 6>(m, frames);
          if (n == 7) StepGroup<V8, 7>(m, frames);
          if (n == 8) StepGroup<V8, 8>(m, frames);
        }
        break;
    }
    m += n;
    count -= n;
  }
}

}  // namespace
}  // namespace kvsimd
