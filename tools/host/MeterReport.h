// What kvhost reports of a meter's measurement: the history lists read from the state chunk
// it saved, with the newest record's fields under their names, as JSON or as text lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "history/HistoryRecord.h"

namespace kvhost {

// Read from the state chunk kvhost saved without holding its records: what each list holds,
// the newest record, and whether the history a restore brought still begins the running list
// (then the first record measured after it).
struct MeterReport {
  bool valid = false;  // the chunk was a meter state with a history section
  int records = 0;
  int storedRecords = 0;
  HistoryRecord newest;  // when records > 0
  bool restoredKept = false;
  bool recordAfterRestored = false;
  HistoryRecord afterRestored;  // the first record after the restored ones, when there is one
};

// Whether a level of a record or an output is a measurement: finite and above the floor that
// the meter shows for silence and for what it has not measured (-143.3 and -144).
bool IsValidLevel(double v);


// The running history a meter state restores: how many records, and the first and the last of
// them, by which they are found again in the history after a run.
struct RestoredRecords {
  int count = 0;
  HistoryRecord first, last;
};

// The running history's records a meter state (data/size as above) restores, read with the
// meter's own reader: all of them, those before a cut, or none.
RestoredRecords RestoredRecordsOf(const uint8_t* data, size_t size);

// The restore that stands after a run: the state file and the running history it brought
// (none: a count of 0), restored before the audio (--load-state) or by a script's load-state
// line (its number, and the frame of audio at which it ran).
struct RestoredHistory {
  std::string file;
  RestoredRecords records;
  int scriptLine = 0;  // 0: --load-state
  long long atFrame = 0;
};

// data/size: the plug-in's state as the host stores it (after the host's chunk header), read
// with the meter's own reader; `restored`: the history a restore brought before or during the
// run, found again at the running list's start unless a new start emptied it.
MeterReport ReadMeterReport(const uint8_t* data, size_t size, const RestoredRecords& restored);

// The record's fields as one JSON object: "integrated": -23.0, ..., "alertFlags": [0, ...];
// a level that is no measurement is null.
std::string HistoryRecordJson(const HistoryRecord& r);

// The record's fields as "name value" lines, each indented by two blanks ("---" for a level
// that is no measurement).
std::string HistoryRecordText(const HistoryRecord& r);

}  // namespace kvhost
