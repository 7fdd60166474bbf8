/*
 * Turns a weighting type into a chain of filter sections plus a make-up gain, then runs audio
 * through it. Init picks and designs the sections and records their order, so it has to come
 * before any processing. The K curve uses its own pair of sections, whose coefficients and history
 * can be handed to a vector kernel that filters several channels at once; every other type goes
 * sample by sample. The history is copied back after the kernel, so consecutive blocks continue
 * seamlessly.
 */
#include "dsp/WeightingFilter.h"

#include <algorithm>
#include <cmath>


const char* const kWeightingTypeNames[kNumWeightingTypes] = {
    "Off", "Leq(K)", "Leq(A)", "Leq(B)", "Leq(C)", "Leq(M)", "Leq(A)+3", "Custom"};

namespace {
// The high end shared by the A, B, C and A+3 curves: two high shelves and a twice-rate
// low-pass whose values depend on the sample-rate band.
struct HighEndBand {
  double maxRate;
  double shelf4Db;
  double shelf5Db;
  double lowPassHz;
  double lowPassQ;
};
// Must stay sorted by rising maxRate, since the search takes the first row that fits: 88200 Hz
// skips two rows and gets the 96000 one.
constexpr HighEndBand kHighEndBands[] = {
    {44100.0, 0.0, -1.2, 12400.0, 0.48},
    {48000.0, 0.5, -1.0, 12600.0, 0.48},
    {96000.0, 8.0, -3.0, 12400.0, 0.5},
    {192000.0, 10.0, 2.0, 12400.0, 0.5},
};
constexpr HighEndBand kHighEndAboveBands = {0.0, 0.0, 0.0, 12400.0, 0.48};

constexpr double kHighEndOffset = 0.083333;  // shelf 4 sits this fraction of fs below Nyquist
}  // namespace

void WeightingFilter::SetGain(double db)
{
  mGainDb = db;
  // Amplitude decibels, so 6.2 dB gives a factor of about 2.04 and 0 dB exactly 1.
  mGainLinear = std::pow(10.0, db / 20.0);
}

void WeightingFilter::Use(uint32_t sectionNumber)
{
  // Section numbers count from 1 while the stored index counts from 0: Use(4) selects mBiquads[3].
  mCascade[mCascadeLength++] = sectionNumber - 1;
}

void WeightingFilter::DesignSharedHighEnd(double fs)
{
  HighEndBand band = kHighEndAboveBands;
  for (const HighEndBand& b : kHighEndBands) {
    if (fs <= b.maxRate) {
      band = b;
      break;
    }
  }
  // At 48 kHz the two shelves sit at about 20000 and 22000 Hz; both follow the rate, unlike the
  // low-pass.
  mBiquads[3].Design(kBiquadHighShelf, fs / 2.0 - kHighEndOffset * fs, 0.5, band.shelf4Db, fs);
  mBiquads[4].Design(kBiquadHighShelf, fs / 2.0 - 0.5 * kHighEndOffset * fs, 0.5, band.shelf5Db, fs);
  mBiquads[5].Design(kBiquadLowPass2x, band.lowPassHz, band.lowPassQ, 0.0, fs);
  Use(4);
  Use(5);
  Use(6);
}

void WeightingFilter::Init(uint32_t type, double fs, double lcFreq, uint32_t lcSlope, double hcFreq,
                            uint32_t hcSlope)
{
  mType = type;
  // Use appends, so without this a second Init would extend the previous chain. The 0 dB gain is
  // what types that set none keep.
  mCascadeLength = 0;
  SetGain(0.0);

  switch (type) {
    case kWeightingK:
      mKSections[0].DesignRlbHighPass(fs);
      mKSections[1].DesignPreFilter(fs);
      // Set directly because these sections are not in mBiquads; mCascade keeps whatever it held.
      mCascadeLength = 2;  // the two K sections; see ProcessSample
      SetGain(-0.671);
      break;
    case kWeightingA:
    case kWeightingAPlus3:
      mBiquads[0].Design(kBiquadLowShelf, 30.0, 0.6, 2.0, fs);
      mBiquads[1].Design(kBiquadHighPass, 30.0, 0.4, 0.0, fs);
      mBiquads[2].Design(kBiquadHighPass, 239.0, 0.29, 0.0, fs);
      Use(1);
      Use(2);
      Use(3);
      DesignSharedHighEnd(fs);
      // A+3 is the same chain as A with 3 dB more gain.
      SetGain(type == kWeightingA ? 1.99 : 4.99);
      break;
    case kWeightingB:
      // Slot 0 stays out of the chain here, which runs through indices 1, 3, 4 and 5.
      mBiquads[1].Design(kBiquadHighPass, 74.0, 0.39, 0.0, fs);
      Use(2);
      DesignSharedHighEnd(fs);
      SetGain(0.2);
      break;
    case kWeightingC:
      mBiquads[0].Design(kBiquadLowShelf, 10.0, 0.6, -4.0, fs);
      mBiquads[1].Design(kBiquadHighPass, 15.0, 0.41, 0.0, fs);
      Use(1);
      Use(2);
      DesignSharedHighEnd(fs);
      SetGain(0.1);
      break;
    case kWeightingM:
      if (fs <= 48000.0) {
        mBiquads[1].Design(kBiquadBandPass, 7100.0, 0.5, 0.0, fs);
        mBiquads[2].Design(kBiquadLowPass2x, 10800.0, 0.82, 0.0, fs);
        mBiquads[3].Design(kBiquadLowPass2x, 10800.0, 0.82, 0.0, fs);
        mBiquads[4].Design(kBiquadHighShelfAlt, 12300.0, 0.7, -6.0, fs);
        mBiquads[5].Design(kBiquadHighShelf, 19000.0, 0.64, 8.0, fs);
        SetGain(6.2);
      } else if (fs <= 192000.0) {
        mBiquads[1].Design(kBiquadBandPass, 7700.0, 0.5, 0.0, fs);
        mBiquads[2].Design(kBiquadLowPass2x, 10700.0, 0.8, 0.0, fs);
        mBiquads[3].Design(kBiquadLowPass2x, 10700.0, 0.8, 0.0, fs);
        mBiquads[4].Design(kBiquadLowPass2x, 10700.0, 0.8, 0.0, fs);
        mBiquads[5].Design(kBiquadHighShelf, 30000.0, 0.7, fs <= 96000.0 ? 24.0 : 12.0, fs);
        SetGain(6.3);
      } else {
        break;  // no M curve is designed above 192 kHz: the audio passes unchanged
      }
      // Both designs above fill slots 1 to 5, hence section numbers 2 to 6.
      for (uint32_t s = 2; s <= 6; ++s) Use(s);
      break;
    case kWeightingCustom:
      mLcSlope = lcSlope;
      mHcSlope = hcSlope;
      mBiquads[6].Design(kBiquadHighPass, lcFreq, 0.7, 0.0, fs);
      Use(7);
      // Any nonzero slope adds a second, identical section at the same frequency for a steeper
      // cut; the value itself makes no difference here.
      if (lcSlope != 0) {
        mBiquads[7].Design(kBiquadHighPass, lcFreq, 0.7, 0.0, fs);
        Use(8);
      }
      mBiquads[8].Design(kBiquadLowPass2x, hcFreq, 0.7, 0.0, fs);
      Use(9);
      if (hcSlope != 0) {
        mBiquads[9].Design(kBiquadLowPass2x, hcFreq, 0.7, 0.0, fs);
        Use(10);
      }
      break;
    default:  // "Off" and unknown types pass the audio through
      break;
  }
}

