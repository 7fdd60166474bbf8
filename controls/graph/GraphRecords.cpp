#include "controls/graph/GraphRecords.h"

KeptGraphLists::~KeptGraphLists() {
  std::unique_lock<std::recursive_mutex> hold;
  if (mLock) hold = std::unique_lock<std::recursive_mutex>(*mLock);
  mKeepMemory.reset();
  mKeepHistory.reset();
  mHistory = HistoryList::ReadView();
  mMemory = HistoryList::ReadView();
}
