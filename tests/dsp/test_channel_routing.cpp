/*
 * Checks the path from a channel label to the weight applied to a channel: a label falls into one
 * of three classes, the class weights fill one table per weighting variant, and a weighting mode
 * picks a table or none. The channel configuration rows, which say which channels take part, are
 * checked on their own. The tests only read process-wide tables, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "dsp/ChannelRouting.h"

namespace {

// The result is used directly as a table index, so the name must match an entry of RoutingNames
// exactly; an unknown name gives -1.
int RoutingRow(const char* name) {
  for (int r = 0; r < kNumRoutings; ++r) {
    if (std::strcmp(RoutingNames[r], name) == 0) return r;
  }
  return -1;
}

int EnabledCount(const ChannelConfigRow& row) {
  int n = 0;
  for (bool e : row.channelEnabled) n += e ? 1 : 0;
  return n;
}

}  // namespace

TEST(ChannelLabelWeight, LabelsGiveTheirClassWeight) {
  struct Case {
    const char* label;
    double expected;
  };
  // 0.25 and 7.0 are arbitrary but distinct, so each result reveals its class: LFE, weight 1, or
  // everything else. Matching is exact: "lfe", "C " with its trailing space and the empty label
  // all land in the last class, as does a label starting with a byte above 0x7F.
  const Case cases[] = {
      {"LFE", 0.25}, {" ", 1.0},  {"L", 1.0},   {"L5", 1.0},  {"R", 1.0},   {"R3", 1.0},
      {"C", 1.0},    {"1", 1.0},  {"10", 1.0},  {"S", 7.0},   {"Ls", 7.0},  {"Rs", 7.0},
      {"Cs", 7.0},   {"Lh", 7.0}, {"Ch", 7.0},  {"", 7.0},    {"\x80x", 7.0}, {"lfe", 7.0},
      {"L6", 7.0},   {"C ", 7.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChannelLabelWeight(c.label, 0.25, 7.0), c.expected) << "label \"" << c.label << "\"";
  }
}

TEST(RoutingWeightTable, ProcessWideTablesMatchTheLabelRule) {
  double a[kNumRoutings][kMaxChannels];
  double b[kNumRoutings][kMaxChannels];
  BuildRoutingWeightTable(a, RoutingLabelTable, 0.0, 1.189207);
  BuildRoutingWeightTable(b, RoutingLabelTable, 0.0, 0.707);
  for (int r = 0; r < kNumRoutings; ++r) {
    for (int c = 0; c < kMaxChannels; ++c) {
      // Exact equality holds because both sides come from the same label rule and constants; only
      // the third class weight differs between the two tables.
      EXPECT_EQ(RoutingWeightsA().weight[r][c], a[r][c]) << r << "," << c;
      EXPECT_EQ(RoutingWeightsB().weight[r][c], b[r][c]) << r << "," << c;
    }
  }
}

TEST(RoutingWeightTable, SurroundAndLfeWeightsByRouting) {
  const int itu = RoutingRow("5.1 ITU");
  ASSERT_EQ(itu, 15);
  const double expectedItu[6] = {1.0, 1.0, 1.0, 0.0, 1.189207, 1.189207};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(RoutingWeightsA().weight[itu][c], expectedItu[c]) << c;

  const int sdds = RoutingRow("7.1 SDDS1");
  // Lc and Rc are not among the labels of weight 1, so they get the same weight as the surrounds.
  EXPECT_EQ(RoutingWeightsA().weight[sdds][1], 1.189207);  // Lc
  EXPECT_EQ(RoutingWeightsA().weight[sdds][3], 1.189207);  // Rc

  const int cine = RoutingRow("5.0 Cine");
  EXPECT_EQ(RoutingWeightsB().weight[cine][3], 0.707);
  EXPECT_EQ(RoutingWeightsB().weight[cine][4], 0.707);
  // Weights multiply samples, so power scales with their square: 0.707 roughly halves it, while
  // 1.189207 raises it by about 1.414.
  EXPECT_NEAR(0.707 * 0.707, 0.499849, 1e-12);

  for (const char* allOnes : {"(1:1)", "Custom 1", "Custom 4", "unused"}) {
    const int r = RoutingRow(allOnes);
    for (int c = 0; c < kMaxChannels; ++c) EXPECT_EQ(RoutingWeightsA().weight[r][c], 1.0) << allOnes;
  }
  for (int r = 41; r < kNumRoutings; ++r) {
    for (int c = 0; c < kMaxChannels; ++c) EXPECT_EQ(RoutingWeightsB().weight[r][c], 1.0);
  }
}

TEST(RoutingWeightTable, WeightingModeSelectsTheTable) {
  EXPECT_EQ(RoutingWeightsForWeighting(0), nullptr);  // "Off": LFE counts with weight 1
  // Comparing addresses proves that modes 1 to 4 share one table rather than equal copies.
  for (int m = 1; m <= 4; ++m) EXPECT_EQ(RoutingWeightsForWeighting(m), &RoutingWeightsA());
  EXPECT_EQ(RoutingWeightsForWeighting(5), &RoutingWeightsB());
  EXPECT_EQ(RoutingWeightsForWeighting(6), nullptr);
  EXPECT_EQ(RoutingWeightsForWeighting(7), nullptr);
  EXPECT_EQ(RoutingWeightsForWeighting(-1), nullptr);
  EXPECT_EQ(RoutingWeightsForWeighting(8), nullptr);
  // Routing 14 gives null here because mode 0 has no table; the next two give null because of the
  // row index.
  EXPECT_EQ(RoutingWeightsRow(0, 14), nullptr);
  EXPECT_EQ(RoutingWeightsRow(1, 44), nullptr);
  EXPECT_EQ(RoutingWeightsRow(1, -1), nullptr);
  EXPECT_EQ(RoutingWeightsRow(5, 12), RoutingWeightsB().weight[12]);
  // With a table, "5.1 Film" weights its LFE (channel 6) with 0.
  EXPECT_EQ(RoutingWeightsA().weight[RoutingRow("5.1 Film")][5], 0.0);
}

TEST(ChannelConfigTable, RowsSelectTheirChannels) {
  for (int r = 0; r < kNumChannelConfigs; ++r) {
    // channelCount is stored beside the flags it summarises, so editing one without the other
    // fails here.
    EXPECT_EQ(ChannelConfigTable[r].channelCount, EnabledCount(ChannelConfigTable[r])) << r;
  }
  EXPECT_STREQ(ChannelConfigNames[2], "Right");
  const ChannelConfigRow& right = ChannelConfigTable[2];
  EXPECT_FALSE(right.channelEnabled[0]);
  EXPECT_TRUE(right.channelEnabled[1]);
  EXPECT_EQ(right.channelCount, 1);
  EXPECT_EQ(std::memcmp(&ChannelConfigTable[0], &ChannelConfigTable[3], sizeof(ChannelConfigRow)), 0);
  const ChannelConfigRow& ten = ChannelConfigTable[11];
  for (int c = 0; c < kMaxChannels; ++c) EXPECT_TRUE(ten.channelEnabled[c]);
  EXPECT_EQ(ChannelConfigRowAt(-1), nullptr);
  EXPECT_EQ(ChannelConfigRowAt(12), nullptr);
  EXPECT_EQ(ChannelConfigRowAt(11), &ChannelConfigTable[11]);
}
