#pragma once
// Korvanelle: the meter's plug-in object, the framework subclass that owns the meter (Meter:
// settings, engine, history, alerts, block processing, exports) and the editor's controller
// (EditorController: every control by index, reading the meter) and wires both to the host. It
// runs the parameter handler and the editor commands, the editor's hooks, presets and state.
#include <span>
#include <string>
#include <type_traits>

#include "editor/layout/EditorBuild.h"
#include "framework/rtas/IPlugRTAS.h"
#include "meter/EditorCommandIds.h"
#include "meter/Meter.h"
#include "meter/ParamIds.h"
#include "plugin/PluginMeterHost.h"
#include "plugin/controller/EditorController.h"

class Korvanelle;
class IGraphics;

// The settings folders: the plug-in folder, the product settings folder (user presets, the
// exports' first folder) and its "RTAS" folder (the default preset file).
class IPlugPathes {
 public:
  // Builds and creates the folders; the owner's editor gives the plug-in folder.
  void CreateFolders();
  // The product settings folder, ending in "/", created when missing.
  static std::string ProductFolder();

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

  // The meter and the editor's controller the plug-in object holds.
  Meter& GetMeter() { return mMeter; }
  const Meter& GetMeter() const { return mMeter; }
  EditorController& Controller() { return mController; }
  const EditorController& Controller() const { return mController; }
  // The plug-in's editor; nullptr while it has none.
  IGraphics* Editor() const { return mController.Editor(); }

  void SetVendorNameVersion(const std::string& vendor, const std::string& product,
                            const std::string& version);
  void UpdateLatencyForHost(int latency);
  // Runs the parameter-change handler for every parameter, so that every setting member,
  // alert record and colour equals its parameter.
  void ApplyAllParams();
  // Applies what the measurement left for the editor (EditorRequests.h) on the main thread: the
  // editor's tick, the host's idle, and the parameter handler on its way in and out. A start
  // that asked the graph to follow the newest record turns the graph's scrolling on through
  // the parameter (its controls and the host show it), unless changingParam is that parameter:
  // the handler is then about to apply a value set after the start.
  void ApplyEditorRequests(int changingParam = -1);
  // While the user edits a level in the editor: keeps value strictly inside (lower, upper) by
  // at least margin by correcting the parameter itself; returns the value to use. Changes made
  // any other way are returned unchanged.
  double ClampParamRange(int paramIdx, double value, double lower, double upper, double margin);
  // Pushes a plain value into a parameter as a user change through the editor, so that its
  // controls, the host and the parameter agree; the handler's nested call is dropped, so the
  // caller reads the value back. Returns the parameter's value afterwards.
  double PushParamValue(int paramIdx, double value);
  // The same without telling the host, which the caller does (TellHostParamValue), outside the
  // plug-in mutex where it holds none.
  double SetParamFromPlug(int paramIdx, double value);
  void TellHostParamValue(int paramIdx);

  // How many measurements started since construction (the set-up's own included) and why the
  // last one did (the meter counts them).
  long MeasurementRestarts(const char** lastReason) override {
    return mMeter.MeasurementRestarts(lastReason);
  }
  // The frames the meter measured since construction and why it does not measure now.
  long long MeasuredFrames(const char** whyNot) override { return mMeter.MeasuredFrames(whyNot); }
  // The files of the automatic exports written since the last call.
  void ReportWrittenFiles(FileSink sink, void* context) override;
  // The measurement now as the image of the history record the meter would take now (its
  // measurement fields and the "Elapsed" time; no wall-clock time, no alert flags).
  long MeasurementNow(void* bytes, long size) override;
  // The tool bar's "CSV export" and "Log export" buttons, pressed as a click on them does.
  bool PressEditorButton(const char* name) override;

  // What the editor build reads and writes of this plug-in, pointing at its members.
  EditorBuildTarget EditorTarget();
  // Runs the editor build's layout in mode (EditorBuild.h) on editor and the controller's end
  // of a build (EditorController::FinishBuild): the one place an editor is built, at
  // construction and by RebuildGUI. Nothing without a build or an editor.
  void RunEditorBuild(IGraphics* editor, int mode);
  const IPlugGUIScale& GUIScale() const { return *this; }

  // ---- Colour schemes (ColorSchemeCommands.cpp) ----
  using ColorPanels = EditorController::ColorPanels;
  // Write the colours of a group to a scheme file; load them back. A load changes only the
  // colours whose lines are "#" and six hexadecimal digits, pushes the group's colours into
  // their parameters, and returns how many it took (0 for a file that cannot be read or has
  // the wrong tag).
  void SaveLmColorScheme(const char* path);
  void SavePkColorScheme(const char* path);
  void SaveReadoutColorScheme(const char* path);
  int LoadLmColorScheme(const char* path);
  int LoadPkColorScheme(const char* path);
  int LoadReadoutColorScheme(const char* path);
  // The scheme file each group's last load or save named.
  std::string mReadoutSchemePath, mMeterSchemePath;
  // Pushes packed colours into the parameters firstParam .. lastParam (colorOf(param)), the
  // colour pickers and the host, redraws the block's panels and refreshes the display.
  template <class ColorOfParam>
  void PushColorBlock(int firstParam, int lastParam, ColorPanels panels, ColorOfParam colorOf);
  // A scheme file of the colours of params, in their order: written; read over the current
  // colours and pushed (how many lines it took).
  void SaveColorScheme(const char* path, const char* tag, std::span<const int> params);
  int LoadColorScheme(const char* path, const char* tag, std::span<const int> params,
                      ColorPanels panels);
  // The colours of the parameters firstParam .. lastParam back to their defaults.
  void PushDefaultColors(int firstParam, int lastParam, ColorPanels panels);

