// Whether a history record holds only values the meter can measure, for records that come
// from outside (a restored state chunk): finite levels within the measurable range, modes,
// times and dates within theirs, flags 0 or 1. A record that fails would otherwise reach the
// graph and the exports as "nan", "inf" or a time like "-2147483648:00:00.0".
#pragma once

#include "history/HistoryRecord.h"

// The name of the first field outside its range (as kvhost's report names it, "shortTerm");
// nullptr for a valid record.
const char* HistoryRecordFault(const HistoryRecord& record);
