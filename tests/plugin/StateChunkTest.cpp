// The meter's state chunk (parameters and both histories) and its preset makers: layout by
// known offsets, round trips, every way a chunk can end early or carry a wrong word, and a
// truncated chunk at every length.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "history/KeptHistory.h"
#include "history/HistoryRecordCheck.h"
#include "history/StateChunkLayout.h"
#include "tests/plugin/MeterTestUtil.h"

using metertest::SetParam;

namespace {

constexpr std::uint32_t kHeader = 0xF0E1D2C3u;
constexpr std::uint32_t kParams = 0xF0E1D2C4u;
constexpr std::uint32_t kHistory = 0xF0E1D2C5u;
constexpr std::uint32_t kEnd = 0xF0E1D2C6u;
constexpr int kRec = 220;

class StateChunkTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { metertest::UseTempSettingsRoot(); }
};

// A valid record (every value within its range) whose levels differ from those of any other
// seed below 1000.
HistoryRecord MakeRecord(int seed) {
  HistoryRecord r;
  r.gateMode = seed % 4;
  r.peakMode = seed % 2;
  double* doubles[] = {&r.integrated, &r.integratedLevelGated, &r.shortTerm, &r.shortTermMax,
                       &r.momentary,  &r.momentaryMax,         &r.range,     &r.rangeProgramme,
                       &r.rangeLow,   &r.rangeHigh,            &r.plr,       &r.psr,
                       &r.psrMin,     &r.peakMax,              &r.truePeakMax, &r.peak,
                       &r.truePeak};
  int k = 0;
  for (double* d : doubles) *d = -0.1 * seed - 0.001 * (++k);
  r.dialogPercentage = 0.1 * seed;
  r.timerHours = seed;
  r.timerMinutes = seed % 60;
  r.timerSeconds = (seed + 1) % 60;
  r.timerTenths = seed % 10;
  r.clockHour = seed % 24;
  r.clockMinute = (seed + 2) % 60;
  r.clockSecond = (seed + 3) % 60;
  r.clockTenths = (seed + 4) % 10;
  r.clockYear = 1000 + seed;
  r.clockMonth = 1 + seed % 12;
  r.clockDay = 1 + seed % 28;
  r.dialogPresent = seed & 1;
  r.marked = static_cast<uint8_t>(seed & 1);
  for (int a = 0; a < kNumAlerts; ++a) r.alertFlags[a] = static_cast<uint8_t>((seed + a) & 1);
  return r;
}

void Fill(HistoryList& list, int n, int firstSeed) {
  list.Clear();
  for (int i = 0; i < n; ++i) ASSERT_TRUE(list.Append(MakeRecord(firstSeed + i)));
}

// The meter's running history, or its memory, becomes the records of seeds firstSeed ..
// firstSeed + n - 1, put as a state restore puts them; the other list stays.
void FillRunning(Korvanelle& k, int n, int firstSeed) {
  HistoryList list;
  ASSERT_NO_FATAL_FAILURE(Fill(list, n, firstSeed));
  ASSERT_TRUE(metertest::PutHistory(k.GetMeter(), list));
}
void FillStored(Korvanelle& k, int n, int firstSeed) {
  HistoryList list;
  ASSERT_NO_FATAL_FAILURE(Fill(list, n, firstSeed));
  ASSERT_TRUE(metertest::PutStoredHistory(k.GetMeter(), list));
}

// True when list holds exactly the records of seeds firstSeed .. firstSeed + n - 1.
::testing::AssertionResult Holds(const HistoryList& list, int n, int firstSeed) {
  if (list.Count() != n)
    return ::testing::AssertionFailure() << "count " << list.Count() << ", expected " << n;
  for (int i = 0; i < n; ++i)
    if (!(*list.At(i) == MakeRecord(firstSeed + i)))
      return ::testing::AssertionFailure() << "record " << i << " differs";
  return ::testing::AssertionSuccess();
}

std::uint32_t Word(const IByteBuffer& b, int pos) {
  std::uint32_t w = 0;
  EXPECT_GE(b.Get(&w, pos), 0) << "no word at " << pos;
  return w;
}

void SetWord(IByteBuffer& b, int pos, std::uint32_t w) {
  for (int i = 0; i < 4; ++i) b.Data()[pos + i] = static_cast<std::uint8_t>(w >> (8 * i));
}

IByteBuffer Prefix(const IByteBuffer& b, int n) {
  IByteBuffer out;
  out.Append(b.Data(), n);
  return out;
}

std::unique_ptr<Korvanelle> NewMeter() { return std::unique_ptr<Korvanelle>(CreateKorvanelle()); }

// A meter whose parameter-change handler can be held off, as its own re-entry guard holds it
// off while an action runs: every call is dropped while mHoldHandler is set.
class HeldHandlerMeter : public Korvanelle {
 public:
  HeldHandlerMeter() : Korvanelle(KorvanelleEditorBuild()) {}
  void HandleParamChange(int paramIdx) override {
    if (!mHoldHandler) Korvanelle::HandleParamChange(paramIdx);
  }
  bool mHoldHandler = false;
};

// Parameters a test changes away from their defaults, with values that print exactly.
struct ParamValue {
  int idx;
  double value;
};
const ParamValue kChanged[] = {
    {kUnitMode, 1}, {kRefOffset, -23.0}, {kGate_mode, 3}, {kIL_Max_Level, -20.5},
    {kColor_Text_ILc, 0x123456}, {kGUIScale, 4}, {kChannelConfig, 1}, {kPreGain, 2.25},
};

void ApplyChanged(Korvanelle& k) {
  for (const ParamValue& p : kChanged) SetParam(k, p.idx, p.value);
}

}  // namespace

TEST_F(StateChunkTest, EmptyHistoriesGiveTheShortestChunk) {
  auto k = NewMeter();
  IByteBuffer chunk;
  ASSERT_TRUE(k->SaveState(&chunk));
  EXPECT_EQ(Word(chunk, 0), 0xF0E1D2C3u);
  EXPECT_EQ(Word(chunk, 4), 1u);
  EXPECT_EQ(Word(chunk, 8), 0xF0E1D2C4u);
  const int P = static_cast<int>(Word(chunk, 12));
  // The parameter section is the length-prefixed XML text.
  const int L = static_cast<int>(Word(chunk, 16));
  EXPECT_EQ(P, 4 + L);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(chunk.Data()) + 20, 5), "<?xml");
  ASSERT_EQ(chunk.Size(), 44 + P);
  const std::uint32_t tail[] = {0xF0E1D2C5u, 12, 2, 0, 0, 0xF0E1D2C6u, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(Word(chunk, 16 + P + 4 * i), tail[i]) << i;
  // The writer appends: a second chunk follows the first.
  ASSERT_TRUE(k->SaveState(&chunk));
  EXPECT_EQ(chunk.Size(), 2 * (44 + P));
  EXPECT_EQ(Word(chunk, 44 + P), kHeader);
}

TEST_F(StateChunkTest, ListsShorterThanFourRecordsAreStoredEmpty) {
  struct Case {
    int n1, n2, stored1, stored2;
  };
  const Case cases[] = {{3, 4, 0, 4}, {4, 3, 4, 0}, {1, 2, 0, 0}, {4, 4, 4, 4}, {0, 7, 0, 7}};
  auto a = NewMeter();
  auto b = NewMeter();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n1 << "/" << c.n2);
    FillRunning(*a, c.n1, 10);
    FillStored(*a, c.n2, 50);
    IByteBuffer chunk;
    ASSERT_TRUE(a->SaveState(&chunk));
    const int P = static_cast<int>(Word(chunk, 12));
    const int H = 12 + kRec * (c.stored1 + c.stored2);
    EXPECT_EQ(Word(chunk, 20 + P), static_cast<std::uint32_t>(H));
    EXPECT_EQ(Word(chunk, 28 + P), static_cast<std::uint32_t>(c.stored1));
    EXPECT_EQ(Word(chunk, 32 + P + kRec * c.stored1), static_cast<std::uint32_t>(c.stored2));
    ASSERT_EQ(chunk.Size(), 32 + P + H);
    // The reader replaces whatever the lists held.
    FillRunning(*b, 5, 900);
    FillStored(*b, 5, 950);
    EXPECT_EQ(b->LoadState(&chunk, 0), chunk.Size());
    EXPECT_TRUE(Holds(b->GetMeter().History(), c.stored1, 10));
    EXPECT_TRUE(Holds(b->GetMeter().StoredHistory(), c.stored2, 50));
  }
}

