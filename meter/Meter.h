#pragma once
// The meter: its settings as applied, the measurement (loudness engine, limiter, weighting
// filters, both histories, alert records, clock and tick counters) and the queue of exports.
// It knows nothing of the editor: what it wants of the editor it leaves as requests
// (EditorRequests), what the editor shows it gives as one snapshot (MeterSnapshot). Its state
// is reached through its own operations only; of its host it knows the small face of
// MeterHost (connected channels, transport, the plug-in mutex).
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "dsp/AlertTrigger.h"
#include "dsp/LoudnessEngine.h"
#include "dsp/PeakLimiter.h"
#include "dsp/WeightingFilter.h"
#include "history/HistoryList.h"
#include "history/KeptHistory.h"
#include "meter/AlertRecords.h"
#include "meter/EditorRequests.h"
#include "meter/ExportWorker.h"
#include "meter/HistoryTick.h"
#include "meter/MeasurementClock.h"
#include "meter/MeasurementStart.h"
#include "meter/MeterHost.h"
#include "meter/MeterSnapshot.h"
#include "meter/ParamIds.h"
#include "meter/SettingEffects.h"
#include "meter/SettingValues.h"


class Meter {
 public:
  static constexpr int kNumChannels = 10;
  // The block processing takes the host's block this many frames at a time, channel by
  // channel, in buffers of the meter (allocated at construction): one per channel slot for
  // the measured samples, one that stays silent and one that takes what nobody reads.
  static constexpr int kFramesPerPass = 512;

  // The measurement's parts, as the meter's tests and the reference models read them.
  struct Measurement {
    explicit Measurement(int historyCapacity) : history(historyCapacity), stored(historyCapacity) {}
    std::unique_ptr<LoudnessEngine> engine;
    double engineSampleRate = 44100.0;  // the rate the engine and the clock were set up for
    PeakLimiter limiter;
    WeightingFilter weighting[kNumChannels];
    HistoryList history;
    HistoryList stored;  // the memory: a copy of the history the user stored
    AlertTrigger alerts[kNumAlerts] = {};
    MeasurementClock clock;  // the frames measured since the measurement started
    TickCounter guiTick, automationTick, historyTick;
    bool measuring = false;
  };

  // A meter for host at sampleRate, every setting at its parameter's default, the alert records
  // from those defaults and the measurement set up as at a DSP set-up; its export worker runs
  // from here on. fallbackExportFolder (ending in "/") takes the automatic exports while no log
  // dialog chose a folder. Both histories hold historyCapacity records at most (a day's; the
  // tests make shorter ones to reach the end of a list quickly).
  Meter(MeterHost& host, double sampleRate, std::string fallbackExportFolder,
        int historyCapacity = HistoryList::kDefaultCapacity);
  ~Meter();
  Meter(const Meter&) = delete;
  Meter& operator=(const Meter&) = delete;

  // ---- Settings ----
  // Every setting of the meter as last applied (the editor's own are the editor's).
  const SettingValues& Settings() const { return mSettings; }
  double Setting(int paramIdx) const { return mSettings.Value(paramIdx); }
  int SettingInt(int paramIdx) const { return mSettings.Int(paramIdx); }
  // Puts a setting of the meter in effect: the value stored (clamped, ints truncated), then what
  // its row of the setting effects says (SettingEffects.h: a restart, the limiter, the latency,
  // the alert records, the automatic export). Returns what the editor must refresh; nothing
  // for a parameter whose setting is not the meter's. Takes the plug-in mutex.
  EditorRefresh ApplySetting(int paramIdx, double value);
  // The pre-gain set to gainDb (clamped) and in effect, with a new measurement for reason even
  // when the gain was the one set already (the loudness match: what was measured had the
  // gain the match corrects).
  void SetPreGain(double gainDb, const char* reason);
  // The samples of latency the meter reports: the limiter's while it is on, else 0.
  int Latency() const { return mLatency; }
  double SampleRate() const { return mSampleRate; }
  // A new sample rate from the host: a new measurement set up for it (the DSP set-up's
  // occasion). A rate that is no positive number, or the same rate, changes nothing.
  void ChangeSampleRate(double sampleRate);

