// SpeechDetector and SpeechClassifier: layout and sizes, first decision, silence,
// unsupported rates, non-finite input, copies of the state, and real speech against noise and
// tones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "dsp/speech/Resampler16k.h"
#include "dsp/speech/SpeechClassifier.h"
#include "dsp/speech/SpeechDetector.h"
#include "dsp/speech/SpeechFeatures.h"
#include "tests/dsp/speech/SpeechTestUtil.h"

namespace {

// Drives the speech detector from whole calls down to its table, score and ring buffer, all
// through plain functions that work on memory the caller owns. The usual path is to ask for the
// size, allocate, initialise, then feed blocks of 100 ms and read a decision from each call: -1
// for none yet, 0 for no speech, 1 for speech. Initialisation must succeed first, and 21 blocks
// must pass before a decision appears, so the signal tests prime with silence. Several tests run
// two detectors side by side and compare their raw bytes, which catches differences that equal
// decisions would hide. These three rates are the ones Init is expected to accept.
constexpr uint32_t kRates[3] = {32000, 44100, 48000};

// Owns the memory of one detector but does not initialise it: each test calls SpeechDetectorInit
// itself, so that refusals can be tested too.
struct Detector {
  std::vector<uint64_t> mem;  // 8-byte aligned
  uint32_t size = 0;
  Detector(uint32_t rate, uint32_t maxBlock) {
    size = SpeechDetectorSize(rate, maxBlock);
    // The division rounds down, so the extra word covers a remainder: 20 bytes give 20 / 8 + 1 = 3
    // words, or 24 bytes. It also keeps the vector non-empty when the size is 0.
    mem.assign(size / 8 + 1, 0);
  }
  void* state() { return mem.data(); }
  std::vector<unsigned char> Bytes() const {
    const auto* p = reinterpret_cast<const unsigned char*>(mem.data());
    // Copies just the detector's own bytes and leaves out the rounding tail of the vector, so two
    // states can be compared exactly.
    return std::vector<unsigned char>(p, p + size);
  }
};

// Runs `x` in 100 ms calls after priming with silence; returns the decisions per call.
std::vector<int> Decisions(uint32_t rate, const std::vector<float>& x) {
  // 100 ms of samples: 3200, 4410 or 4800.
  const uint32_t spc = rate / 10;
  Detector d(rate, spc);
  // A helper that returns a value cannot use ASSERT_EQ, which returns void, so a failed Init is
  // reported here and the function carries on.
  EXPECT_EQ(SpeechDetectorInit(d.state(), d.size, rate, spc), 0);
  const std::vector<float> zeros(spc, 0.0f);
  // The first 20 calls return -1 and the 21st gives the first decision. With those used up here,
  // each decision collected below is a real one, and the signal starts against a history of
  // silence.
  for (int i = 0; i < 21; ++i) SpeechDetectorProcess(d.state(), zeros.data(), spc);
  std::vector<int> out;
  // A remainder shorter than one block is dropped, so 5 s of signal give exactly 50 decisions.
  for (size_t i = 0; i + spc <= x.size(); i += spc) out.push_back(SpeechDetectorProcess(d.state(), x.data() + i, spc));
  return out;
}

}  // namespace

// Pins sample entries of the table exactly, then checks what each row must satisfy: a feature
// index below 7, because the score reads a vector of seven, a polarity of exactly 1 or -1, and a
// positive weight, so that the sign of a vote comes from the polarity and the comparison alone.
TEST(SpeechClassifier, TableAsThePartGivesIt) {
  EXPECT_EQ(kSpeechClassifierTable[0].feature, 0u);
  EXPECT_EQ(kSpeechClassifierTable[0].threshold, 5.694554f);
  EXPECT_EQ(kSpeechClassifierTable[9].feature, 1u);
  EXPECT_EQ(kSpeechClassifierTable[9].threshold, -10.885657f);
  EXPECT_EQ(kSpeechClassifierTable[19].weight, 0.01912f);
  EXPECT_EQ(kSpeechClassifierTable[19].polarity, -1.0f);
  for (const auto& row : kSpeechClassifierTable) {
    EXPECT_LT(row.feature, 7u);
    EXPECT_TRUE(row.polarity == 1.0f || row.polarity == -1.0f);
    EXPECT_GT(row.weight, 0.0f);
  }
  // Five words of four bytes: the last four scores and the index of the slot to write next.
  EXPECT_EQ(SpeechClassifierSize(), 5u * 4u);
}

