// What the measurement asks of the editor, left as flags: set from any thread (the audio
// thread among them) with one atomic store, taken by the editor's own tick, which applies them
// to its controls. So no thread but the editor's ever calls an editor control for the meter.
#pragma once

#include <atomic>

struct EditorRequests {
  std::atomic<bool> resetGraphView{false};   // the graph back to its empty view
  std::atomic<bool> followNewest{false};     // the graph scrolls with the newest record
  std::atomic<bool> zeroTimeReadout{false};  // the time readout shows zero, the panel repaints
  std::atomic<bool> refreshDisplay{false};   // the display refresh runs again

  // True once for a set flag, clearing it.
  static bool Take(std::atomic<bool>& flag) { return flag.exchange(false, std::memory_order_acq_rel); }
};
