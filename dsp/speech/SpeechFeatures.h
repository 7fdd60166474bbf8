// The seven feature modules of the speech detector.
//
// Each module is four plain functions on a caller-allocated state block: Size() gives the
// bytes, Init(state) prepares it (0, or -1 for a null state), Process(state, frame) consumes one
// frame (0, or -1 for a null argument), Compute(state) returns the summary as a float (0 for a
// null state). Samples are in 16-bit units (full scale +-32768) at 16 kHz. All arithmetic is
// single precision. Nothing allocates.
//
// The state layouts are given here so that tests can look inside; the detector treats them as
// opaque blocks. None holds a pointer, so a state block may be copied byte for byte.
#pragma once

#include <cstdint>

constexpr uint32_t kSpeechFrame256 = 256;
constexpr uint32_t kSpeechFrame512 = 512;
constexpr uint32_t kSpeechFrame1024 = 1024;

struct ZeroCrossFeatureState {
  float counts[128];
  int32_t index;
  int32_t sign;  // 0: last nonzero sample non-negative, 1: negative
};

struct ZeroCrossRatioFeatureState {
  float counts[128];
  int32_t index;
  int32_t sign;
  float sortArea[128];
};

struct LowEnergyFeatureState {
  float energies[128];
  int32_t index;
};

struct FrameEnergyFeatureState {
  float energies[128];
  int32_t index;
  float earlier[128];
  float re[512];
  float im[512];
};

struct ModulationFeatureState {
  float variances[128];
  int32_t index;
  float previous[128];
  float before[128];
  float re[256];
  float im[256];
};

struct SpectralFluxFeatureState {
  float flux[32];
  int32_t index;
  float previous[512];
  float re[1024];
  float im[1024];
};

struct SpectralSlopeFeatureState {
  float slopes[64];
  int32_t index;
  float peaks[16];
  int32_t peakIndex;
  float re[512];
  float im[512];
};

// Zero crossing: 256-sample frames, 128 counts; summary the skewness of the counts.
uint32_t ZeroCrossFeatureSize();
int32_t ZeroCrossFeatureInit(void* state);
int32_t ZeroCrossFeatureProcess(void* state, const float* frame);
float ComputeSkewness128(const void* state);

// Zero-crossing ratio: 256-sample frames, 128 counts; summary the median over the mean.
uint32_t ZeroCrossRatioFeatureSize();
int32_t ZeroCrossRatioFeatureInit(void* state);
int32_t ZeroCrossRatioFeatureProcess(void* state, const float* frame);
float ZeroCrossRatioFeatureCompute(void* state);

// Low energy: 256-sample frames, 128 energies; summary the count of drops below a quarter of the mean.
uint32_t LowEnergyFeatureSize();
int32_t LowEnergyFeatureInit(void* state);
int32_t LowEnergyFeatureProcess(void* state, const float* frame);
float LowEnergyFeatureCompute(const void* state);

// Frame energy: 256-sample frames, 256 energies; summary the rhythm (autocorrelation peak ratio).
uint32_t FrameEnergyFeatureSize();
int32_t FrameEnergyFeatureInit(void* state);
int32_t FrameEnergyFeatureProcess(void* state, const float* frame);
float FrameEnergyFeatureCompute(void* state);

// Modulation: 256-sample frames, 128 variances; summary the smoothed autocorrelation peak ratio.
uint32_t ModulationFeatureSize();
int32_t ModulationFeatureInit(void* state);
int32_t ModulationFeatureProcess(void* state, const float* frame);
float ModulationFeatureCompute(void* state);

// Spectral flux: 1024-sample frames, 32 flux values; summary the log of the mean flux.
uint32_t SpectralFluxFeatureSize();
int32_t SpectralFluxFeatureInit(void* state);
int32_t SpectralFluxFeatureProcess(void* state, const float* frame);
float SpectralFluxFeatureCompute(const void* state);

// Spectral slope: 512-sample frames, 64 slopes; summary the log of the absolute third central moment.
uint32_t SpectralSlopeFeatureSize();
int32_t SpectralSlopeFeatureInit(void* state);
int32_t SpectralSlopeFeatureProcess(void* state, const float* frame);
float SpectralSlopeFeatureCompute(const void* state);

// The Hamming windows w[i] = 0.54 - 0.46 cos(2 pi (i + 0.5) / N) for N = 1024 and 512.
const float* SpeechHammingWindow1024();
const float* SpeechHammingWindow512();
