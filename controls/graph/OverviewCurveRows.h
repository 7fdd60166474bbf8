#pragma once
// The overview strip's curve row of every record: the strip row its level lies on, kept from
// frame to frame as the history summary is, with the rows each block of the summary reaches.
// The strip shows the whole history, so every frame that follows a new record walks all of it:
// reading four bytes a record here instead of the records themselves keeps that walk out of the
// records' memory, and a run of records on one row and column is passed over a block at a time.
// Rows of records appended since are added; all are worked out again when the list's revision or
// the looks change.
#include <cstdint>
#include <vector>

#include "controls/graph/GraphSettings.h"
#include "controls/graph/HistorySummary.h"
#include "history/HistoryList.h"

class GraphRecords;

// What a record's curve row depends on besides the record.
struct OverviewCurveLooks {
  // The level scale: the reference offset, its bottom and range (what PositionOf reads).
  double refOffset = 0.0, bottomLevel = 0.0, range = 0.0;
  int top = 0, bottom = 0;  // the strip's rows
  bool momentary = false;   // the curve is ML (ML shown without SL), else SL
  static OverviewCurveLooks Of(const GraphScale& scale, int top, int bottom, bool momentary) {
    return {scale.RefOffset(), scale.Bottom(), scale.Range(), top, bottom, momentary};
  }
  bool operator==(const OverviewCurveLooks&) const = default;
};

class OverviewCurveRows {
 public:
  // The row of a record whose level is not a number or infinite: no line reaches it.
  static constexpr int32_t kNoRow = INT32_MIN;
  // The strip row of a level, the strip's top at the top of the scale and its bottom at the
  // bottom.
  static int LevelRow(double level, const GraphScale& scale, int top, int bottom);
  // The strip row of the record's curve level, one inside the strip's frame.
  static int32_t RowOf(const HistoryRecord& r, const GraphScale& scale,
                       const OverviewCurveLooks& looks);
  // Brings the rows up to the pass's records in these looks.
  void Update(const GraphRecords& rec, const GraphScale& scale, const OverviewCurveLooks& looks);
  int32_t Row(int i) const { return mRows[static_cast<std::size_t>(i)]; }
  int Count() const { return static_cast<int>(mRows.size()); }
  // The rows the records of a block reach (in the history summary's two block sizes), those
  // without a row left out: least > greatest when none has one.
  struct Reach {
    int32_t least = INT32_MAX;
    int32_t greatest = INT32_MIN;
    bool None() const { return least > greatest; }
  };
  // The reach of the block of the given size holding record i; null unless the rows of all its
  // records are kept.
  const Reach* BlockOf(int i, int size) const;

 private:
  std::vector<int32_t> mRows;
  std::vector<Reach> mBlocks;       // of HistorySummary::kBlockRecords records
  std::vector<Reach> mSmallBlocks;  // of HistorySummary::kSmallBlockRecords records
  const HistoryList* mList = nullptr;
  unsigned mRevision = 0;
  OverviewCurveLooks mLooks;
};
