#pragma once
// The meter: every setting as last applied, the loudness engine, the limiter and the weighting
// filters, the history and its tick, the alert records, the clocks and tick counters, the
// block processing's buffers and steps, the start of a measurement and the exports' state. It
// knows nothing of the editor: what it wants of the editor it leaves as requests
// (EditorRequests), what the editor shows it gives as one snapshot (MeterSnapshot).
//
// The plug-in object derives from it beside the framework's plug-in base, which it names at
// construction for the host's facts (channels, transport, parameters) and the plug-in mutex.
#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "dsp/AlertTrigger.h"
#include "dsp/LoudnessEngine.h"
#include "dsp/PeakLimiter.h"
#include "dsp/WeightingFilter.h"
#include "history/HistoryList.h"
#include "meter/AlertRecords.h"
#include "meter/EditorRequests.h"
#include "meter/ExportWorker.h"
#include "meter/HistoryTick.h"
#include "meter/MeasurementClock.h"
#include "meter/MeasurementStart.h"
#include "meter/MeterSnapshot.h"
#include "meter/ParamIds.h"

class IByteBuffer;
class IPlugBase;

class Meter {
 public:
  static constexpr int kNumChannels = 10;
  // The block processing takes the host's block this many frames at a time, channel by
  // channel, in buffers of the meter (allocated at construction): one per channel slot for
  // the measured samples, one that stays silent and one that takes what nobody reads.
  static constexpr int kFramesPerPass = 512;

  // plug: the plug-in base the meter belongs to (not used before the owner is constructed).
  explicit Meter(IPlugBase& plug);
  virtual ~Meter();
  Meter(const Meter&) = delete;
  Meter& operator=(const Meter&) = delete;

  // The setting member of a parameter as last applied (ints exactly).
  double Setting(int paramIdx) const { return mSettingValues[static_cast<std::size_t>(paramIdx)]; }
  int SettingInt(int paramIdx) const { return static_cast<int>(Setting(paramIdx)); }

  // Starts a new measurement as the occasion's row says (MeasurementStart.h); reason (a
  // string literal) is what asked for it, the occasion's own name when null.
  void StartMeasurement(const MeasurementStart& start, const char* reason = nullptr);
  // The measurement reset: history, engine, clock, limiter detectors and alert states start
  // again, the time readout shows zero and the graph's view goes back to the start; with
  // refresh, the display refresh follows. reason says what asked for it, in a few words.
  void ResetMeasurement(bool refresh = false, const char* reason = "Reset");
  // How many measurements started since construction (the set-up's own included), and every
  // restart of the engine's results by a setting, and why the last one did.
  long MeasurementStarts(const char** lastReason) const;
  // Counts a start and keeps its reason (copied: a few words; also on the audio thread).
  void NoteMeasurementStart(const char* reason);
  // The frames that reached the measurement since construction (blocks played while the
  // meter measured), and why it does not measure now: "metering was off" (Play off), "the
  // transport was stopped (Sync on)" ("... never started ..." before it first ran), or "" while
  // it measures.
  long long MeterMeasuredFrames(const char** whyNot) const;
  // A new measurement set up for the sample rate and settings (the DSP set-up's occasion).
  void ReinitDsp();
  // Everything the editor shows of the measurement, for the gate mode in use, copied under the
  // plug-in mutex in time independent of the history's length.
  MeterSnapshot TakeSnapshot() const;
  // One block of the host's audio (the audio thread, under the plug-in mutex): the transport
  // followed, the inputs measured (Play on) or passed unchanged, the ticks and the clock.
  void ProcessBlock(double** inputs, double** outputs, int nFrames);

