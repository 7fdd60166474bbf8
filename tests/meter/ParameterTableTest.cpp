/*
 * Holds the parameter table and the settings key table against a second list of the same facts,
 * included from its own file, so a change made in one place alone fails. The table's rows are
 * compared first, then the IParam records they become once InitParams and MarkUserSettings have
 * run on a plug-in. The remaining tests cover the settings keys, a plug-in of the wrong size and
 * the limits put on values before they are used.
 */
#include <cmath>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dsp/ChannelRouting.h"
#include "framework/plug/IParam.h"
#include "meter/ParameterTable.h"
#include "meter/SettingsKeys.h"
#include "tests/support/CoreTestPlug.h"

namespace {

struct Expected {
  int index;
  const char* indexName;
  const char* name;
  int kind;
  double def;
  double min;
  double max;
  double step;
  const char* label;
  bool user;
  // Either "value=text" pieces joined by '|', or "@" where the texts are the channel configuration
  // or routing names.
  const char* texts;
};

const Expected kExpected[] = {
#include "tests/meter/ExpectedParams.inc"
};
// A row missing or left over stops the build. The order is not checked here, yet the settings test
// reads kExpected by parameter index, so each row must stand at its own index.
static_assert(std::size(kExpected) == kNumParams);

// "0=Off|1=On" gives {0, "Off"} and {1, "On"}, and an empty string gives no pairs. Each piece is
// cut at its first '=', so a text may hold '=' but not '|'; std::stoi throws if no number leads
// the piece.
std::vector<std::pair<int, std::string>> SplitTexts(const char* texts) {
  std::vector<std::pair<int, std::string>> out;
  std::stringstream ss(texts);
  std::string item;
  while (std::getline(ss, item, '|')) {
    const size_t eq = item.find('=');
    out.emplace_back(std::stoi(item.substr(0, eq)), item.substr(eq + 1));
  }
  return out;
}

// Each test gets a newly configured plug-in. A failed assertion in SetUp keeps the test body from
// running on a half-configured one.
class ConfiguredParams : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(InitParams(plug));
    ASSERT_TRUE(MarkUserSettings(plug));
  }
  CoreTestPlug plug;
};

TEST(ParameterTable, RowsMatchTheParameterList) {
  for (const Expected& e : kExpected) {
    SCOPED_TRACE(e.indexName);
    const ParamSpec* p = ParamSpecAt(e.index);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->indexName, e.indexName);
    EXPECT_STREQ(p->name, e.name);
    EXPECT_EQ(p->kind, e.kind);
    EXPECT_EQ(ParamDefaultValue(e.index), e.def);
    EXPECT_EQ(p->minValue, e.min);
    EXPECT_EQ(p->maxValue, e.max);
    // The table's step is compared for kDouble rows alone; the step of the other kinds is checked
    // on the configured record in the next test.
    if (e.kind == ParamSpec::kDouble) {
      EXPECT_EQ(p->step, e.step);
    }
    EXPECT_STREQ(p->label, e.label);
    EXPECT_EQ(p->userSetting, e.user);
    // Relies on the output parameters being one unbroken run of indices, both ends included.
    EXPECT_EQ(p->output, e.index >= kOut_IL && e.index <= kOut_PeakTP_Max_Alert);
  }
  EXPECT_EQ(ParamSpecAt(-1), nullptr);
  EXPECT_EQ(ParamSpecAt(kNumParams), nullptr);
}

