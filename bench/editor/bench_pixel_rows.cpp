// The editor's busiest pixel rows over an area the size of the graph's plot at 300 % (1296 x
// 984 pixels), with the wide (AVX2) row forms used (argument 1, where the processor has them)
// and not (0): an "over" blit of premultiplied pixels onto the back buffer, the "over" of one
// cairo surface onto another, and the conversion of cairo's words into the editor's order. The
// source is a curve layer's mix: clear above, translucent fill below, opaque and antialiased
// pixels at the edge between.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "controls/kit/CairoHandOff.h"
#include "platform/imaging/Bitmap.h"
#include "platform/imaging/CairoPixels.h"
#include "platform/imaging/Draw.h"
#include "platform/imaging/WideRows.h"

namespace {

constexpr int kW = 1296, kH = 984;

// A layer's pixels: row y is clear left of its edge, translucent right of it, with a few opaque
// and antialiased pixels at the edge (the edge walks across the rows).
std::vector<std::uint32_t> Layer() {
  std::vector<std::uint32_t> px(static_cast<std::size_t>(kW) * kH, 0);
  for (int y = 0; y < kH; ++y) {
    const int edge = (y * 7) % kW;
    for (int x = edge; x < kW; ++x) {
      const std::uint32_t a = x < edge + 3 ? 255u : x < edge + 6 ? 128u : 96u;
      px[static_cast<std::size_t>(y) * kW + x] = a << 24 | (a / 2) << 16 | (a / 3) << 8 | a / 4;
    }
  }
  return px;
}

void UseWide(benchmark::State& state) {
  kvimg::wide::Use(state.range(0) != 0);
  if (state.range(0) != 0 && !kvimg::wide::Used()) state.SkipWithError("no AVX2 here");
}

void BM_OverBlit(benchmark::State& state) {
  UseWide(state);
  const std::vector<std::uint32_t> layer = Layer();
  kvimg::MemBitmap src(kW, kH), dst(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      src.Row(y)[x] = kvimg::FromCairoWord(layer[static_cast<std::size_t>(y) * kW + x]);
      dst.Row(y)[x] = kvimg::MakeWord(255, 40, 50, 60);
    }
  for (auto _ : state) {
    kvimg::Blit(&dst, &src, 0, 0, 0, 0, kW, kH, 1.0f, kvimg::kBlendCopy | kvimg::kUseSourceAlpha);
    benchmark::DoNotOptimize(dst.Row(0));
  }
  kvimg::wide::Use(true);
}
BENCHMARK(BM_OverBlit)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_OverCairoRows(benchmark::State& state) {
  UseWide(state);
  const std::vector<std::uint32_t> layer = Layer();
  std::vector<std::uint32_t> under(layer.size(), 0xFF203040u);
  for (auto _ : state) {
    for (int y = 0; y < kH; ++y)
      OverCairoRow(under.data() + static_cast<std::size_t>(y) * kW,
                   layer.data() + static_cast<std::size_t>(y) * kW, kW);
    benchmark::DoNotOptimize(under.data());
  }
  kvimg::wide::Use(true);
}
BENCHMARK(BM_OverCairoRows)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_CopyCairoRows(benchmark::State& state) {
  UseWide(state);
  const std::vector<std::uint32_t> layer = Layer();
  std::vector<std::uint32_t> out(layer.size());
  for (auto _ : state) {
    for (int y = 0; y < kH; ++y)
      kvimg::CopyCairoRow(out.data() + static_cast<std::size_t>(y) * kW,
                          layer.data() + static_cast<std::size_t>(y) * kW, kW);
    benchmark::DoNotOptimize(out.data());
  }
  kvimg::wide::Use(true);
}
BENCHMARK(BM_CopyCairoRows)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
