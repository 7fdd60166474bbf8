// The history graph's drawing pass on known histories: the distribution bins, records with any
// stored values, the surfaces kept from frame to frame and the summary kept up to date by the
// records appended since; the segments beside a gap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "controls/graph/IGraphControl.h"
#include "history/HistoryList.h"
#include "tests/support/ControlsTestPlug.h"
#include "tests/support/ReferencePicture.h"

namespace {

HistoryRecord At(int tenth, double shortTerm) {
  HistoryRecord r;
  r.timerSeconds = tenth / 10;
  r.timerMinutes = tenth / 600;
  r.timerSeconds %= 60;
  r.timerTenths = tenth % 10;
  r.shortTerm = r.momentary = r.integrated = r.integratedLevelGated = shortTerm;
  r.rangeLow = shortTerm - 3.0;
  r.rangeHigh = shortTerm + 3.0;
  return r;
}

struct DrawFixture {
  DrawFixture() : f(900, 460) {
    graph = f.Add(new IGraphControl(f.plug, IRECT(360, 94, 792, 422), 226, 1.0, 0, &history,
                                    &memory, &f.plug->mPlugLock));
    graph->SetScale(0.0, 0.0, -60.0, -23.0, 12.0, 12.0, 0);
    graph->SetTimeScale(2);  // 30 s, one record a segment
    for (const GraphCurve c : {GraphCurve::kSL, GraphCurve::kML, GraphCurve::kIL, GraphCurve::kLRA,
                               GraphCurve::kPLR, GraphCurve::kPSR, GraphCurve::kAlertLM,
                               GraphCurve::kAlertPeak, GraphCurve::kAlertRange, GraphCurve::kMemory,
                               GraphCurve::kDialogPresence, GraphCurve::kLoudnessTarget})
      graph->ShowCurve(c, 1);
  }
  ControlsFixture f;
  HistoryList history{10000};
  HistoryList memory{10000};
  IGraphControl* graph;
};

}  // namespace

TEST(GraphDrawTest, DistributionBinsCountTheViewWindowRounded) {
  struct Case {
    const char* what;
    int mode;
    double value;  // every record's loudness, range edges at -3 / +3 around it
    int bin;       // the bin all of them fall in (-1: none)
    int perRecord;
  };
  // clang-format off
  for (const Case c : {
           Case{"SL half-way counts up",    2, -60.0 + 2.5, 3, 1},
           Case{"SL just below half-way",   2, -60.0 + 2.4, 2, 1},
           Case{"IL",                       1, -23.0, 37, 1},
           Case{"below the scale",          2, -80.0, -1, 0},
           Case{"above the scale",          3, 5.0, -1, 0},
           Case{"not a number",             2, std::nan(""), -1, 0},
       }) {
    // clang-format on
    DrawFixture d;
    for (int i = 0; i < 400; ++i) d.history.Append(At(i, c.value));
    d.graph->SetDistributionMode(c.mode);
    ASSERT_EQ(d.graph->Distribution().BinCount(), 60);
    d.graph->Draw(d.f.graphics);
    int total = 0;
    for (int b = 0; b < d.graph->Distribution().BinCount(); ++b) total += d.graph->Distribution().Bin(b);
    // 300 records in the window (100 .. 399), one sample each at step 1.
    EXPECT_EQ(total, 300 * c.perRecord) << c.what;
    if (c.bin >= 0) {
      EXPECT_EQ(d.graph->Distribution().Bin(c.bin), 300) << c.what;
    }
  }
  // LRA counts both edges: 6 dB apart here, two bins; the same bin gains 2 per record.
  DrawFixture d;
  HistoryRecord r = At(0, -30.0);
  r.rangeLow = -40.2;
  r.rangeHigh = -39.9;
  for (int i = 0; i < 400; ++i) {
    HistoryRecord x = At(i, -30.0);
    x.rangeLow = r.rangeLow;
    x.rangeHigh = r.rangeHigh;
    d.history.Append(x);
  }
  d.graph->SetDistributionMode(4);
  d.graph->Draw(d.f.graphics);
  EXPECT_EQ(d.graph->Distribution().Bin(20), 600);
}

