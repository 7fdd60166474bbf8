#pragma once
// Korvanelle: the meter's plug-in object. It keeps every setting beside its parameter, owns the
// meter objects, the history, the alert records, the colours and the editor's style sets, and
// runs the block processing on the host's audio thread under the plug-in mutex.
#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "controls/kit/StyleSet.h"
#include "dsp/AlertTrigger.h"
#include "dsp/LoudnessEngine.h"
#include "dsp/PeakLimiter.h"
#include "dsp/WeightingFilter.h"
#include "framework/rtas/IPlugRTAS.h"
#include "plugin/AlertRecords.h"
#include "plugin/ColorRecord.h"
#include "editor/layout/ControlIndices.h"
#include "editor/layout/EditorBuild.h"
#include "editor/layout/PageLists.h"
#include "plugin/EditorRequests.h"
#include "plugin/ExportWorker.h"
#include "plugin/HistoryTick.h"
#include "plugin/MeasurementStart.h"
#include "meter/EditorCommandIds.h"
#include "meter/ParamIds.h"
#include "history/HistoryList.h"

class Korvanelle;
class IGraphics;
class IControl;
class FileSelection;

// The settings folders: the plug-in folder, the product settings folder (user presets, the
// exports' first folder) and its "RTAS" folder (the default preset file).
class IPlugPathes {
 public:
  // Builds and creates the folders; the owner's editor gives the plug-in folder.
  void CreateFolders();

  Korvanelle* mOwner = nullptr;
  std::string mPluginFolder;
  std::string mProductFolder;
  std::string mRtasFolder;
};

// The preset bookkeeping: the default preset file, the factory presets, the "Factory Default"
// record and the working preset's name (plugin/KorvanellePresets.cpp).
class IPlugPresetmanager {
 public:
  virtual ~IPlugPresetmanager() = default;
  virtual int MakeFactoryPresets() = 0;
  virtual void MakeFactoryDefaultPreset(IPreset* target) = 0;

  void Init(Korvanelle* owner, const std::string& settingsFolder,
            const std::string& defaultPresetFolder);
  // Reads "default.kvp" from the default preset folder into the parameters (without running
  // the handler); false when it is missing, refused, or no regular file of at most 1 MB.
  bool LoadDefaultPreset(bool load);
  // Writes "default.kvp" with every parameter into folder (null or empty: nothing), under the
  // current preset's name; the old file is replaced whole or kept.
  void SaveDefaultPreset(const std::string* folder);

  Korvanelle* mOwner = nullptr;
  int mNumFactoryPresets = 0;
  std::string mSettingsFolder;
  std::string mDefaultPresetFolder;
  IPreset mFactoryDefaultPreset;
  std::string mCurrentPresetName;
};

// The GUI-scale state.
class IPlugGUIScale {
 public:
  bool mEditorOpen = false;
  bool mResizePending = false;
  double mBaseWidth = 832.0;
  double mBaseHeight = 446.0;
  double mScaleX = 1.0;
  double mScaleY = 1.0;
  double mNormalScale = 1.0;
  double mMinScale = 0.5;
  double mMaxScale = 3.0;
  int mResizeMode = 0;
};

