// Presets, makers, parameter state in the value form, comparisons.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/support/FrameworkTestPlug.h"

namespace {

// A value-form plug-in with five double parameters 0 .. 10 (defaults 1 .. 5).
class ValuePlug : public TestPlug {
 public:
  explicit ValuePlug(int nPresets = 1) : TestPlug(5, "1-1", nPresets) {
    // With defaults of i + 1, a list of 1, 2, 3, 4, 5 in these tests means that the parameters are
    // at their defaults.
    for (int i = 0; i < 5; ++i) {
      // Builds P0 to P4; the single digit limits this scheme to ten parameters.
      const char name[3] = {'P', static_cast<char>('0' + i), '\0'};
      GetParam(i)->SetupDouble(name, i + 1.0, 0.0, 10.0, 0.01);
    }
  }
  // Gives the live values in index order, the same order in which ReadDoubles returns a chunk, so
  // the two can be compared directly.
  std::vector<double> Values() const {
    std::vector<double> v;
    for (int i = 0; i < NParams(); ++i) v.push_back(GetParam(i)->mValue);
    return v;
  }
};

std::vector<double> ReadDoubles(const IByteBuffer& b) {
  std::vector<double> v;
  double d;
  // Get returns the position after the value it read, so pos both moves forward and ends the loop.
  // For a chunk of 40 bytes it takes the values 8, 16, 24, 32 and 40, and the next call gives no
  // positive position.
  for (int pos = 0; (pos = b.Get(&d, pos)) > 0;) v.push_back(d);
  return v;
}

TEST(Presets, SetParameterFromGUI) {
  ValuePlug plug;
  // The value is normalized: 0.5 of the range 0 to 10 sets the parameter to 5. The host is sent
  // the normalized 0.5, not the 5.
  plug.SetParameterFromGUI(2, 0.5);
  EXPECT_DOUBLE_EQ(plug.GetParam(2)->mValue, 5.0);
  ASSERT_EQ(plug.mPosted.size(), 1u);
  EXPECT_EQ(plug.mPosted[0].first, 2);
  EXPECT_EQ(plug.mPosted[0].second, 0.5);
  EXPECT_EQ(plug.mChanged, std::vector<int>{2});
  // With false as the last argument the value is taken in the parameter's own units, so 7.0 is
  // stored as it is.
  plug.SetParameterFromGUI1(3, 7.0, false);
  EXPECT_DOUBLE_EQ(plug.GetParam(3)->mValue, 7.0);
  EXPECT_EQ(plug.mChanged.size(), 1u);  // SetParameterFromGUI1 does not announce
  plug.SetParameterFromGUI(99, 0.5);    // an index outside the list is ignored
  plug.NotifyHostAllParamValues();
  // Two posts come from the two edits with a valid index and five from the full notification. The
  // call with index 99 adds none.
  EXPECT_EQ(plug.mPosted.size(), 2u + 5u);
}

TEST(Presets, RecordOperations) {
  ValuePlug plug(5);
  EXPECT_EQ(plug.NextEmptyPreset(), plug.GetPreset(0));
  // Names are cut to 255 characters.
  plug.SetPresetName(1, std::string(300, 'n').c_str());
  EXPECT_EQ(std::strlen(plug.PresetNameAt(1)), 255u);
  plug.SetPresetName(7, "x");  // outside: nothing
  EXPECT_STREQ(plug.PresetNameAt(7), "");
  EXPECT_STREQ(plug.PresetNameAt(-1), "");
  plug.GetPreset(1)->mInitialized = true;
  plug.GetPreset(3)->mInitialized = true;
  plug.GetPreset(3)->mName = "three";
  plug.mCurrentPresetIdx = 4;
  // Records 0, 2 and 4 are empty and go, so records 1 and 3 move to 0 and 1. The current index is
  // not adjusted, so it can lie outside the shortened list and the caller has to choose a new one.
  plug.DropEmptyPresets();
  ASSERT_EQ(plug.NPresets(), 2);
  EXPECT_STREQ(plug.PresetNameAt(1), "three");
  EXPECT_EQ(plug.mCurrentPresetIdx, 4);  // unchanged
  EXPECT_EQ(plug.NextEmptyPreset(), nullptr);
}

TEST(Presets, ValueFormState) {
  ValuePlug plug;
  IByteBuffer chunk;
  EXPECT_TRUE(plug.SerializeParams(&chunk));
  EXPECT_EQ(ReadDoubles(chunk), (std::vector<double>{1, 2, 3, 4, 5}));
  plug.GetParam(0)->mValue = 9.0;
  // Cleared so that the list afterwards holds the announcements of the restore alone.
  plug.mChanged.clear();
  // Returns the position after the last value: five doubles of 8 bytes, 40.
  EXPECT_EQ(plug.UnserializeParams(&chunk, 0, false), 40);
  EXPECT_EQ(plug.Values(), (std::vector<double>{1, 2, 3, 4, 5}));
  EXPECT_EQ(plug.mChanged, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(Presets, ValueFormShortData) {
  ValuePlug plug;
  // 9 is no parameter's default and does not occur in the data, so it marks a parameter that the
  // restore left alone.
  for (int i = 0; i < 5; ++i) plug.GetParam(i)->mValue = 9.0;
  plug.GetParam(3)->mMin = 0.5;  // 0.0 clamped into 0.5 .. 10
  IByteBuffer chunk;
  chunk.Put(1.0);
  chunk.Put(2.0);
  chunk.Put(3.0);
  plug.mChanged.clear();
  EXPECT_EQ(plug.UnserializeParams(&chunk, 0, false), -1);
  // The data ends after 24 bytes. Parameter 3, the first without data, takes 0.0 clamped to its
  // minimum of 0.5, and parameter 4 keeps its 9. All five are announced even though the result is
  // -1, so listeners learn of the values that did change.
  EXPECT_EQ(plug.Values(), (std::vector<double>{1, 2, 3, 0.5, 9}));
  EXPECT_EQ(plug.mChanged.size(), 5u);
  EXPECT_EQ(plug.UnserializeParams(&chunk, -8, false), -1);
}

TEST(Presets, ValueFormNonFiniteKeepsTheValue) {
  ValuePlug plug;
  IByteBuffer chunk;
  chunk.Put(std::numeric_limits<double>::quiet_NaN());
  chunk.Put(std::numeric_limits<double>::infinity());
  chunk.Put(-std::numeric_limits<double>::infinity());
  chunk.Put(1e300);
  chunk.Put(-1e300);
  EXPECT_EQ(plug.UnserializeParams(&chunk, 0, false), 40);
  // NaN and both infinities leave parameters 0 to 2 as they were, while finite values are clamped:
  // 1e300 to 10 and -1e300 to 0. The rejected values still count as read, so the returned position
  // is the full 40.
  EXPECT_EQ(plug.Values(), (std::vector<double>{1, 2, 3, 10, 0}));
}

TEST(Presets, ValueFormRefusals) {
  ValuePlug plug;
  plug.mAllow = false;
  IByteBuffer chunk;
  EXPECT_TRUE(plug.SerializeParams(&chunk));  // AllowsParamStateOp(4) false: nothing written
  EXPECT_EQ(chunk.Size(), 0);
  for (int i = 0; i < 5; ++i) chunk.Put(0.0);
  // A refused restore still returns the end position, so a caller reading further data from the
  // same chunk would go on at the right place.
  EXPECT_EQ(plug.UnserializeParams(&chunk, 0, false), 40);
  EXPECT_EQ(plug.Values(), (std::vector<double>{1, 2, 3, 4, 5}));  // not allowed: unchanged
  // Writing asked first, with 4, and reading second, with 2.
  EXPECT_EQ(plug.mOpsAsked, (std::vector<int>{4, 2}));
}

TEST(Presets, PresetParamsOnly) {
  ValuePlug plug;
  plug.GetParam(1)->mInPreset = false;
  IByteBuffer chunk;
  for (int i = 0; i < 5; ++i) chunk.Put(0.0);
  // The last argument restricts the restore to preset parameters, so parameter 1 keeps its default
  // of 2 while the others become 0.
  plug.UnserializeParams(&chunk, 0, true);
  EXPECT_EQ(plug.Values(), (std::vector<double>{0, 2, 0, 0, 0}));
}

TEST(Presets, CompareParamValues) {
  ValuePlug plug;
  std::vector<double> stored = {0.0, 1.0, 2.0, 3.0, 4.0, 5.0};  // start at index 1
  // The size is in bytes but the start is an index: one skipped double and five compared ones need
  // 48 bytes.
  EXPECT_TRUE(plug.CompareParamValues(stored.data(), 6 * 8, 1));
  plug.GetParam(0)->mValue = 1.0000001;  // equal in single precision
  EXPECT_TRUE(plug.CompareParamValues(stored.data(), 6 * 8, 1));
  plug.GetParam(0)->mValue = 1.0001;
  EXPECT_FALSE(plug.CompareParamValues(stored.data(), 6 * 8, 1));
  plug.GetParam(0)->mValue = 1.0;
  EXPECT_FALSE(plug.CompareParamValues(stored.data(), 6 * 8 - 1, 1));  // too short: not equal
  // Starting at index 2, five values would need 56 bytes, more than the 48 given.
  EXPECT_FALSE(plug.CompareParamValues(stored.data(), 48, 2));
  EXPECT_FALSE(plug.CompareParamValues(stored.data(), 48, -1));
  EXPECT_FALSE(plug.CompareParamValues(nullptr, 48, 0));
  stored[1] = 1e300;  // beyond the float range: defined, and unequal
  EXPECT_FALSE(plug.CompareParamValues(stored.data(), 48, 1));
  stored[1] = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(plug.CompareParamValues(stored.data(), 48, 1));
  // 0.1 and 0.100000001 are the same float.
  ValuePlug one;
  one.GetParam(0)->mValue = 0.1;
  std::vector<double> s5 = {0.100000001, 2, 3, 4, 5};
  EXPECT_TRUE(one.CompareParamValues(s5.data(), 40, 0));
  // Once the state is kept as XML, raw doubles are not compared, so the same data that was equal a
  // moment ago now gives false.
  one.mStateIsXML = true;
  EXPECT_FALSE(one.CompareParamValues(s5.data(), 40, 0));
  // Without parameters there is nothing to differ, so even a null pointer of size 0 compares
  // equal.
  TestPlug empty(0);
  EXPECT_TRUE(empty.CompareParamValues(nullptr, 0, 0));
}

TEST(Presets, MakersInTheValueForm) {
  ValuePlug plug(3);
  const double values[] = {9, 8, 7, 6, 5};
  // MakePreset fills the first empty record, so the makers in this test use up records 0, 1 and 2
  // in turn.
  EXPECT_TRUE(plug.MakePreset("made", values));
  EXPECT_TRUE(plug.GetPreset(0)->mInitialized);
  EXPECT_EQ(plug.GetPreset(0)->mName, "made");
  EXPECT_EQ(ReadDoubles(plug.GetPreset(0)->mChunk), (std::vector<double>{9, 8, 7, 6, 5}));
  const double four[] = {1, 2, 3, 4};
  // Four values for five parameters are refused without using a record: the next maker still gets
  // record 1.
  EXPECT_FALSE(plug.MakePreset("short", four));  // one value per parameter, or nothing

  // Named: only parameter 3 given; a value of exactly the unset marker counts as not given.
  const IParamValue pairs[] = {{3, 0.5}, {1, IPlugBase::kUnsetParamValue}};
  EXPECT_TRUE(plug.MakePresetFromNamedParams("named", pairs));
  // Parameter 1 holds 2, its default, instead of the marker, and the parameters that were not
  // named hold their defaults as well.
  EXPECT_EQ(ReadDoubles(plug.GetPreset(1)->mChunk), (std::vector<double>{1, 2, 3, 0.5, 5}));

  EXPECT_TRUE(plug.MakeDefaultPreset("defaults"));
  EXPECT_EQ(plug.GetPreset(2)->mName, "defaults");
  EXPECT_FALSE(plug.MakeDefaultPreset("no room"));  // no free record left
  EXPECT_EQ(plug.NPresets(), 3);
}

TEST(Presets, NamedMakersCheckTheIndex) {
  ValuePlug plug(2);
  // Index 5 is one past the last parameter. It makes the whole list invalid, so the valid first
  // pair is not stored either and record 0 stays empty.
  const IParamValue bad[] = {{1, 3.0}, {5, 1.0}};
  EXPECT_FALSE(plug.MakePresetFromNamedParams("bad", bad));
  EXPECT_FALSE(plug.GetPreset(0)->mInitialized);
  const IParamValue negative[] = {{-1, 1.0}};
  EXPECT_FALSE(plug.AddPresetFromNamedParams("neg", negative));
  // The refused add leaves no empty record behind at the end of the list.
  EXPECT_EQ(plug.NPresets(), 2);
  EXPECT_FALSE(plug.SetPresetFromNamedParams(2, "out", {}));
  EXPECT_FALSE(plug.FillPresetFromNamedParams(nullptr, "null", {}));
  EXPECT_FALSE(plug.MakeDefaultPresetInto(nullptr, "null"));
}

TEST(Presets, NamedMakersNonFiniteValuesAreNotGiven) {
  ValuePlug plug;
  const IParamValue pairs[] = {{0, std::numeric_limits<double>::quiet_NaN()}, {1, 4.5}};
  EXPECT_TRUE(plug.MakePresetFromNamedParams("n", pairs));
  // The NaN counts as not given, so parameter 0 gets its default of 1, and the valid pair after it
  // is still used.
  EXPECT_EQ(ReadDoubles(plug.GetPreset(0)->mChunk), (std::vector<double>{1, 4.5, 3, 4, 5}));
}

TEST(Presets, IntKindsTakeWholeNumbers) {
  TestPlug plug(2, "1-1", 1);
  plug.GetParam(0)->SetupInt("I", 0, 0, 10);
  plug.GetParam(1)->SetupDouble("D", 0, 0, 10, 0.1);
  const IParamValue pairs[] = {{0, 3.7}, {1, 3.7}};
  EXPECT_TRUE(plug.MakePresetFromNamedParams("k", pairs));
  // The integer parameter loses the fraction, so 3.7 becomes 3 and is not rounded up to 4; the
  // double keeps it.
  EXPECT_EQ(ReadDoubles(plug.GetPreset(0)->mChunk), (std::vector<double>{3.0, 3.7}));
}

TEST(Presets, MakersReplaceAFilledRecord) {
  ValuePlug plug(1);
  EXPECT_TRUE(plug.MakeDefaultPreset("first"));
  IPreset* p = plug.GetPreset(0);
  const IParamValue pairs[] = {{0, 7.0}};
  // Replaces name and values of the record in place. The value 7 is laid over the defaults.
  EXPECT_TRUE(plug.SetPresetFromNamedParams(0, "second", pairs));
  EXPECT_EQ(p->mName, "second");
  EXPECT_EQ(ReadDoubles(p->mChunk), (std::vector<double>{7, 2, 3, 4, 5}));
  // Unlike the Make functions, which need a free record, this one extends the list, so it succeeds
  // although the only record is filled.
  EXPECT_TRUE(plug.AddPresetFromNamedParams("added", {}));
  ASSERT_EQ(plug.NPresets(), 2);
  EXPECT_TRUE(plug.GetPreset(1)->mAdded);
  EXPECT_TRUE(plug.GetPreset(1)->mInitialized);
  IPreset outside;
  EXPECT_TRUE(plug.MakeDefaultPresetInto(&outside, "Factory Default"));
  EXPECT_EQ(ReadDoubles(outside.mChunk), (std::vector<double>{1, 2, 3, 4, 5}));
}

TEST(Presets, ApplyPreset) {
  ValuePlug plug(2);
  const double values[] = {9, 8, 7, 6, 5};
  ASSERT_TRUE(plug.MakePreset("made", values));
  auto* editor = new FakeEditor();
  plug.BindEditor(editor);
  // Drops whatever binding the editor recorded, so the count below covers the preset change alone.
  editor->mCalls.clear();
  EXPECT_TRUE(plug.ApplyPreset(0, false));
  EXPECT_EQ(plug.Values(), (std::vector<double>{9, 8, 7, 6, 5}));
  EXPECT_EQ(plug.mCurrentPresetIdx, 0);
  EXPECT_EQ(plug.mPresetRestored, 1);
  EXPECT_EQ(editor->mCalls.size(), 5u);  // the controls were refreshed
  EXPECT_FALSE(plug.ApplyPreset(5, false));
  EXPECT_FALSE(plug.ApplyPreset(-1, false));
}

TEST(Presets, ApplyPresetOnAnEmptyRecordSavesAUserPreset) {
  ValuePlug plug(4);
  plug.GetPreset(0)->mInitialized = true;
  plug.GetPreset(1)->mInitialized = true;
  plug.GetPreset(2)->mInitialized = true;
  // The name takes number 1, so the next user preset has to be number 2.
  plug.GetPreset(2)->mName = "user preset 1";
  // Choosing an empty record stores the current values in it under the next user preset name, then
  // makes it current.
  EXPECT_TRUE(plug.ApplyPreset(3, false));
  EXPECT_EQ(plug.GetPreset(3)->mName, "user preset 2");
  EXPECT_TRUE(plug.GetPreset(3)->mInitialized);
  EXPECT_EQ(ReadDoubles(plug.GetPreset(3)->mChunk), plug.Values());
  EXPECT_EQ(plug.mCurrentPresetIdx, 3);
}

// A plug-in whose preset writer can be made to fail (renaming and the empty record's user
// preset store a preset chunk, never the whole state).
class FailingStatePlug : public ValuePlug {
 public:
  using ValuePlug::ValuePlug;
  bool SaveState(IByteBuffer*) override {
    ADD_FAILURE() << "a preset record takes the preset chunk, not the state";
    return false;
  }
  bool WritePresetChunk(std::span<const double> values, IByteBuffer* chunk,
                        const char* name) override {
    if (mFailSave) {
      // Leaves four bytes in the buffer before failing. A caller that wrote straight into the
      // record would end with a chunk of 4 bytes, where the test expects the old contents or an
      // empty chunk.
      chunk->Put(static_cast<std::int32_t>(123));  // half written, then failing
      return false;
    }
    return ValuePlug::WritePresetChunk(values, chunk, name);
  }
  bool mFailSave = false;
};

TEST(Presets, FailedSaveChangesNoRecord) {
  FailingStatePlug plug(2);
  const double values[] = {9, 8, 7, 6, 5};
  ASSERT_TRUE(plug.MakePreset("kept", values));
  // Switched on after the first preset is made, so there is a good record whose name and chunk the
  // failing calls could spoil.
  plug.mFailSave = true;
  plug.ModifyCurrentPreset("renamed");
  EXPECT_EQ(plug.GetPreset(0)->mName, "kept");
  EXPECT_EQ(ReadDoubles(plug.GetPreset(0)->mChunk), (std::vector<double>{9, 8, 7, 6, 5}));
  // Record 1 is empty, so applying it means saving the current values there first. When that
  // fails, the record stays empty and the current index stays 0.
  EXPECT_FALSE(plug.ApplyPreset(1, false));
  EXPECT_FALSE(plug.GetPreset(1)->mInitialized);
  EXPECT_EQ(plug.GetPreset(1)->mName, "empty 1");
  EXPECT_EQ(plug.GetPreset(1)->mChunk.Size(), 0);
  EXPECT_EQ(plug.mCurrentPresetIdx, 0);
  plug.mFailSave = false;
  plug.ModifyCurrentPreset("renamed");
  EXPECT_EQ(plug.GetPreset(0)->mName, "renamed");
  // Renaming also stores the live values, so the 9, 8, 7, 6, 5 the preset was made with are
  // replaced.
  EXPECT_EQ(ReadDoubles(plug.GetPreset(0)->mChunk), plug.Values());
  plug.ModifyCurrentPreset("");  // an empty name keeps the name
  EXPECT_EQ(plug.GetPreset(0)->mName, "renamed");
  plug.mCurrentPresetIdx = 9;
  plug.ModifyCurrentPreset("nothing");  // no record: nothing
}

TEST(Presets, ApplyPresetParamsOnlyInTheValueForm) {
  ValuePlug plug(1);
  const double values[] = {9, 8, 7, 6, 5};
  ASSERT_TRUE(plug.MakePreset("made", values));
  plug.GetParam(2)->mInPreset = false;
  EXPECT_TRUE(plug.ApplyPreset(0, true));
  // Parameter 2 keeps its live value of 3, although the record holds 7 for it.
  EXPECT_EQ(plug.Values(), (std::vector<double>{9, 8, 3, 6, 5}));
}

}  // namespace

namespace {

// The preset menu's choice of a listed preset: copied into the working preset (preset 0),
// applied with the preset parameters only, and the host told every value.
TEST(Presets, ChoosingAPresetMakesItTheWorkingPreset) {
  ValuePlug plug(3);
  const double working[] = {1, 1, 1, 1, 1};
  const double chosen[] = {9, 8, 7, 6, 5};
  ASSERT_TRUE(plug.MakePreset("Working", working));
  ASSERT_TRUE(plug.MakePreset("Chosen", chosen));
  plug.GetParam(3)->mInPreset = false;
  // Starts away from 0, so the index check below shows that the call itself moved to the working
  // preset.
  plug.mCurrentPresetIdx = 1;
  plug.mPosted.clear();
  ASSERT_TRUE(plug.ApplyPresetAsWorkingPreset(1));
  EXPECT_EQ(plug.mCurrentPresetIdx, 0);
  EXPECT_STREQ(plug.PresetNameAt(0), "Chosen");
  EXPECT_STREQ(plug.PresetNameAt(1), "Chosen");
  EXPECT_EQ(plug.Values(), (std::vector<double>{9, 8, 7, 4, 5}));  // P3 is no preset parameter
  // The record is copied whole: preset 0 now holds 6 for P3 even though the live P3 stayed at 4.
  EXPECT_EQ(ReadDoubles(plug.GetPreset(0)->mChunk), ReadDoubles(plug.GetPreset(1)->mChunk));
  EXPECT_GE(plug.mPosted.size(), 5u);
  // The working preset itself; an index outside the list or an empty record: nothing.
  plug.GetParam(0)->mValue = 3.0;
  // Here source and target are the same record. Its stored values are applied again, so the
  // unsaved 3.0 gives way to 9.
  ASSERT_TRUE(plug.ApplyPresetAsWorkingPreset(0));
  EXPECT_EQ(plug.GetParam(0)->mValue, 9.0);
  // These three refusals must come before anything is copied, as the checks after them find preset
  // 0 and the live value unchanged.
  EXPECT_FALSE(plug.ApplyPresetAsWorkingPreset(3));
  EXPECT_FALSE(plug.ApplyPresetAsWorkingPreset(-1));
  EXPECT_FALSE(plug.ApplyPresetAsWorkingPreset(2));  // not made
  EXPECT_STREQ(plug.PresetNameAt(0), "Chosen");
  EXPECT_EQ(plug.GetParam(0)->mValue, 9.0);
}

}  // namespace