TEST(SpeechClassifier, SilenceScoreAndDecision) {
  const float zeros[7] = {};
  // With all features 0 the score is fixed by the thresholds, weights and polarities, so this one
  // number guards the whole table against a changed entry.
  EXPECT_NEAR(SpeechClassifierScore(zeros), -0.878530f, 1e-5);
  SpeechClassifierState c;
  ASSERT_EQ(SpeechClassifierInit(&c), 0);
  EXPECT_EQ(SpeechClassifierDecide(&c, zeros), 0);
  // The score went into slot 0 and the index moved on. The other three slots still hold 0 from
  // Init, so the sum is -0.878530 and the decision is 0.
  EXPECT_EQ(c.index, 1);
  EXPECT_NEAR(c.scores[0], -0.878530f, 1e-5);
}

TEST(SpeechClassifier, EqualityCountsAsAboveAndFirstDecisionUsesOneScore) {
  // Every feature exactly at each row's threshold is impossible with shared features, so test
  // the rule on one row: spectral flux at 5.694554 counts +1 for row 1.
  float f[7] = {5.694554f, 0, 0, 0, 0, 0, 0};
  // The nearest float below the threshold. Just one row changes its vote between f and g, from
  // minus its weight to plus its weight, so the scores differ by twice the weight: 2 * 1.123807 =
  // 2.247614. The other rows cancel out.
  float g[7] = {std::nextafter(5.694554f, 0.0f), 0, 0, 0, 0, 0, 0};
  EXPECT_NEAR(SpeechClassifierScore(f) - SpeechClassifierScore(g), 2 * 1.123807f, 1e-5);
  // A speech-like vector: the first decision (one score, three zeros) is speech.
  const float speech[7] = {6.3f, -8.1f, 9.0f, 1.6f, 0.76f, 0.18f, 0.16f};
  SpeechClassifierState c;
  SpeechClassifierInit(&c);
  EXPECT_GT(SpeechClassifierScore(speech), 0.0f);
  EXPECT_EQ(SpeechClassifierDecide(&c, speech), 1);
  // Three silent scores after it outweigh it: the sum of the last four decides.
  const float zeros[7] = {};
  SpeechClassifierDecide(&c, zeros);
  SpeechClassifierDecide(&c, zeros);
  // This fourth score fills the last slot, so the sum now holds the speech score and three silent
  // ones. The silent ones add up to about -2.6356, and the expected value is worked out from the
  // scores rather than fixed. A sum of exactly 0 counts as speech.
  EXPECT_EQ(SpeechClassifierDecide(&c, zeros), SpeechClassifierScore(speech) + 3 * SpeechClassifierScore(zeros) >= 0 ? 1 : 0);
  // Non-finite features count as 0.
  const float bad[7] = {NAN, INFINITY, -INFINITY, NAN, NAN, NAN, NAN};
  EXPECT_EQ(SpeechClassifierScore(bad), SpeechClassifierScore(zeros));
}

TEST(SpeechRing, WriteFillReadWrap) {
  std::vector<uint32_t> mem(RingBufferSize(8) / 4);
  // A header of 16 bytes and 8 floats of 4 bytes make 48 bytes.
  EXPECT_EQ(RingBufferSize(8), 16u + 32u);
  ASSERT_EQ(RingBufferInit(mem.data(), RingBufferSize(8), 8), 0);
  // One byte too few is refused. The ring is used further below, so the refusal must also leave
  // the earlier initialisation usable.
  EXPECT_EQ(RingBufferInit(mem.data(), RingBufferSize(8) - 1, 8), -1);
  const float a[6] = {1, 2, 3, 4, 5, 6};
  float out[6] = {};
  RingBufferWrite(mem.data(), a, 6);
  EXPECT_EQ(RingBufferFill(mem.data()), 6u);
  RingBufferRead(mem.data(), out, 4);
  EXPECT_EQ(out[3], 4.0f);
  // Two values (5 and 6) are still unread at positions 4 and 5. The new five go to positions 6, 7,
  // 0, 1 and 2, which makes the fill 2 + 5 = 7 of 8.
  RingBufferWrite(mem.data(), a, 5);  // wraps
  EXPECT_EQ(RingBufferFill(mem.data()), 7u);
  // Reads 5, 6, 1, 2, 3, 4 in order across the wrap and leaves the last 5 in the ring.
  RingBufferRead(mem.data(), out, 6);
  EXPECT_EQ(out[0], 5.0f);
  EXPECT_EQ(out[2], 1.0f);
  EXPECT_EQ(out[5], 4.0f);
  EXPECT_EQ(RingBufferFill(mem.data()), 1u);
}