TEST_F(ConfiguredParams, RecordsCarryKindsRangesTextsAndDefaults) {
  for (const Expected& e : kExpected) {
    SCOPED_TRACE(e.indexName);
    const IParam* p = plug.GetParam(e.index);
    EXPECT_EQ(p->mKind, e.kind);
    EXPECT_EQ(p->mName, e.name);
    EXPECT_EQ(p->mLabel, e.label);
    EXPECT_EQ(p->mGroup, "");
    EXPECT_EQ(p->mDefault, e.def);
    EXPECT_EQ(p->mValue, e.def);
    EXPECT_EQ(p->mMin, e.min);
    EXPECT_EQ(p->mMax, e.max);
    EXPECT_EQ(p->mStep, e.step);
    EXPECT_EQ(p->mShape, 1.0);
    EXPECT_TRUE(p->mAutomatable);
    EXPECT_EQ(p->mInPreset, e.user);
    if (e.kind == ParamSpec::kDouble) {
      EXPECT_EQ(p->mDecimals, e.step == 0.1 ? 1 : 0);
    }

    std::vector<std::pair<int, std::string>> texts;
    if (std::string(e.texts) == "@") {
      const bool config = e.index == kChannelConfig;
      const int n = config ? kNumChannelConfigs : kNumRoutings;
      for (int v = 0; v < n; ++v) texts.emplace_back(v, config ? ChannelConfigNames[v] : RoutingNames[v]);
    } else {
      texts = SplitTexts(e.texts);
    }
    ASSERT_EQ(p->DisplayTextCount(), static_cast<int>(texts.size()));
    for (int i = 0; i < p->DisplayTextCount(); ++i) {
      // Starts at -1 so that a call which leaves it unwritten doesn't pass with the value of the
      // text before.
      int value = -1;
      EXPECT_EQ(std::string(p->DisplayTextAt(i, &value)), texts[static_cast<size_t>(i)].second);
      EXPECT_EQ(value, texts[static_cast<size_t>(i)].first);
    }
  }
}

TEST_F(ConfiguredParams, UnusedParametersStayAsConstructed) {
  const IParam fresh;
  for (int idx : {kUnused185, kUnused186}) {
    const IParam* p = plug.GetParam(idx);
    EXPECT_EQ(p->mKind, IParam::kTypeNone);
    EXPECT_EQ(p->mName, "");
    EXPECT_EQ(p->mValue, fresh.mValue);
    EXPECT_EQ(p->mMin, 0.0);
    EXPECT_EQ(p->mMax, 1.0);
    EXPECT_EQ(p->mStep, 1.0);
    EXPECT_FALSE(p->mInPreset);
  }
}

TEST_F(ConfiguredParams, DisplayTexts) {
  auto text = [&](int idx, double v) { return plug.GetParam(idx)->ValueText(v, false, true); };
  EXPECT_EQ(text(kGUIScale, 2), "100%");
  EXPECT_EQ(text(kGraph_Timescale, 17), "24 hr");
  EXPECT_EQ(text(kChannelRouting, 43), "unused");
  EXPECT_EQ(text(kIL_AbsGate, -144.0), "Off");
  EXPECT_EQ(text(kIL_AbsGate, -20.0), "-20.0");
  EXPECT_EQ(text(kIL_Min_Period, 0.0), "Instant");
  EXPECT_EQ(text(kIL_Min_Period, 1.0), "1");
  // UnitLabelText takes no value and goes by the parameter's current mValue, so the test sets that
  // before asking again.
  IParam* period = plug.GetParam(kIL_Min_Period);
  EXPECT_STREQ(period->UnitLabelText(), "");  // "Instant" carries no unit
  period->mValue = 1.0;
  EXPECT_STREQ(period->UnitLabelText(), "s");
  IParam* gate = plug.GetParam(kIL_AbsGate);
  gate->mValue = -20.0;
  EXPECT_STREQ(gate->UnitLabelText(), "dBFS");
  EXPECT_EQ(plug.GetParam(kColor_BG_ILc)->mDefault, 4408131.0);
  EXPECT_EQ(plug.GetParam(kColor_BG_ILc)->mMax, 16777215.0);
}

