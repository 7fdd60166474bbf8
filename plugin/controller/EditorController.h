#pragma once
// The editor's controller: the only code that knows the editor's controls by their recorded
// indices. It refreshes the readouts, the bars, the readout LEDs and the "OUT:" outputs from the
// meter's snapshot, sets up the meter view and the history graph, shows the view or set-up page,
// applies the display settings and what the commands change in the editor, and keeps the
// colours as the editor draws them and the style sets. It stands between the meter (its base)
// and the plug-in object, which derives from it and wires both to the host and the editor.
#include <array>
#include <vector>

#include "controls/kit/StyleSet.h"
#include "editor/layout/ControlIndices.h"
#include "editor/layout/EditorBuildTarget.h"
#include "editor/layout/PageLists.h"
#include "framework/plug/IPlugBase.h"
#include "meter/Meter.h"
#include "meter/ParamIds.h"
#include "plugin/controller/ColorRecord.h"

class EditorBuild;
class HistoryList;

class FileSelection;
class IControl;
class IGraphControl;
class IGraphics;
class IPlugBase;
struct ITransportInfo;

class EditorController : public Meter {
 public:
  static constexpr int kNumStyleSets = 110;
  // The readouts' unit and caption texts, by the positions ReadoutUnitTexts.cpp names.
  static const char* const UnitStringTable[19];
  // The file selectors by name (the slots of ControlIndices::mExportSelectorIdx).
  using enum ControlIndices::ExportSelector;
  // The colour panels a colour change redraws: the meter colours' set-up page, or the readout
  // colours' page with the readout panel.
  enum class ColorPanels { kMeterColors, kReadoutColors };

  // The editor build (not owned: the module's, lives for the process) makes the editor; with
  // none there is no editor and every call on the controls is a no-op.
  EditorController(IPlugBase& plug, const EditorBuild* editorBuild)
      : Meter(plug), mEditorBuild(editorBuild) {}

  // The plug-in's editor; nullptr while it has none.
  IGraphics* Editor() const;
  // The editor's control at controlIdx; nullptr without an editor or for an index outside its
  // list (the editor may be closed or rebuilt at another scale).
  IControl* EditorControl(int controlIdx) const;
  // The file selector recorded in slot (ControlIndices::ExportSelector); nullptr when it is not
  // placed or the editor is closed.
  FileSelection* ExportSelector(int slot) const;
  // True while the editor handles a mouse gesture of the user.
  bool UserGesture() const;
  // Sets the text of the control at controlIdx from a measured value: "---" when not valid,
  // "-inf" below floor, else value - offset with decimals digits and a sign, and the unit.
  void FormatMeterValueText(int controlIdx, double value, double offset, double floor, bool valid,
                            const char* unit, int decimals);
  // Replaces the text of the text control at controlIdx when it differs (marking it dirty);
  // false for an index that is no text control of the editor.
  bool SetControlText(int controlIdx, const char* text);
  // Shows or hides the control at controlIdx (no-op for an index outside the editor's list).
  void SetControlHidden(int controlIdx, bool hidden);
  // The readouts from the meter's snapshot (taken here, or the refresh's own); the time text
  // follows only while measuring.
  void UpdateReadouts(bool measuring);
  void UpdateReadouts(const MeterSnapshot& snapshot, bool measuring);
  // The host's transport as the time-code timer reads it (a call into the host: never made
  // while the plug-in mutex is held by the idle refresh).
  void ReadTimerTransport(ITransportInfo* info);
  // The bars and the range bar from the meter's snapshot (taken here, or the refresh's own).
  void UpdateMeterControls();
  void UpdateMeterControls(const MeterSnapshot& snapshot);
  void SetAlertIndicator(int controlIdx, AlertTrigger* minAlert, AlertTrigger* maxAlert,
                         bool enabled);
  // One readout LED from a single alert; the LED is left alone where the rule leaves it.
  void SetSingleAlertIndicator(int controlIdx, AlertTrigger* alert, bool valid);
  // The "OUT:" outputs from the meter's snapshot (taken here, or the given one): the
  // parameters under the plug-in mutex, their controls and the host outside it.
  void WriteOutputParams();
  void WriteOutputParams(const MeterSnapshot& snapshot);

