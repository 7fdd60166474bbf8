#pragma once
// Host blocks of a stereo square wave (1 kHz at 48 kHz, amplitude 0.1) as double buffers, for
// tests that only need the meter to measure something.
#include <vector>

struct SquareBlocks {
  explicit SquareBlocks(int frames) : in(2, std::vector<double>(frames)), out(in) {
    for (auto& c : in) inPtr.push_back(c.data());
    for (auto& c : out) outPtr.push_back(c.data());
    for (int i = 0; i < frames; ++i) in[0][i] = in[1][i] = 0.1 * ((i % 48) < 24 ? 1.0 : -1.0);
  }
  std::vector<std::vector<double>> in, out;
  std::vector<double*> inPtr, outPtr;
};
