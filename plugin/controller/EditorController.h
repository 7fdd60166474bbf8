#pragma once
// The editor's controller: the only code that knows the editor's controls by their recorded
// indices. It refreshes the readouts, the bars, the readout LEDs and the "OUT:" outputs from
// the meter's snapshot, sets up the meter view and the history graph, shows the view or set-up
// page, applies the display settings and what the commands change in the editor, and keeps
// what the editor alone needs: its own settings (scale, layout, pages, the graph's view, the
// meters' levels and colours), the colours as the editor draws them, the style sets, the LED
// latches and the time-code readout's clock. It reads the meter through a const reference and
// its snapshot and never changes it; the plug-in object holds both and wires them to the host.
#include <array>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "controls/kit/StyleSet.h"
#include "editor/layout/ControlIndices.h"
#include "editor/layout/EditorBuildTarget.h"
#include "editor/layout/PageLists.h"
#include "framework/plug/IPlugBase.h"
#include "meter/Meter.h"
#include "meter/ParamIds.h"
#include "meter/SettingValues.h"
#include "plugin/controller/ColorRecord.h"

class EditorBuild;
class IControl;
class IGraphControl;
class IGraphics;

class EditorController {
 public:
  static constexpr int kNumStyleSets = 110;
  // The readouts' unit and caption texts, by the positions UnitTextsOfSettings.cpp names.
  static const char* const UnitStringTable[19];
  // The file selectors by name (the slots of ControlIndices::mExportSelectorIdx).
  using enum ControlIndices::ExportSelector;
  // The colour panels a colour change redraws: the meter colours' set-up page, or the readout
  // colours' page with the readout panel.
  enum class ColorPanels { kMeterColors, kReadoutColors };
  // What a file selector chose: the full path (empty after a cancelled dialog) and the folder
  // its dialog ended in (empty when it names none).
  struct ChosenFile {
    std::string path;
    std::string folder;
  };

  // plug: the plug-in base whose editor the controller fills (its controls, parameters and
  // host). The editor build (not owned: the module's, lives for the process) makes the editor;
  // with none there is no editor and every call on the controls is a no-op. Every editor
  // setting starts at its default, every colour record at its parameter's default colour.
  EditorController(IPlugBase& plug, const Meter& meter, const EditorBuild* editorBuild);
  ~EditorController();
  EditorController(const EditorController&) = delete;
  EditorController& operator=(const EditorController&) = delete;

  // ---- Settings ----
  // A setting as last applied: the editor's own, or the meter's.
  double Setting(int paramIdx) const;
  int SettingInt(int paramIdx) const { return static_cast<int>(Setting(paramIdx)); }
  // Stores one of the editor's settings (clamped, ints truncated) and, for a colour, its colour
  // record. True when the stored value changed; false for a setting that is not the editor's.
  bool StoreSetting(int paramIdx, double value);
  // Whether the engine gates dialogue ("Dial"), as its readings say.
  bool GatesDialogue() const { return mMeter.TakeSnapshot().Dialogue(); }
  // The colour of a colour setting as the editor draws it.
  const ColorRecord& ColorOf(int paramIdx) const {
    return mColorRecords[static_cast<std::size_t>(paramIdx)];
  }
  // Fills the style sets, the readout colours from the colour records (once, when the
  // settings the plug-in starts with are applied).
  void BuildStyleSets();

  // ---- Controls ----
  // The plug-in's editor; nullptr while it has none.
  IGraphics* Editor() const;
  // The editor's control at controlIdx; nullptr without an editor or for an index outside its
  // list (the editor may be closed or rebuilt at another scale).
  IControl* EditorControl(int controlIdx) const;
  // What the file selector in slot (ControlIndices::ExportSelector) chose; empty when it is not
  // placed or the editor is closed.
  ChosenFile ChosenFileOf(int slot) const;
  // Proposes a file name (no folder) to the selector in slot for its next dialog.
  void ProposeFileName(int slot, const std::string& name);
  // Runs the click protocol of the selector in slot, as a click on it does (its commands and
  // its dialog); false when it is not placed or the editor is closed.
  bool RunFileSelector(int slot);
  // True while the editor handles a mouse gesture of the user.
  bool UserGesture() const;
  // Sets the text of the control at controlIdx from a measured value: the no-value text when
  // not valid, "-inf" below floor, else value - offset with decimals digits and a sign, and the
  // unit.
  void FormatMeterValueText(int controlIdx, double value, double offset, double floor, bool valid,
                            const char* unit, int decimals);
  // Replaces the text of the text control at controlIdx when it differs (marking it dirty);
  // false for an index that is no text control of the editor.
  bool SetControlText(int controlIdx, const char* text);
  // Shows or hides the control at controlIdx (no-op for an index outside the editor's list).
  void SetControlHidden(int controlIdx, bool hidden);