TEST(GraphDrawTest, RecordsWithAnyStoredValuesDrawWithoutFault) {
  // Restored records can carry anything: unknown gate and peak modes, levels that are no
  // number or infinite, times far off and out of order, flags of any byte value.
  DrawFixture d;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (int i = 0; i < 700; ++i) {
    HistoryRecord r = At(i, -20.0 + (i % 7));
    if (i % 5 == 0) r.shortTerm = nan;
    if (i % 11 == 0) r.momentary = -inf;
    if (i % 13 == 0) r.plr = inf;
    if (i % 17 == 0) r.rangeHigh = nan;
    r.gateMode = i % 3 == 0 ? 99 : -7;
    r.peakMode = i % 4 == 0 ? 12345 : -1;
    r.dialogPresent = 77;
    for (uint8_t& f : r.alertFlags) f = 0xFF;
    r.marked = 200;
    d.history.Append(r);
    HistoryRecord m = r;
    m.timerHours = i % 9 == 0 ? 2147483647 : -2147483647;
    m.integrated = inf;
    d.memory.Append(m);
  }
  for (int mode = 0; mode <= 7; ++mode) {
    d.graph->SetDistributionMode(mode);
    IMouseMod mod;
    d.graph->HandleMouseUp(600, 200, &mod);  // the readout box at (600, 200)
    EXPECT_TRUE(d.graph->Draw(d.f.graphics)) << mode;
  }
  // A record later than the newest one shown ends the pass with false.
  HistoryRecord late = At(100000, -20.0);
  d.history.Append(late);
  d.history.Append(At(650, -20.0));
  EXPECT_FALSE(d.graph->Draw(d.f.graphics));
  // A scale that rounds to no height draws without dividing by it.
  d.graph->SetScale(0.0, -10.0, -10.3, -23.0, 0.0, -5.0, 0);
  EXPECT_EQ(d.graph->Settings().Scale().Range(), 0.0);
  for (int mode : {0, 1, 2, 3, 9}) {
    d.graph->SetScale(0.0, -10.0, -10.3, -23.0, 0.0, -5.0, mode);
    d.graph->Draw(d.f.graphics);
  }
}

TEST(GraphDrawTest, NonFiniteLevelsLeaveAGapInTheCurve) {
  // A run of short-term levels that are no number in the middle of the plot: the plot's
  // columns there show no curve stroke, while both sides do.
  DrawFixture d;
  for (const GraphCurve c : {GraphCurve::kML, GraphCurve::kLRA, GraphCurve::kIL, GraphCurve::kMemory,
                             GraphCurve::kPLR, GraphCurve::kPSR, GraphCurve::kDialogPresence,
                             GraphCurve::kLoudnessTarget, GraphCurve::kAlertLM,
                             GraphCurve::kAlertPeak, GraphCurve::kAlertRange})
    d.graph->ShowCurve(c, 0);
  auto paint = [&](bool gap) {
    d.history.Clear();
    for (int i = 0; i < 300; ++i)
      d.history.Append(At(i, gap && i >= 100 && i < 200 ? std::nan("") : -30.0));
    d.f.PaintAll();
  };
  const IRECT middle(360 + 430 * 130 / 300, 94, 360 + 430 * 170 / 300, 402);
  const IRECT left(360 + 430 * 30 / 300, 94, 360 + 430 * 70 / 300, 402);
  paint(false);
  const kvimg::Bitmap* b = d.f.graphics->GetDrawBitmap();
  std::vector<kvimg::Pixel> full;
  for (int y = 0; y < b->Height(); ++y)
    for (int x = 0; x < b->Width(); ++x) full.push_back(b->At(x, y));
  paint(true);
  auto changed = [&](const IRECT& r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        n += b->At(x, y) != full[static_cast<std::size_t>(y * b->Width() + x)];
    return n;
  };
  // The stroke and the area go in the gap; left of it the curve is as it was.
  EXPECT_GT(changed(middle), 40 * 100);
  EXPECT_EQ(changed(left), 0);
}

TEST(GraphDrawTest, ASegmentBesideAGapTakesTheLevelNextToIt) {
  // A flat SL, ML and memory curve, each with one record that is no number: the segments beside
  // each gap take the level of the record next to the gap for their missing neighbour, so
  // between their ends they draw the pixels of the curves without the gap.
  DrawFixture d;
  for (const GraphCurve c : {GraphCurve::kLRA, GraphCurve::kIL, GraphCurve::kPLR, GraphCurve::kPSR,
                             GraphCurve::kDialogPresence, GraphCurve::kLoudnessTarget,
                             GraphCurve::kAlertLM, GraphCurve::kAlertPeak, GraphCurve::kAlertRange})
    d.graph->ShowCurve(c, 0);
  d.graph->SetTimeScale(0);  // 100 records across the plot, several pixels each
  const int kSL = 120, kML = 130, kMemory = 140;
  auto paint = [&](bool gaps) {
    d.history.Clear();
    d.memory.Clear();
    for (int i = 0; i < 150; ++i) {
      HistoryRecord r = At(i, gaps && i == kSL ? std::nan("") : -30.0);
      r.momentary = gaps && i == kML ? std::nan("") : -40.0;
      d.history.Append(r);
      HistoryRecord m = At(i, gaps && i == kMemory ? std::nan("") : -50.0);
      d.memory.Append(m);
    }
    d.f.PaintAll();
    const kvimg::Bitmap* b = d.f.graphics->GetDrawBitmap();
    std::vector<kvimg::Pixel> picture;
    for (int y = 0; y < b->Height(); ++y)
      for (int x = 0; x < b->Width(); ++x) picture.push_back(b->At(x, y));
    return picture;
  };
  const std::vector<kvimg::Pixel> flat = paint(false), gaps = paint(true);
  const int width = d.f.graphics->GetDrawBitmap()->Width();
  const IRECT& plot = d.graph->Layout().Plot();
  auto xOf = [&](int record) { return plot.right - plot.W() * (149 - record) / 100; };
  for (const int gap : {kSL, kML, kMemory}) {
    // The columns strictly between the ends of the segment before the gap and of the one after.
    for (const int from : {gap - 2, gap + 1}) {
      const int left = xOf(from) + 1, right = xOf(from + 1) - 1;
      ASSERT_LT(left, right);
      int differ = 0;
      for (int y = plot.top; y < plot.bottom; ++y)
        for (int x = left; x < right; ++x) {
          const std::size_t at = static_cast<std::size_t>(y * width + x);
          differ += flat[at] != gaps[at];
        }
      EXPECT_EQ(differ, 0) << "record " << gap << ", segment from " << from;
    }
  }
}