  // ---- Starting a measurement ----
  // Starts a new measurement as the occasion's row says (MeasurementStart.h); reason is what
  // asked for it, in a few words (copied), the occasion's own name when null.
  void StartMeasurement(const MeasurementStart& start, const char* reason = nullptr);
  // The reset command's start; with refresh, the display refresh follows. reason says what
  // asked for it, in a few words.
  void ResetMeasurement(bool refresh = false, const char* reason = "Reset");
  // How many measurements started since construction (the set-up's own included), and every
  // restart of the engine's results by a setting, and why the last one did.
  long MeasurementRestarts(const char** lastReason) const;
  // The frames that reached the measurement since construction (blocks played while the
  // meter measured), and why it does not measure now: "metering was off" (Play off), "the
  // transport was stopped (Sync on)" ("... never started ..." before it first ran), or "" while
  // it measures.
  long long MeasuredFrames(const char** whyNot) const;
  // The host blocks processed since construction (under the plug-in mutex): whether audio came
  // since a reader last looked.
  long long ProcessedBlocks() const { return mProcessedBlocks; }

  // ---- Alerts, markers and the memory ----
  // An alert's record takes mode, level and period from the settings and starts afresh.
  void RestartAlert(int alert);
  // Clears an alert's count, time and state (its settings stay).
  void ResetAlert(int alert);
  // The ten channels' largest inputs back to silence (the peak meters' reset).
  void ClearChannelPeakMaxima();
  // The newest record marked; every record unmarked.
  void MarkNewestRecord();
  void ClearMarkers();
  // The memory takes a copy of the history; the memory emptied.
  void StoreMemory();
  void ClearMemory();

  // ---- What the editor reads ----
  // Everything the editor shows of the measurement, for the gate mode in use, copied under the
  // plug-in mutex in time independent of the history's length.
  MeterSnapshot TakeSnapshot() const;
  // The history and the memory, for readers that read them under the plug-in mutex or keep
  // them (KeptHistory) and read the kept view.
  const HistoryList& History() const { return mMeasurement.history; }
  const HistoryList& StoredHistory() const { return mMeasurement.stored; }
  // The measurement's parts, read-only.
  const Measurement& Measured() const { return mMeasurement; }
  // The host's transport now (MeterHost::Transport); a call into the host.
  ITransportInfo HostTransport() const { return mHost.Transport(); }
  // The plug-in mutex, which guards everything the audio thread shares.
  std::recursive_mutex& Mutex() const { return mHost.Mutex(); }
  // What the measurement asks of the editor: taken (cleared) by the editor's tick, which
  // applies it; Pending only looks.
  bool TakeEditorRequest(EditorRequest request) { return mEditorRequests.Take(request); }
  bool EditorRequestPending(EditorRequest request) const { return mEditorRequests.Pending(request); }

  // ---- The audio thread ----
  // One block of the host's audio (under the plug-in mutex): the transport followed, the
  // inputs measured (Play on) or passed unchanged, the ticks and the clock.
  void ProcessBlock(double** inputs, double** outputs, int nFrames);

  // ---- The state chunk's histories (MeterState.cpp) ----
  // Both lists as a state save writes them: kept at one moment under the plug-in mutex, and
  // encoded from the kept records (WriteStateTail, history/StateChunkLayout.h) after it is let
  // go, while the audio thread goes on appending (the save's lock span is the keeping alone,
  // never the records' encoding).
  struct HistoriesToSave {
    KeptHistory history;
    KeptHistory stored;
  };
  // Keeps both lists as they are now, for the state's writer: what they hold stays as it is
  // whatever the measurement, the user or a restore does before the write. Takes the plug-in
  // mutex (the caller may hold it). False, nothing kept, when there is no memory for the kept
  // tables of chunks (a few kilobytes).
  bool KeepHistoriesToSave(HistoriesToSave* kept) const;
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

