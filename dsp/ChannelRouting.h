// Which channel slots are measured and with what weight.
//
// "Channel Config" picks a row of ChannelConfigTable: which of the ten channel slots are
// measured. "Channel Routing" picks a row of RoutingLabelTable: the speaker label of each
// slot, from which the weighted channel samples get their channel weight (front 1, LFE 0,
// surround the surround weight of the table in use). Both tables are constant; the two
// weight tables are built from the labels at compile time, so every instance's audio thread
// reads them without a lock and nothing ever writes them.
#pragma once

#include <cstdint>

inline constexpr int kMaxChannels = 10;
inline constexpr int kNumChannelConfigs = 12;
inline constexpr int kNumRoutings = 44;

struct ChannelConfigRow {
  int32_t channelCount;
  bool channelEnabled[kMaxChannels];
};

// Row index = value of "Channel Config".
extern const ChannelConfigRow ChannelConfigTable[kNumChannelConfigs];
extern const char* const ChannelConfigNames[kNumChannelConfigs];

// Row index = value of "Channel Routing"; one label per channel slot (" " = unlabelled).
extern const char* const RoutingLabelTable[kNumRoutings][kMaxChannels];
extern const char* const RoutingNames[kNumRoutings];

struct RoutingWeightTable {
  double weight[kNumRoutings][kMaxChannels];
};

inline constexpr double kLfeWeight = 0.0;
inline constexpr double kSurroundWeightA = 1.189207;  // +1.5 dB in power
inline constexpr double kSurroundWeightB = 0.707;     // -3 dB in power

// The weight of one speaker label: "LFE" -> lfeWeight; " ", L, L1..L5, R, R1..R5, C and
// labels starting with a decimal digit -> 1.0; anything else -> surroundWeight.
double ChannelLabelWeight(const char* label, double lfeWeight, double surroundWeight);

// table[r][c] = ChannelLabelWeight(labels[r][c], lfeWeight, surroundWeight) for every cell.
void BuildRoutingWeightTable(double table[kNumRoutings][kMaxChannels],
                             const char* const labels[kNumRoutings][kMaxChannels],
                             double lfeWeight, double surroundWeight);

// The two process-wide weight tables: A (LFE 0, surround 1.189207) for "Leq(K)", "Leq(A)",
// "Leq(B)", "Leq(C)"; B (LFE 0, surround 0.707) for "Leq(M)".
const RoutingWeightTable& RoutingWeightsA();
const RoutingWeightTable& RoutingWeightsB();

// The weight table that applies to a "WFilter Mode" value: A for 1 to 4, B for 5, none
// (nullptr: every channel counts with weight 1) for 0, 6, 7 and any other value.
const RoutingWeightTable* RoutingWeightsForWeighting(int weightingMode);

// Row lookups that never read outside the tables: an out-of-range index gives nullptr.
const ChannelConfigRow* ChannelConfigRowAt(int row);
// The ten channel weights of a routing row under a "WFilter Mode"; nullptr when no weight
// table applies (every channel counts 1) or the routing row is out of range.
const double* RoutingWeightsRow(int weightingMode, int routing);