  // ---- The state chunk's history section (MeterState.cpp) ----
  // Appends the history section's content (version, the running and the stored list) under
  // the caller's hold of the plug-in mutex; false when the chunk cannot take it (it may have
  // grown part of the way: the caller takes the chunk back).
  bool AppendHistorySection(IByteBuffer* chunk) const;
  // Whether both histories can take the lists a state read brought now, whatever reads them
  // (an export's copy, the graph's drawing); false with a one-line reason in *why. Once it said
  // yes, AdoptHistories cannot fail within the same hold of the plug-in mutex, so a restore asks
  // before it changes anything.
  bool ReadyToAdoptHistories(const HistoryList& history, const HistoryList& stored,
                             std::string* why);
  // Takes the lists a state read brought in place of both histories, after ReadyToAdoptHistories
  // said yes. Readers that keep a history go on reading the records they kept; the caller's
  // lists hold the old records of a history no reader kept (for the caller to free), else they
  // are left empty.
  void AdoptHistories(HistoryList& history, HistoryList& stored);
  // After a restore brought a running history: the measurement goes on from its newest
  // record, so that the records measured next follow it in time (the elapsed clock one
  // record's period past that record's time, the history's cadence from there). Only the
  // "Elapsed" timer counts from the clock; an empty history changes nothing.
  void ContinueAfterRestore();

  // ---- Host and block state ----
  double mSampleRate = 44100.0;
  int mBlockSize = 0;
  int mLatency = 0;
  int mNumInputs = 0;
  int mNumOutputs = 0;
  bool mTransportRunning = false;
  bool mTransportStarted = false;  // the transport ran in some block since construction
  bool mMeasuring = false;
  double mGUITickMs = 50.0 / 3.0;
  double mAutomationTickMs = 50.0;
  double mHistoryTickMs = 100.0;
  TickCounter mGUITick;
  TickCounter mAutomationTick;
  TickCounter mHistoryTick;
  bool mGUIUpdatePending = false;
  bool mAutomationPending = false;
  bool mAutoExportPending = false;
  double mPreGainLinear = 1.0;

  // ---- Meter objects and clocks ----
  std::unique_ptr<LoudnessEngine> mLoudnessEngine;
  double mEngineSampleRate = 44100.0;
  MeasurementClock mClock;  // the frames measured since the measurement started
  double mPositionClock[3] = {0.0, 0.0, 0.0};
  WeightingFilter mWeightingFilters[kNumChannels];
  PeakLimiter mPeakLimiter;
  std::vector<double> mPassBuffers;
  HistoryList mHistory;
  HistoryList mStoredHistory;
  AlertTrigger mAlerts[kNumAlerts] = {};

  // ---- Settings (each mirrors its parameter) ----
  int mGUIScaleIdx = 2;
  int mGUILayout = 0;
  int mSync = 0;
  int mPlay = 0;
  int mWriteAutomationData = 0;
  double mPreGain = 0.0;
  int mDisplayMode = 0;
  int mSetupPage = 0;
  int mGraphScroll = 1;
  int mChannelConfig = 0;
  int mChannelRouting = 0;
  int mUnitMode = 0;
  double mPeakLimit = -1.0;
  int mGateMode = 0;
  double mSLIntWindow = 3000.0;
  double mMLIntWindow = 400.0;
  int mWFilterMode = 0;
  double mWFilterLCFreq = 20.0;
  int mWFilterLCSlope = 0;
  double mWFilterHCFreq = 20000.0;
  int mWFilterHCSlope = 0;
  int mTruePeakMode = 0;
  int mTimerMode = 0;
  int mAutoExportLogCSV = 0;
  int mEnableLimiter = 0;
  // Every setting's member value by parameter index (ints stored exactly), the named members
  // above included; colours as their packed values.
  std::array<double, kNumParams> mSettingValues{};