TEST(GraphDrawTest, SurfacesAreKeptAcrossFramesAndRemadeOnResize) {
  DrawFixture d;
  for (int i = 0; i < 600; ++i) d.history.Append(At(i, -25.0));
  d.graph->SetDistributionMode(2);
  d.graph->Draw(d.f.graphics);
  const int made = d.graph->Surfaces().Made();
  EXPECT_EQ(made, GraphSurfaces::kNumSlots);
  for (int frame = 0; frame < 5; ++frame) {
    d.history.Append(At(600 + frame, -20.0));
    d.graph->Draw(d.f.graphics);
  }
  EXPECT_EQ(d.graph->Surfaces().Made(), made);
  d.graph->Rescale(0.5, 0.5);
  d.graph->Draw(d.f.graphics);
  EXPECT_EQ(d.graph->Surfaces().Made(), 2 * made);
}

TEST(GraphDrawTest, EachLayersInkHoldsEveryPixelTheLayerInks) {
  // A layer is composited and put into the editor only where its ink says it may have inked:
  // over loudness that wanders and leaps, with gaps, at one and three times the size and at
  // several time scales, every pixel a curve layer inked lies in its ink; and with a record a
  // segment, the ink of the main stroke leaves most of its surface out.
  constexpr GraphSurfaces::Slot kCurveSlots[] = {
      GraphSurfaces::kSecondCurve,  GraphSurfaces::kSecondCurveLow, GraphSurfaces::kMemoryCurve,
      GraphSurfaces::kMainArea,     GraphSurfaces::kMainAreaLow,    GraphSurfaces::kMainStroke,
      GraphSurfaces::kMainStrokeLow};
  for (const double scale : {1.0, 3.0}) {
    DrawFixture d;
    d.graph->Rescale(scale, scale);
    unsigned seed = 12345;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8 & 0xFFFF; };
    double level = -25.0;
    for (int i = 0; i < 6000; ++i) {
      // Mostly small steps, now and then a leap across the scale or past its ends.
      level += (static_cast<double>(next()) / 0xFFFF - 0.5) * 4.0;
      if (next() % 997 == 0) level = -75.0 + 85.0 * next() / 0xFFFF;
      level = std::clamp(level, -80.0, 10.0);
      HistoryRecord r = At(i, level);
      r.momentary = level + (static_cast<double>(next()) / 0xFFFF - 0.5) * 12.0;
      if (next() % 301 == 0) r.shortTerm = r.momentary = std::nan("");
      d.history.Append(r);
      HistoryRecord m = r;
      m.shortTerm -= 8.0;
      d.memory.Append(m);
    }
    for (const int timescale : {2, 4, 9}) {
      d.graph->SetTimeScale(timescale);
      d.graph->Draw(d.f.graphics);
      const GraphSurfaces& surfaces = d.graph->Surfaces();
      for (const GraphSurfaces::Slot slot : kCurveSlots) {
        const GraphInk& ink = surfaces.Ink(slot);
        int inked = 0, outside = 0;
        long covered = 0, rows = 0;
        for (int y = 0; y < 4000; ++y) {
          const auto* row = reinterpret_cast<const std::uint32_t*>(surfaces.RowPixels(slot, y));
          if (!row) continue;
          ++rows;
          for (int x = 0; x < ink.Width(); ++x) {
            const bool in = ink.Strip(x / GraphInk::kStripColumns).Holds(y);
            covered += in;
            if (row[x] == 0) continue;
            ++inked;
            outside += !in;
          }
        }
        const std::string what = "scale " + std::to_string(scale) + ", time scale " +
                                 std::to_string(timescale) + ", slot " + std::to_string(slot);
        EXPECT_GT(inked, 0) << what;
        EXPECT_EQ(outside, 0) << what;
        if (timescale == 2 &&
            (slot == GraphSurfaces::kMainStroke || slot == GraphSurfaces::kMainStrokeLow)) {
          EXPECT_LT(covered, rows * ink.Width() / 2) << what;
        }
      }
    }
  }
}

TEST(GraphDrawTest, SummaryGrowsByTheAppendedRecordsOnly) {
  DrawFixture d;
  for (int i = 0; i < 5000; ++i) d.history.Append(At(i, -25.0));
  d.graph->Draw(d.f.graphics);
  EXPECT_EQ(d.graph->Summary().Summed(), 5000);
  for (int i = 0; i < 3; ++i) d.history.Append(At(5000 + i, -25.0));
  d.graph->Draw(d.f.graphics);
  EXPECT_EQ(d.graph->Summary().Summed(), 5003);
  // A marker set on a record already summed up is seen: the list's revision changed.
  d.history.RecordToChange(d.history.Count() - 1)->marked = 1;
  d.graph->Draw(d.f.graphics);
  EXPECT_TRUE(d.graph->Summary().At(5002)->bits & RecordSummary::kMarked);
  d.history.Clear();
  d.graph->Draw(d.f.graphics);
  EXPECT_EQ(d.graph->Summary().Count(), 0);
}

