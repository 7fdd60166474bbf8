#pragma once
// The editor's controller: the editor's controls by their recorded indices, and the refresh of
// the readouts, the bars, the readout LEDs and the "OUT:" outputs from the meter's snapshot.
// It stands between the meter (its base) and the plug-in object, which derives from it and
// wires both to the host and the editor.
#include "editor/layout/ControlIndices.h"
#include "meter/Meter.h"

class FileSelection;
class IControl;
class IGraphControl;
class IGraphics;
class IPlugBase;
struct ITransportInfo;

class EditorController : public Meter {
 public:
  explicit EditorController(IPlugBase& plug) : Meter(plug) {}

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
  void WriteOutputParams();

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

  ControlIndices mControlIdx;
  char mNoValueText[20] = "---";
  int mGraphControlIdx = -1;
  const ITransportInfo* mIdleTransport = nullptr;  // set by the idle refresh around its readouts

 protected:
  // The redraw request of the control at controlIdx (no-op without it).
  void RequestRedraw(int controlIdx);
};