TEST(SettingsKeys, ExactlyTheUserSettingsInTheirOrder) {
  // Row order: the unit and weighting settings first, the alerts, then range and peak mode,
  // the meter scales, the readout colours, and the readout background last.
  std::vector<int> order = {46, 47, 55, 56, 57, 58, 59, 48, 49, 50, 53, 54};
  // The ranges leave gaps, such as 108 and 122, and 137 comes last: 12 + 45 + 2 + 13 + 13 + 24 + 1
  // gives 110 keys.
  for (int i = 63; i <= 107; ++i) order.push_back(i);
  order.push_back(60);
  order.push_back(61);
  for (int i = 109; i <= 121; ++i) order.push_back(i);
  for (int i = 123; i <= 135; ++i) order.push_back(i);
  for (int i = 139; i <= 162; ++i) order.push_back(i);
  order.push_back(137);
  ASSERT_EQ(order.size(), static_cast<size_t>(kNumSettingsKeys));

  std::set<int> seen;
  for (int r = 0; r < kNumSettingsKeys; ++r) {
    const SettingsKeyRow& row = SettingsKeyTable[r];
    SCOPED_TRACE(row.key);
    EXPECT_EQ(row.paramIdx, order[static_cast<size_t>(r)]);
    const Expected& e = kExpected[row.paramIdx];
    EXPECT_STREQ(row.key, e.indexName);
    EXPECT_TRUE(e.user);
    const bool isDouble = e.kind == ParamSpec::kDouble;
    EXPECT_EQ(row.kind, isDouble ? 4 : 2);
    // The format must agree with the kind, since a printf or scanf conversion given the other type
    // is undefined.
    EXPECT_STREQ(row.format, isDouble ? "%.1lf" : "%d");
    seen.insert(row.paramIdx);
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(kNumSettingsKeys));
  // The key rows are distinct and all user settings, so equal counts prove that no user setting
  // lacks a key.
  int users = 0;
  for (const Expected& e : kExpected) users += e.user ? 1 : 0;
  EXPECT_EQ(users, kNumSettingsKeys);
  EXPECT_STREQ(SettingsKeyTable[0].key, "kUnitMode");
  EXPECT_STREQ(SettingsKeyTable[kNumSettingsKeys - 1].key, "kColor_BG_Readoutc");
}

TEST(ParameterTable, SetUpRefusesAPlugInOfAnotherSize) {
  CoreTestPlug small(3);
  EXPECT_FALSE(InitParams(small));
  EXPECT_FALSE(MarkUserSettings(small));
  EXPECT_EQ(small.GetParam(0)->mKind, IParam::kTypeNone);
}

TEST(ParameterTable, MemberValuesNeverLeaveTheRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    int idx;
    double value;
    int expected;
  };
  // Values are limited to the range and the fraction is dropped: 11.9 and 12.0 both give 11. NaN
  // gives the default, not the minimum, as 4408131 for kColor_BG_ILc shows. The limit has to come
  // before the conversion, because casting NaN or 1e300 to int is undefined.
  const Case cases[] = {
      {kChannelConfig, nan, 0},     {kChannelConfig, 11.9, 11},   {kChannelConfig, 12.0, 11},
      {kChannelConfig, -3.0, 0},    {kChannelConfig, inf, 11},    {kChannelRouting, nan, 1},
      {kChannelRouting, -inf, 0},   {kChannelRouting, 1e300, 43}, {kWFilterMode, 7.5, 7},
      {kWFilterMode, nan, 0},       {kGate_mode, 3.99, 3},        {kGate_mode, 4.0, 3},
      {kTimer_mode, -0.5, 0},       {kTimer_mode, 9.0, 2},        {kGUIScale, nan, 2},
      {kColor_BG_ILc, nan, 4408131}, {kColor_BG_ILc, 2e7, 16777215},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.idx << " " << c.value);
    EXPECT_EQ(ParamIntFromValue(c.idx, c.value), c.expected);
  }
  EXPECT_EQ(ParamDoubleFromValue(kSL_IntWindow, nan), 3000.0);
  EXPECT_EQ(ParamDoubleFromValue(kSL_IntWindow, 1.0), 10.0);
  EXPECT_EQ(ParamDoubleFromValue(kSL_IntWindow, inf), 60000.0);
  // An index just past the table has no row to take a range or default from, and gives 0.
  EXPECT_EQ(ParamIntFromValue(kNumParams, 1.0), 0);
}

}  // namespace
