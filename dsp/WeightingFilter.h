#pragma once
// The frequency weighting of one channel ("WFilter Mode"): a cascade of second-order
// sections followed by a fixed output gain per weighting type.

#include <cstdint>

#include "dsp/BiquadFilter.h"
#include "dsp/KFilterSection.h"
#include "dsp/simd/Kernels.h"

enum WeightingType : uint32_t {
  kWeightingOff = 0,
  kWeightingK = 1,
  kWeightingA = 2,
  kWeightingB = 3,
  kWeightingC = 4,
  kWeightingM = 5,
  kWeightingAPlus3 = 6,
  kWeightingCustom = 7,
  kNumWeightingTypes = 8,
};

// The display texts of the weighting types, in type order.
extern const char* const kWeightingTypeNames[kNumWeightingTypes];

class WeightingFilter {
 public:
  // Stores the type, sets the output gain and designs every section the type uses (each
  // with a cleared history). Sections the type does not use keep their state. The low-cut
  // and high-cut values matter only for the custom type; a slope of 0 is 12 dB per octave,
  // anything else 24 dB per octave.
  void Init(uint32_t type, double sampleRate, double lcFreq = 20.0, uint32_t lcSlope = 0,
             double hcFreq = 20000.0, uint32_t hcSlope = 0);

  // One sample in, one weighted sample out. Non-finite input counts as silence.
  inline double ProcessSample(double x)
  {
    if (mCascadeLength == 0) return dspmath::SanitizeSample(x) * mGainLinear;  // exact when the gain is 1
    double v = dspmath::SanitizeSample(x);
    if (mType == kWeightingK) {
      v = mKSections[0].Process(v);
      v = mKSections[1].Process(v);
    } else {
      for (uint32_t i = 0; i < mCascadeLength; ++i) v = mBiquads[mCascade[i]].Process(v);
    }
    return v * mGainLinear;
  }

  // A block of one channel through the filter (in and out may be the same buffer).
  void ProcessBlock(const double* in, double* out, int frames);

  // Filter j over in[j][0 .. frames) into out[j] for j below count, each as ProcessBlock; the
  // K-weighted channels run side by side, one per vector lane, frame by frame, so that their
  // recursions overlap.
  // With squares, squares[j] takes the sum of out[j][i]^2 added in frame order.
  static void ProcessChannels(WeightingFilter* const* filters, int count, const double* const* in,
                              double* const* out, int frames, double* squares = nullptr);

  // Restarts all twelve sections from silence, keeping type, gains and coefficients.
  void Reset();

  // A K-weighting filter's sections and gain as a kernel's channel (in, out and squares
  // unset), and back; false for any other type.
  bool ToKChannel(kvsimd::KChannel& c) const;
  void FromKChannel(const kvsimd::KChannel& c);

  uint32_t Type() const { return mType; }
  double GainDb() const { return mGainDb; }
  double GainLinear() const { return mGainLinear; }
  // The sections that run, in processing order: indices into the ten biquads (section
  // number minus 1). Empty for the K type, which runs its two K sections.
  uint32_t CascadeLength() const { return mCascadeLength; }
  uint32_t CascadeSection(uint32_t i) const { return mCascade[i]; }

  // Read access for tests and diagnostics.
  const KFilterSection& KSection(int i) const { return mKSections[i]; }
  const BiquadFilter& Biquad(int sectionNumber) const { return mBiquads[sectionNumber - 1]; }

 private:
  void SetGain(double db);
  void DesignSharedHighEnd(double sampleRate);
  void Use(uint32_t sectionNumber);

  KFilterSection mKSections[2];  // [0] RLB high-pass, [1] high-shelf pre-filter, in processing order
  BiquadFilter mBiquads[10];     // sections 1 to 10
  uint32_t mType = kWeightingOff;
  double mGainDb = 0.0;
  double mGainLinear = 1.0;
  uint32_t mLcSlope = 0;
  uint32_t mHcSlope = 0;
  uint32_t mCascade[6] = {};
  uint32_t mCascadeLength = 0;
};