TEST(SpeechDetector, SizeIsTheSumOfItsParts) {
  for (uint32_t rate : kRates) {
    uint32_t needed = 0;
    // The call also fills in `needed`, which sizes the ring and the scratch space in the sum
    // below, so it has to come first.
    const uint32_t rs = Resampler16kSize(rate, 16000, 1024, &needed);
    const uint32_t maxBlock = rate / 10;
    const uint32_t parts = ZeroCrossFeatureSize() + ZeroCrossRatioFeatureSize() + LowEnergyFeatureSize() +
                           FrameEnergyFeatureSize() + ModulationFeatureSize() + SpectralFluxFeatureSize() +
                           SpectralSlopeFeatureSize() + SpeechClassifierSize() + rs +
                           RingBufferSize(2 * std::max(needed, maxBlock)) + (needed + maxBlock) * 4 + 1024 * 4;
    const uint32_t size = SpeechDetectorSize(rate, maxBlock);
    // The lower bound shows that no part was left out of the size, the upper one that little more
    // than the parts was added. A part added to the detector must be added to this sum as well.
    EXPECT_GE(size, parts);
    EXPECT_LT(size, parts + 512);  // the header and alignment
  }
  EXPECT_EQ(SpeechDetectorSize(48000, 0), 0u);
  // An unsupported rate: a size without the resampler.
  EXPECT_LT(SpeechDetectorSize(96000, 4800), SpeechDetectorSize(48000, 4800));
}

TEST(SpeechDetector, FirstDecisionOnThe21stCallAtEveryRate) {
  for (uint32_t rate : kRates) {
    const uint32_t spc = rate / 10;
    Detector d(rate, spc);
    ASSERT_EQ(SpeechDetectorInit(d.state(), d.size, rate, spc), 0);
    // Init leaves the counter below zero; the calls that follow return -1 until the warm-up is
    // over.
    EXPECT_EQ(SpeechDetectorBlockCounter(d.state()), -24);
    const std::vector<float> zeros(spc, 0.0f);
    // 20 calls are 2 s of audio at each rate, so the first decision comes with the block that
    // completes 2.1 s.
    for (int call = 1; call <= 20; ++call) ASSERT_EQ(SpeechDetectorProcess(d.state(), zeros.data(), spc), -1) << rate << " call " << call;
    EXPECT_EQ(SpeechDetectorProcess(d.state(), zeros.data(), spc), 0) << rate;
  }
}

TEST(SpeechDetector, SilenceIsNeverSpeechAndGivesZeroFeatures) {
  for (uint32_t rate : kRates) {
    const auto dec = Decisions(rate, std::vector<float>(rate * 5, 0.0f));
    for (int v : dec) EXPECT_EQ(v, 0);
    // Quiet noise below one 16-bit step is zeroed as silence too.
    speechtest::Lcg rng(7);
    std::vector<float> hiss(rate * 5);
    // The peak is 0.99 of a 16-bit step, just under the level at which samples start to count.
    for (float& v : hiss) v = (float)(rng.Next() * 0.99 / 32768.0);
    for (int v : Decisions(rate, hiss)) EXPECT_EQ(v, 0);
  }
  const uint32_t spc = 4800;
  Detector d(48000, spc);
  SpeechDetectorInit(d.state(), d.size, 48000, spc);
  const std::vector<float> zeros(spc, 0.0f);
  for (int i = 0; i < 60; ++i) SpeechDetectorProcess(d.state(), zeros.data(), spc);
  const float* f = SpeechDetectorFeatures(d.state());
  ASSERT_NE(f, nullptr);
  // Compared with exactly 0, not with a tolerance: 6 s of silence must leave no residue in a
  // filter or an average.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(f[i], 0.0f) << i;
}