  // ---- Editor hooks (the refresh of the controls is the controller's) ----
  void OnEditorOpened() override;
  void OnEditorClosed() override {}
  void OnEditorIdle() override;
  // The host's idle on its main thread, also while no editor is open.
  void OnHostIdle() override;
  void RebuildGUI(int mode) override;
  // The editor size for the current GUI scale and layout.
  void EditorSizeForScale(int* width, int* height) const;
  // Every readout's caption, value and unit texts as the editor holds them.
  void ReportReadouts(ReadoutSink sink, void* context) override {
    mController.ReportReadoutTexts(sink, context);
  }

  // ---- State and presets (KorvanelleState.cpp) ----
  // (The chunk's tags are in history/StateChunkLayout.h, shared with the tools that read it.)
  // Appends the whole state (parameters and both histories) at the end of chunk: the moment
  // fixed under the plug-in mutex, the records encoded outside it (PrepareState); false, with
  // nothing appended, when it cannot be written completely.
  bool SaveState(IByteBuffer* chunk) override;
  // The state as it is now: the parameter text written and both lists kept under the plug-in
  // mutex; the records are encoded only by WriteTo, into the host's memory.
  std::unique_ptr<PreparedState> PrepareState() override;
  int LoadState(IByteBuffer* chunk, int startPos) override;
  // Reads a state or preset chunk at startPos: the position after it; startPos when no chunk
  // is there; the position of an unexpected word; -1 when the buffer ends inside a field.
  int UnserializeStateFlag(IByteBuffer* chunk, int startPos, bool presetParamsOnly) override;
  // Every preset maker and the preset file import write a preset chunk: the header, the
  // parameter section and an empty history section.
  bool WritePresetChunk(std::span<const double> values, IByteBuffer* chunk,
                        const char* name) override;

 protected:
  // Stores the parameter's current value as the editor's setting; true when the stored value
  // changed (false for a setting that is not the editor's: the meter's take effect through
  // Meter::ApplySetting).
  bool StoreParam(int paramIdx);
  // Stores a value as the editor's setting; true when it changed.
  bool StoreSetting(int paramIdx, double value);
  // The graph's scrolling on or off as the plug-in sets it itself: parameter, controls, setting
  // and graph; the caller tells the host.
  void SetGraphScroll(double on);

  // ---- The parameter-change handler's routing ----
  // A setting of the meter to the meter (what the editor must refresh comes back), a setting of
  // the editor or an editor command to its row of the table of actions.
  EditorRefresh RouteChange(int index);
  // A run of indices first..last that share one action.
  struct IndexAction {
    int first;
    int last;
    void (Korvanelle::*action)(int index);
  };
  static const IndexAction kIndexActions[];
  // The action row of an index; nullptr for an index without action.
  static const IndexAction* IndexActionOf(int index);
  // ---- The actions of the editor's settings and commands, one per row ----
  // Editor view settings.
  void OnGUIScale(int index);
  void OnGUILayout(int index);
  void OnTooltips(int index);
  void OnSetupPage(int index);
  void OnGraphTimescale(int index);
  void OnGraphScroll(int index);
  void OnGraphCurveFlag(int index);
  void OnDistributionMode(int index);
  // Meter levels, scale labels and colours.
  void OnMeterLevel(int index);
  void StoreAndRefresh(int index);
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
  void ApplyGUIScale();

 private:
  // ---- Host and editor state ----
  bool mInParamChange = false;
  // A graph gesture asks the idle refresh for a fresh frame.
  bool mGestureRefresh = false;
  // The meter's processed blocks at the editor's last tick and at its last readout refresh.
  long long mBlocksAtLastTick = 0;
  long long mBlocksAtLastRefresh = 0;
  double mCompactWidthFactor = 304.0 / 832.0;

  const EditorBuild* mEditorBuild = nullptr;  // the module's; lives for the process
  PluginMeterHost mMeterHost{*this};
  Meter mMeter;
  EditorController mController;
};

// The plug-in object holds the meter and the controller, and no class of it is either of them.
template <class C>
inline constexpr bool kNeitherMeterNorController =
    !std::is_base_of_v<Meter, C> && !std::is_base_of_v<EditorController, C>;
static_assert(kNeitherMeterNorController<Korvanelle>);
static_assert(kNeitherMeterNorController<IPlugPathes>);
static_assert(kNeitherMeterNorController<IPlugPresetmanager>);
static_assert(kNeitherMeterNorController<IPlugGUIScale>);
static_assert(kNeitherMeterNorController<PluginMeterHost>);

// The plug-in factory; constructions are serialised by a process-wide recursive mutex. The
// module's factory (modules/korvanelle) passes the editor build of editor/.
Korvanelle* CreateKorvanelle(const EditorBuild* editorBuild);
