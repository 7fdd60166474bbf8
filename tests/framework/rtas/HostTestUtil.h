#pragma once
// Helpers of the host tests: loading the test module (as a shared library or linked into the
// test), planar audio buffers, and a deterministic test signal.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/hostdriver/HostDriver.h"

namespace hosttest {

// The test module built as a shared library.
inline std::unique_ptr<kvhost::HostModule> OpenTestModule() {
  std::string error;
  auto m = kvhost::HostModule::Open(KV_TEST_MODULE, &error);
  EXPECT_TRUE(m) << error;
  return m;
}

// Planar float channels of one length, with the host pointer array.
struct Planar {
  Planar(int channels, long frames)
      : data(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(frames))),
        ptrs(static_cast<std::size_t>(channels)) {
    for (int c = 0; c < channels; ++c) ptrs[static_cast<std::size_t>(c)] = data[static_cast<std::size_t>(c)].data();
  }
  // Pointers offset by `frame` frames (for rendering one block out of a longer signal).
  float** At(long frame) {
    for (std::size_t c = 0; c < data.size(); ++c) ptrs[c] = data[c].data() + frame;
    return ptrs.data();
  }
  std::vector<std::vector<float>> data;
  std::vector<float*> ptrs;
};

// A signal that differs per channel and per frame (exactly representable in float).
inline float Sample(int channel, long frame) {
  return static_cast<float>(((frame * 7 + channel * 131) % 2001) - 1000) / 1024.0f;
}

inline Planar TestSignal(int channels, long frames) {
  Planar p(channels, frames);
  for (int c = 0; c < channels; ++c)
    for (long f = 0; f < frames; ++f) p.data[static_cast<std::size_t>(c)][static_cast<std::size_t>(f)] = Sample(c, f);
  return p;
}

// Renders `in` through the instance into `out` in the given block lengths (cycled).
inline void RenderInBlocks(kvhost::HostInstance& inst, Planar& in, Planar& out,
                           const std::vector<long>& blocks) {
  const long total = static_cast<long>(in.data[0].size());
  std::size_t b = 0;
  for (long done = 0; done < total;) {
    const long n = std::min(blocks[b % blocks.size()], total - done);
    ++b;
    std::vector<float*> ip(in.data.size()), op(out.data.size());
    for (std::size_t c = 0; c < ip.size(); ++c) ip[c] = in.data[c].data() + done;
    for (std::size_t c = 0; c < op.size(); ++c) op[c] = out.data[c].data() + done;
    inst.Render(ip.data(), op.data(), n);
    done += n;
  }
}

// Index of the first frame where out is not in delayed by `latency` frames (zeros before);
// -1 when all agree.
inline long FirstMismatch(const Planar& in, const Planar& out, long latency) {
  const long total = static_cast<long>(in.data[0].size());
  for (std::size_t c = 0; c < in.data.size(); ++c)
    for (long f = 0; f < total; ++f) {
      const float expected = f < latency ? 0.0f : in.data[c][static_cast<std::size_t>(f - latency)];
      if (out.data[c][static_cast<std::size_t>(f)] != expected) return f;
    }
  return -1;
}

}  // namespace hosttest
