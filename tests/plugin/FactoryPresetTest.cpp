// The meter's factory presets, checked against the published preset tables: the list, the
// three parameter sets, spot checks across every column group (main settings, meter scales,
// the eight meter colour sets, the alert sets and both readout palettes), applying a preset
// with the preset-only flag, and a preset measuring the EBU sine as its settings say.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "framework/plug/XmlGuard.h"
#include "meter/FactoryPresetTable.h"
#include "tests/plugin/MeterTestUtil.h"

using metertest::SetParam;
using metertest::TextIndex;

namespace {

// Checks the factory presets from three sides. The preset table is asked directly for names, sets
// and pair counts. The records inside a constructed meter are decoded from their chunks back to
// numbers by RecordValues and Stored, so those checks see what a preset really carries. The last
// test applies a preset and follows its values into the parameters, the controller and the meter.
// Each test builds its own meter, while the settings root is set once for the whole suite.
class FactoryPresetTest : public ::testing::Test {
 protected:
  // Must run before a meter is constructed: a default preset saved in the settings folder would
  // replace "Init" and the built-in values that the tests expect in preset 0.
  static void SetUpTestSuite() { metertest::UseTempSettingsRoot(); }
};

// The caller owns the meter, and it goes away with the test's scope.
std::unique_ptr<Korvanelle> NewMeter() { return std::unique_ptr<Korvanelle>(CreateKorvanelle()); }

// The values a preset record stores, by parameter name, read from its chunk's XML text.
std::map<std::string, double> RecordValues(const IPreset& preset) {
  // Stays empty when the chunk has no usable length or the text does not parse, so a broken record
  // shows up as missing names rather than as zeros.
  std::map<std::string, double> values;
  std::int32_t length = 0;
  // The XML's byte count is a 32-bit integer at offset 16, so the text itself starts at 16 + 4 =
  // 20. Zero and negative lengths stop here, before the cast to size_t would turn a negative one
  // into a huge size.
  if (preset.mChunk.Get(&length, 16) < 0 || length <= 0) return values;
  std::string text(reinterpret_cast<const char*>(preset.mChunk.Data()) + 20,
                   static_cast<std::size_t>(length));
  TiXmlDocument doc;
  if (!kvplug::ParseXmlText(text, &doc)) return values;
  // Each step passes a null on, so a missing level of the tree ends in a loop that runs zero
  // times.
  const TiXmlElement* p = doc.FirstChildElement("PresetXMLTree");
  p = p ? p->FirstChildElement("Preset") : nullptr;
  p = p ? p->FirstChildElement("Parameter") : nullptr;
  // Entries are keyed by name, so a repeated name keeps only its last value. Parameters without a
  // name all fall on the key "".
  for (const TiXmlElement* e = p ? p->FirstChildElement("Param") : nullptr; e;
       e = e->NextSiblingElement("Param"))
    values[e->Attribute("name")] = std::strtod(e->Attribute("val"), nullptr);
  return values;
}

// Looks the value up by the parameter's name, since the record holds names and not indices. A
// missing entry gives NaN, which equals nothing, so an EXPECT_EQ on it fails instead of passing by
// chance. The record is parsed again on each call.
double Stored(const Korvanelle& k, int preset, int param) {
  const auto values = RecordValues(*k.GetPreset(preset));
  const auto found = values.find(k.GetParam(param)->mName);
  return found == values.end() ? std::nan("") : found->second;
}

// Choices are stored as numbers, so the expected text is turned into its index; a table row then
// stays right when a choice moves within its list.
double Enum(int param, const char* text) { return TextIndex(param, text); }

TEST_F(FactoryPresetTest, TheListHoldsTheWorkingPresetAndFiftyEntries) {
  auto k = NewMeter();
  // Index 0 is the working preset and 1 to 50 are the factory entries, hence 51 in total but 50
  // counted as factory presets.
  ASSERT_EQ(k->NPresets(), 51);
  EXPECT_EQ(k->mNumFactoryPresets, 50);
  EXPECT_STREQ(k->PresetNameAt(0), "Init");  // no default preset file
  const std::pair<int, const char*> names[] = {
      {1, "EBU R128 LUFS +27"}, {7, "ATSC A 85 LKFS"},     {11, "TASA Leq(m) 85dB"},
      {22, "NBC 30s (SL)"},     {29, "K-Meter Mastering"}, {35, "Spotify"},
      {42, "Netflix 2019 LKFS"}, {44, "AES Streaming"},     {50, "Dialog LK 10s"}};
  for (const auto& [idx, name] : names) EXPECT_STREQ(k->PresetNameAt(idx), name) << idx;
  // A set drops repeats, so a size of 50 at the end proves that no two entries share a name.
  std::set<std::string> distinct;
  for (int i = 1; i <= 50; ++i) {
    EXPECT_TRUE(k->GetPreset(i)->mInitialized) << i;
    EXPECT_TRUE(k->GetPreset(i)->mAdded) << i;
    distinct.insert(k->PresetNameAt(i));
  }
  EXPECT_EQ(distinct.size(), 50u);
  // Preset 0 holds the values at construction (here the built-in defaults).
  for (int i = 0; i < kNumParams; ++i) {
    // Unnamed parameters share one key in the record, so a lookup could return another one's
    // value.
    if (k->GetParam(i)->mName.empty()) continue;
    EXPECT_EQ(Stored(*k, 0, i), k->GetParam(i)->mDefault) << i;
  }
}

TEST_F(FactoryPresetTest, EachEntryListsExactlyItsSet) {
  auto k = NewMeter();
  // The full set is the 110 user settings.
  std::vector<int> userSettings;
  // Collected in ascending index order. The comparison below is element by element, so the table
  // must list the full set in that order too.
  for (int i = 0; i < kNumParams; ++i)
    if (k->GetParam(i)->mInPreset) userSettings.push_back(i);
  const auto full = FactoryPresetSetParams(FactoryPresetSet::kFull);
  EXPECT_EQ(std::vector<int>(full.begin(), full.end()), userSettings);
  struct Case {
    int first, last;
    FactoryPresetSet set;
    std::size_t pairs;
  };
  // The ranges join without gap or overlap: 6 + 35 + 2 + 3 + 4 = 50 entries.
  const Case cases[] = {{1, 6, FactoryPresetSet::kFull, 110},
                        {7, 41, FactoryPresetSet::kShort, 51},
                        {42, 43, FactoryPresetSet::kExtended, 115},
                        {44, 46, FactoryPresetSet::kShort, 51},
                        {47, 50, FactoryPresetSet::kFull, 110}};
  for (const Case& c : cases) {
    for (int n = c.first; n <= c.last; ++n) {
      EXPECT_EQ(FactoryPresetSetOf(n), c.set) << n;
      // One pair for every parameter of the set: the entry gives each of them a value.
      EXPECT_EQ(FactoryPresetPairs(n).size(), c.pairs) << n;
    }
  }
  const auto shortSet = FactoryPresetSetParams(FactoryPresetSet::kShort);
  // The short set is not a part of the full one: it lists kIL_AbsGate and kPxR_Target, for
  // example, which the full-set presets 1 and 47 leave at their defaults in the spot checks.
  for (int p : {kLMChannelCalcMode, kIL_AbsGate, kIL_RelGate, kIL_Min_Level, kSL_Min_Level,
                kIL_Max_Level, kSL_Max_Level, kOverVal_lm, kOverVal_pk, kPxR_Target, kSL_Target})
    EXPECT_NE(std::find(shortSet.begin(), shortSet.end(), p), shortSet.end()) << p;
  for (int p : {kIL_Min_Mode, kIL_Min_Period, kColor_BG_ILc, kColor_BG_Readoutc})
    EXPECT_EQ(std::find(shortSet.begin(), shortSet.end(), p), shortSet.end()) << p;
  // Both neighbours of the valid range 1 to 50 give no pairs. Index 0 exists in the meter's list
  // but has no table entry.
  EXPECT_TRUE(FactoryPresetPairs(0).empty());
  EXPECT_TRUE(FactoryPresetPairs(51).empty());
  EXPECT_EQ(FactoryPresetName(51), nullptr);
}

TEST_F(FactoryPresetTest, SpotChecksAcrossEveryColumnGroup) {
  auto k = NewMeter();
  // The value is in stored form: a plain number, the index of a choice, or a colour as the whole
  // number 0xRRGGBB.
  struct Check {
    int preset, param;
    double value;
  };
  // The last rows pick parameters outside the preset's own set, such as kIL_Min_Mode for preset 7
  // of the short set. They show that a record still carries a value for what its entry does not
  // list.
  const Check checks[] = {
      // Names, sets and main settings.
      {7, kUnitMode, Enum(kUnitMode, "LK")},
      {7, kLoudness_Target, -24.0},
      {7, kGate_mode, Enum(kGate_mode, "G10")},
      {9, kGate_mode, Enum(kGate_mode, "G8")},
      {9, kIL_RelGate, -8.0},
      {14, kIL_AbsGate, -144.0},
      {42, kGate_mode, Enum(kGate_mode, "Dial")},
      {42, kLoudness_Target, -27.0},
      {11, kUnitMode, Enum(kUnitMode, "dB")},
      {11, kRefOffset, -108.0},
      {11, kWFilterMode, Enum(kWFilterMode, "Leq(M)")},
      {11, kGate_mode, Enum(kGate_mode, "Off")},
      {11, kML_IntWindow, 200.0},
      {2, kRefOffset, -23.0},
      {41, kRefOffset, -20.0},
      {22, kSL_IntWindow, 30000.0},
      {49, kSL_IntWindow, 10000.0},
      {47, kSL_IntWindow, 3000.0},
      {29, kPeak_Limit, -0.2},
      {18, kPeak_Limit, -1.0},
      {23, kLMChannelCalcMode, Enum(kLMChannelCalcMode, "Avg +3dB")},
      {23, kWFilterMode, Enum(kWFilterMode, "Off")},
      {30, kLRange_mode, Enum(kLRange_mode, "PSR")},
      {44, kLRange_mode, Enum(kLRange_mode, "LRA")},
      {33, kPxR_Target, 12.0},
      {34, kSL_Target, -18.0},
      {36, kLoudness_Target, -11.0},
      // Meter scales and the short set's alert levels.
      {5, kMaxVal_lm, -14.0},
      {5, kMeterSplit_lm_Val3, -33.0},
      {1, kMinVal_lm, -77.0},
      {1, kScaleLabelMode_lm, Enum(kScaleLabelMode_lm, "EBU")},
      {7, kScaleLabelMode_lm, Enum(kScaleLabelMode_lm, "BS1770")},
      {23, kScaleLabelMode_lm, Enum(kScaleLabelMode_lm, "K-System")},
      {30, kScaleLabelMode_lm, Enum(kScaleLabelMode_lm, "Std")},
      {22, kOverVal_lm, -20.0},
      {38, kMeterSplit_lm_Val2, -17.0},
      {42, kMeterSplit_lm_Val4, -58.9},
      {29, kOverVal_pk, -0.2},
      {29, kMeterSplit_pk_Val1, -0.2},
      {29, kMeterSplit_pk_Val3, -12.0},
      {23, kMaxVal_pk, 6.0},
      {12, kIL_Min_Level, -27.0},
      {36, kSL_Max_Level, -6.0},
      {44, kSL_Min_Level, -22.0},
      // The eight loudness-meter colour sets.
      {1, kColor_MeterSplit5_lmc, 0x205079},
      {11, kColor_MeterSplit4_lmc, 0x538632},
      {18, kColor_MeterSplit5_lmc, 0x2A4717},
      {23, kColor_MeterSplit2_lmc, 0xE6C44A},
      {29, kColor_MeterSplit2_lmc, 0xDDE1B6},
      {33, kColor_MeterSplit3_lmc, 0x095623},
      {42, kColor_MeterPeakLED_lmc, 0x80FFFF},
      {47, kColor_MeterSplit1_lmc, 0xA0DCFF},
      // Peak meter colours: alike in every entry but 29, which takes its loudness colours.
      {7, kColor_MeterSplit2_pkc, 0x919898},
      {50, kColor_MeterSplit5_pkc, 0x2B2C30},
      {29, kColor_MeterSplit2_pkc, 0xDDE1B6},
      {29, kColor_MeterSplit5_pkc, 0x095623},
      // Values every entry gives alike.
      {40, kWFilterLCFreq, 300.0},
      {40, kWFilterHCFreq, 16000.0},
      {3, kWFilterHCSlope, Enum(kWFilterHCSlope, "12 dB/Oct")},
      {40, kTruePeak_mode, Enum(kTruePeak_mode, "True Peak")},
      {40, kMeterSplit_pk_Val2, -6.0},
      {40, kMeterSplit_pk_Val4, -30.0},
      {47, kMinVal_pk, -60.0},
      {47, kScaleLabelMode_pk, Enum(kScaleLabelMode_pk, "Std")},
      // The three alert sets.
      {1, kIL_Min_Mode, Enum(kIL_Min_Mode, "Auto")},
      {1, kLRA_Min_Level, 10.0},
      {1, kLRADial_Min_Mode, Enum(kLRADial_Min_Mode, "Off")},
      {3, kML_Max_Level, -12.0},
      {6, kTP_Max_Period, 0.0},
      {42, kILDial_Min_Mode, Enum(kILDial_Min_Mode, "Auto")},
      {42, kML_Min_Level, -33.0},
      {43, kDialog_Min_Mode, Enum(kDialog_Min_Mode, "Auto")},
      {43, kIL_Max_Level, -25.0},
      {47, kLRADial_Min_Level, 5.0},
      {50, kDialog_Min_Level, 25.0},
      {48, kSL_Max_Mode, Enum(kSL_Max_Mode, "Auto")},
      {49, kPSR_Min_Period, 0.0},
      // The two readout palettes.
      {1, kColor_BG_Readoutc, 0x232323},
      {4, kColor_Label_Rangec, 0xA7A8AC},
      {6, kColor_Text_ILc, 0xD7D7D7},
      {42, kColor_BG_Readoutc, 0x30353A},
      {47, kColor_BGI_Timec, 0x070809},
      {50, kColor_Text_Peakc, 0x07DAF8},
      {43, kColor_Label_SLc, 0xEFE8A7},
      // Not listed: the value at construction.
      {7, kIL_Min_Mode, ParamDefaultValue(kIL_Min_Mode)},
      {7, kColor_BG_ILc, ParamDefaultValue(kColor_BG_ILc)},
      {1, kIL_AbsGate, ParamDefaultValue(kIL_AbsGate)},
      {47, kPxR_Target, ParamDefaultValue(kPxR_Target)},
  };
  // The comparison is exact although the values went through decimal text: strtod must give the
  // same double as the literal, for example for -58.9.
  for (const Check& c : checks) {
    EXPECT_EQ(Stored(*k, c.preset, c.param), c.value)
        << c.preset << " " << ParamSpecAt(c.param)->indexName;
  }
  // The K presets' peak limit is stored as negative zero.
  for (int n = 23; n <= 28; ++n) {
    EXPECT_EQ(Stored(*k, n, kPeak_Limit), 0.0) << n;
    // Negative zero equals 0.0, so the comparison above cannot tell them apart; only the sign bit
    // shows that the minus survived the text.
    EXPECT_TRUE(std::signbit(Stored(*k, n, kPeak_Limit))) << n;
  }
}

TEST_F(FactoryPresetTest, ReferencePairsDifferOnlyInTheReferenceOffset) {
  auto k = NewMeter();
  // Each pair names the first of two neighbouring presets and the offset of the second: {1, -23.0}
  // says preset 1 has offset 0 and preset 2 has -23, with all else equal.
  const std::pair<int, double> pairs[] = {{1, -23.0},  {3, -23.0},  {7, -24.0},  {9, -24.0},
                                          {18, -24.0}, {20, -24.0}, {40, -20.0}, {42, -27.0},
                                          {45, -23.0}, {47, -24.0}, {49, -24.0}};
  for (const auto& [first, offset] : pairs) {
    SCOPED_TRACE(k->PresetNameAt(first));
    const auto a = RecordValues(*k->GetPreset(first));
    const auto b = RecordValues(*k->GetPreset(first + 1));
    // Also keeps the loop below from passing on an empty map when a record could not be read.
    ASSERT_EQ(a.size(), static_cast<std::size_t>(kNumParams) - 1);  // the unnamed two share ""
    for (const auto& [name, value] : a) {
      if (name == "Reference Offset") {
        EXPECT_EQ(value, 0.0);
        // at() throws when the second record lacks the name, which fails the test, whereas
        // operator[] would quietly insert a zero.
        EXPECT_EQ(b.at(name), offset);
      } else {
        EXPECT_EQ(b.at(name), value) << name;
      }
    }
  }
}

TEST_F(FactoryPresetTest, ApplyingWithThePresetFlagChangesOnlyUserSettings) {
  auto k = NewMeter();
  // Settings outside the 110, away from what preset 7 lists for them.
  SetParam(*k, kLMChannelCalcMode, Enum(kLMChannelCalcMode, "Avg"));
  SetParam(*k, kIL_AbsGate, -50.0);
  SetParam(*k, kOverVal_lm, -3.0);
  SetParam(*k, kGUIScale, 4);
  std::vector<double> before(kNumParams);
  // Taken after the changes above and before the preset is applied, so it holds the altered values
  // and not the defaults.
  for (int i = 0; i < kNumParams; ++i) before[i] = k->GetParam(i)->mValue;
  ASSERT_TRUE(k->ApplyPreset(7, true));
  EXPECT_EQ(k->mCurrentPresetIdx, 7);
  for (int i = 0; i < kNumParams; ++i) {
    // User settings may change here; the rest must match the snapshot exactly.
    if (k->GetParam(i)->mInPreset) continue;
    EXPECT_EQ(k->GetParam(i)->mValue, before[i]) << i;
  }
  EXPECT_EQ(k->GetParam(kUnitMode)->mValue, Enum(kUnitMode, "LK"));
  EXPECT_EQ(k->GetParam(kLoudness_Target)->mValue, -24.0);
  EXPECT_EQ(k->GetParam(kMaxVal_lm)->mValue, -14.0);
  // The handler ran for the applied values.
  EXPECT_EQ(k->Controller().SettingInt(kUnitMode), Enum(kUnitMode, "LK"));
  EXPECT_EQ(k->GetMeter().SettingInt(kGate_mode), Enum(kGate_mode, "G10"));
  EXPECT_EQ(k->GetMeter().SettingInt(kWFilterMode), Enum(kWFilterMode, "Leq(K)"));
  // The whole record: the non-user settings too, clamped to their ranges.
  ASSERT_TRUE(k->ApplyPreset(7, false));
  // The first apply left these three at "Avg", -50 and -3, so "Sum", -70 and -21 can only come
  // from this second one.
  EXPECT_EQ(k->GetParam(kLMChannelCalcMode)->mValue, Enum(kLMChannelCalcMode, "Sum"));
  EXPECT_EQ(k->GetParam(kIL_AbsGate)->mValue, -70.0);
  EXPECT_EQ(k->GetParam(kOverVal_lm)->mValue, -21.0);
}

}  // namespace
