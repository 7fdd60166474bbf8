#pragma once
// Small records passed between the plug-in base, the host adapter and the main class.
#include <cstdint>

// One channel configuration of the channel-I/O text.
struct IOConfig {
  int nIn = 0;
  int nOut = 0;
};

// Transport state: filled by the host adapter's QueryTransportInfo.
struct ITransportInfo {
  double mTempo = 120.0;
  double mSamplePos = -1.0;
  double mQuarterNotePos = -1.0;
  double mLastBar = -1.0;     // set to 0 by this host adapter
  double mCycleStart = -1.0;  // set to 0 by this host adapter
  double mCycleEnd = -1.0;    // set to 0 by this host adapter
  int mNumerator = 4;
  int mDenominator = 4;
  bool mTransportIsRunning = false;
  bool mTransportLoopEnabled = false;  // set to false by this host adapter
};

// One MIDI event.
struct IMidiEvent {
  int mOffset = 0;  // sample offset in the block
  std::uint8_t mStatus = 0;
  std::uint8_t mData1 = 0;
  std::uint8_t mData2 = 0;
};

// The host process object's interface, defined by the host adapter.
class ProcessInterface;
