/*
 * Holds the channel and routing tables and turns speaker labels into channel weights. One label
 * rule, LabelWeight, serves two paths: the compiler runs it over RoutingLabelTable to make the
 * constant tables A and B, and ChannelLabelWeight offers it at run time for labels supplied by a
 * caller. Lookups go from a weighting mode to a table and then to a routing row, with nullptr
 * where nothing applies.
 */
#include "dsp/ChannelRouting.h"

namespace {

// A hand-written comparison, because strcmp cannot be relied on in a constant expression. The loop
// ends at the first difference or at the end of a, so the last test is true only when both strings
// end together: "L" against "L1" compares the terminator with '1' and fails. Neither pointer may
// be null.
constexpr bool SameText(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

constexpr double LabelWeight(const char* label, double lfeWeight, double surroundWeight) {
  if (SameText(label, "LFE")) return lfeWeight;
  // These labels must match in full, so "Lc", "Cs" and "Ch" are not taken for "L" or "C" and fall
  // through to the surround weight.
  constexpr const char* kUnitLabels[] = {" ",  "L",  "L1", "L2", "L3", "L4", "L5",
                                         "R",  "R1", "R2", "R3", "R4", "R5", "C"};
  for (const char* unit : kUnitLabels) {
    if (SameText(label, unit)) return 1.0;
  }
  // Only the first character is looked at, which lets "10" count as a numbered channel like "1" to
  // "9".
  if (label[0] >= '0' && label[0] <= '9') return 1.0;
  return surroundWeight;
}

}  // namespace

// From row 3 on, the first row - 1 slots are enabled, up to all ten in row 11. The count is not
// the last slot's position: "Right" has count 1 but enables the second slot, so readers have to
// test the flags. The extern declaration in the header gives this constexpr table its external
// linkage.
constexpr ChannelConfigRow ChannelConfigTable[kNumChannelConfigs] = {
    {2, {true, true, false, false, false, false, false, false, false, false}},   // Stereo
    {1, {true, false, false, false, false, false, false, false, false, false}},  // Left
    {1, {false, true, false, false, false, false, false, false, false, false}},  // Right
    {2, {true, true, false, false, false, false, false, false, false, false}},   // 2.0
    {3, {true, true, true, false, false, false, false, false, false, false}},
    {4, {true, true, true, true, false, false, false, false, false, false}},
    {5, {true, true, true, true, true, false, false, false, false, false}},
    {6, {true, true, true, true, true, true, false, false, false, false}},
    {7, {true, true, true, true, true, true, true, false, false, false}},
    {8, {true, true, true, true, true, true, true, true, false, false}},
    {9, {true, true, true, true, true, true, true, true, true, false}},
    {10, {true, true, true, true, true, true, true, true, true, true}},
};

// Kept in step with ChannelConfigTable by position alone; a row inserted in one table has to be
// inserted at the same place in the other.
const char* const ChannelConfigNames[kNumChannelConfigs] = {
    "Stereo",     "Left",       "Right",      "2.0 Ch",     "2.1/3.0 Ch", "3.1/4.0 Ch",
    "4.1/5.0 Ch", "5.1/6.0 Ch", "6.1/7.0 Ch", "7.1/8.0 Ch", "8.1/9.0 Ch", "9.1/10.0 Ch"};

// Shared by row 0 and the last three rows; the digit labels give each slot weight 1.
#define KV_ONE_TO_ONE {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}

// Must stay constexpr, as the weight tables are computed from it during compilation. Each row
// spells out all ten labels: a shorter one would end in null pointers, which LabelWeight cannot
// read.
constexpr const char* const RoutingLabelTable[kNumRoutings][kMaxChannels] = {
    KV_ONE_TO_ONE,
    {"L", "R", " ", " ", " ", " ", " ", " ", " ", " "},
    {"L", "R", "LFE", " ", " ", " ", " ", " ", " ", " "},
    {"L", "C", "R", " ", " ", " ", " ", " ", " ", " "},
    {"L", "R", "S", " ", " ", " ", " ", " ", " ", " "},
    {"L", "C", "R", "LFE", " ", " ", " ", " ", " ", " "},
    {"L", "R", "LFE", "S", " ", " ", " ", " ", " ", " "},
    {"L", "C", "R", "S", " ", " ", " ", " ", " ", " "},
    {"L", "R", "Ls", "Rs", " ", " ", " ", " ", " ", " "},
    {"L", "C", "R", "LFE", "S", " ", " ", " ", " ", " "},
    {"L", "R", "LFE", "Ls", "Rs", " ", " ", " ", " ", " "},  // 10
    {"L", "R", "Ls", "Rs", "LFE", " ", " ", " ", " ", " "},
    {"L", "C", "R", "Ls", "Rs", " ", " ", " ", " ", " "},
    {"L", "R", "Ls", "Rs", "S", " ", " ", " ", " ", " "},
    {"L", "C", "R", "Ls", "Rs", "LFE", " ", " ", " ", " "},
    {"L", "R", "C", "LFE", "Ls", "Rs", " ", " ", " ", " "},
    {"L", "R", "Ls", "Rs", "C", "LFE", " ", " ", " ", " "},
    {"L", "C", "R", "Ls", "Rs", "Cs", " ", " ", " ", " "},
    {"L", "R", "Ls", "Rs", "Sl", "Sr", " ", " ", " ", " "},
    {"L", "C", "R", "LFE", "Ls", "Rs", "Cs", " ", " ", " "},
    {"L", "R", "LFE", "Ls", "Rs", "Sl", "Sr", " ", " ", " "},  // 20
    {"L", "C", "R", "Ls", "Rs", "Lc", "Rc", " ", " ", " "},
    {"L", "R", "C", "Ls", "Rs", "Sl", "Sr", " ", " ", " "},
    {"L", "C", "R", "Ls", "Rs", "Lr", "Rr", "LFE", " ", " "},
    {"L", "R", "C", "LFE", "Ls", "Rs", "Lr", "Rr", " ", " "},
    {"L", "C", "R", "Ls", "Rs", "Lb", "Rb", "LFE", " ", " "},
    {"L", "R", "C", "LFE", "Ls", "Rs", "Lb", "Rb", " ", " "},
    {"L", "Lc", "C", "Rc", "R", "Ls", "Rs", "LFE", " ", " "},
    {"L", "R", "C", "LFE", "Ls", "Rs", "Lc", "Rc", " ", " "},
    {"L", "C", "R", "Ls", "Rs", "Lc", "Rc", "Cs", " ", " "},
    {"L", "R", "C", "Ls", "Rs", "Cs", "Sl", "Sr", " ", " "},  // 30
    {"L", "C", "R", "LFE", "Ls", "Rs", "Lc", "Rc", "Cs", " "},
    {"L", "R", "C", "LFE", "Ls", "Rs", "Cs", "Sl", "Sr", " "},
    {"L", "C", "R", "Ls", "Rs", "Lr", "Rr", "Lh", "Rh", " "},
    {"L", "C", "R", "Ls", "Rs", "Lr", "Rr", "Lh", "Rh", "LFE"},
    {"L", "R", "C", "LFE", "Ls", "Rs", "Lr", "Rr", "Lh", "Rh"},
    {"L", "C", "R", "Ls", "Rs", "Ch", "Lr", "Rr", "Lh", "Rh"},
    {"L1", "L2", "R1", "R2", " ", " ", " ", " ", " ", " "},
    {"L1", "L2", "L3", "R1", "R2", "R3", " ", " ", " ", " "},
    {"L1", "L2", "L3", "L4", "R1", "R2", "R3", "R4", " ", " "},
    {"L1", "L2", "L3", "L4", "L5", "R1", "R2", "R3", "R4", "R5"},  // 40
    KV_ONE_TO_ONE,
    KV_ONE_TO_ONE,
    KV_ONE_TO_ONE,
};

#undef KV_ONE_TO_ONE

// Matches RoutingLabelTable by position. The last three entries still have valid label rows, so
// choosing one gives the same weights as "(1:1)".
const char* const RoutingNames[kNumRoutings] = {
    "(1:1)",      "2.0 Stereo", "2.1 Stereo", "3.0 Cine",   "3.0 Music",  "3.1 Cine",
    "3.1 Music",  "4.0 Cine",   "4.0 Music",  "4.1 Cine",   "4.1 Music",  "4.1 ITU",
    "5.0 Cine",   "5.0 Music",  "5.1 Film",   "5.1 ITU",    "5.1 DTS",    "6.0 Cine",
    "6.0 Music",  "6.1 Cine",   "6.1 Music",  "7.0 Cine",   "7.0 Music",  "7.1 DTS1",
    "7.1 DTS2",   "7.1 Dolby1", "7.1 Dolby2", "7.1 SDDS1",  "7.1 SDDS2",  "8.0 Cine",
    "8.0 Music",  "8.1 Cine",   "8.1 Music",  "9.0 Cine",   "9.1 DTS1",   "9.1 DTS2",
    "10.0 Cine",  "Custom 1",   "Custom 2",   "Custom 3",   "Custom 4",   "unused",
    "unused",     "unused"};

double ChannelLabelWeight(const char* label, double lfeWeight, double surroundWeight) {
  // LabelWeight reads the label's characters at once, so null is handled here and counts as an
  // unknown label.
  if (label == nullptr) return surroundWeight;
  return LabelWeight(label, lfeWeight, surroundWeight);
}

// Run-time counterpart of MakeRoutingWeightTable for other labels or weights. It fills all 44 rows
// of ten in the caller's array and leaves the constant tables alone.
void BuildRoutingWeightTable(double table[kNumRoutings][kMaxChannels],
                             const char* const labels[kNumRoutings][kMaxChannels],
                             double lfeWeight, double surroundWeight) {
  for (int r = 0; r < kNumRoutings; ++r) {
    for (int c = 0; c < kMaxChannels; ++c) {
      table[r][c] = ChannelLabelWeight(labels[r][c], lfeWeight, surroundWeight);
    }
  }
}

namespace {

constexpr RoutingWeightTable MakeRoutingWeightTable(double lfeWeight, double surroundWeight) {
  RoutingWeightTable t{};
  for (int r = 0; r < kNumRoutings; ++r) {
    for (int c = 0; c < kMaxChannels; ++c) {
      // Calls LabelWeight directly because ChannelLabelWeight is not constexpr. For table A, the
      // "5.1 ITU" row L, R, C, LFE, Ls, Rs becomes 1, 1, 1, 0, 1.189207, 1.189207, and its four
      // blank slots get 1.
      t.weight[r][c] = LabelWeight(RoutingLabelTable[r][c], lfeWeight, surroundWeight);
    }
  }
  return t;
}

// Computed by the compiler: constant data, never written at run time.
constexpr RoutingWeightTable kRoutingWeightsA = MakeRoutingWeightTable(kLfeWeight, kSurroundWeightA);
constexpr RoutingWeightTable kRoutingWeightsB = MakeRoutingWeightTable(kLfeWeight, kSurroundWeightB);

}  // namespace

// The reference is to static constant data, so a caller may keep it for the life of the program.
const RoutingWeightTable& RoutingWeightsA() { return kRoutingWeightsA; }
const RoutingWeightTable& RoutingWeightsB() { return kRoutingWeightsB; }

const RoutingWeightTable* RoutingWeightsForWeighting(int weightingMode) {
  if (weightingMode >= 1 && weightingMode <= 4) return &kRoutingWeightsA;
  if (weightingMode == 5) return &kRoutingWeightsB;
  return nullptr;
}

const ChannelConfigRow* ChannelConfigRowAt(int row) {
  // Row 11 is the last valid one; -1 and 12 both give nullptr.
  if (row < 0 || row >= kNumChannelConfigs) return nullptr;
  return &ChannelConfigTable[row];
}

const double* RoutingWeightsRow(int weightingMode, int routing) {
  const RoutingWeightTable* table = RoutingWeightsForWeighting(weightingMode);
  // The null result does not tell its causes apart: mode 0 with routing 3 and mode 1 with routing
  // 44 look the same to the caller. The table is tested first because the return below
  // dereferences it.
  if (table == nullptr || routing < 0 || routing >= kNumRoutings) return nullptr;
  return table->weight[routing];
}