  // ---- Exports (MeterExport.cpp) ----
  // The log summary and the CSV table of the measurement, queued for the export worker with a
  // snapshot of the history (kept as it is now and copied by the worker), the alerts and
  // the settings taken under the plug-in mutex; the worker writes path as given. A failure is
  // reported by TakeExportFailures. An empty path does nothing.
  void WriteLogFile(const std::string& path);
  void WriteCsvFile(const std::string& path);
  // The automatic export: when one is pending (a synchronised start asked for it), both files of
  // the finished measurement are queued for the worker, into the automatic export's folder;
  // clears the request. Neither allocates nor waits on the audio thread.
  void RunAutoExport();
  // Drops a pending automatic export.
  void CancelAutoExport() { mAutoExportPending = false; }
  bool AutoExportPending() const { return mAutoExportPending; }
  // The folder of the last confirmed log dialog (ending in "/"), which the automatic exports
  // follow from now on; an empty folder changes nothing.
  void SetAutoExportFolder(const std::string& folder);
  const std::string& AutoExportFolder() const { return mAutoExportFolder; }
  // Blocks until the worker has written every export queued so far (tests and tools).
  void WaitForExports();
  // The export failures noted since the last call (the editor's refresh shows them).
  std::vector<std::string> TakeExportFailures();
  // The files the automatic exports wrote since the last call, oldest first.
  std::vector<kvexport::WrittenFile> TakeAutoExportedFiles();
  // Replaces how the worker writes a file (tests: a slow or failing writer).
  void SetExportWriter(kvexport::ExportWorker::Writer writer);

 protected:
  // For the meter's own tests, which derive from it, and nothing else: a setting stored without
  // its row's effect, so that a test can tell which start of a measurement takes the settings
  // anew and which keeps what it had. True when the stored value changed.
  bool StoreWithoutEffect(int paramIdx, double value) { return mSettings.Store(paramIdx, value); }

 private:
  // The pre-gain setting as linear gain, and a new measurement (its level changed) for reason.
  void ApplyPreGain(const char* reason);
  // The limiter's settings (ceiling, peak mode) applied anew with its state cleared; and the
  // latency rule, which follows the limiter's switch.
  void ConfigureLimiter();
  void UpdateLatency();
  // Counts a start and keeps its reason (copied: a few words; also on the audio thread).
  void NoteMeasurementStart(const char* reason);
  void InitWeightingFilters();
  void ComputeTickPeriods();
  // The graph follows the newest record again: a request for the editor, at the start of a
  // measurement.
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
  // The history record when due, and the automation and editor refresh requests.
  void RunBlockTicks(int nFrames);

  // ---- Exports ----
  void QueueDialogExport(kvexport::FileKind kind, const std::string& path);
  void QueueAutoExport();
  // The settings of the exports as last applied.
  kvexport::ExportSettings ExportSettingsNow() const;

  MeterHost& mHost;

  // ---- Settings ----
  SettingValues mSettings{SettingValues::Owner::kMeter};
  double mPreGainLinear = 1.0;

  // ---- Host and block state ----
  double mSampleRate = 44100.0;
  int mLatency = 0;
  bool mTransportRunning = false;
  bool mTransportStarted = false;  // the transport ran in some block since construction
  std::vector<double> mPassBuffers;

  // ---- The measurement ----
  Measurement mMeasurement;
  long mMeasurementStarts = 0;
  long long mMeasuredFrames = 0;
  long long mProcessedBlocks = 0;
  char mLastStartReason[64] = "";
  EditorRequests mEditorRequests;

  // ---- The export queue ----
  std::unique_ptr<kvexport::ExportWorker> mExportWorker;
  std::string mAutoExportFolder;  // folder of the last confirmed log dialog, ending in "/"
  std::string mFallbackExportFolder;
  bool mAutoExportPending = false;
  bool mAtSynchronisedStart = false;
  // Automatic exports refused on the audio thread, by reason, until the editor reports them.
  enum AutoExportRefusal { kRefusedSlotsBusy, kRefusedFolderTooLong, kNumAutoExportRefusals };
  std::atomic<int> mAutoExportsRefused[kNumAutoExportRefusals] = {};
};

// The meter calls nobody back: it is not polymorphic, nor made so by a base.
static_assert(!std::is_polymorphic_v<Meter>);
// A setting applied is a setting in effect: whoever holds a meter cannot store a setting without
// its effect (only a class deriving from the meter can, and no class of the plug-in does: the
// asserts after Korvanelle).
template <class M>
concept StoresSettingsWithoutEffect = requires(M& m) { m.StoreWithoutEffect(0, 0.0); };
static_assert(!StoresSettingsWithoutEffect<Meter>);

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
