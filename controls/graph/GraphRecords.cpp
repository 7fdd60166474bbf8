/*
 * Lets both kept lists go and clears their pointers, ending HaveMemory.
 */
#include "controls/graph/GraphRecords.h"

void KeptGraphLists::Release() {
  mMemory.Release();
  mHistory.Release();
  mHistoryList = mMemoryList = nullptr;
}