namespace {

// The back buffer's pixels.
std::vector<kvimg::Pixel> Pixels(const ControlsFixture& f) {
  const kvimg::Bitmap* b = f.graphics->GetDrawBitmap();
  std::vector<kvimg::Pixel> all;
  for (int y = 0; y < b->Height(); ++y)
    for (int x = 0; x < b->Width(); ++x) all.push_back(b->At(x, y));
  return all;
}

// A history whose flags change in runs of every length, with both peak modes, sparse markers,
// a few records out of time order and a shorter memory of its own flags.
void FillTricky(HistoryList& history, HistoryList& memory, int count) {
  for (int i = 0; i < count; ++i) {
    HistoryRecord r = At(i, -30.0 + 10.0 * std::sin(i / 97.0) + 4.0 * std::sin(i * 1.7));
    if (i % 1000 == 500) r = At(i - 400, -20.0);  // earlier than its neighbours
    r.peakMode = (i / 300) % 3 == 2 ? 0 : 1;
    r.alertFlags[5] = (i / 7) % 5 == 0;     // SL Max in runs of 7
    r.alertFlags[4] = (i / 300) % 2 == 0;   // SL Min in runs of 300
    r.alertFlags[8] = i % 53 == 0;          // true peak, single records
    r.alertFlags[9] = (i / 40) % 3 == 0;    // sample peak
    r.alertFlags[10] = (i / 2000) % 2 == 1; // LRA Min
    r.marked = i % 1709 == 3;
    r.plr = 12.0 + 5.0 * std::sin(i / 50.0);
    r.psr = 8.0 + 3.0 * std::sin(i / 31.0);
    r.dialogPresent = (i / 900) % 2;
    history.Append(r);
    if (i < count * 2 / 3) {
      HistoryRecord m = r;
      m.shortTerm -= 6.0;
      m.alertFlags[5] = (i / 11) % 4 == 0;
      m.alertFlags[8] = (i / 500) % 2 == 0;
      memory.Append(m);
    }
  }
}

}  // namespace

TEST(GraphDrawTest, BlockWalksDrawWhatRecordByRecordWalksDraw) {
  // Whole blocks of records are skipped or taken at once by the time axis, tick, marker and
  // overview walks; at spans of a few to a hundred records a pixel, over runs of flags of every
  // length, the picture is the one of visiting every record.
  for (const int timescale : {2, 7, 9, 11}) {
    DrawFixture blocks, records;
    FillTricky(blocks.history, blocks.memory, 20000);
    FillTricky(records.history, records.memory, 20000);
    records.graph->WalkRecordByRecord(true);
    for (DrawFixture* d : {&blocks, &records}) {
      d->graph->SetTimeScale(timescale);
      d->graph->SetDistributionMode(2);
      d->f.PaintAll();
    }
    EXPECT_EQ(Pixels(blocks.f), Pixels(records.f)) << "time scale " << timescale;
    // Stopped a little back, the window ends inside a block.
    for (DrawFixture* d : {&blocks, &records}) {
      d->graph->SetScroll(0);
      d->graph->MoveView(-1234);
      d->f.PaintAll();
    }
    EXPECT_EQ(Pixels(blocks.f), Pixels(records.f)) << "stopped, time scale " << timescale;
  }
}

namespace {

// Records from..to-1. In runs of many lengths (1 to 1500 records, across block edges): steady
// levels, silence, not-a-number, a level that flips between two rows each record, and noise;
// one record of a long run is out of time order. And every other 3000 records, in
// periods of 32: 16 records on one level (the last one on another in every other period), 8
// silent or not a number, 8 on the first level or another, so that a block of 16 holds records
// without a level and records on the first row of the last line, or another; one in eight
// periods has a record out of time order on its second level.
void AppendRuns(HistoryList& history, int from, int to) {
  constexpr int kLengths[] = {1, 3, 16, 17, 40, 255, 256, 300, 700, 1500};
  constexpr double kInf = std::numeric_limits<double>::infinity();
  int start = 0;
  for (int run = 0; start < to; ++run) {
    const int length = kLengths[run % std::size(kLengths)];
    const double steady = -45.0 + 5.0 * (run % 6);
    for (int i = std::max(start, from); i < std::min(start + length, to); ++i) {
      double level = steady;
      if ((i / 3000) % 2 == 1) {
        const int k = i / 32, p = i % 32;
        const double a = -40.0 + 5.0 * (k % 4), other = a + 7.0;
        if (p < 15)
          level = a;
        else if (p == 15)
          level = k % 2 ? other : a;  // the last line before the gap a step or a point
        else if (p < 24)
          level = (k / 4) % 2 ? -kInf : std::nan("");
        else
          level = (k / 2) % 2 ? a : other;  // after it, on the last line's first row or not
      } else {
        switch (run % 5) {
          case 1: level = -kInf; break;
          case 2: level = run % 2 ? std::nan("") : steady; break;
          case 3: level = steady + (i % 2 ? 4.0 : 0.0); break;
          case 4: level = steady + 6.0 * std::sin(i * 1.3); break;
          default: break;
        }
      }
      // Out of time order: within a long run, and on the second level of every eighth period.
      const bool early = (length == 1500 && i == start + 700) ||
                         ((i / 3000) % 2 == 1 && i % 256 == 28);
      HistoryRecord r = At(early ? i - 300 : i, level);
      r.momentary = level + (run % 3 == 0 ? 0.0 : 2.0 * std::sin(i / 3.0));
      history.Append(r);
    }
    start += length;
  }
}

}  // namespace