class Korvanelle : public IPlugRTAS,
                   public IPlugPathes,
                   public IPlugPresetmanager,
                   protected IPlugGUIScale {
 public:
  static constexpr int kNumChannels = 10;
  static constexpr int kNumStyleSets = 110;
  static constexpr int kEditorWidth = 832;
  static constexpr int kEditorHeight = 446;
  static constexpr int kEditorFps = 60;
  // The version every preset text and preset file carries.
  static constexpr const char* kPluginVersionText = "2.0.13";

  // The editor build makes the editor and its controls; with none there is no editor.
  explicit Korvanelle(const EditorBuild* editorBuild);
  ~Korvanelle() override;

  // ---- Framework overrides ----
  void Reset() override;
  void HandleParamChange(int paramIdx) override;
  void ProcessAudioBlock(double** inputs, double** outputs, int nFrames) override;
  void OnTransportStateChange(bool started) override;

  // ---- New virtual operations ----
  virtual void MakeFactoryPresetsKv();
  virtual void MakeFactoryDefaultPresetKv(IPreset* target);
  int MakeFactoryPresets() override;
  void MakeFactoryDefaultPreset(IPreset* target) override;

  void SetVendorNameVersion(const std::string& vendor, const std::string& product,
                            const std::string& version);
  void InitDefaultColors();
  void ReinitDsp();
  void UpdateLatencyForHost(int latency);
  // Runs the parameter-change handler for every parameter, so that every setting member,
  // alert record and colour equals its parameter.
  void ApplyAllParams();
  // The measurement reset: history, engine, clock, limiter detectors and alert states start
  // again, the time readout shows zero and the graph's view goes back to the start; with
  // refresh, the display refresh follows. reason says what asked for it, in a few words
  // (a string literal; MeasurementRestarts hands it to the host).
  void ResetMeasurement(bool refresh = false, const char* reason = "Reset");
  // Starts a new measurement as the occasion's row says (MeasurementStart.h); reason (a
  // string literal) is what asked for it, the occasion's own name when null.
  void StartMeasurement(const MeasurementStart& start, const char* reason = nullptr);
  // How many measurements started since construction (the set-up's own included) and why the
  // last one did.
  long MeasurementRestarts(const char** lastReason) override;
  // Applies what the measurement left for the editor (EditorRequests.h): the editor's tick,
  // and the main thread's parameter changes on their way out.
  void ApplyEditorRequests();
  // The display refresh: unit texts, readout colours, both meter scales, the loudness bars,
  // the dynamics bar, the channel bars and the history graph's scale, zones and labels, all
  // from the setting members. Controls are only marked dirty.
  void ApplyDisplaySettings();
  // The meter view's set-up from the current settings: both scales (label style and range),
  // the SL and ML bars, the dynamics bar and the ten channel bars (captions, colours and
  // scale). The editor build runs it after building the view, the display refresh every time.
  void SetUpMeterView();
  // The history graph's view settings from the setting members: time scale, the twelve curve
  // flags, distribution mode and scrolling (after the editor build made the graph).
  void ApplyGraphViewSettings();
  // While the user edits a level in the editor: keeps value strictly inside (lower, upper) by
  // at least margin by correcting the parameter itself; returns the value to use. Changes made
  // any other way are returned unchanged.
  double ClampParamRange(int paramIdx, double value, double lower, double upper, double margin);
  // Pushes a plain value into a parameter as a user change through the editor, so that its
  // controls, the host and the parameter agree; the handler's nested call is dropped, so the
  // caller reads the value back. Returns the parameter's value afterwards.
  double PushParamValue(int paramIdx, double value);

  // The setting member of a parameter as last applied (ints exactly).
  double Setting(int paramIdx) const { return mSettingValues[static_cast<std::size_t>(paramIdx)]; }
  int SettingInt(int paramIdx) const { return static_cast<int>(Setting(paramIdx)); }

  IGraphics* Editor() const;
  // What the editor build reads and writes of this plug-in, pointing at its members.
  EditorBuildTarget EditorTarget();
  // Runs the editor build's layout in mode (EditorBuild.h) on editor; nothing without either.
  void RunEditorBuild(IGraphics* editor, int mode);
  const IPlugGUIScale& GUIScale() const { return *this; }

  // ---- Host and block state ----
  double mSampleRate = 44100.0;
  int mBlockSize = 0;
  int mLatency = 0;
  int mNumInputs = 0;
  int mNumOutputs = 0;
  bool mInParamChange = false;
  double mCompactWidthFactor = 304.0 / 832.0;
  bool mTransportRunning = false;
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
  static const char* const UnitStringTable[19];

  // ---- Meter objects and clocks ----
  std::unique_ptr<LoudnessEngine> mLoudnessEngine;
  double mEngineSampleRate = 44100.0;
  double mClock[3] = {0.0, 0.0, 0.0};
  double mPositionClock[3] = {0.0, 0.0, 0.0};
  WeightingFilter mWeightingFilters[kNumChannels];
  PeakLimiter mPeakLimiter;
  // The block processing takes the host's block this many frames at a time, channel by
  // channel, in buffers of the plug-in (allocated at construction): one per channel slot for
  // the measured samples, one that stays silent and one that takes what nobody reads.
  static constexpr int kFramesPerPass = 512;
  std::vector<double> mPassBuffers;
  HistoryList mHistory;
  HistoryList mStoredHistory;
  AlertTrigger mAlerts[kNumAlerts] = {};

  // ---- Settings the core reads (each mirrors its parameter) ----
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
  // above included; colours also as records.
  std::array<double, kNumParams> mSettingValues{};
  std::array<ColorRecord, kNumParams> mColorRecords{};
  ColorRecord mGraphColor1;  // the graph's Min alert ticks
  ColorRecord mGraphColor2;  // the graph's Max alert ticks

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
  std::string mCsvExportPath, mLogExportPath;
  std::string mAutoExportFolder;  // folder of the last confirmed log dialog, ending in "/"
  bool mAtSynchronisedStart = false;
  // Every start of the measurement and every restart of the engine's results, counted, and
  // what asked for the last one (under the plug-in mutex).
  long mMeasurementStarts = 0;
  char mLastStartReason[64] = "";
  void NoteMeasurementStart(const char* reason);
  EditorRequests mEditorRequests;
  // Automatic exports refused on the audio thread, by reason, until the editor reports them.
  enum AutoExportRefusal { kRefusedSlotsBusy, kRefusedFolderTooLong, kNumAutoExportRefusals };
  std::atomic<int> mAutoExportsRefused[kNumAutoExportRefusals] = {};
  std::unique_ptr<kvexport::ExportWorker> mExportWorker;
  void QueueDialogExport(kvexport::FileKind kind, const std::string& path);
  void QueueAutoExport();

  // ---- Colour schemes ----
  // Write the colours of a group to a scheme file; load them back. A load changes only the
  // colours whose lines are "#" and six hexadecimal digits, and returns how many it took (0
  // for a file that cannot be read or has the wrong tag). The parameters follow by the
  // commands' push.
  void SaveLmColorScheme(const char* path);
  void SavePkColorScheme(const char* path);
  void SaveReadoutColorScheme(const char* path);
  int LoadLmColorScheme(const char* path);
  int LoadPkColorScheme(const char* path);
  int LoadReadoutColorScheme(const char* path);
  std::string mReadoutSchemePath, mMeterSchemePath;
  // Pushes the colours of the parameters firstParam .. lastParam into the parameters, the
  // colour pickers and the host, redraws the block's panels and refreshes the display.
  void PushColorBlock(int firstParam, int lastParam, int panelIdx, int secondPanelIdx);

  // ---- Editor-related ----
  // The editor's control at controlIdx; nullptr without an editor or for an index outside its
  // list (the editor may be closed or rebuilt at another scale).
  IControl* EditorControl(int controlIdx) const;
  // The file selector recorded in slot (ControlIndices::ExportSelector); nullptr when it is not
  // placed or the editor is closed.
  FileSelection* ExportSelector(int slot) const;
  // True while the editor handles a mouse gesture of the user.
  bool UserGesture() const;
  // Marks the history graph for a redraw (no-op without it).
  void MarkGraphDirty();

  // ---- Editor refresh (readouts, meters, indicators, "OUT:" outputs, editor hooks) ----
  void UpdateUnitLabels();
  // Sets the text of the control at controlIdx from a measured value: "---" when not valid,
  // "-inf" below floor, else value - offset with decimals digits and a sign, and the unit.
  void FormatMeterValueText(int controlIdx, double value, double offset, double floor, bool valid,
                            const char* unit, int decimals);
  // Replaces the text of the text control at controlIdx when it differs (marking it dirty);
  // false for an index that is no text control of the editor.
  bool SetControlText(int controlIdx, const char* text);
  // Shows or hides the control at controlIdx (no-op for an index outside the editor's list).
  void SetControlHidden(int controlIdx, bool hidden);
  void UpdateReadouts(bool measuring);
  // The host's transport as the time-code timer reads it (a call into the host: never made
  // while the plug-in mutex is held by the idle refresh).
  void ReadTimerTransport(ITransportInfo* info);
  const ITransportInfo* mIdleTransport = nullptr;  // set by the idle refresh around its readouts
  void UpdateMeterControls();
  void SetAlertIndicator(int controlIdx, AlertTrigger* minAlert, AlertTrigger* maxAlert,
                         bool enabled);
  // One readout LED from a single alert; the LED is left alone where the rule leaves it.
  void SetSingleAlertIndicator(int controlIdx, AlertTrigger* alert, bool valid);
  void WriteOutputParams();
  void OnEditorOpened() override;
  void OnEditorClosed() override {}
  void OnEditorIdle() override;
  void RebuildGUI(int mode) override;
  void ShowSetupPageControls();
  // True for an index of the editor's list that a view or page list may show and hide: not
  // the background panel, the background image or the tab row.
  bool IsPageListControl(int controlIdx) const;
  // The editor size for the current GUI scale and layout.
  void EditorSizeForScale(int* width, int* height) const;
  // Every readout's caption, value and unit texts as the editor holds them.
  void ReportReadouts(ReadoutSink sink, void* context) override;
  ControlIndices mControlIdx;
  char mNoValueText[20] = "---";
  std::string mPaths[6];
  int mGraphControlIdx = -1;
  int mTriggerControlIdx = -1;
  // The controls of each view and set-up page, in build order (editor/layout/PageLists.h);
  // ShowSetupPageControls shows one list at a time.
  using enum PageListId;
  static constexpr int kNumSetupPages = kNumPageLists - kMain1List;
  std::vector<int> mSetupPageLists[kNumPageLists];
  IStyleSetList mStyleSets;
  // Text styles of the editor's colour pickers, written by the full build (0, 1, 2, 3 and 5).
  std::array<IText, 6> mTextTemplates{};
  const EditorBuild* mEditorBuild = nullptr;  // not owned: the module's, lives for the process

  // ---- State and presets (KorvanelleState.cpp) ----
  // (The chunk's tags are in plugin/StateChunkLayout.h, shared with the tools that read it.)
  // Appends the whole state (parameters and both histories) at the end of chunk, under the
  // plug-in mutex; false, with nothing appended, when it cannot be written completely.
  bool SaveState(IByteBuffer* chunk) override;
  int LoadState(IByteBuffer* chunk, int startPos) override;
  // Reads a state or preset chunk at startPos: the position after it; startPos when no chunk
  // is there; the position of an unexpected word; -1 when the buffer ends inside a field.
  int UnserializeStateFlag(IByteBuffer* chunk, int startPos, bool presetParamsOnly) override;
  // Every preset maker and the preset file import write a preset chunk: the header, the
  // parameter section and an empty history section.
  bool WritePresetChunk(std::span<const double> values, IByteBuffer* chunk,
                        const char* name) override;

 protected:
  // Stores a parameter value in its setting member (clamped, ints truncated); no side effects.
  void StoreSetting(int paramIdx, double value);
  // Stores the parameter's current value; true when the member changed.
  bool StoreParam(int paramIdx);
  // The redraw request of the control at controlIdx (no-op without it).
  void RequestRedraw(int controlIdx);

  // ---- The parameter-change handler's actions, one per row of its dispatch table ----
  // A run of indices first..last that share one action.
  struct IndexAction {
    int first;
    int last;
    void (Korvanelle::*action)(int index);
  };
  static const IndexAction kIndexActions[];
  // The action row of an index; nullptr for an index without action.
  static const IndexAction* IndexActionOf(int index);
  // Measurement settings.
  void StoreOnly(int index);
  // The decimal mark of the CSV; with the decimal comma the separator's "," text says that
  // ";" is written instead.
  void OnDecimalFormat(int index);
  void StoreAndRefresh(int index);
  void OnPreGain(int index);
  void OnChannelConfig(int index);
  void OnLimiterSetting(int index);
  void OnMeasurementSetup(int index);
  void OnTimerMode(int index);
  void OnEnableLimiter(int index);
  // The limiter's latency while it is on, 0 while it is off.
  void ApplyLatencyRule();
  // The pre-gain member as linear gain, and a new measurement (its level changed) for reason.
  void ApplyPreGain(const char* reason);
  // Alert settings.
  void OnAlertSetting(int index);
  void SetupAlert(int alert);
  // Editor view settings.
  void OnGUIScale(int index);
  void OnGUILayout(int index);
  void OnTooltips(int index);
  void OnSetupPage(int index);
  void OnGraphTimescale(int index);
  void OnGraphScroll(int index);
  void OnGraphCurveFlag(int index);
  void OnDistributionMode(int index);
  void OnTrigger(int index);
  // Meter levels and colours.
  void OnMeterLevel(int index);
  void OnMeterColor(int index);
  void OnReadoutColor(int index);
  // Editor commands.
  void OnResetCommand(int id);
  void OnExportCommand(int id);
  void OnSaveDefaultPreset(int id);
  void OnLoudnessMatch(int id);
  void OnAlertReset(int id);
  void OnColorSchemeCommand(int id);
  void OnDefaultReadoutColors(int id);
  void OnMarkerOrMemory(int id);
  void OnGraphMouseAction(int id);
  void ConfigureLimiter();
  void InitWeightingFilters();
  void ComputeTickPeriods();
  void ApplyGUIScale();
  // The synchronised start of a measurement at the host's transport start.
  void SynchronisedStart();
  // Graph scrolling on again (setting, parameter and graph), at the start of a measurement.
  void FollowNewestRecord();

  // ---- The steps of the block processing (KorvanelleProcess.cpp) ----
  struct BlockChannels;
  void PrepareBlockChannels(double** inputs, double** outputs, BlockChannels* channels);
  // The host's transport: running state, a synchronised start, and whether the meter measures.
  void FollowTransport();
  // Without play: the inputs pass to the outputs unchanged and unmeasured.
  void PassFrames(const BlockChannels& channels, int nFrames);
  // With play: pre-gain, limiter, peaks, weighting and loudness, a pass of frames at a time.
  void MeasureFrames(const BlockChannels& channels, int nFrames);
  // Slot k's pass buffer (k up to kNumChannels + 1: the silent one, then the unread one).
  double* PassBuffer(int k) { return mPassBuffers.data() + static_cast<size_t>(k) * kFramesPerPass; }
  // The history record when due, and the automation and editor refresh flags.
  void RunBlockTicks(int nFrames);
  // The elapsed-time clock (seconds, minutes, hours of a day) while measuring.
  void AdvanceClock(int nFrames);
};

// The plug-in factory; constructions are serialised by a process-wide recursive mutex. The
// module's factory (modules/korvanelle) passes the editor build of editor/.
Korvanelle* CreateKorvanelle(const EditorBuild* editorBuild);
