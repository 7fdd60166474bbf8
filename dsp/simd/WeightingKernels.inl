// The K-weighting of several channels side by side, one per vector lane, frame by frame,
// with the section states in registers; and the same going on to the frame power and the
// two loudness windows' running sums.
// Included by each instruction set's kernel source (KernelsSse2.cpp and its siblings): the
// templates are compiled for that set alone, and have internal linkage there.

namespace kvsimd {
namespace {

constexpr double kAntiDenormal = 1e-24;

// Where the weighted samples go: the output buffers.
template <class V, int N>
struct ToOutputs {
  double* out[N];

  explicit ToOutputs(const KChannel* ch) {
    for (int l = 0; l < N; ++l) out[l] = ch[l].out;
  }
  KV_KERNEL void Frame(int i, V v) {
    double yl[kLanes<V>];
    Store(yl, v);
    for (int l = 0; l < N; ++l) out[l][i] = yl[l];
  }
};

// The frame power of the weighted samples: the sum, in channel order, of the routed squares.
template <class V, int N>
struct FramePower {
  V weights;

  explicit FramePower(const double* w) {
    double wl[kLanes<V>] = {};
    for (int l = 0; l < N; ++l) wl[l] = w[l];
    weights = Load<V>(wl);
  }
  KV_KERNEL double Of(V v) const {
    const V r = v * weights;
    const V sq = r * r;
    double p = sq[0];  // 0 + the first square, exactly
    for (int l = 1; l < N; ++l) p += sq[l];
    return p;
  }
};

// Where the weighted samples go: their frame power into a buffer.
template <class V, int N>
struct ToPowerBuffer {
  FramePower<V, N> power;
  double* out;

  ToPowerBuffer(const double* w, double* p) : power(w), out(p) {}
  KV_KERNEL void Frame(int i, V v) { out[i] = power.Of(v); }
  void Finish() {}
};

// Where the weighted samples go: their frame power into both windows' running sums, which
// live in locals while the frames run (the ring stores cannot touch them).
template <class V, int N, bool kFullA, bool kFullB>
struct ToWindows {
  FramePower<V, N> power;
  WindowRun* runs;
  double* ringA;
  double* ringB;
  double sumA, outA, sumB, outB;

  ToWindows(const double* w, WindowRun* r)
      : power(w), runs(r), ringA(r[0].ring), ringB(r[1].ring), sumA(r[0].sum), outA(r[0].outgoing), sumB(r[1].sum),
        outB(r[1].outgoing) {}