TEST(GraphDrawTest, OverviewCurveRowsKeptFromFrameToFrameDrawWhatTheRecordsDraw) {
  // The overview's curve is walked over rows kept from frame to frame, and runs of records on
  // one row and column are passed over at once. With SL or ML as the curve, at several time
  // scales, as records are appended frame by frame, after a level changed in place and after
  // the scale changed, the picture is the one of reading every record.
  for (const bool momentary : {false, true}) {
    for (const int timescale : {2, 7, 9, 11}) {
      DrawFixture kept, records;
      records.graph->WalkRecordByRecord(true);
      const std::string what =
          std::string(momentary ? "ML" : "SL") + ", time scale " + std::to_string(timescale);
      auto paintBoth = [&](const std::string& when) {
        for (DrawFixture* d : {&kept, &records}) d->f.PaintAll();
        EXPECT_EQ(Pixels(kept.f), Pixels(records.f)) << what << ", " << when;
      };
      int count = 0;
      auto append = [&](int n) {
        for (DrawFixture* d : {&kept, &records}) AppendRuns(d->history, count, count + n);
        count += n;
      };
      append(9000);
      for (DrawFixture* d : {&kept, &records}) {
        if (momentary) d->graph->ShowCurve(GraphCurve::kSL, 0);
        d->graph->SetTimeScale(timescale);
      }
      paintBoth("first frame");
      for (const int n : {1, 37, 300, 1000}) {
        append(n);
        paintBoth(std::to_string(count) + " records");
      }
      for (DrawFixture* d : {&kept, &records}) {
        HistoryRecord* r = d->history.RecordToChange(4000);
        r->shortTerm = r->momentary = -12.0;
      }
      paintBoth("a level changed in place");
      for (DrawFixture* d : {&kept, &records})
        d->graph->SetScale(0.0, 6.0, -50.0, -23.0, 12.0, 12.0, 0);
      paintBoth("another scale");
    }
  }
}

TEST(GraphDrawTest, StrokesLeavingOutSegmentsBeyondTheirHalfDrawEverySegmentsPixels) {
  // A curve stroke drawn in half the plot leaves out the segments that lie beyond its rows:
  // over SL and ML that turn back at every distance of a few pixels from the halves' seam, from
  // above and from below (so that segments come within a line's width of it without crossing
  // it), with a record out of time order and a memory that ends early, at one and three times
  // the size, several time scales and with the view stopped, every curve surface holds the
  // pixels of stroking every segment, and so does the picture.
  constexpr GraphSurfaces::Slot kStrokeSlots[] = {
      GraphSurfaces::kSecondCurve, GraphSurfaces::kSecondCurveLow, GraphSurfaces::kMainStroke,
      GraphSurfaces::kMainStrokeLow, GraphSurfaces::kMemoryCurve};
  for (const double scale : {1.0, 3.0}) {
    DrawFixture some, every;
    every.graph->StrokeEverySegment(true);
    for (DrawFixture* d : {&some, &every}) {
      for (int i = 0; i < 3000; ++i) {
        // -30 is halfway down the level scale, where the halves meet.
        const double nearest = 0.02 + 0.5 * (i % 250) / 250.0;  // dB: up to 8 pixels
        HistoryRecord r = At(i == 1500 ? 1100 : i, -30.0 + nearest + 1.0 + std::sin(i / 9.0));
        r.momentary = -30.0 - nearest - 0.8 * (1.0 + std::sin(i / 5.0));
        d->history.Append(r);
        if (i < 2000) {
          r.shortTerm -= 1.0;
          d->memory.Append(r);
        }
      }
      d->graph->Rescale(scale, scale);
    }
    // The editor shows the graph at its first size alone; at another the graph draws itself.
    auto paint = [&](DrawFixture& d) {
      if (scale == 1.0)
        d.f.PaintAll();
      else
        d.graph->Draw(d.f.graphics);
    };
    auto same = [&](const std::string& what) {
      if (scale == 1.0) {
        EXPECT_EQ(Pixels(some.f), Pixels(every.f)) << what;
      }
      for (const GraphSurfaces::Slot slot : kStrokeSlots) {
        int differ = 0, rows = 0;
        for (int y = 0; y < 4000; ++y) {
          const unsigned char* a = some.graph->Surfaces().RowPixels(slot, y);
          const unsigned char* b = every.graph->Surfaces().RowPixels(slot, y);
          ASSERT_EQ(a == nullptr, b == nullptr) << what << ", slot " << slot;
          if (!a) continue;
          ++rows;
          const std::size_t bytes = static_cast<std::size_t>(some.graph->Layout().Plot().W()) * 4;
          differ += std::memcmp(a, b, bytes) != 0;
        }
        EXPECT_GT(rows, 0) << what << ", slot " << slot;
        EXPECT_EQ(differ, 0) << what << ", slot " << slot;
      }
    };
    for (const int timescale : {0, 2, 4, 9}) {
      for (DrawFixture* d : {&some, &every}) {
        d->graph->SetTimeScale(timescale);
        paint(*d);
      }
      same("scale " + std::to_string(scale) + ", time scale " + std::to_string(timescale));
    }
    for (DrawFixture* d : {&some, &every}) {
      d->graph->SetScroll(0);
      d->graph->MoveView(-1234);
      paint(*d);
    }
    same("scale " + std::to_string(scale) + ", stopped");
  }
}

