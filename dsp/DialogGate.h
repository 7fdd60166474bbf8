// DialogGate: loudness over the speech portions of the programme (dialogue gating,
// kGate_mode 3).
//
// Every 100 ms of audio the LoudnessEngine hands the gate the last 100 ms of mono input
// and the current momentary mean power. The gate asks the speech detector
// whether the programme is speech, averages the momentary power (delayed by the
// detector's latency) over the speech blocks and counts blocks seen and speech blocks.
// Works at 32000, 44100 and 48000 Hz only; at any other rate it stays disabled.
//
// Set-up (Init) may allocate; Reset and ProcessBlock never allocate. Reset is a copy of a
// primed detector image computed once per (rate, samplesPerCall) and process.
#pragma once

#include <cstdint>

// A delay line of whole 100 ms blocks (capacity 128 blocks, 12.8 s). Length 0 passes its
// input through unchanged; length n returns the value stored n blocks earlier.
struct DialogDelayLine {
  static constexpr int kCapacity = 128;

  double mData[kCapacity] = {};
  int mCapacity = kCapacity;
  int mLength = 0;
  int mPos = 0;

  // Stores x and returns the value stored mLength blocks earlier (x itself when mLength is 0).
  double Process(double x);
};

class DialogGate {
public:
  // Test seam: when set, ProcessBlock takes its speech decision from this function instead
  // of the speech detector (the detector is not run). The function gets the context, the
  // block's samples and their count, and returns 1 (speech), 0 (no speech) or -1 (no
  // decision yet; counts as no speech). Everything else (latency of 21 blocks at the
  // three supported rates, the delay lines, the counters, disabled at other rates) stays
  // as without the seam. The setting survives Init and Reset; pass nullptr to clear it.
  using DecisionSource = int (*)(void* context, const float* samples, int count);

  DialogGate();
  ~DialogGate();
  DialogGate(const DialogGate&) = delete;
  DialogGate& operator=(const DialogGate&) = delete;

  // Called by LoudnessEngine::Init with the number of 100 ms blocks to hold (a whole day in
  // "Dial", 0 otherwise) and 100 ms of samples. Allocates; clears every
  // accumulation whatever the rate. At an unsupported rate (or samplesPerCall < 1, or
  // maxBlocks < 1) the gate is disabled and holds no buffers.
  void Init(int maxBlocks, double sampleRate, int samplesPerCall);
  // Whether Init at this rate enables the gate (the speech detector runs at the rate).
  static bool RunsAtRate(double sampleRate);

  // Clears the accumulation and restores the primed detector (no allocation, no priming
  // work: a copy of the image made at Init). The delay lines keep their contents and
  // positions; their length becomes the latency. Does nothing while disabled.
  void Reset();

  // One 100 ms block: samples holds samplesPerCall floats (full scale +-1.0; non-finite
  // samples count as 0). Returns 1 when the block is decided as speech, else 0.
  int ProcessBlock(double momentaryPower, const float* samples);

  // The short-term power through the short-term delay line (used by the engine for the
  // dialogue range): x is stored and the value stored "latency" blocks earlier comes out.
  double DelayShortTerm(double shortTermPower) { return mShortTermDelay.Process(shortTermPower); }

  // True when the gate holds at least one speech block: the ring has wrapped or the
  // position is above 0. Use this rather than testing mBlockPos > 0 alone (which reads
  // "no block" for one block each time the ring wraps).
  bool HoldsBlock() const { return mFull != 0 || mBlockPos > 0; }

  // 100 x mSpeechBlocks / mBlocksSeen, 0 before the first block.
  double DialogPercentage() const {
    return mBlocksSeen > 0 ? 100.0 * mSpeechBlocks / mBlocksSeen : 0.0;
  }

  bool IsEnabled() const { return mEnabled != 0; }
  uint32_t DetectorStateSize() const { return mDetectorSize; }
  int LatencyBlocks() const { return mLatencyBlocks; }

  void SetDecisionSource(DecisionSource source, void* context) {
    mDecisionSource = source;
    mDecisionContext = context;
  }

  // Read by the engine and the plug-in core as plain fields.
  double mPowerSum = 0.0;         // sum of the stored speech-block powers
  double* mBlocks = nullptr;      // ring of the delayed momentary powers of speech blocks
  int mCapacity = 0;              // blocks the ring holds once initialised at a supported rate
  int mBlockPos = 0;              // next ring position
  uint32_t mFull = 0;             // 1 once the ring has wrapped
  double mGatedPower = 0.0;       // mean of the stored speech-block powers (a power, not dB)
  uint8_t* mDetectorState = nullptr;  // SpeechDetectorSize bytes, owned
  int mSamplesPerCall = 0;
  double mSampleRate = 0.0;
  uint32_t mEnabled = 0;
  int mBlocksSeen = 0;            // 100 ms blocks given to the detector since reset
  int mSpeechBlocks = 0;          // of those, blocks decided as speech
  DialogDelayLine mMomentaryDelay;
  DialogDelayLine mShortTermDelay;

private:
  void FreeBuffers();
  void ClearAccumulation();

  uint8_t* mPrimedState = nullptr;  // primed detector image, copied into mDetectorState at Reset
  uint32_t mDetectorSize = 0;
  int mLatencyBlocks = 0;
  DecisionSource mDecisionSource = nullptr;
  void* mDecisionContext = nullptr;
};