TEST_F(StateChunkTest, RecordsAreStoredAsTheirImages) {
  auto k = NewMeter();
  FillRunning(*k, 4, 7);
  IByteBuffer chunk;
  ASSERT_TRUE(k->SaveState(&chunk));
  const int P = static_cast<int>(Word(chunk, 12));
  // The second record (seed 8), field by field at its image offsets.
  const std::uint8_t* rec = chunk.Data() + 32 + P + kRec;
  const HistoryRecord want = MakeRecord(8);
  double il, dialog;
  std::int32_t gate, day;
  std::memcpy(&il, rec + 8, 8);
  std::memcpy(&dialog, rec + 192, 8);
  std::memcpy(&gate, rec + 0, 4);
  std::memcpy(&day, rec + 184, 4);
  EXPECT_EQ(il, want.integrated);
  EXPECT_EQ(dialog, want.dialogPercentage);
  EXPECT_EQ(gate, 0);
  EXPECT_EQ(day, 9);       // 1 + seed % 28
  EXPECT_EQ(rec[188], 0);  // marked: seed 8 is even
  EXPECT_EQ(rec[204], 0);
  EXPECT_EQ(rec[205], 1);
  // The first record (seed 7) before it.
  std::memcpy(&gate, rec - kRec, 4);
  EXPECT_EQ(gate, 3);
  EXPECT_EQ(rec[188 - kRec], 1);
}

TEST_F(StateChunkTest, RoundTripRestoresEveryParameterAndBothHistories) {
  auto a = NewMeter();
  ApplyChanged(*a);
  FillRunning(*a, 6, 1);
  FillStored(*a, 5, 100);
  IByteBuffer chunk;
  ASSERT_TRUE(a->SaveState(&chunk));

  auto b = NewMeter();
  FillRunning(*b, 2, 500);
  EXPECT_EQ(b->LoadState(&chunk, 0), chunk.Size());
  for (int i = 0; i < kNumParams; ++i)
    EXPECT_EQ(b->GetParam(i)->mValue, a->GetParam(i)->mValue) << i;
  // The parameter-change handler ran for the restored values.
  EXPECT_EQ(b->Controller().Setting(kRefOffset), -23.0);
  EXPECT_EQ(b->Controller().ColorOf(kColor_Text_ILc).packed, 0x123456);
  EXPECT_TRUE(Holds(b->GetMeter().History(), 6, 1));
  EXPECT_TRUE(Holds(b->GetMeter().StoredHistory(), 5, 100));
  // Saved again, the state is the same byte for byte.
  IByteBuffer again;
  ASSERT_TRUE(b->SaveState(&again));
  EXPECT_TRUE(again == chunk);
}

// A restore while readers keep both lists (an export's copy, the graph's drawing) takes the
// state's histories whole: the readers go on reading the records they kept, and the next save
// writes the restored history under the restored settings.
TEST_F(StateChunkTest, ARestoreWhileReadersKeepTheListsTakesBothHistories) {
  auto a = NewMeter();
  SetParam(*a, kRefOffset, -23.0);  // restarts nothing
  FillRunning(*a, 4, 1);
  FillStored(*a, 5, 100);
  IByteBuffer chunk;
  ASSERT_TRUE(a->SaveState(&chunk));

  auto b = NewMeter();
  FillRunning(*b, 6, 500);
  FillStored(*b, 4, 600);
  {
    KeptHistory exporting, drawing;
    ASSERT_TRUE(exporting.Take(b->GetMeter().History(), nullptr));
    ASSERT_TRUE(drawing.Take(b->GetMeter().StoredHistory(), nullptr));
    const HistoryList::ReadView& exportView = exporting.View();
    const HistoryList::ReadView& drawView = drawing.View();
    EXPECT_EQ(b->LoadState(&chunk, 0), chunk.Size());
    EXPECT_TRUE(b->LastRestore().accepted);
    EXPECT_TRUE(Holds(b->GetMeter().History(), 4, 1));
    EXPECT_TRUE(Holds(b->GetMeter().StoredHistory(), 5, 100));
    ASSERT_EQ(exportView.Count(), 6);
    ASSERT_EQ(drawView.Count(), 4);
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(*exportView.At(i) == MakeRecord(500 + i)) << i;
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(*drawView.At(i) == MakeRecord(600 + i)) << i;
  }
  EXPECT_EQ(b->GetParam(kRefOffset)->mValue, -23.0);
  EXPECT_TRUE(Holds(b->GetMeter().History(), 4, 1));
  IByteBuffer again;
  ASSERT_TRUE(b->SaveState(&again));
  EXPECT_TRUE(again == chunk);
}

TEST_F(StateChunkTest, ChunkAtALaterStartPositionReadsToTheEnd) {
  auto a = NewMeter();
  ApplyChanged(*a);
  FillRunning(*a, 4, 1);
  IByteBuffer chunk;
  const char junk[] = "0123456789abcdefghijklmnopqrstuvwxyz";  // 37 bytes
  chunk.Append(junk, sizeof junk);
  ASSERT_TRUE(a->SaveState(&chunk));
  EXPECT_EQ(std::memcmp(chunk.Data(), junk, sizeof junk), 0);
  EXPECT_EQ(Word(chunk, 37), kHeader);
  auto b = NewMeter();
  EXPECT_EQ(b->LoadState(&chunk, 37), chunk.Size());
  EXPECT_EQ(b->GetParam(kIL_Max_Level)->mValue, -20.5);
  EXPECT_TRUE(Holds(b->GetMeter().History(), 4, 1));
  // From 0 nothing is there.
  auto c = NewMeter();
  EXPECT_EQ(c->LoadState(&chunk, 0), 0);
  EXPECT_EQ(c->GetParam(kIL_Max_Level)->mValue, ParamDefaultValue(kIL_Max_Level));
}

namespace {

// The chunk the damage tables start from: a meter's state with "IL Max Level" at -20.5, five
// running and four stored records (seeds 1 and 100).
IByteBuffer UndamagedChunk() {
  auto a = NewMeter();
  SetParam(*a, kIL_Max_Level, -20.5);
  FillRunning(*a, 5, 1);
  FillStored(*a, 4, 100);
  IByteBuffer good;
  EXPECT_TRUE(a->SaveState(&good));
  return good;
}

// The reader before each row of a damage table: "IL Max Level" at its default, four running and
// six stored records of its own (seeds 700 and 800).
void ResetReader(Korvanelle& b) {
  SetParam(b, kIL_Max_Level, ParamDefaultValue(kIL_Max_Level));
  FillRunning(b, 4, 700);
  FillStored(b, 6, 800);
}

}  // namespace

