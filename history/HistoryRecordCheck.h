// Whether a history record holds only values the meter can measure, for records that come
// from outside (a restored state chunk): finite levels within the measurable range, modes,
// times and dates within theirs, flags 0 or 1. A record that fails would otherwise reach the
// graph and the exports as "nan", "inf" or a time like "-2147483648:00:00.0".
//
// The meter's own records pass the same check: before a record is stored, its levels are
// brought into their ranges here, so that non-finite input (an infinite or NaN sample) is never
// stored as a value the state reader refuses.
#pragma once

#include "history/HistoryRecord.h"

// The name of the first field outside its range (as kvhost's report names it, "shortTerm");
// nullptr for a valid record.
const char* HistoryRecordFault(const HistoryRecord& record);

// Brings every level and ratio of a record the meter measured into its range: NaN becomes the
// field's "no value" (silence, -144, for levels; 0 for the dialogue share), a value above its
// range (+inf) the ceiling, one below it (-inf) the floor of what the meter measures (silence).
void MakeRecordStorable(HistoryRecord* record);