  // ---- The refresh from a snapshot (Readouts.cpp, MeterBars.cpp, Outputs.cpp) ----
  // The readouts from a snapshot of the meter; the time text follows only while measuring,
  // the "TimeCode" timer from the host's transport as read for this refresh.
  void UpdateReadouts(const MeterSnapshot& snapshot, bool measuring,
                      const ITransportInfo& transport);
  // The same from a snapshot and the transport taken here.
  void UpdateReadouts(bool measuring);
  // The bars and the range bar from a snapshot of the meter (taken here, or the given one).
  void UpdateMeterControls();
  void UpdateMeterControls(const MeterSnapshot& snapshot);
  // A readout LED from the Min and Max alert of a pair, or from a single alert; an LED that
  // shows a fired "On" alert latches until the meter clears that alert's record.
  void SetAlertIndicator(int controlIdx, const AlertTrigger& minAlert, int minIdx,
                         const AlertTrigger& maxAlert, int maxIdx, bool enabled);
  void SetSingleAlertIndicator(int controlIdx, const AlertTrigger& alert, int alertIdx, bool valid);
  // Whether the LED of the alert holds it latched now, against the record as the snapshot gave it.
  bool Latched(int alert, const AlertTrigger& record) const;
  // The "OUT:" outputs from a snapshot of the meter (taken here, or the given one): the
  // parameters under the plug-in mutex, their controls and the host outside it.
  void WriteOutputParams();
  void WriteOutputParams(const MeterSnapshot& snapshot);
  // The "TimeCode" readout's clock at its last refresh: seconds, minutes, hours.
  const double* PositionClock() const { return mPositionClock; }

  // ---- The display (DisplayRefresh.cpp, MeterViewSetup.cpp) ----
  // The display refresh: unit texts, readout colours, both meter scales, the loudness bars,
  // the dynamics bar, the channel bars and the history graph's scale, zones and labels, all
  // from the settings. Controls are only marked dirty. While a RefreshHold is held it only
  // notes that it is due, and runs once when the hold ends.
  void ApplyDisplaySettings();
  // Holds the display refresh and the showing of the set-up page while many settings are
  // applied at once (a state or preset read hands every parameter to the handler), so that
  // each runs once, when the last hold ends, instead of once for each setting that asks for it.
  class RefreshHold {
   public:
    explicit RefreshHold(EditorController& c) : mController(c) { ++c.mRefreshHolds; }
    ~RefreshHold() { mController.EndRefreshHold(); }
    RefreshHold(const RefreshHold&) = delete;
    RefreshHold& operator=(const RefreshHold&) = delete;

   private:
    EditorController& mController;
  };
  // The readouts' captions, units and which of their second lines show, from the settings and
  // the gating in use.
  void UpdateUnitLabels();
  // The meter view's set-up from the current settings: both scales (label style and range),
  // the SL and ML bars, the dynamics bar and the ten channel bars (captions, colours and
  // scale). The editor build runs it after building the view, the display refresh every time.
  void SetUpMeterView();
  // The time readout at zero, for a measurement that starts anew.
  void ShowZeroTime();
  // The panels that show the colours of `which`, redrawn after they changed.
  void RedrawColorPanels(ColorPanels which);
  // Every control of parameter paramIdx redrawn (its display texts changed).
  void RedrawControlsOf(int paramIdx);
  // What a setting of the meter asked the editor to refresh once it took effect
  // (Meter::ApplySetting).
  void ApplyRefresh(EditorRefresh refresh);
  // The CSV separator's "," text as the decimal format has it (under the decimal comma it says
  // that ";" is written instead), and its controls redrawn.
  void ShowSeparatorText();
  // The editor's tooltips on or off; turning them off leaves mouse-over events on.
  void ShowTooltips(bool on);
  // Every readout's caption, value and unit texts as the editor holds them.
  void ReportReadoutTexts(IPlugBase::ReadoutSink sink, void* context) const;