// Every way a chunk can stop: the result and what it leaves of the reader's state. A refused
// chunk changes nothing and says why, whatever position it returns; an accepted one restores
// its parameters, and its history whole, not at all, or up to where the buffer ends inside
// it, with a note saying what it did not bring. No row is accepted and empty.
TEST_F(StateChunkTest, DamagedChunksStopWhereTheTableSays) {
  enum Params { kKept, kRestored };
  // The lists afterwards: the reader's own (-1), or the first n records of the chunk's.
  struct Lists {
    int running, stored;
  };
  constexpr Lists kUntouched{-1, -1}, kAll{5, 4};
  struct Case {
    const char* what;
    // Changes the good chunk (P: parameter section length, H: history section length);
    // returns the expected result.
    int (*damage)(IByteBuffer& c, int P, int H);
    Params params;
    Lists lists;
    const char* refusal;  // a part of the reason given; "" for an accepted chunk
    const char* note;     // a part of an accepted chunk's note; "" for none
  };
  constexpr int kN1 = 28, kN2 = 32 + 5 * kRec;  // offsets after P of the two counts
  const Case cases[] = {
      {"empty buffer",
       [](IByteBuffer& c, int, int) {
         c.Resize(0);
         return 0;
       },
       kKept, kUntouched, "the state is empty", ""},
      {"three bytes",
       [](IByteBuffer& c, int, int) {
         c.Resize(3);
         return 0;
       },
       kKept, kUntouched, "header tag", ""},
      {"first word not the header",
       [](IByteBuffer& c, int, int) {
         SetWord(c, 0, kHeader + 1);
         return 0;
       },
       kKept, kUntouched, "header tag", ""},
      {"version cut off",
       [](IByteBuffer& c, int, int) {
         c.Resize(6);
         return -1;
       },
       kKept, kUntouched, "inside its version word", ""},
      {"version 2",
       [](IByteBuffer& c, int, int) {
         SetWord(c, 4, 2);
         return 8;
       },
       kKept, kUntouched, "the state's version is 2, this meter reads version 1", ""},
      {"parameter tag wrong",
       [](IByteBuffer& c, int, int) {
         SetWord(c, 8, kHistory);
         return 8;
       },
       kKept, kUntouched, "parameter tag is missing or damaged", ""},
      {"parameter tag cut off",
       [](IByteBuffer& c, int, int) {
         c.Resize(10);
         return 8;
       },
       kKept, kUntouched, "parameter tag is missing or damaged", ""},
      {"P cut off",
       [](IByteBuffer& c, int, int) {
         c.Resize(15);
         return -1;
       },
       kKept, kUntouched, "inside its parameter length word", ""},
      {"P = 0",
       [](IByteBuffer& c, int, int) {
         SetWord(c, 12, 0);
         return 16;
       },
       kKept, kUntouched, "parameter section has a length of 0", ""},
      {"XML text refused",
       [](IByteBuffer& c, int, int) {
         SetWord(c, 16, 0);
         return 0;
       },
       kKept, kUntouched, "parameter section was refused: its text length is 0", ""},
      {"XML text cut off",
       [](IByteBuffer& c, int P, int) {
         c.Resize(16 + P - 1);
         return 0;
       },
       kKept, kUntouched, "parameter section was refused: its text runs past the end", ""},
      {"history tag missing",
       [](IByteBuffer& c, int P, int) {
         c.Resize(16 + P);
         return 16 + P;
       },
       kRestored, kUntouched, "", "history not restored: the state holds no history section"},
      {"history tag wrong",
       [](IByteBuffer& c, int P, int) {
         SetWord(c, 16 + P, kEnd);
         return 16 + P;
       },
       kRestored, kUntouched, "", "history not restored: the state holds no history section"},
      {"H cut off",
       [](IByteBuffer& c, int P, int) {
         c.Resize(22 + P);
         return -1;
       },
       kRestored, kUntouched, "",
       "history not restored: the state ends inside its history section's length word"},
      {"H = 0 (preset chunk)",
       [](IByteBuffer& c, int P, int) {
         c.Resize(24 + P);
         SetWord(c, 20 + P, 0);
         return 24 + P;
       },
       kRestored, kUntouched, "", "history section is empty (a preset)"},
      {"history version 3",
       [](IByteBuffer& c, int P, int) {
         SetWord(c, 24 + P, 3);
         return 28 + P;
       },
       kRestored, kUntouched, "", "its version is 3, this meter reads version 2"},
      {"history version cut off",
       [](IByteBuffer& c, int P, int) {
         c.Resize(26 + P);
         return -1;
       },
       kRestored, Lists{0, 0}, "",
       "the state ends inside its history: the settings, no records of the running history and "
       "no records of the stored history restored"},
      {"N1 cut off",
       [](IByteBuffer& c, int P, int) {
         c.Resize(30 + P);
         return -1;
       },
       kRestored, Lists{0, 0}, "",
       "the state ends inside its history: the settings, no records of the running history and "
       "no records of the stored history restored"},
      {"cut in the fifth record",
       [](IByteBuffer& c, int P, int) {
         c.Resize(32 + P + 4 * kRec + 100);
         return -1;
       },
       kRestored, Lists{4, 0}, "",
       "the state ends inside its history: the settings, 4 of 5 records of the running history "
       "and no records of the stored history restored"},
      {"N2 cut off",
       [](IByteBuffer& c, int P, int) {
         c.Resize(kN2 + P + 2);
         return -1;
       },
       kRestored, Lists{5, 0}, "",
       "5 of 5 records of the running history and no records of the stored history restored"},
      // The sixth record would be the stored count and the stored records' bytes shifted by 4.
      {"N1 larger than the records there",
       [](IByteBuffer& c, int P, int) {
         SetWord(c, kN1 + P, 100);
         return kN2 + P;
       },
       kRestored, kUntouched, "",
       "record 6 of the running history has shortTermMax outside its range"},
      {"N1 larger than the records of a chunk cut after them",
       [](IByteBuffer& c, int P, int) {
         SetWord(c, kN1 + P, 100);
         c.Resize(kN2 + P);
         return -1;
       },
       kRestored, Lists{5, 0}, "", "5 of 100 records of the running history and no records"},
      {"N1 larger than a list holds",
       [](IByteBuffer& c, int P, int) {
         SetWord(c, kN1 + P, 0x7FFFFFFF);
         return kN1 + P;
       },
       kRestored, kUntouched, "", "the running history claims 2147483647 records (at most 864000)"},
      {"N1 negative",
       [](IByteBuffer& c, int P, int) {
         SetWord(c, kN1 + P, 0xFFFFFFFFu);
         return kN1 + P;
       },
       kRestored, kUntouched, "", "the running history claims -1 records"},
      {"cut in the third stored record",
       [](IByteBuffer& c, int P, int) {
         c.Resize(kN2 + P + 4 + 2 * kRec + 219);
         return -1;
       },
       kRestored, Lists{5, 2}, "",
       "5 of 5 records of the running history and 2 of 4 records of the stored history restored"},
      {"N2 larger than a list holds",
       [](IByteBuffer& c, int P, int) {
         SetWord(c, kN2 + P, 864001);
         return kN2 + P;
       },
       kRestored, kUntouched, "", "the stored history claims 864001 records"},
      {"a NaN in the third record",
       [](IByteBuffer& c, int P, int) {
         const int rec = kN1 + P + 4 + 2 * kRec;
         SetWord(c, rec + 28, 0x7FF80000u);  // the high word of the short-term loudness
         return rec;
       },
       kRestored, kUntouched, "",
       "record 3 of the running history has shortTerm outside its range"},
      {"month 13 in the last stored record",
       [](IByteBuffer& c, int P, int) {
         const int rec = kN2 + P + 4 + 3 * kRec;
         SetWord(c, rec + 180, 13);
         return rec;
       },
       kRestored, kUntouched, "",
       "record 4 of the stored history has clockMonth outside its range"},
      {"an alert flag of 2",
       [](IByteBuffer& c, int P, int) {
         const int rec = kN1 + P + 4;
         c.Data()[rec + 210] = 2;
         return rec;
       },
       kRestored, kUntouched, "",
       "record 1 of the running history has alertFlags outside its range"},
      {"no end tag",
       [](IByteBuffer& c, int P, int H) {
         c.Resize(24 + P + H);
         return 24 + P + H;
       },
       kRestored, kAll, "", ""},
      {"end tag wrong",
       [](IByteBuffer& c, int P, int H) {
         SetWord(c, 24 + P + H, kHeader);
         return 24 + P + H;
       },
       kRestored, kUntouched, "", "followed by bytes that are not the state's end tag"},
      // Cut inside the end word, as cut before the end tag: everything was read before it.
      {"end word cut off",
       [](IByteBuffer& c, int P, int H) {
         c.Resize(30 + P + H);
         return -1;
       },
       kRestored, kAll, "", ""},
      {"cut by its last 4 bytes",
       [](IByteBuffer& c, int P, int H) {
         c.Resize(28 + P + H);
         return -1;
       },
       kRestored, kAll, "", ""},
      {"end tag cut off",
       [](IByteBuffer& c, int P, int H) {
         c.Resize(26 + P + H);
         return 24 + P + H;
       },
       kRestored, kAll, "", ""},
  };

  IByteBuffer good = UndamagedChunk();
  const int P = static_cast<int>(Word(good, 12));
  const int H = static_cast<int>(Word(good, 20 + P));
  ASSERT_EQ(H, 12 + 9 * kRec);

  auto b = NewMeter();
  const double defaultLevel = ParamDefaultValue(kIL_Max_Level);
  ASSERT_NE(defaultLevel, -20.5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetReader(*b);
    IByteBuffer chunk = Prefix(good, good.Size());
    const int expected = c.damage(chunk, P, H);
    EXPECT_EQ(b->LoadState(&chunk, 0), expected);
    const IPlugBase::RestoreOutcome& outcome = b->LastRestore();
    const bool refused = *c.refusal != '\0';
    EXPECT_EQ(outcome.accepted, !refused);
    EXPECT_NE(outcome.reason.find(c.refusal), std::string::npos) << outcome.reason;
    if (*c.note == '\0')
      EXPECT_EQ(outcome.note, "");
    else
      EXPECT_NE(outcome.note.find(c.note), std::string::npos) << outcome.note;
    EXPECT_TRUE(!refused || c.params == kKept) << "a refused row must keep the parameters";
    EXPECT_EQ(b->GetParam(kIL_Max_Level)->mValue, c.params == kRestored ? -20.5 : defaultLevel);
    if (c.lists.running < 0) {
      EXPECT_TRUE(Holds(b->GetMeter().History(), 4, 700));
      EXPECT_TRUE(Holds(b->GetMeter().StoredHistory(), 6, 800));
    } else {
      EXPECT_TRUE(Holds(b->GetMeter().History(), c.lists.running, 1));
      EXPECT_TRUE(Holds(b->GetMeter().StoredHistory(), c.lists.stored, 100));
    }
  }
  // A negative start, and a start beyond the end, give the start back.
  EXPECT_EQ(b->LoadState(&good, -4), -4);
  EXPECT_EQ(b->LoadState(&good, good.Size()), good.Size());
  EXPECT_EQ(b->LoadState(&good, good.Size() - 2), good.Size() - 2);
  EXPECT_EQ(b->LoadState(nullptr, 0), 0);
}

