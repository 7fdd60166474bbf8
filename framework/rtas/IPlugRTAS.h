#pragma once
// IPlugRTAS: the plug-in side of the host adapter, the base of the main plug-in class. It
// implements the host-facing operations of the plug-in base by calling the process object,
// runs the audio block under the plug-in mutex, and applies host control changes.
//
// Blocks longer than the prepared block size (the scratch buffers' length) are rendered in
// slices of at most that size, so a host that renders more frames than it announced never
// overruns a buffer; slicing allocates nothing.
#include <vector>

#include "framework/plug/IPlugBase.h"

class IPlugProcess;

class IPlugRTAS : public IPlugBase {
 public:
  IPlugRTAS(int nRTASControls, int nParams, const char* channelIOStr, int nPresets,
            const char* effectName, const char* productName, const char* mfrName,
            int versionPacked, int uniqueID, int mfrID, int latency, bool flag1, bool flag2,
            bool flag3, int sideChainInputs);
  ~IPlugRTAS() override = default;

  void BindProcess(IPlugProcess* process);
  void SetChannelCounts(int nIn, int nOut);
  // The normal and the bypassed block (audio thread); each holds mPlugLock for the block.
  void ProcessAudio(float** inputs, float** outputs, int nFrames);
  void ProcessAudioBypassed(float** inputs, float** outputs, int nFrames);
  // Applies a host control's new value (in the parameter's own units) to parameter paramIdx,
  // the control's index - 2 (main thread): the editor shows it and the handler applies it.
  void SetParameterFromHostControl(int paramIdx, double value);
  void SetSideChainConnected(bool connected);

  // ---- IPlugBase host-adapter operations ----
  void NotifyHostTouchParam(int paramIdx) override;
  void NotifyHostParamValue(int paramIdx, double normalized) override;
  void NotifyHostReleaseParam(int paramIdx) override;
  void NotifyHostAllParams() override;
  int QuerySamplePosition() override;
  double QueryTempo() override;
  void QueryTimeSignature(int* num, int* denom) override;
  void QueryTransportInfo(ITransportInfo* info) override;
  int QueryHostId() override;
  bool ResizeEditor(int w, int h, int mode) override;
  bool SendMidiEvent(IMidiEvent* event) override;
  void NotifyStateChanged() override;

  IPlugProcess* Process() const { return mProcess; }

  bool mHasSideChain = false;
  bool mSideChainConnected = false;
  IPlugProcess* mProcess = nullptr;
  int mNumRTASControls = 0;

 private:
  // Runs one host block in slices of at most the prepared block size.
  void RunSliced(float** inputs, float** outputs, int nFrames, bool bypassed);

  // The host pointers of one slice (one per channel, sized at construction).
  std::vector<float*> mSliceInputs;
  std::vector<float*> mSliceOutputs;
};

// The plug-in factory the process object calls (supplied by the plug-in); null when the
// plug-in could not be made.
IPlugRTAS* CreatePlugInstance();