TEST(GraphDrawTest, ZoneColoursFromKeptPixelsDrawWhatTheGradientDraws) {
  // The main curve's area and stroke take their zone colours from pixels rendered once per
  // look, and the distribution strip from a column its own pattern paints: at several time scales,
  // after the zones change (to opaque, translucent and all one colour), at another scale of the
  // levels, at another size and with the strip showing other values, the picture is the one of
  // the zone gradient worked out for every pixel.
  DrawFixture kept, gradient;
  gradient.graph->PaintZonesPixelByPixel(true);
  for (DrawFixture* d : {&kept, &gradient}) {
    FillTricky(d->history, d->memory, 20000);
    d->graph->SetDistributionMode(2);
  }
  struct Step {
    const char* what;
    void (*apply)(DrawFixture&);
  };
  const Step steps[] = {
      {"a minute", [](DrawFixture& d) { d.graph->SetTimeScale(4); }},
      {"an hour", [](DrawFixture& d) { d.graph->SetTimeScale(11); }},
      {"other zones",
       [](DrawFixture& d) {
         const IColor zones[IGraphControl::kNumZones] = {ColorRed, ColorGreen, ColorBlue,
                                                         ColorWhite, ColorBlack};
         const double splits[IGraphControl::kNumSplits] = {-12.0, -22.0, -31.0, -44.0};
         d.graph->SetZones(zones, splits, d.graph->Settings().LineColours());
       }},
      {"translucent zones",
       [](DrawFixture& d) {
         const IColor zones[IGraphControl::kNumZones] = {
             IColor(128, 255, 40, 40), IColor(37, 250, 10, 34), IColor(200, 30, 220, 90),
             IColor(1, 255, 255, 255), IColor(159, 20, 60, 250)};
         const double splits[IGraphControl::kNumSplits] = {-12.0, -22.0, -31.0, -44.0};
         d.graph->SetZones(zones, splits, d.graph->Settings().LineColours());
       }},
      {"another level scale",
       [](DrawFixture& d) { d.graph->SetScale(0.0, -10.0, -50.0, -23.0, 12.0, 12.0, 0); }},
      {"half the size", [](DrawFixture& d) { d.graph->Rescale(0.5, 0.5); }},
      {"one and a half times the size", [](DrawFixture& d) { d.graph->Rescale(1.5, 1.5); }},
      {"the strip of IL", [](DrawFixture& d) { d.graph->SetDistributionMode(1); }},
      {"the strip of ML", [](DrawFixture& d) { d.graph->SetDistributionMode(3); }},
      {"zones of one colour",
       [](DrawFixture& d) {
         const IColor one(150, 30, 200, 90);
         const IColor zones[IGraphControl::kNumZones] = {one, one, one, one, one};
         const double splits[IGraphControl::kNumSplits] = {-12.0, -22.0, -31.0, -44.0};
         d.graph->SetZones(zones, splits, d.graph->Settings().LineColours());
       }},
      {"the strip of LRA", [](DrawFixture& d) { d.graph->SetDistributionMode(4); }},
  };
  for (const Step& step : steps) {
    for (DrawFixture* d : {&kept, &gradient}) {
      step.apply(*d);
      d->f.PaintAll();
    }
    EXPECT_EQ(Pixels(kept.f), Pixels(gradient.f)) << step.what;
  }
}