// The history section's length word is not compared with the lists: any value but 0 (a preset
// chunk) restores them whole. A record count one up or down is read as it says: a stored count
// raised runs into the end tag that closes the chunk (the records there are restored and the
// note names the damaged count, not a cut), a lowered one leaves bytes other than the end tag
// after the lists, and a running count either way makes records of the wrong bytes, which fail
// their check.
TEST_F(StateChunkTest, TheLengthWordIsNotComparedAndTheCountsAreReadAsTheySay) {
  IByteBuffer good = UndamagedChunk();
  const int P = static_cast<int>(Word(good, 12));
  const int lengthAt = 20 + P, n1At = 28 + P, n2At = 32 + P + 5 * kRec, endAt = 24 + P + 12 + 9 * kRec;
  ASSERT_EQ(Word(good, lengthAt), 12u + 9 * kRec);
  ASSERT_EQ(Word(good, n2At), 4u);
  ASSERT_EQ(Word(good, endAt), kEnd);
  const int kUntouched = -1;
  struct Case {
    const char* what;
    int at;               // the word changed
    std::uint32_t to;     // its new value
    int result;           // expected; 0 stands for the chunk's size
    int running, stored;  // records of the chunk restored, or kUntouched
    const char* note;     // a part of the note ("" for none)
  };
  const Case cases[] = {
      {"length + 1", lengthAt, 12 + 9 * kRec + 1, 0, 5, 4, ""},
      {"length - 1", lengthAt, 12 + 9 * kRec - 1, 0, 5, 4, ""},
      {"length 12 (both lists empty)", lengthAt, 12, 0, 5, 4, ""},
      {"length 0xFFFFFFFF", lengthAt, 0xFFFFFFFFu, 0, 5, 4, ""},
      {"length 0 (a preset chunk)", lengthAt, 0, 24 + P, kUntouched, kUntouched,
       "history not restored: the state's history section is empty (a preset)"},
      {"running count + 1", n1At, 6, n2At, kUntouched, kUntouched,
       "history not restored: record 6 of the running history has shortTermMax outside its range"},
      {"running count - 1", n1At, 4, n2At - kRec + 4, kUntouched, kUntouched,
       "history not restored: record 1 of the stored history has integrated outside its range"},
      {"stored count + 1", n2At, 5, -1, 5, 4,
       "history restored with a damaged count: its stored count says 5, the section holds 4 "
       "records"},
      {"stored count - 1", n2At, 3, endAt - kRec, kUntouched, kUntouched,
       "history not restored: its lists are followed by bytes that are not the state's end tag"},
      {"stored count 0", n2At, 0, n2At + 4, kUntouched, kUntouched,
       "followed by bytes that are not the state's end tag"},
      {"end tag + 1", endAt, kEnd + 1, endAt, kUntouched, kUntouched,
       "followed by bytes that are not the state's end tag"},
      {"end tag - 1", endAt, kEnd - 1, endAt, kUntouched, kUntouched,
       "followed by bytes that are not the state's end tag"},
  };
  auto b = NewMeter();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetReader(*b);
    IByteBuffer chunk = Prefix(good, good.Size());
    SetWord(chunk, c.at, c.to);
    EXPECT_EQ(b->LoadState(&chunk, 0), c.result == 0 ? chunk.Size() : c.result);
    // The settings stand in every row.
    EXPECT_TRUE(b->LastRestore().accepted) << b->LastRestore().reason;
    EXPECT_EQ(b->GetParam(kIL_Max_Level)->mValue, -20.5);
    if (*c.note == '\0')
      EXPECT_EQ(b->LastRestore().note, "");
    else
      EXPECT_NE(b->LastRestore().note.find(c.note), std::string::npos) << b->LastRestore().note;
    if (c.running == kUntouched) {
      EXPECT_TRUE(Holds(b->GetMeter().History(), 4, 700));
      EXPECT_TRUE(Holds(b->GetMeter().StoredHistory(), 6, 800));
    } else {
      EXPECT_TRUE(Holds(b->GetMeter().History(), c.running, 1));
      EXPECT_TRUE(Holds(b->GetMeter().StoredHistory(), c.stored, 100));
    }
    // The tool's reading of the same bytes gives the same line.
    HistoryList history, stored;
    EXPECT_EQ(
        DescribeHistoryRestore(ReadSavedStateChunk(chunk.Data(), chunk.Size(), &history, &stored)),
        b->LastRestore().note);
  }
}

// The chunk with its parameter text changed by edit, both length words made to fit.
IByteBuffer WithParamText(const IByteBuffer& chunk, void (*edit)(std::string& text)) {
  const int P = static_cast<int>(Word(chunk, 12));
  const int L = static_cast<int>(Word(chunk, 16));
  std::string text(reinterpret_cast<const char*>(chunk.Data()) + 20, static_cast<std::size_t>(L));
  edit(text);
  IByteBuffer out;
  out.Append(chunk.Data(), 12);
  out.Put(static_cast<std::uint32_t>(4 + text.size()));
  out.Put(static_cast<std::uint32_t>(text.size()));
  out.Append(text.data(), static_cast<int>(text.size()));
  out.Append(chunk.Data() + 16 + P, chunk.Size() - 16 - P);
  return out;
}

