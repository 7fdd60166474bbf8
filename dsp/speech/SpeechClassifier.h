// The speech classifier: 20 weighted threshold tests over the seven features, decided on the sum
// of the last four scores.
#pragma once

#include <cstdint>

struct SpeechClassifierRow {
  uint32_t feature;
  float threshold;
  float polarity;
  float weight;
};

extern const SpeechClassifierRow kSpeechClassifierTable[20];

struct SpeechClassifierState {
  float scores[4];
  int32_t index;
};

uint32_t SpeechClassifierSize();
// Scores and index 0. Returns 0, or -1 for a null state.
int32_t SpeechClassifierInit(void* classifier);
// The score of one feature vector (no state change). Non-finite features count as 0.
float SpeechClassifierScore(const float features[7]);
// Stores the score in the ring and returns 1 when the four scores sum to 0 or more, else 0.
int32_t SpeechClassifierDecide(void* classifier, const float features[7]);