TEST(GraphDrawTest, KeptCurvesGiveWayToWhatChanged) {
  // One graph draws frame after frame and keeps its layers; after each change its picture is
  // the one a graph drawing everything anew gives, and the change shows.
  DrawFixture kept, fresh;
  for (DrawFixture* d : {&kept, &fresh}) {
    for (int i = 0; i < 3000; ++i) {
      HistoryRecord r = At(i, -30.0 + 8.0 * std::sin(i / 40.0));
      r.alertFlags[5] = i % 400 < 20;  // SL Max now and then: ticks in the plot and overview
      r.plr = 12.0 + 5.0 * std::sin(i / 50.0);
      d->history.Append(r);
    }
    d->graph->SetTimeScale(7);  // ten records a segment
    d->graph->SetDistributionMode(2);
  }
  struct Change {
    const char* what;
    bool shows;  // the picture changes
    void (*apply)(DrawFixture&);
  };
  const Change changes[] = {
      {"nothing", false, [](DrawFixture&) {}},
      {"a record within the same step", false,
       [](DrawFixture& d) { d.history.Append(At(3000, -30.0)); }},
      {"records up to the next step", true,
       [](DrawFixture& d) {
         for (int i = 3001; i < 3012; ++i) d.history.Append(At(i, -10.0));
       }},
      {"a shown level rewritten", true, [](DrawFixture& d) { d.history.RecordToChange(2500)->shortTerm = -5.0; }},
      {"the short-term curve off", true, [](DrawFixture& d) { d.graph->ShowCurve(GraphCurve::kSL, 0); }},
      {"the memory filled", true,
       [](DrawFixture& d) {
         for (int i = 0; i < 3000; ++i) d.memory.Append(At(i, -40.0));
       }},
      {"other zone colours", true,
       [](DrawFixture& d) {
         const IColor zones[IGraphControl::kNumZones] = {ColorRed, ColorGreen, ColorBlue,
                                                         ColorWhite, ColorBlack};
         const double splits[IGraphControl::kNumSplits] = {-10.0, -20.0, -30.0, -40.0};
         IGraphControl::LineColors lines = d.graph->Settings().LineColours();
         lines.mMemory = ColorRed;
         d.graph->SetZones(zones, splits, lines);
       }},
      {"another scale", true,
       [](DrawFixture& d) { d.graph->SetScale(0.0, -10.0, -50.0, -23.0, 12.0, 12.0, 0); }},
      {"another distribution", true, [](DrawFixture& d) { d.graph->SetDistributionMode(3); }},
      {"the LM alert ticks off", true, [](DrawFixture& d) { d.graph->ShowCurve(GraphCurve::kAlertLM, 0); }},
      {"the PLR band off", true, [](DrawFixture& d) { d.graph->ShowCurve(GraphCurve::kPLR, 0); }},
      {"stopped and moved back", true,
       [](DrawFixture& d) {
         d.graph->SetScroll(0);
         d.graph->MoveView(-500);
       }},
  };
  kept.f.PaintAll();
  std::vector<kvimg::Pixel> before = Pixels(kept.f);
  for (const Change& c : changes) {
    c.apply(kept);
    c.apply(fresh);
    kept.f.PaintAll();
    fresh.graph->DrawAnewNextPass();
    fresh.f.PaintAll();
    const std::vector<kvimg::Pixel> now = Pixels(kept.f);
    EXPECT_EQ(now, Pixels(fresh.f)) << c.what;
    EXPECT_EQ(now != before, c.shows) << c.what;
    before = now;
  }
}

TEST(GraphDrawTest, KeptOverviewFollowsWhatLiesBeneathIt) {
  // The overview strip is kept with the pixels it was drawn over: drawn again over other pixels
  // (what lies beneath the graph repainted), it gives the picture of drawing it anew there,
  // and a paint that reaches only part of it draws that part as a whole paint does.
  DrawFixture kept, fresh;
  for (DrawFixture* d : {&kept, &fresh}) {
    FillTricky(d->history, d->memory, 6000);
    d->graph->SetTimeScale(7);
    d->f.PaintAll();
  }
  IGraphics* gk = kept.f.graphics;
  const IRECT all(0, 0, gk->Width(), gk->Height());
  const IRECT strip = kept.graph->Layout().Overview();
  std::vector<kvimg::Pixel> before = Pixels(kept.f);
  for (const IColor& beneath : {IColor(255, 40, 60, 80), IColor(255, 200, 10, 10)}) {
    for (DrawFixture* d : {&kept, &fresh}) {
      IGraphics* g = d->f.graphics;
      g->mDrawRECT = all;
      g->FillRectArea(&beneath, &all);
      if (d == &fresh) d->graph->DrawOverviewAnewNextPass();
      d->graph->Draw(g);
    }
    const std::vector<kvimg::Pixel> now = Pixels(kept.f);
    EXPECT_EQ(now, Pixels(fresh.f));
    EXPECT_NE(now, before);
    before = now;
  }
  // A paint of the strip's left half only, after its records changed.
  for (DrawFixture* d : {&kept, &fresh}) {
    d->history.RecordToChange(10)->alertFlags[5] = 1;
    d->history.RecordToChange(20)->marked = 1;
    if (d == &fresh) d->graph->DrawOverviewAnewNextPass();
    IRECT half(strip.left, strip.top, strip.left + strip.W() / 2, strip.bottom);
    d->f.graphics->mDrawRECT = half;
    d->graph->Draw(d->f.graphics);
  }
  EXPECT_EQ(Pixels(kept.f), Pixels(fresh.f));
}