// Replaces the first `from` in text by `to` (the text must hold it).
void Replace(std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// A state of a later version, which has a parameter this one does not know, restores every
// parameter this one knows and both histories: the unknown name is skipped.
TEST_F(StateChunkTest, AnUnknownParameterNameIsSkippedAndEverythingElseRestores) {
  auto a = NewMeter();
  ApplyChanged(*a);
  FillRunning(*a, 5, 1);
  FillStored(*a, 4, 100);
  IByteBuffer saved;
  ASSERT_TRUE(a->SaveState(&saved));
  IByteBuffer chunk = WithParamText(saved, [](std::string& t) {
    Replace(t, "</Parameter>", "    <Param name=\"Future Knob\" val=\"1.000000\" />\n        </Parameter>");
  });
  auto b = NewMeter();
  EXPECT_EQ(b->LoadState(&chunk, 0), chunk.Size());
  EXPECT_TRUE(b->LastRestore().accepted) << b->LastRestore().reason;
  for (int i = 0; i < kNumParams; ++i)
    EXPECT_EQ(b->GetParam(i)->mValue, a->GetParam(i)->mValue) << i;
  EXPECT_TRUE(Holds(b->GetMeter().History(), 5, 1));
  EXPECT_TRUE(Holds(b->GetMeter().StoredHistory(), 4, 100));
}

// A parameter text that cannot be read whole refuses the chunk: no parameter, no record and
// not the working preset's name changes, and the reason names the element and what is wrong
// with it. A parameter the text does not name at all keeps its value, as in files written
// before it existed.
TEST_F(StateChunkTest, AParameterValueThatCannotBeReadRefusesTheWholeChunk) {
  struct Case {
    const char* what;
    void (*edit)(std::string& text);
    const char* says;  // "" for a text that is accepted
  };
  // The saved meter's "Peak Mode" is "True Peak" (1), its "Reference Offset" -23.
  const Case cases[] = {
      {"nan",
       [](std::string& t) {
         Replace(t, "\"Peak Mode\" val=\"1.000000\"", "\"Peak Mode\" val=\"nan\"");
       },
       "parameter \"Peak Mode\" has the value \"nan\", which is not finite"},
      {"-inf",
       [](std::string& t) {
         Replace(t, "\"Peak Mode\" val=\"1.000000\"", "\"Peak Mode\" val=\"-inf\"");
       },
       "which is not finite"},
      {"1e999",
       [](std::string& t) {
         Replace(t, "\"Reference Offset\" val=\"-23.000000\"",
                 "\"Reference Offset\" val=\"1e999\"");
       },
       "parameter \"Reference Offset\" has the value \"1e999\", which is not finite"},
      {"abc",
       [](std::string& t) {
         Replace(t, "\"Peak Mode\" val=\"1.000000\"", "\"Peak Mode\" val=\"abc\"");
       },
       "parameter \"Peak Mode\" has the value \"abc\", which is no number"},
      {"a damaged digit",
       [](std::string& t) {
         Replace(t, "\"Peak Mode\" val=\"1.000000\"", "\"Peak Mode\" val=\"1.0p0000\"");
       },
       "which is no number"},
      {"empty val",
       [](std::string& t) {
         Replace(t, "\"Peak Mode\" val=\"1.000000\"", "\"Peak Mode\" val=\"\"");
       },
       "which is no number"},
      {"no val",
       [](std::string& t) {
         Replace(t, "\"Peak Mode\" val=\"1.000000\"", "\"Peak Mode\" vaL=\"1.000000\"");
       },
       "parameter \"Peak Mode\" has no \"val\" attribute"},
      {"a damaged element",
       [](std::string& t) { Replace(t, "<Param name=\"Peak Mode\"", "<Paran name=\"Peak Mode\""); },
       "is a \"Paran\", not a \"Param\""},
      {"another product", [](std::string& t) { Replace(t, ">Korvanelle<", ">Korvanellf<"); },
       "its product is \"Korvanellf\""},
      {"blanks around a value",
       [](std::string& t) {
         Replace(t, "\"Peak Mode\" val=\"1.000000\"", "\"Peak Mode\" val=\" 1.000000 \"");
       },
       ""},
      {"an absent element",
       [](std::string& t) {
         const std::size_t at = t.find("<Param name=\"Reference Offset\"");
         ASSERT_NE(at, std::string::npos);
         t.erase(at, t.find('>', at) + 1 - at);
       },
       ""},
      {"a value too close to 0",
       [](std::string& t) {
         Replace(t, "\"Reference Offset\" val=\"-23.000000\"",
                 "\"Reference Offset\" val=\"1e-400\"");
       },
       "parameter \"Reference Offset\" has the value \"1e-400\", which is too close to 0 to be "
       "held as a number"},
      {"nan followed by a letter",
       [](std::string& t) {
         Replace(t, "\"Peak Mode\" val=\"1.000000\"", "\"Peak Mode\" val=\"nanx\"");
       },
       "parameter \"Peak Mode\" has the value \"nanx\", which is no number"},
      // A name that matches no parameter, or no name at all, is skipped whatever its value:
      // nothing reads it.
      {"unknown names with values that are no number",
       [](std::string& t) {
         Replace(t, "<Param name=\"Peak Mode\"",
                 "<Param name=\"Future Knob\" val=\"nan\" />\n"
                 "<Param name=\"Future Dial\" val=\"1e999\" />\n"
                 "<Param name=\"Future Gain\" val=\"abc\" />\n"
                 "<Param name=\"Future Tilt\" />\n<Param name=\"Peak Mode\"");
       },
       ""},
      {"elements without a name",
       [](std::string& t) {
         Replace(t, "<Param name=\"Peak Mode\"",
                 "<Param val=\"0.000000\" />\n<Param namf=\"Reference Offset\" val=\"-9\" />\n"
                 "<Param />\n<Param name=\"Peak Mode\"");
       },
       ""},
  };

  auto a = NewMeter();
  SetParam(*a, kTruePeak_mode, 1);
  SetParam(*a, kRefOffset, -23.0);
  FillRunning(*a, 5, 1);
  IByteBuffer good;
  ASSERT_TRUE(a->SaveState(&good));

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto b = NewMeter();
    SetParam(*b, kRefOffset, -10.0);
    FillRunning(*b, 4, 700);
    const std::string name = b->PresetNameAt(0);
    IByteBuffer chunk = WithParamText(good, c.edit);
    b->LoadState(&chunk, 0);
    if (*c.says == '\0') {
      EXPECT_TRUE(b->LastRestore().accepted) << b->LastRestore().reason;
      EXPECT_EQ(b->GetParam(kTruePeak_mode)->mValue, 1.0);
      // An absent element keeps the value the parameter had.
      const bool absent = std::string(c.what) == "an absent element";
      EXPECT_EQ(b->GetParam(kRefOffset)->mValue, absent ? -10.0 : -23.0);
      EXPECT_TRUE(Holds(b->GetMeter().History(), 5, 1));
      continue;
    }
    EXPECT_FALSE(b->LastRestore().accepted);
    EXPECT_NE(b->LastRestore().reason.find(c.says), std::string::npos) << b->LastRestore().reason;
    EXPECT_EQ(b->GetParam(kTruePeak_mode)->mValue, ParamDefaultValue(kTruePeak_mode));
    EXPECT_EQ(b->GetParam(kRefOffset)->mValue, -10.0);
    EXPECT_EQ(b->PresetNameAt(0), name);
    EXPECT_TRUE(Holds(b->GetMeter().History(), 4, 700));
  }
}

// One non-finite sample (NaN, +inf or -inf, in either channel) amid a sine: every record the
// meter stores passes its own reader, and a saved state brings the whole history back.
TEST_F(StateChunkTest, NonFiniteInputStoresRecordsThatRestoreWhole) {
  const double values[] = {std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};
  for (const double bad : values) {
    for (int channel = 0; channel < 2; ++channel) {
      SCOPED_TRACE(std::to_string(bad) + " in channel " + std::to_string(channel));
      auto a = metertest::MakeMeter(2, 48000.0);
      long t = 0;
      metertest::FeedSine(*a, 0.6, &t);
      metertest::Buffers b(2, 480);
      b.in[static_cast<std::size_t>(channel)][100] = bad;
      a->ProcessAudioBlock(b.inPtr.data(), b.outPtr.data(), 480);
      metertest::FeedSine(*a, 0.6, &t);
      ASSERT_GE(a->GetMeter().History().Count(), 12);
      for (int i = 0; i < a->GetMeter().History().Count(); ++i) {
        const char* fault = HistoryRecordFault(*a->GetMeter().History().At(i));
        ASSERT_EQ(fault, nullptr) << "record " << i << ": " << fault;
      }
      IByteBuffer chunk;
      ASSERT_TRUE(a->SaveState(&chunk));
      auto c = metertest::MakeMeter(2, 48000.0);
      EXPECT_EQ(c->LoadState(&chunk, 0), chunk.Size());
      EXPECT_TRUE(c->LastRestore().accepted) << c->LastRestore().reason;
      ASSERT_EQ(c->GetMeter().History().Count(), a->GetMeter().History().Count());
      for (int i = 0; i < a->GetMeter().History().Count(); ++i)
        EXPECT_TRUE(*c->GetMeter().History().At(i) == *a->GetMeter().History().At(i)) << "record " << i;
    }
  }
}

// The levels of a record the meter takes, brought into what its reader accepts: NaN as "no
// value", beyond the range as its ceiling, -inf as silence; finite values in range as they are.
TEST_F(StateChunkTest, MeasuredLevelsAreStoredWithinTheirRanges) {
  struct Case {
    double level, stored;
  };
  const Case cases[] = {
      {std::numeric_limits<double>::quiet_NaN(), -144.0},
      {std::numeric_limits<double>::infinity(), 10000.0},
      {-std::numeric_limits<double>::infinity(), -144.0},
      {-23.4, -23.4},
      {-144.7, -144.7},
      {20000.0, 10000.0},
  };
  for (const Case& c : cases) {
    HistoryRecord r = MakeRecord(3);
    r.peakMax = r.shortTerm = r.plr = c.level;
    r.dialogPercentage = std::isnan(c.level) ? c.level : 50.0;
    MakeRecordStorable(&r);
    EXPECT_EQ(r.peakMax, c.stored) << c.level;
    EXPECT_EQ(r.shortTerm, c.stored) << c.level;
    EXPECT_EQ(r.plr, c.stored) << c.level;
    EXPECT_EQ(r.dialogPercentage, std::isnan(c.level) ? 0.0 : 50.0) << c.level;
    EXPECT_EQ(HistoryRecordFault(r), nullptr) << c.level;
  }
}

// The reserved bytes of each record image are restored and saved again as they were read.
TEST_F(StateChunkTest, ReservedRecordBytesTravelAsTheyAre) {
  auto a = NewMeter();
  FillRunning(*a, 4, 1);
  FillStored(*a, 4, 50);
  IByteBuffer chunk;
  ASSERT_TRUE(a->SaveState(&chunk));
  const int P = static_cast<int>(Word(chunk, 12));
  const int firstRecord = 32 + P;
  const int storedRecord = firstRecord + 4 * kRec + 4;
  for (int rec : {firstRecord, firstRecord + 3 * kRec, storedRecord}) {
    chunk.Data()[rec + 189] = 0x5A;
    chunk.Data()[rec + 191] = 0xC3;
    chunk.Data()[rec + 219] = 0x7E;
  }
  auto b = NewMeter();
  ASSERT_EQ(b->LoadState(&chunk, 0), chunk.Size());
  IByteBuffer again;
  ASSERT_TRUE(b->SaveState(&again));
  ASSERT_EQ(again.Size(), chunk.Size());
  // The history section (from its tag on) comes back byte for byte.
  EXPECT_EQ(std::memcmp(again.Data() + 16 + P, chunk.Data() + 16 + P,
                        static_cast<std::size_t>(chunk.Size() - 16 - P)),
            0);
}