  // ---- The display (DisplayRefresh.cpp, MeterViewSetup.cpp) ----
  // The display refresh: unit texts, readout colours, both meter scales, the loudness bars,
  // the dynamics bar, the channel bars and the history graph's scale, zones and labels, all
  // from the setting members. Controls are only marked dirty.
  void ApplyDisplaySettings();
  // The readouts' captions, units and which of their second lines show, from the settings.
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
  // The editor's tooltips on or off; turning them off leaves mouse-over events on.
  void ShowTooltips(bool on);
  // Every readout's caption, value and unit texts as the editor holds them.
  void ReportReadoutTexts(IPlugBase::ReadoutSink sink, void* context) const;

  // ---- Views and set-up pages (SetupPages.cpp) ----
  // Shows the controls of the current view or set-up page and hides the others.
  void ShowSetupPageControls();
  // True for an index of the editor's list that a view or page list may show and hide: not
  // the background panel, the background image or the tab row.
  bool IsPageListControl(int controlIdx) const;

  // What the editor build reads and writes of the controller: the indices, page lists, style
  // sets, text templates, the no-value text, the unit texts and the meter view's set-up.
  void FillEditorTarget(EditorBuildTarget& target);

  // ---- The history graph (GraphView.cpp) ----
  // The graph control; nullptr while the editor has none.
  IGraphControl* Graph() const;
  // The history graph's view settings from the setting members: time scale, the twelve curve
  // flags, distribution mode and scrolling (after the editor build made the graph).
  void ApplyGraphViewSettings();
  // The graph's copy of one curve flag from its setting member, and the graph's redraw.
  void ShowGraphCurveFlag(int param);
  // Marks the history graph for a redraw (no-op without it).
  void MarkGraphDirty();
  // The graph's time scale, scrolling and distribution from their setting members.
  void ShowGraphTimeScale();
  void ShowGraphScroll();
  void ShowGraphDistribution();
  // Back to the graph's default view.
  void ResetGraphView();
  // The gesture the graph reports (IGraphControl::Action); kActionNone without a graph.
  int GraphActionCode() const;
  // The history the graph shows; the running history without a graph.
  HistoryList& ShownHistory();

  ControlIndices mControlIdx;
  char mNoValueText[20] = "---";
  int mGraphControlIdx = -1;
  int mTriggerControlIdx = -1;
  // The controls of each view and set-up page, in build order (editor/layout/PageLists.h);
  // ShowSetupPageControls shows one list at a time.
  using enum PageListId;
  static constexpr int kNumSetupPages = kNumPageLists - kMain1List;
  std::vector<int> mSetupPageLists[kNumPageLists];

  // ---- Colours as the editor draws them (each colour setting's value is in mSettingValues) ----
  std::array<ColorRecord, kNumParams> mColorRecords{};
  ColorRecord mGraphColor1;  // the graph's Min alert ticks
  ColorRecord mGraphColor2;  // the graph's Max alert ticks
  IStyleSetList mStyleSets;
  // Text styles of the editor's colour pickers, written by the full build (0, 1, 2, 3 and 5).
  std::array<IText, 6> mTextTemplates{};
  const EditorBuild* mEditorBuild = nullptr;
  const ITransportInfo* mIdleTransport = nullptr;  // set by the idle refresh around its readouts

 protected:
  // The redraw request of the control at controlIdx (no-op without it).
  void RequestRedraw(int controlIdx);
  // Keeps the colour record of a colour setting beside its value.
  void OnSettingStored(int paramIdx, double value) override;

 private:
  void WriteOutputs(const MeterSnapshot* given);
};