TEST(SpeechDetector, UnsupportedRateFailsAndIsNeverProcessed) {
  for (uint32_t rate : {96000u, 88200u, 22050u, 0u}) {
    // Fixed instead of rate / 10, because rate 0 would give a maxBlock of 0, for which the size is
    // 0 as well. Here the size must stay above 0 so that it is the rate that Init refuses.
    const uint32_t spc = 4800;
    Detector d(rate, spc);
    ASSERT_GT(d.size, 0u);
    EXPECT_EQ(SpeechDetectorInit(d.state(), d.size, rate, spc), -1) << rate;
    const std::vector<float> x(spc, 0.5f);
    // Far more than the 21 calls of the warm-up, so a detector that was merely still warming up
    // would show itself.
    for (int i = 0; i < 100; ++i) ASSERT_EQ(SpeechDetectorProcess(d.state(), x.data(), spc), -1);  // returns at once
    EXPECT_EQ(SpeechDetectorFeatures(d.state()), nullptr);
  }
  // Other refusals: a state too small, maxBlock 0, a null or misaligned state.
  Detector d(48000, 4800);
  EXPECT_EQ(SpeechDetectorInit(d.state(), d.size - 4, 48000, 4800), -1);
  // A refused Init must leave a state that Process recognises and turns down, so a caller that
  // ignores the result gets -1 and no decision.
  EXPECT_EQ(SpeechDetectorProcess(d.state(), std::vector<float>(4800).data(), 4800), -1);
  EXPECT_EQ(SpeechDetectorInit(d.state(), d.size, 48000, 0), -1);
  EXPECT_EQ(SpeechDetectorInit(nullptr, d.size, 48000, 4800), -1);
  EXPECT_EQ(SpeechDetectorInit(reinterpret_cast<unsigned char*>(d.state()) + 1, d.size - 8, 48000, 4800), -1);
  EXPECT_EQ(SpeechDetectorProcess(nullptr, nullptr, 0), -1);
}

TEST(SpeechDetector, NonFiniteSamplesActAsSilence) {
  const uint32_t rate = 44100, spc = 4410;
  Detector a(rate, spc), b(rate, spc);
  ASSERT_EQ(SpeechDetectorInit(a.state(), a.size, rate, spc), 0);
  ASSERT_EQ(SpeechDetectorInit(b.state(), b.size, rate, spc), 0);
  const auto words = speechtest::Sine(300, rate, spc * 10, 0.3);
  std::vector<float> bad(spc), zero(spc, 0.0f);
  for (uint32_t i = 0; i < spc; ++i) {
    bad[i] = i % 3 == 0 ? std::numeric_limits<float>::quiet_NaN() : (i % 3 == 1 ? INFINITY : -INFINITY);
  }
  // Calls run in groups of four: both detectors get a block of the sine, then a gets the bad block
  // where b gets zeros, then both get two blocks of zeros. The sine index runs from 0 to 9, which
  // uses each of the ten blocks once.
  for (int call = 0; call < 40; ++call) {
    const bool junk = call % 4 == 1;
    const float* src = call % 4 == 0 ? words.data() + spc * (call / 4 % 10) : nullptr;
    const int da = SpeechDetectorProcess(a.state(), src ? src : (junk ? bad.data() : zero.data()), spc);
    const int db = SpeechDetectorProcess(b.state(), src ? src : zero.data(), spc);
    ASSERT_EQ(da, db);
  }
  EXPECT_EQ(a.Bytes(), b.Bytes());  // the non-finite samples left no trace at all
  const float* f = SpeechDetectorFeatures(a.state());
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(std::isfinite(f[i]));
  // Huge finite samples are clamped: the features stay finite.
  std::vector<float> huge(spc);
  // A square wave that changes sign every 7 samples, close to the largest float. Without the
  // clamp, squaring such a sample in single precision would overflow to infinity.
  for (uint32_t i = 0; i < spc; ++i) huge[i] = (i / 7 % 2) ? 3e38f : -3e38f;
  for (int call = 0; call < 40; ++call) SpeechDetectorProcess(a.state(), huge.data(), spc);
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(std::isfinite(f[i])) << i;
}