  // ---- Views and set-up pages (SetupPages.cpp) ----
  // Shows the controls of the current view or set-up page and hides the others (once a
  // RefreshHold ends, while one is held).
  void ShowSetupPageControls();
  // True for an index of the editor's list that a view or page list may show and hide: not
  // the background panel, the background image or the tab row.
  bool IsPageListControl(int controlIdx) const;

  // What the editor build reads and writes of the controller: the indices, page lists, style
  // sets, text templates, the no-value text, the unit texts, both histories and the meter
  // view's set-up.
  void FillEditorTarget(EditorBuildTarget& target);
  // What every editor build ends with, once the build of mode (EditorBuild.h) made or rescaled
  // the controls: after a full build (mode 0) the display refresh and the graph's view
  // settings; after any build the readouts' units and captions, every control at its
  // parameter's value and the view or set-up page the settings show.
  void FinishBuild(int mode);

  // ---- The history graph (GraphViewSettings.cpp) ----
  // The graph control; nullptr while the editor has none.
  IGraphControl* Graph() const;
  // The history graph's view settings: time scale, the twelve curve flags, distribution mode
  // and scrolling (after the editor build made the graph).
  void ApplyGraphViewSettings();
  // The graph's copy of one curve flag from its setting, and the graph's redraw.
  void ShowGraphCurveFlag(int param);
  // Marks the history graph for a redraw (no-op without it).
  void MarkGraphDirty();
  // The graph's time scale, scrolling and distribution from their settings.
  void ShowGraphTimeScale();
  void ShowGraphScroll();
  void ShowGraphDistribution();
  // Back to the graph's default view.
  void ResetGraphView();
  // The gesture the graph reports (IGraphControl::Action); kActionNone without a graph.
  int GraphActionCode() const;

  // ---- Recorded by the editor build ----
  ControlIndices mControlIdx;
  int mGraphControlIdx = -1;
  int mTriggerControlIdx = -1;
  // The controls of each view and set-up page, in build order (editor/layout/PageLists.h);
  // ShowSetupPageControls shows one list at a time.
  using enum PageListId;
  static constexpr int kNumSetupPages = kNumPageLists - kMain1List;
  std::vector<int> mSetupPageLists[kNumPageLists];
  // Text styles of the editor's colour pickers, written by the full build (0, 1, 2, 3 and 5).
  std::array<IText, 6> mTextTemplates{};

 private:
  // The redraw request of the control at controlIdx (no-op without it).
  void RequestRedraw(int controlIdx);
  // The end of a RefreshHold: the refreshes that came due meanwhile, once the last one ends.
  void EndRefreshHold();
  void WriteOutputs(const MeterSnapshot* given);

  IPlugBase& mPlug;
  const Meter& mMeter;
  // The controller reads the meter and never changes it.
  static_assert(std::is_same_v<decltype(mMeter), const Meter&>);
  const EditorBuild* mEditorBuild = nullptr;
  SettingValues mSettings{SettingValues::Owner::kEditor};
  // Colours as the editor draws them, by parameter index (colour settings only).
  std::array<ColorRecord, kNumParams> mColorRecords{};
  IStyleSetList mStyleSets;
  char mNoValueText[20] = "---";
  // An LED that showed a fired "On" alert holds it until the meter clears the alert's record:
  // the record's reset count at the latch.
  std::array<bool, kNumAlerts> mLatched{};
  std::array<std::uint32_t, kNumAlerts> mLatchedAtReset{};
  double mPositionClock[3] = {0.0, 0.0, 0.0};
  int mRefreshHolds = 0;
  bool mDisplayRefreshDue = false;
  bool mSetupPageDue = false;
};

// The controller holds the meter; it is not one.
static_assert(!std::is_base_of_v<Meter, EditorController>);
