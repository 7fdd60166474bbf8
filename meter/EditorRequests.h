#pragma once
// What the measurement asks of the editor, left as flags: raised from any thread (the audio
// thread among them) with one atomic store, and taken on the host's or the editor's thread (the
// editor's tick, the parameter handler before and after a change), which apply them to the
// controls. So the audio thread never calls an editor control for the meter.
#include <atomic>
#include <cstddef>

enum class EditorRequest {
  kResetGraphView,   // the graph back to its empty view
  kFollowNewest,     // the graph scrolls with the newest record (its setting on again)
  kZeroTimeReadout,  // the time readout shows zero, the readout panel repaints
  kRefreshDisplay,   // the display refresh runs again
  kRefreshReadouts,  // the readouts, bars and LEDs from a new snapshot (the refresh tick)
  kWriteOutputs,     // the "OUT:" outputs from a new snapshot (the automation tick)
};
inline constexpr std::size_t kNumEditorRequests = 6;

class EditorRequests {
 public:
  void Raise(EditorRequest r) { Flag(r).store(true, std::memory_order_release); }
  // True once for a raised flag, clearing it.
  bool Take(EditorRequest r) { return Flag(r).exchange(false, std::memory_order_acq_rel); }
  bool Pending(EditorRequest r) const {
    return mFlags[static_cast<std::size_t>(r)].load(std::memory_order_acquire);
  }

 private:
  std::atomic<bool>& Flag(EditorRequest r) { return mFlags[static_cast<std::size_t>(r)]; }
  std::atomic<bool> mFlags[kNumEditorRequests] = {};
};