void WeightingFilter::ProcessBlock(const double* in, double* out, int frames)
{
  // Each input is read before its output is written, so in and out may be the same buffer.
  for (int i = 0; i < frames; ++i) out[i] = ProcessSample(in[i]);
}

bool WeightingFilter::ToKChannel(kvsimd::KChannel& c) const
{
  // On false, c is left untouched and the caller has to filter another way.
  if (mType != kWeightingK) return false;
  for (int q = 0; q < 2; ++q) {
    const KFilterSection& s = mKSections[q];
    const double coef[5] = {s.b0, s.b1, s.b2, s.a1, s.a2};
    const double state[4] = {s.x1, s.x2, s.y1, s.y2};
    std::copy(coef, coef + 5, c.coef[q]);
    // The order x1, x2, y1, y2 must match the one FromKChannel reads.
    std::copy(state, state + 4, c.state[q]);
  }
  c.gain = mGainLinear;
  c.in = nullptr;
  c.out = nullptr;
  c.squares = nullptr;
  return true;
}

void WeightingFilter::FromKChannel(const kvsimd::KChannel& c)
{
  // x0 and y0 are the latest input and output.
  for (int q = 0; q < 2; ++q) {
    KFilterSection& s = mKSections[q];
    s.x1 = s.x0 = c.state[q][0];
    s.x2 = c.state[q][1];
    s.y1 = s.y0 = c.state[q][2];
    s.y2 = c.state[q][3];
  }
}

void WeightingFilter::ProcessChannels(WeightingFilter* const* filters, int count, const double* const* in,
                                      double* const* out, int frames, double* squares)
{
  constexpr int kMaxFilters = 32;
  kvsimd::KChannel k[kMaxFilters];
  WeightingFilter* kFilters[kMaxFilters];
  int kCount = 0;
  for (int j = 0; j < count; ++j) {
    WeightingFilter& f = *filters[j];
    // The capacity test comes first so that k is never indexed past its end; a 33rd K filter
    // simply takes the sample path.
    if (kCount == kMaxFilters || !f.ToKChannel(k[kCount])) {
      f.ProcessBlock(in[j], out[j], frames);
      if (squares) {
        // Adds to what squares[j] already holds, so the caller decides when a sum starts from
        // zero.
        for (int i = 0; i < frames; ++i) squares[j] += out[j][i] * out[j][i];
      }
      continue;
    }
    kvsimd::KChannel& c = k[kCount];
    c.in = in[j];
    c.out = out[j];
    c.squares = squares ? squares + j : nullptr;
    // Remembers the owner, because k skips non-K filters: for types A, K, K, k[0] belongs to
    // filters[1].
    kFilters[kCount++] = &f;
  }
  if (kCount == 0 || frames <= 0) return;
  kvsimd::ActiveKernels().kWeight(k, kCount, frames);
  // Without this the next block would start from stale history. A filter listed twice would have
  // both copies start from the same state, so the entries should be distinct.
  for (int j = 0; j < kCount; ++j) kFilters[j]->FromKChannel(k[j]);
}

void WeightingFilter::Reset()
{
  // Clears every section, in the chain or not; type, gain and chain order stay, so no new Init is
  // needed.
  for (KFilterSection& k : mKSections) k.ClearHistory();
  for (BiquadFilter& b : mBiquads) b.ClearHistory();
}