TEST(SpeechDetector, StateCopyRunsOnIdentically) {
  const uint32_t rate = 48000, spc = 4800;
  Detector a(rate, spc), b(rate, spc);
  ASSERT_EQ(SpeechDetectorInit(a.state(), a.size, rate, spc), 0);
  const auto x = speechtest::PinkNoise(rate * 4, 0.5);
  for (int call = 0; call < 25; ++call) SpeechDetectorProcess(a.state(), x.data() + spc * (call % 30), spc);
  // b is never initialised; the copied bytes are all it gets. This works only while the state
  // holds no pointer into itself, so a new field must use offsets instead. The copy is taken after
  // 25 calls, when decisions have already begun.
  std::memcpy(b.state(), a.state(), a.size);
  for (int call = 0; call < 30; ++call) {
    const float* src = x.data() + spc * (call % 35);
    ASSERT_EQ(SpeechDetectorProcess(a.state(), src, spc), SpeechDetectorProcess(b.state(), src, spc));
  }
  EXPECT_EQ(a.Bytes(), b.Bytes());
}

TEST(SpeechDetector, LongCallsAreTakenInPiecesOfMaxBlock) {
  const uint32_t rate = 32000, spc = 3200;
  Detector a(rate, spc), b(rate, spc);
  SpeechDetectorInit(a.state(), a.size, rate, spc);
  SpeechDetectorInit(b.state(), b.size, rate, spc);
  const auto x = speechtest::PinkNoise(spc * 30, 0.3);
  // Each call brings three times the maxBlock given to Init. Ten of them cover the same 30 blocks
  // as the single calls below, and the two states must end up byte for byte the same.
  for (int i = 0; i < 10; ++i) SpeechDetectorProcess(a.state(), x.data() + 3 * spc * i, 3 * spc);
  for (int i = 0; i < 30; ++i) SpeechDetectorProcess(b.state(), x.data() + spc * i, spc);
  EXPECT_EQ(a.Bytes(), b.Bytes());
}

TEST(SpeechDetector, SpokenWordsAreSpeech) {
  for (uint32_t rate : kRates) {
    const auto words = speechtest::SpokenWords((int)rate);
    // A missing tool skips the whole test, not just this rate.
    if (words.empty()) GTEST_SKIP() << "espeak-ng or sox not available";
    ASSERT_GT(words.size(), rate * 4);  // a few seconds of speech
    const auto dec = Decisions(rate, words);
    // The detector looks 2 s back: count the blocks after its history is full of the speech.
    int speech = 0, counted = 0;
    for (size_t i = 21; i < dec.size(); ++i, ++counted) speech += dec[i] == 1;
    ASSERT_GT(counted, 10);
    // Integer arithmetic: 30 counted blocks need at least 24 marked as speech.
    EXPECT_GE(speech, counted * 8 / 10) << rate << ": " << speech << " of " << counted;
    int all = 0;
    for (int v : dec) all += v == 1;
    // This share includes the first blocks, whose history is still partly the priming silence, so
    // it asks for just over half.
    EXPECT_GT(all * 2, (int)dec.size()) << rate << ": most blocks";
  }
}

TEST(SpeechDetector, PinkNoiseAndSteadyTonesAreNotSpeech) {
  for (uint32_t rate : kRates) {
    const size_t n = rate * 6;
    // Two levels and two seeds of noise, and tones from low to high. Each run of 60 decisions
    // includes the step from silence into the signal, and not even that may be taken for speech.
    for (const auto& sig : {speechtest::PinkNoise(n, 0.5), speechtest::PinkNoise(n, 0.05, 3),
                            speechtest::Sine(1000, rate, n, 0.5), speechtest::Sine(440, rate, n, 0.3),
                            speechtest::Sine(150, rate, n, 0.8)}) {
      int speech = 0;
      for (int v : Decisions(rate, sig)) speech += v == 1;
      EXPECT_EQ(speech, 0) << rate;
    }
  }
}
