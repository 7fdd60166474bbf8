// The K-weighting of several channels side by side, one per vector lane, frame by frame,
// with the section states in registers.
// Included by each instruction set's kernel source (KernelsSse2.cpp and its siblings): the
// templates are compiled for that set alone, and have internal linkage there.

namespace kvsimd {
namespace {

constexpr double kAntiDenormal = 1e-24;

// N channels (N at most the lanes of V; the lanes above N run on zeros and are dropped).
template <class V, int N>
KV_KERNEL void KWeightGroup(KChannel* ch, int frames) {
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
  double* out[N];
  for (int l = 0; l < N; ++l) {
    in[l] = ch[l].in;
    out[l] = ch[l].out;
  }
  auto step = [&](V x) __attribute__((always_inline)) {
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
    return v;
  };
  // Whole tiles of W frames: each channel's frames loaded as a row and transposed into one
  // vector per frame, and the outputs back the same way (a tile is read before it is
  // written, so in and out may be the same buffer); the frames left one by one.
  int i = 0;
  for (; i + W <= frames; i += W) {
    V rows[W];
    for (int l = 0; l < W; ++l) rows[l] = l < N ? Load<V>(in[l] + i) : V{};
    Transpose(rows);
    for (int j = 0; j < W; ++j) rows[j] = step(rows[j]);
    Transpose(rows);
    for (int l = 0; l < N; ++l) Store(out[l] + i, rows[l]);
  }
  for (; i < frames; ++i) {
    const V v = step(Gather<V, N>(in, i));
    double yl[W];
    Store(yl, v);
    for (int l = 0; l < N; ++l) out[l][i] = yl[l];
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
      case 1: KWeightGroup<V2, 1>(ch, frames); break;
      case 2: KWeightGroup<V2, 2>(ch, frames); break;
      default:
        if constexpr (Widest >= 4) {
          if (n == 3) KWeightGroup<V4, 3>(ch, frames);
          if (n == 4) KWeightGroup<V4, 4>(ch, frames);
        }
        if constexpr (Widest >= 8) {
          if (n == 5) KWeightGroup<V8, 5>(ch, frames);
          if (n == 6) KWeightGroup<V8, 6>(ch, frames);
          if (n == 7) KWeightGroup<V8, 7>(ch, frames);
          if (n == 8) KWeightGroup<V8, 8>(ch, frames);
        }
        break;
    }
    ch += n;
    count -= n;
  }
}

}  // namespace
}  // namespace kvsimd