// A chunk whose parameter text is refused, at a start other than 0, stops there: the reader
// does not go on at position 0 of the buffer, even where a history section lies.
TEST_F(StateChunkTest, RefusedParametersAtALaterStartStopTheRead) {
  auto a = NewMeter();
  IByteBuffer chunk;
  const std::uint32_t lure[] = {kHistory, 12 + 4 * kRec, 2, 4};
  for (std::uint32_t w : lure) chunk.Put(w);
  for (int i = 0; i < 4 * kRec; ++i) chunk.Put(std::uint8_t{0x55});
  chunk.Put(std::uint32_t{0});
  chunk.Put(kEnd);
  chunk.Put(std::uint32_t{0});
  const int start = chunk.Size();
  ASSERT_TRUE(a->SaveState(&chunk));
  SetWord(chunk, start + 16, 0);  // text length 0: refused

  auto b = NewMeter();
  FillRunning(*b, 4, 1);
  EXPECT_EQ(b->LoadState(&chunk, start), 0);
  EXPECT_TRUE(Holds(b->GetMeter().History(), 4, 1));
}

TEST_F(StateChunkTest, EveryTruncationOfAChunkIsReadSafely) {
  auto a = NewMeter();
  ApplyChanged(*a);
  FillRunning(*a, 4, 1);
  FillStored(*a, 4, 20);
  IByteBuffer good;
  ASSERT_TRUE(a->SaveState(&good));
  const int P = static_cast<int>(Word(good, 12));
  auto b = std::make_unique<HeldHandlerMeter>();
  // The parameter-change handler is held off: this test is about the reader, and the
  // handler's 191 calls per read would make the loop slow.
  b->mHoldHandler = true;
  for (int n = 0; n <= good.Size(); ++n) {
    IByteBuffer cut = Prefix(good, n);
    const int r = b->LoadState(&cut, 0);
    ASSERT_TRUE(r == -1 || (r >= 0 && r <= n)) << n << " -> " << r;
    // Once the parameter section is whole, the parameters are read and the result is a
    // position after them or the report of the cut.
    if (n >= 16 + P) {
      EXPECT_TRUE(r == -1 || r >= 16 + P) << n << " -> " << r;
    }
  }
  EXPECT_TRUE(Holds(b->GetMeter().History(), 4, 1));
  EXPECT_TRUE(Holds(b->GetMeter().StoredHistory(), 4, 20));
  // Hostile values in every word the reader interprets.
  const int H = static_cast<int>(Word(good, 20 + P));
  const int words[] = {0,      4,      8,      12,          16,         16 + P,     20 + P,
                       24 + P, 28 + P, 32 + P + 4 * kRec, 24 + P + H, 28 + P + H};
  const std::uint32_t hostile[] = {0, 1, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x7FFFFFFCu};
  for (int pos : words) {
    for (std::uint32_t w : hostile) {
      IByteBuffer bad = Prefix(good, good.Size());
      SetWord(bad, pos, w);
      const int r = b->LoadState(&bad, 0);
      ASSERT_TRUE(r == -1 || (r >= 0 && r <= bad.Size())) << pos << " " << w << " -> " << r;
    }
  }
  b->mHoldHandler = false;
}

// Hostile chunks made from a real one (cuts, byte flips, huge and negative counts, values that
// are no number or out of range, bad tags and versions): each is restored whole, up to where
// its buffer ends inside the lists, or without its history, or changes nothing; and what is
// restored holds only valid records.
TEST_F(StateChunkTest, HostileChunksAreRestoredAsReadOrChangeNothing) {
  auto a = NewMeter();
  // Settings whose change restarts nothing, so that the lists show only the reader's work.
  for (const ParamValue& p : {ParamValue{kUnitMode, 1}, ParamValue{kRefOffset, -23.0},
                              ParamValue{kIL_Max_Level, -20.5}, ParamValue{kColor_Text_ILc, 0x123456}})
    SetParam(*a, p.idx, p.value);
  FillRunning(*a, 4, 1);
  FillStored(*a, 5, 20);
  IByteBuffer good;
  ASSERT_TRUE(a->SaveState(&good));
  const int P = static_cast<int>(Word(good, 12));
  const int end = good.Size();
  const int rec0 = 32 + P;             // first running-history record
  const int count2 = rec0 + 4 * kRec;  // count of the stored copy

  std::vector<std::pair<std::string, IByteBuffer>> chunks;
  auto add = [&](std::string what, IByteBuffer c) { chunks.emplace_back(std::move(what), std::move(c)); };
  for (int n : {0, 3, 4, 7, 8, 11, 12, 15, 16, 19, 20, 16 + P - 1})
    add("cut at " + std::to_string(n), Prefix(good, n));
  for (int n = 16 + P; n <= rec0 + 2 * kRec + 8; ++n)
    if (n < rec0 + 8 || n % 4 == 0 || (n - rec0) % kRec < 2)
      add("cut at " + std::to_string(n), Prefix(good, n));
  for (int n = count2 - 4; n <= end; n += n < count2 + 8 || n > end - 12 ? 1 : 53)
    add("cut at " + std::to_string(n), Prefix(good, n));
  for (int pos = 16 + P; pos < rec0 + kRec; ++pos) {
    IByteBuffer c = Prefix(good, end);
    c.Data()[pos] ^= 0xFF;
    add("flip at " + std::to_string(pos), std::move(c));
  }
  for (int pos : {0, 5, 9, 13, 17, 40, P / 2, P + 10, count2, count2 + 3, end - 8, end - 4}) {
    IByteBuffer c = Prefix(good, end);
    c.Data()[pos] ^= 0x5A;
    add("flip at " + std::to_string(pos), std::move(c));
  }
  const std::uint64_t badDoubles[] = {0x7FF8000000000000ull, 0x7FF0000000000000ull,
                                      0xFFF0000000000000ull, 0x7FEFFFFFFFFFFFFFull};
  for (int field = 0; field < 17; ++field) {
    for (std::uint64_t bits : badDoubles) {
      IByteBuffer c = Prefix(good, end);
      const int at = rec0 + kRec + 8 + 8 * field;
      SetWord(c, at, static_cast<std::uint32_t>(bits));
      SetWord(c, at + 4, static_cast<std::uint32_t>(bits >> 32));
      add("double " + std::to_string(field), std::move(c));
    }
  }
  for (int field = 0; field < 11; ++field) {
    for (std::uint32_t w : {0x80000000u, 0xFFFFFFFFu, 100000u}) {
      IByteBuffer c = Prefix(good, end);
      SetWord(c, count2 + 4 + 144 + 4 * field, w);
      add("int " + std::to_string(field), std::move(c));
    }
  }
  for (int pos : {16 + P, 20 + P, 24 + P, 28 + P, count2, end - 8})
    for (std::uint32_t w : {0u, 1u, 3u, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 864001u}) {
      IByteBuffer c = Prefix(good, end);
      SetWord(c, pos, w);
      add("word " + std::to_string(pos) + "=" + std::to_string(w), std::move(c));
    }

  auto b = NewMeter();
  FillRunning(*b, 4, 700);
  FillStored(*b, 6, 800);
  IByteBuffer baseline;
  ASSERT_TRUE(b->SaveState(&baseline));
  auto values = [](const Korvanelle& k) {
    std::vector<double> v;
    for (int i = 0; i < kNumParams; ++i) v.push_back(k.GetParam(i)->mValue);
    return v;
  };
  const std::vector<double> before = values(*b);
  for (const auto& [what, chunk] : chunks) {
    SCOPED_TRACE(what);
    IByteBuffer c = Prefix(chunk, chunk.Size());
    const int r = b->LoadState(&c, 0);
    ASSERT_TRUE(r == -1 || (r >= 0 && r <= c.Size())) << r;
    for (const HistoryList* list : {&b->GetMeter().History(), &b->GetMeter().StoredHistory()})
      for (int i = 0; i < list->Count(); ++i)
        ASSERT_EQ(HistoryRecordFault(*list->At(i)), nullptr) << i;
    const bool listsBefore = Holds(b->GetMeter().History(), 4, 700) && Holds(b->GetMeter().StoredHistory(), 6, 800);
    // As read: every record as the chunk holds it (a flipped byte may give another valid
    // value), all that its count claims, or as many as lie in a buffer that ends inside them.
    bool cut = false;
    auto asInChunk = [&c, &cut](const HistoryList& list, int first, int claimed) {
      const int there = first > c.Size() ? 0 : std::min(claimed, (c.Size() - first) / kRec);
      cut = cut || there < claimed;
      if (list.Count() != there) return false;
      for (int i = 0; i < there; ++i) {
        HistoryRecord r;
        DecodeHistoryRecord(c.Data() + first + i * kRec, &r);
        if (!(r == *list.At(i))) return false;
      }
      return true;
    };
    // The counts as the chunk gives them (a count changed to another valid layout is read so);
    // a stored copy the buffer ends before is empty.
    std::int32_t n1 = -1, n2 = -1;
    const bool n1There = c.Get(&n1, rec0 - 4) > 0;
    const bool runningAsRead =
        n1There && n1 >= 0 && n1 <= 100 && asInChunk(b->GetMeter().History(), rec0, n1);
    const bool n2There = runningAsRead && !cut && c.Get(&n2, rec0 + n1 * kRec) > 0;
    const bool listsAsRead =
        (!n1There && b->GetMeter().History().Count() == 0 &&
         b->GetMeter().StoredHistory().Count() == 0) ||
        (runningAsRead &&
         (n2There ? asInChunk(b->GetMeter().StoredHistory(), rec0 + n1 * kRec + 4, n2)
                  : b->GetMeter().StoredHistory().Count() == 0));
    cut = cut || !n1There || (runningAsRead && !n2There);
    EXPECT_TRUE(listsBefore || listsAsRead)
        << what << ": " << b->GetMeter().History().Count() << "/"
        << b->GetMeter().StoredHistory().Count() << " r " << r;
    // Lists short of their counts come only from a cut, or from a stored count raised past the
    // records before the end tag, each accepted with -1 and a note that says what was restored.
    if (!listsBefore && cut) {
      EXPECT_EQ(r, -1);
      EXPECT_TRUE(b->LastRestore().accepted);
      const std::string& note = b->LastRestore().note;
      EXPECT_TRUE(note.rfind("the state ends inside its history: ", 0) == 0 ||
                  note.rfind("history restored with a damaged count: ", 0) == 0)
          << note;
    }
    if (!b->LastRestore().accepted) {
      EXPECT_EQ(values(*b), before);
      EXPECT_TRUE(listsBefore);
    }
    if (!listsBefore || values(*b) != before) {
      ASSERT_EQ(b->LoadState(&baseline, 0), baseline.Size());
      ASSERT_EQ(values(*b), before);
    }
  }
}