TEST(GraphDrawTest, KeptFramesFollowWhatLiesBeneathThem) {
  // A pass that paints the graph's area alone keeps its frame (once it is drawn twice from the
  // same inputs) and its grid with the pixels it was drawn over: put back, painted again over
  // other pixels, or after a new record, it gives the picture of a graph drawing anew there.
  DrawFixture kept, fresh;
  for (DrawFixture* d : {&kept, &fresh}) {
    FillTricky(d->history, d->memory, 6000);
    d->graph->SetTimeScale(7);
  }
  const IRECT area = kept.graph->PaintBounds(kept.f.graphics);
  struct Step {
    IColor beneath;
    bool newRecord;
  };
  const IColor blue(255, 40, 60, 80), red(255, 200, 10, 10);
  for (const Step step : {Step{blue, false}, Step{blue, false}, Step{blue, false},
                          Step{red, false}, Step{red, true}, Step{blue, true}}) {
    for (DrawFixture* d : {&kept, &fresh}) {
      if (step.newRecord) d->history.Append(At(d->history.Count(), -20.0));
      if (d == &fresh) d->graph->DrawAnewNextPass();
      IGraphics* g = d->f.graphics;
      g->mDrawRECT = area;
      g->FillRectArea(&step.beneath, &area);
      d->graph->Draw(g);
    }
    EXPECT_EQ(Pixels(kept.f), Pixels(fresh.f));
  }
}

TEST(GraphDrawTest, AHistoryLooksAsReviewed) {
  // Curves, the second and the memory curve, the LRA, dialogue, PLR and PSR bands, alert ticks,
  // markers, the target and IL lines, the distribution and the overview of a known history, as
  // reviewed; texts are compared by their ink.
  DrawFixture d;
  FillTricky(d.history, d.memory, 6000);
  d.graph->SetTimeScale(8);  // 10 min: 20 records a segment
  d.graph->SetDistributionMode(2);
  const std::string unit = "LUFS";
  d.graph->SetLabelStyle(ColorWhite, 10, IColor(255, 200, 200, 200), IColor(255, 127, 127, 127),
                         IColor(255, 90, 90, 90), &unit);
  std::vector<IGraphics::DrawnText> texts;
  d.f.graphics->mTextLog = &texts;
  d.f.PaintAll();
  d.f.graphics->mTextLog = nullptr;
  const IRECT area = d.graph->PaintBounds(d.f.graphics);
  reftest::Comparison c;
  // A label may reach a label size past its box.
  const int ls = d.graph->Layout().LabelSize();
  for (const IGraphics::DrawnText& t : texts) {
    const IRECT box = IRECT(t.rect.left - ls - area.left, t.rect.top - 2 - area.top,
                            t.rect.right + ls - area.left, t.rect.bottom + 2 - area.top)
                          .Intersect(IRECT(0, 0, area.W(), area.H()));
    if (!t.text.empty() && box.W() > 0 && box.H() > 0) c.textBoxes.push_back(box);
  }
  c.inkShare = 0.05;
  c.inkAllowance = 255.0;
  reftest::ExpectRegionLikeReference(
      *d.f.graphics->GetDrawBitmap(), area, "graph_history.png",
      std::string(KV_SOURCE_DIR) + "/tests/controls/golden/graph_history.png", c);
}

TEST(GraphDrawTest, OverviewTicksLieOverTheRatioBands) {
  // A PLR and PSR wide enough to fill the overview strip and a level alert in every record:
  // the ticks along the strip's top are drawn after the translucent bands, so every tick pixel
  // shows its own colour exactly as without the bands.
  DrawFixture d;
  for (int i = 0; i < 300; ++i) {
    HistoryRecord r = At(i, -30.0);
    r.plr = r.psr = 200.0;  // wider than the whole scale
    r.alertFlags[5] = 1;  // SL Max
    d.history.Append(r);
  }
  auto ticks = [&](bool bands) {
    d.graph->ShowCurve(GraphCurve::kPLR, bands ? 1 : 0);
    d.graph->ShowCurve(GraphCurve::kPSR, bands ? 1 : 0);
    d.f.PaintAll();
    const kvimg::Bitmap* b = d.f.graphics->GetDrawBitmap();
    const IRECT o = d.graph->Layout().Overview();
    const int mark = std::max(d.graph->Layout().LabelSize() / 10, 1);
    std::vector<kvimg::Pixel> row;
    for (int y = o.top + 1; y < o.top + 1 + 2 * mark; ++y)
      for (int x = d.graph->Layout().Plot().left + 2; x < o.right - 2; ++x) row.push_back(b->At(x, y));
    return row;
  };
  const std::vector<kvimg::Pixel> plain = ticks(false);
  const std::vector<kvimg::Pixel> withBands = ticks(true);
  ASSERT_EQ(withBands.size(), plain.size());
  int tickPixels = 0;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    if (kvimg::WordA(plain[i]) != 255) continue;  // between the ticks: the bare strip
    ++tickPixels;
    EXPECT_EQ(withBands[i], plain[i]) << "tick pixel " << i;
  }
  EXPECT_GT(tickPixels, 100);
  // The bands do reach up to the ticks: the strip just below them is tinted.
  const kvimg::Bitmap* b = d.f.graphics->GetDrawBitmap();
  const IRECT o = d.graph->Layout().Overview();
  const int x = (d.graph->Layout().Plot().left + o.right) / 2;
  const int below = o.top + 1 + 2 * std::max(d.graph->Layout().LabelSize() / 10, 1);
  const kvimg::Pixel banded = b->At(x, below);
  ticks(false);
  EXPECT_NE(b->At(x, below), banded);
}
