/*
 * Turns seven features into a 1 or 0 decision by summing twenty weighted threshold votes over the
 * latest four calls. Init clears the caller's state block; each Decide then scores one feature
 * vector, stores the score in a four-slot ring and tests the ring's sum. Scoring itself keeps no
 * state.
 */
#include "dsp/speech/SpeechClassifier.h"

#include <cmath>

// Single-precision results must not depend on the compiler: no contraction into fused
// multiply-adds (clang contracts by default, also when it folds constants; GCC in ISO mode does not).
#if defined(__clang__)
#pragma clang fp contract(off)
#endif

const SpeechClassifierRow kSpeechClassifierTable[20] = {
    {0, 5.694554f, 1.0f, 1.123807f},   {3, 1.44407f, 1.0f, 0.765697f},    {4, 0.844887f, -1.0f, 0.412701f},
    {0, 5.807882f, 1.0f, 0.42657f},    {6, 0.24544f, -1.0f, 0.458908f},   {5, 0.200922f, -1.0f, 0.32631f},
    {5, 0.196127f, -1.0f, 0.292287f},  {0, 5.82425f, 1.0f, 0.306604f},    {4, 0.862523f, -1.0f, 0.262362f},
    {1, -10.885657f, 1.0f, 0.14712f},  {2, 6.042284f, 1.0f, 0.084314f},   {0, 5.820881f, 1.0f, 0.077929f},
    {5, 0.194203f, -1.0f, 0.046505f},  {2, 5.974709f, 1.0f, 0.101153f},   {0, 5.818805f, 1.0f, 0.023984f},
    {5, 0.194148f, -1.0f, 0.014321f},  {4, 0.866923f, -1.0f, 0.045337f},  {5, 0.194921f, -1.0f, 0.022334f},
    {0, 5.820068f, 1.0f, 0.015777f},   {4, 0.868066f, -1.0f, 0.01912f},
};

namespace {
constexpr float kSign[2] = {1.0f, -1.0f};
}

uint32_t SpeechClassifierSize() { return sizeof(SpeechClassifierState); }

int32_t SpeechClassifierInit(void* classifier) {
  if (!classifier) return -1;
  auto* c = static_cast<SpeechClassifierState*>(classifier);
  for (float& s : c->scores) s = 0.0f;
  c->index = 0;
  return 0;
}

float SpeechClassifierScore(const float features[7]) {
  float score = 0.0f;
  for (const SpeechClassifierRow& row : kSpeechClassifierTable) {
    // An index past 6 or a non-finite value becomes 0 and still votes.
    float x = row.feature < 7u ? features[row.feature] : 0.0f;
    if (!std::isfinite(x)) x = 0.0f;
    const int below = (x - row.threshold < 0.0f) ? 1 : 0;
    // Below the threshold with polarity -1 votes +weight: feature 4 at 0.5 against 0.844887 adds
    // 0.412701.
    score += row.weight * row.polarity * kSign[below];
  }
  return score;
}

int32_t SpeechClassifierDecide(void* classifier, const float features[7]) {
  if (!classifier || !features) return 0;
  auto* c = static_cast<SpeechClassifierState*>(classifier);
  c->scores[c->index & 3] = SpeechClassifierScore(features);
  c->index = (c->index + 1) & 3;
  // Slots not yet written since Init hold 0, so early sums rest on fewer scores; a sum of exactly
  // 0 gives 1.
  const float sum = c->scores[0] + c->scores[1] + c->scores[2] + c->scores[3];
  return sum >= 0.0f ? 1 : 0;
}