// The one-line note on an accepted chunk's history that was not restored, or restored up to a
// cut, from the same reader the plug-in uses, and the plug-in's own.
TEST_F(StateChunkTest, AnAcceptedChunkSaysWhyItsHistoryWasNotRestored) {
  auto a = NewMeter();
  FillRunning(*a, 4, 1);
  FillStored(*a, 4, 20);
  IByteBuffer good;
  ASSERT_TRUE(a->SaveState(&good));
  const int P = static_cast<int>(Word(good, 12));
  struct Case {
    const char* what;
    void (*damage)(IByteBuffer& c, int P);
    HistoryRestore history;
    const char* line;  // "" when restored or refused
  };
  const Case cases[] = {
      {"whole", [](IByteBuffer&, int) {}, HistoryRestore::kRestored, ""},
      {"no history tag", [](IByteBuffer& c, int P) { c.Resize(16 + P); },
       HistoryRestore::kNoSection, "history not restored: the state holds no history section"},
      {"preset chunk",
       [](IByteBuffer& c, int P) {
         c.Resize(24 + P);
         SetWord(c, 20 + P, 0);
       },
       HistoryRestore::kEmptySection,
       "history not restored: the state's history section is empty (a preset)"},
      {"version 3", [](IByteBuffer& c, int P) { SetWord(c, 24 + P, 3); },
       HistoryRestore::kOtherVersion,
       "history not restored: its version is 3, this meter reads version 2"},
      {"negative count", [](IByteBuffer& c, int P) { SetWord(c, 28 + P, 0xFFFFFFFFu); },
       HistoryRestore::kBadCount,
       "history not restored: the running history claims -1 records (at most 864000)"},
      {"NaN in the stored copy",
       [](IByteBuffer& c, int P) { SetWord(c, 36 + P + 5 * kRec + 12, 0x7FF80000u); },
       HistoryRestore::kBadRecord,
       "history not restored: record 2 of the stored history has integrated outside its range"},
      {"cut in the first record", [](IByteBuffer& c, int P) { c.Resize(40 + P); },
       HistoryRestore::kCutInLists,
       "the state ends inside its history: the settings, 0 of 4 records of the running history "
       "and no records of the stored history restored"},
      {"cut in the history length", [](IByteBuffer& c, int P) { c.Resize(22 + P); },
       HistoryRestore::kLengthCut,
       "history not restored: the state ends inside its history section's length word"},
      {"cut in the history version", [](IByteBuffer& c, int P) { c.Resize(26 + P); },
       HistoryRestore::kCutInLists,
       "the state ends inside its history: the settings, no records of the running history and "
       "no records of the stored history restored"},
      {"stored count raised", [](IByteBuffer& c, int P) { SetWord(c, 32 + P + 4 * kRec, 9); },
       HistoryRestore::kCountRaised,
       "history restored with a damaged count: its stored count says 9, the section holds 4 "
       "records"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IByteBuffer chunk = Prefix(good, good.Size());
    c.damage(chunk, P);
    HistoryList h, s;
    const StateChunkRead read = ReadSavedStateChunk(chunk.Data(), chunk.Size(), &h, &s);
    EXPECT_EQ(read.history, c.history);
    EXPECT_EQ(DescribeHistoryRestore(read), c.line);
    // The tool's reader and the plug-in agree on the result and the note.
    auto b = NewMeter();
    EXPECT_EQ(b->LoadState(&chunk, 0), read.result);
    EXPECT_EQ(b->LastRestore().note, c.line);
  }
}

// ---- Preset makers ----

TEST_F(StateChunkTest, PresetChunkHasAnEmptyHistorySection) {
  auto k = NewMeter();
  // Preset 0 was made at construction by the maker of the current values.
  ASSERT_GE(k->NPresets(), 1);
  const IByteBuffer& first = k->GetPreset(0)->mChunk;
  ASSERT_GE(first.Size(), 24);
  EXPECT_EQ(Word(first, 0), kHeader);
  EXPECT_EQ(Word(first, 4), 1u);
  EXPECT_EQ(Word(first, 8), kParams);
  const int P0 = static_cast<int>(Word(first, 12));
  EXPECT_EQ(first.Size(), 24 + P0);
  EXPECT_EQ(Word(first, 16 + P0), kHistory);
  EXPECT_EQ(Word(first, 20 + P0), 0u);

  ASSERT_TRUE(k->AddPresetFromNamedParams("Added", {}));
  const IPreset& added = *k->GetPreset(k->NPresets() - 1);
  EXPECT_TRUE(added.mInitialized);
  EXPECT_TRUE(added.mAdded);
  EXPECT_EQ(added.mName, "Added");
  const int P = static_cast<int>(Word(added.mChunk, 12));
  EXPECT_EQ(added.mChunk.Size(), 24 + P);
  // The XML text's preset element carries the record's name.
  const std::string text(reinterpret_cast<const char*>(added.mChunk.Data()) + 20,
                         static_cast<std::size_t>(P - 4));
  EXPECT_NE(text.find("<Preset name=\"Added\">"), std::string::npos);
}

TEST_F(StateChunkTest, PresetParamsOnlyChangesOnlyPresetParameters) {
  auto a = NewMeter();
  // Every parameter away from its value: the maximum, or the minimum where that is the value.
  for (int i = 0; i < kNumParams; ++i) {
    IParam* p = a->GetParam(i);
    p->mValue = p->mValue == p->mMax ? p->mMin : p->mMax;
  }
  ASSERT_TRUE(a->AddPresetFromNamedParams("All changed", {}));
  IByteBuffer chunk = Prefix(a->GetPreset(a->NPresets() - 1)->mChunk,
                             a->GetPreset(a->NPresets() - 1)->mChunk.Size());

  auto b = NewMeter();
  FillRunning(*b, 4, 1);
  FillStored(*b, 5, 30);
  std::vector<double> before(kNumParams);
  for (int i = 0; i < kNumParams; ++i) before[i] = b->GetParam(i)->mValue;
  EXPECT_EQ(b->UnserializeStateFlag(&chunk, 0, true), chunk.Size());
  int changed = 0;
  for (int i = 0; i < kNumParams; ++i) {
    const IParam& p = *b->GetParam(i);
    if (p.mInPreset) {
      EXPECT_EQ(p.mValue, a->GetParam(i)->mValue) << i;
      changed += p.mValue != before[i] ? 1 : 0;
    } else {
      EXPECT_EQ(p.mValue, before[i]) << i;
    }
  }
  EXPECT_GT(changed, 100);
  // The preset chunk carries no history and neither channel configuration nor timer mode is a
  // preset parameter: both histories stay as they were.
  EXPECT_TRUE(Holds(b->GetMeter().History(), 4, 1));
  EXPECT_TRUE(Holds(b->GetMeter().StoredHistory(), 5, 30));
}

TEST_F(StateChunkTest, ApplyingAMadePresetRestoresParametersAndKeepsHistories) {
  auto k = NewMeter();
  ApplyChanged(*k);
  ASSERT_TRUE(k->AddPresetFromNamedParams("Now", {}));
  const int idx = k->NPresets() - 1;
  // Other values, and a history, before the preset is applied.
  SetParam(*k, kRefOffset, -10.0);
  SetParam(*k, kGUIScale, 2);
  SetParam(*k, kIL_Max_Level, -30.0);
  FillRunning(*k, 6, 1);
  FillStored(*k, 4, 40);
  ASSERT_TRUE(k->ApplyPreset(idx, false));
  EXPECT_EQ(k->mCurrentPresetIdx, idx);
  for (const ParamValue& p : kChanged) EXPECT_EQ(k->GetParam(p.idx)->mValue, p.value) << p.idx;
  EXPECT_EQ(k->Controller().Setting(kRefOffset), -23.0);
  EXPECT_TRUE(Holds(k->GetMeter().History(), 6, 1));  // no setting that restarts the measurement changed
  EXPECT_TRUE(Holds(k->GetMeter().StoredHistory(), 4, 40));
  // With only the preset parameters: kGUIScale is not one of them and stays.
  SetParam(*k, kRefOffset, -10.0);
  SetParam(*k, kGUIScale, 2);
  ASSERT_FALSE(k->GetParam(kGUIScale)->mInPreset);
  ASSERT_TRUE(k->ApplyPreset(idx, true));
  EXPECT_EQ(k->GetParam(kRefOffset)->mValue, -23.0);
  EXPECT_EQ(k->GetParam(kGUIScale)->mValue, 2);
  EXPECT_TRUE(Holds(k->GetMeter().StoredHistory(), 4, 40));
}

TEST_F(StateChunkTest, NamedPairsTakeKindsUnsetMarkerAndLaterPairs) {
  auto k = NewMeter();
  SetParam(*k, kRefOffset, -7.0);
  SetParam(*k, kPreGain, 1.5);
  const IParamValue pairs[] = {
      {kUnitMode, 2},                        // enum: a whole number
      {kLMChannelCalcMode, 1.9},             // enum: the fraction is dropped
      {kIL_Max_Level, -21.5},                // double
      {kPreGain, IPlugBase::kUnsetParamValue},  // the unset marker: the current value
      {kGate_mode, 1},
      {kGate_mode, 3},                       // the later pair wins
  };
  ASSERT_TRUE(k->AddPresetFromNamedParams("Pairs", pairs));
  const int idx = k->NPresets() - 1;
  SetParam(*k, kRefOffset, 0.0);
  SetParam(*k, kPreGain, 0.0);
  ASSERT_TRUE(k->ApplyPreset(idx, false));
  EXPECT_EQ(k->GetParam(kUnitMode)->mValue, 2);
  EXPECT_EQ(k->GetParam(kLMChannelCalcMode)->mValue, 1);
  EXPECT_EQ(k->GetParam(kIL_Max_Level)->mValue, -21.5);
  EXPECT_EQ(k->GetParam(kPreGain)->mValue, 1.5);
  EXPECT_EQ(k->GetParam(kGate_mode)->mValue, 3);
  EXPECT_EQ(k->GetParam(kRefOffset)->mValue, -7.0);  // not given: the value when made
  // A pair naming no parameter makes no record.
  const int n = k->NPresets();
  const IParamValue bad[] = {{kNumParams, 1.0}};
  EXPECT_FALSE(k->AddPresetFromNamedParams("Bad", bad));
  EXPECT_EQ(k->NPresets(), n);
}

TEST_F(StateChunkTest, MakersFillTheRecordTheyAreGiven) {
  auto k = NewMeter();
  ApplyChanged(*k);
  const int n = k->NPresets();
  const IParamValue pairs[] = {{kIL_Max_Level, -19.0}};
  // No empty record: these makers do nothing.
  EXPECT_FALSE(k->MakePresetFromNamedParams("x", pairs));
  EXPECT_FALSE(k->MakeDefaultPreset("x"));
  std::vector<double> values(kNumParams);
  for (int i = 0; i < kNumParams; ++i) values[i] = k->GetParam(i)->mValue;
  EXPECT_FALSE(k->MakePreset("x", values));
  EXPECT_FALSE(k->SetPresetFromNamedParams(-1, "x", pairs));
  EXPECT_FALSE(k->SetPresetFromNamedParams(n, "x", pairs));
  EXPECT_FALSE(k->FillPresetFromNamedParams(nullptr, "x", pairs));
  EXPECT_FALSE(k->MakeDefaultPresetInto(nullptr, "x"));
  EXPECT_EQ(k->NPresets(), n);

  // An existing record's chunk is replaced, so the new values are what is applied.
  ASSERT_TRUE(k->SetPresetFromNamedParams(0, "Replaced", pairs));
  const IPreset& p0 = *k->GetPreset(0);
  EXPECT_EQ(p0.mName, "Replaced");
  EXPECT_EQ(p0.mChunk.Size(), 24 + static_cast<int>(Word(p0.mChunk, 12)));
  SetParam(*k, kIL_Max_Level, -30.0);
  ASSERT_TRUE(k->ApplyPreset(0, false));
  EXPECT_EQ(k->GetParam(kIL_Max_Level)->mValue, -19.0);

  // An empty record is filled by the first-empty makers.
  k->mPresets.push_back(std::make_unique<IPreset>());
  values[kIL_Max_Level] = -18.0;
  ASSERT_TRUE(k->MakePreset("Given", values));
  EXPECT_TRUE(k->GetPreset(n)->mInitialized);
  EXPECT_EQ(k->GetPreset(n)->mName, "Given");
  SetParam(*k, kIL_Max_Level, -30.0);
  ASSERT_TRUE(k->ApplyPreset(n, false));
  EXPECT_EQ(k->GetParam(kIL_Max_Level)->mValue, -18.0);

  // A record outside the list.
  IPreset loose;
  ASSERT_TRUE(k->FillPresetFromNamedParams(&loose, "Loose", pairs));
  EXPECT_TRUE(loose.mInitialized);
  EXPECT_EQ(Word(loose.mChunk, 0), kHeader);
}

TEST_F(StateChunkTest, DefaultPresetHoldsDefaultsWhateverTheValues) {
  auto k = NewMeter();
  // The factory default record made at construction.
  EXPECT_EQ(k->mFactoryDefaultPreset.mName, "Factory Default");
  EXPECT_TRUE(k->mFactoryDefaultPreset.mInitialized);

  ApplyChanged(*k);
  IPreset record;
  ASSERT_TRUE(k->MakeDefaultPresetInto(&record, "Defaults"));
  EXPECT_EQ(record.mName, "Defaults");
  FillStored(*k, 4, 1);
  EXPECT_EQ(k->LoadState(&record.mChunk, 0), record.mChunk.Size());
  for (int i = 0; i < kNumParams; ++i)
    EXPECT_EQ(k->GetParam(i)->mValue, k->GetParam(i)->mDefault) << i;
  EXPECT_TRUE(Holds(k->GetMeter().StoredHistory(), 4, 1));
  // The same through the record made at construction.
  ApplyChanged(*k);
  EXPECT_EQ(k->LoadState(&k->mFactoryDefaultPreset.mChunk, 0), k->mFactoryDefaultPreset.mChunk.Size());
  EXPECT_EQ(k->GetParam(kRefOffset)->mValue, k->GetParam(kRefOffset)->mDefault);
}

TEST_F(StateChunkTest, PresetFileImportsIntoARecord) {
  auto a = NewMeter();
  ApplyChanged(*a);
  std::string folder = a->mProductFolder;
  std::string name = "From file " + std::to_string(getpid());
  const std::string file = "import-" + std::to_string(getpid());
  ASSERT_TRUE(a->SavePresetFile("Brindlecor", "Korvanelle", "9.9.9", &folder, file, ".kvp",
                                &name, false, false, ""));

  auto b = NewMeter();
  IPreset record;
  EXPECT_FALSE(b->LoadPresetFileToPreset("Other", "Korvanelle", "", &record, a->mProductFolder,
                                         file, ".kvp", false));
  EXPECT_FALSE(record.mInitialized);
  ASSERT_TRUE(b->LoadPresetFileToPreset("Brindlecor", "Korvanelle", "", &record,
                                        a->mProductFolder, file, ".kvp", true));
  EXPECT_EQ(record.mName, name);
  const int P = static_cast<int>(Word(record.mChunk, 12));
  EXPECT_EQ(record.mChunk.Size(), 24 + P);
  // The file's values for the preset parameters; kGUIScale, not one of them, keeps its default.
  EXPECT_EQ(b->LoadState(&record.mChunk, 0), record.mChunk.Size());
  EXPECT_EQ(b->GetParam(kRefOffset)->mValue, -23.0);
  EXPECT_EQ(b->GetParam(kIL_Max_Level)->mValue, -20.5);
  EXPECT_EQ(b->GetParam(kGUIScale)->mValue, b->GetParam(kGUIScale)->mDefault);
  std::remove((a->mProductFolder + file + ".kvp").c_str());
}
