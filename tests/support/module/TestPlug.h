#pragma once
// The host test module's plug-in: parameters of every kind (and one of no kind), a latency
// that a parameter switches between 0 and kLatencyOn frames, and pass-through audio that is
// delayed by the reported latency, so that the bypassed and the normal path agree. Its editor
// (TestEditor.h) shows two of the parameters as bars.
#include <array>
#include <atomic>
#include <vector>

#include "framework/rtas/IPlugRTAS.h"

class TestModulePlug : public IPlugRTAS {
 public:
  enum Params { kEnable, kCount, kMode, kGain, kSpare, kLatency, kTone, kNumParams };
  static constexpr int kLatencyOn = 64;
  static constexpr int kMaxChannels = 8;
  static constexpr int kMaxMidi = 64;

  TestModulePlug();
  ~TestModulePlug() override;

  void Reset() override;
  void HandleParamChange(int paramIdx) override;
  void ProcessAudioBlock(double** inputs, double** outputs, int nFrames) override;
  void HandleMidiEvent(IMidiEvent* event) override;

  // What the plug-in saw (read by in-process tests after rendering).
  int mResets = 0;
  long mBlocks = 0;
  long mFrames = 0;
  int mLargestBlock = 0;
  std::vector<int> mParamChanges;
  std::array<IMidiEvent, kMaxMidi> mMidi{};
  int mNumMidi = 0;
  bool mSawBypassed = false;
  ITransportInfo mTransport;
  // Set to be told when the destructor runs.
  std::atomic<bool>* mDestroyed = nullptr;

 private:
  void ClearDelay();
  std::vector<double> mDelay;  // kMaxChannels rings of kLatencyOn frames
  int mDelayPos = 0;
};