  // ---- Exports ----
  // The log summary and the CSV table of the measurement, queued for the export worker with a
  // snapshot (a copy) of the history, the alerts and the settings taken under the plug-in
  // mutex; the worker writes path as given. A failure is shown at the editor's next refresh.
  void WriteLogFile(const std::string& path);
  void WriteCsvFile(const std::string& path);
  // The automatic export: when a request is pending, both files of the finished measurement
  // are queued for the worker with the history swapped out at a synchronised start (copied at
  // any other time), into the folder of the last confirmed log dialog, else the settings
  // folder; clears the request. Neither allocates nor waits on the audio thread.
  void RunAutoExport();
  // Blocks until the worker has written every export queued so far (tests and tools).
  void WaitForExports();
  // The export failures noted since the last call (the editor refresh shows them).
  std::vector<std::string> TakeExportFailures();
  // The files the automatic exports wrote since the last call, oldest first.
  std::vector<kvexport::WrittenFile> TakeAutoExportedFiles();
  std::string mCsvExportPath, mLogExportPath;
  std::string mAutoExportFolder;  // folder of the last confirmed log dialog, ending in "/"
  bool mAtSynchronisedStart = false;
  long mMeasurementStarts = 0;
  long long mMeasuredFrames = 0;
  char mLastStartReason[64] = "";
  EditorRequests mEditorRequests;
  // Automatic exports refused on the audio thread, by reason, until the editor reports them.
  enum AutoExportRefusal { kRefusedSlotsBusy, kRefusedFolderTooLong, kNumAutoExportRefusals };
  std::atomic<int> mAutoExportsRefused[kNumAutoExportRefusals] = {};
  std::unique_ptr<kvexport::ExportWorker> mExportWorker;
  // The automatic export's folder while no log dialog was confirmed (the owner's settings
  // folder; not owned).
  const std::string* mFallbackExportFolder = nullptr;
  void QueueDialogExport(kvexport::FileKind kind, const std::string& path);
  void QueueAutoExport();

 protected:
  // Stores a parameter value in its setting member (clamped, ints truncated) and, for an
  // alert's parameter, in the alert record; no other side effects.
  void StoreSetting(int paramIdx, double value);
  // Told of every value StoreSetting stored (the owner keeps its colours beside the values).
  virtual void OnSettingStored(int /*paramIdx*/, double /*value*/) {}

  // The pre-gain member as linear gain, and a new measurement (its level changed) for reason.
  void ApplyPreGain(const char* reason);
  // An alert's record takes mode, level and period from its parameters and starts afresh.
  void SetupAlert(int alert);
  void ConfigureLimiter();
  void InitWeightingFilters();
  void ComputeTickPeriods();
  // The limiter's latency while it is on, 0 while it is off.
  void ApplyLatencyRule();
  // Graph scrolling on again (setting, parameter, and a request for the graph), at the start
  // of a measurement.
  void FollowNewestRecord();

  // ---- The steps of the block processing (MeterProcess.cpp) ----
  // The host's transport: running state, a synchronised start, and whether the meter measures.
  void FollowTransport();
  // The synchronised start of a measurement at the host's transport start (after the
  // automatic export of the finished one).
  void SynchronisedStart();
  struct BlockChannels;
  void PrepareBlockChannels(double** inputs, double** outputs, BlockChannels* channels);
  // Without play: the inputs pass to the outputs unchanged and unmeasured.
  void PassFrames(const BlockChannels& channels, int nFrames);
  // With play: pre-gain, limiter, peaks, weighting and loudness, a pass of frames at a time.
  void MeasureFrames(const BlockChannels& channels, int nFrames);
  // Slot k's pass buffer (k up to kNumChannels + 1: the silent one, then the unread one).
  double* PassBuffer(int k) { return mPassBuffers.data() + static_cast<size_t>(k) * kFramesPerPass; }
  // The history record when due, and the automation and editor refresh flags.
  void RunBlockTicks(int nFrames);
  // The measurement clock, by the block's frames, while measuring.
  void AdvanceClock(int nFrames);

  IPlugBase& mPlug;
};

// The channels of one block: the buffers of the connected inputs and outputs (null where the
// host connected none), the outputs to write, and the configuration row with its measured
// channels and those that pass through unchanged.
struct Meter::BlockChannels {
  double* in[kNumChannels] = {};
  double* out[kNumChannels] = {};
  int outCount = 0;
  int outIndex[kNumChannels] = {};
  ChannelConfigRow row{};
  int nSelected = 0;
};