  template <bool kFull>
  static KV_KERNEL void Step(double& sum, double& outgoing, double* ring, double p) {
    sum += p;
    outgoing = *ring;
    *ring = p;
    if (kFull) {
      // A branch rather than a select: the sum is almost never clamped, and a predicted
      // branch keeps the clamp off the running sum's chain of dependent steps (the empty
      // asm keeps the compiler from turning it into a select).
      const double d = sum - outgoing;
      if (__builtin_expect(d > 0.0, 1)) {
        sum = d;
      } else {
        __asm__ volatile("");
        sum = 0.0;
      }
    }
  }
  KV_KERNEL void Frame(int i, V v) {
    const double p = power.Of(v);
    Step<kFullA>(sumA, outA, ringA + i, p);
    Step<kFullB>(sumB, outB, ringB + i, p);
  }
  void Finish() {
    runs[0].sum = sumA;
    runs[0].outgoing = outA;
    runs[1].sum = sumB;
    runs[1].outgoing = outB;
  }
};

// N channels (N at most the lanes of V; the lanes above N run on zeros and are dropped).
template <class V, int N, class Sink>
KV_KERNEL void KWeightGroup(KChannel* ch, int frames, Sink& sink) {
  constexpr int W = kLanes<V>;
  static_assert(N >= 1 && N <= W, "one lane per channel");
  // The channels' values lane by lane, then as vectors.
  double cl[2][5][W] = {}, sl[2][4][W] = {}, gl[W] = {}, ql[W] = {};
  for (int l = 0; l < N; ++l) {
    for (int q = 0; q < 2; ++q) {
      for (int k = 0; k < 5; ++k) cl[q][k][l] = ch[l].coef[q][k];
      for (int k = 0; k < 4; ++k) sl[q][k][l] = ch[l].state[q][k];
    }
    gl[l] = ch[l].gain;
    ql[l] = ch[l].squares ? *ch[l].squares : 0.0;
  }
  V c[2][5], s[2][4];
  for (int q = 0; q < 2; ++q) {
    for (int k = 0; k < 5; ++k) c[q][k] = Load<V>(cl[q][k]);
    for (int k = 0; k < 4; ++k) s[q][k] = Load<V>(sl[q][k]);
  }
  const V gain = Load<V>(gl);
  V squares = Load<V>(ql);
  const V tiny = Splat<V>(kAntiDenormal);
  const V largest = Splat<V>(DBL_MAX);
  const V zero = {};
  const double* in[N];
  for (int l = 0; l < N; ++l) in[l] = ch[l].in;
  for (int i = 0; i < frames; ++i) {
    const V x = Gather<V, N>(in, i);
    V v = Abs(x) <= largest ? x : zero;
    for (int q = 0; q < 2; ++q) {
      const V u = v + tiny;
      const V y = (c[q][0] * u + c[q][1] * s[q][0] + c[q][2] * s[q][1] - c[q][3] * s[q][2] - c[q][4] * s[q][3]) + tiny;
      s[q][1] = s[q][0];
      s[q][0] = u;
      s[q][3] = s[q][2];
      s[q][2] = y;
      v = y;
    }
    v = v * gain;
    squares += v * v;
    sink.Frame(i, v);
  }
  for (int q = 0; q < 2; ++q) {
    for (int k = 0; k < 4; ++k) Store(sl[q][k], s[q][k]);
  }
  Store(ql, squares);
  for (int l = 0; l < N; ++l) {
    for (int q = 0; q < 2; ++q) {
      for (int k = 0; k < 4; ++k) ch[l].state[q][k] = sl[q][k][l];
    }
    if (ch[l].squares) *ch[l].squares = ql[l];
  }
}

template <class V, int N>
KV_KERNEL void ToOutputsGroup(KChannel* ch, int frames) {
  ToOutputs<V, N> sink(ch);
  KWeightGroup<V, N>(ch, frames, sink);
}

// The channels in groups: eight lanes while more than four are left (when V8 is the widest),
// then four while more than two are left (from V4 up), then two.
template <int Widest>
KV_KERNEL void KWeightAll(KChannel* ch, int count, int frames) {
  while (count > 0) {
    int n = count < 2 ? count : 2;
    if constexpr (Widest >= 8) {
      if (count > 4) n = count < 8 ? count : 8;
    }
    if constexpr (Widest >= 4) {
      if (count > 2 && n == 2) n = count < 4 ? count : 4;
    }
    switch (n) {
      case 1: ToOutputsGroup<V2, 1>(ch, frames); break;
      case 2: ToOutputsGroup<V2, 2>(ch, frames); break;
      default:
        if constexpr (Widest >= 4) {
          if (n == 3) ToOutputsGroup<V4, 3>(ch, frames);
          if (n == 4) ToOutputsGroup<V4, 4>(ch, frames);
        }
        if constexpr (Widest >= 8) {
          if (n == 5) ToOutputsGroup<V8, 5>(ch, frames);
          if (n == 6) ToOutputsGroup<V8, 6>(ch, frames);
          if (n == 7) ToOutputsGroup<V8, 7>(ch, frames);
          if (n == 8) ToOutputsGroup<V8, 8>(ch, frames);
        }
        break;
    }
    ch += n;
    count -= n;
  }
}

template <class V, int N, class Sink>
KV_KERNEL void RunSink(KChannel* ch, int frames, Sink sink) {
  KWeightGroup<V, N>(ch, frames, sink);
  sink.Finish();
}

template <class V, int N>
KV_KERNEL void ToPowerGroup(KChannel* ch, int frames, const double* w, WindowRun* runs, double* power) {
  if (!runs) {
    RunSink<V, N>(ch, frames, ToPowerBuffer<V, N>(w, power));
  } else if (runs[0].full && runs[1].full) {
    RunSink<V, N>(ch, frames, ToWindows<V, N, true, true>(w, runs));
  } else if (runs[0].full) {
    RunSink<V, N>(ch, frames, ToWindows<V, N, true, false>(w, runs));
  } else if (runs[1].full) {
    RunSink<V, N>(ch, frames, ToWindows<V, N, false, true>(w, runs));
  } else {
    RunSink<V, N>(ch, frames, ToWindows<V, N, false, false>(w, runs));
  }
}

// All channels in one group, the narrowest that holds them (at most Widest lanes).
template <int Widest>
KV_KERNEL void KWeightPowerAll(KChannel* ch, int count, int frames, const double* w, WindowRun* runs, double* p) {
  if (count == 1) ToPowerGroup<V2, 1>(ch, frames, w, runs, p);
  if (count == 2) ToPowerGroup<V2, 2>(ch, frames, w, runs, p);
  if constexpr (Widest >= 4) {
    if (count == 3) ToPowerGroup<V4, 3>(ch, frames, w, runs, p);
    if (count == 4) ToPowerGroup<V4, 4>(ch, frames, w, runs, p);
  }
  if constexpr (Widest >= 8) {
    if (count == 5) ToPowerGroup<V8, 5>(ch, frames, w, runs, p);
    if (count == 6) ToPowerGroup<V8, 6>(ch, frames, w, runs, p);
    if (count == 7) ToPowerGroup<V8, 7>(ch, frames, w, runs, p);
    if (count == 8) ToPowerGroup<V8, 8>(ch, frames, w, runs, p);
  }
}

}  // namespace
}  // namespace kvsimd
