// The editor's controls as the controller reaches them: by index, in the editor's list; its
// settings and colour records, the style sets, the redraws that colour and text changes ask
// for, the refresh a setting of the meter asks for, and the controller's part of the editor
// build: its target and what every build ends with.
#include "plugin/controller/EditorController.h"

#include <cstdio>

#include "controls/pickers/FileSelection.h"
#include "editor/layout/EditorBuild.h"
#include "editor/styles/StyleIds.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IGraphics.h"
#include "framework/plug/IPlugBase.h"
#include "meter/MeasurementExport.h"
#include "meter/ParameterTable.h"
#include "plugin/controller/UnitTextsOfSettings.h"

// The constructor makes kNumStyleSets sets, so a style id added without raising that constant
// stops the build here instead of indexing past the list.
static_assert(kNumStyleIds == EditorController::kNumStyleSets, "one style id per style set");

// Texts are found by position, so one inserted in the middle shifts those after it. The three DIAL
// captions lie three places after their plain forms: "PLR" is at 14, "PLR DIAL" at 17.
const char* const EditorController::UnitStringTable[19] = {
    "dB", "LU", "LK", "FS", "", "TP", "dB", "LU", "LK", "FS",
    "", "Peak Max", "TruePeak Max", "LRA", "PLR", "PSR", "LRA DIAL", "PLR DIAL", "PSR DIAL"};

EditorController::EditorController(IPlugBase& plug, const Meter& meter,
                                   const EditorBuild* editorBuild)
    : mPlug(plug), mMeter(meter), mEditorBuild(editorBuild) {
  // Indices without a spec, and parameters that are no colours, keep the record's default of
  // opaque black.
  for (int i = 0; i < kNumParams; ++i) {
    const ParamSpec* entry = ParamSpecAt(i);
    if (entry && entry->IsColor()) {
      // A default of 0xFF382D, for example, becomes red 255, green 56 and blue 45 at full opacity.
      mColorRecords[static_cast<std::size_t>(i)] =
          ColorRecord::FromPacked(static_cast<int>(ParamDefaultValue(i)));
    }
  }
  mStyleSets.reserve(kNumStyleSets);
  // Each set exists from here on, still unfilled, so that BuildStyleSets finds an object at every
  // style id.
  for (int i = 0; i < kNumStyleSets; ++i) mStyleSets.push_back(std::make_unique<IStyleSet>());
}

EditorController::~EditorController() { DeleteStyleSets(mStyleSets); }

double EditorController::Setting(int paramIdx) const {
  return mSettings.Owns(paramIdx) ? mSettings.Value(paramIdx) : mMeter.Setting(paramIdx);
}

bool EditorController::StoreSetting(int paramIdx, double value) {
  if (!mSettings.Owns(paramIdx)) return false;
  const bool changed = mSettings.Store(paramIdx, value);
  // The record is made from the value as stored, not from the argument, so the drawn colour has
  // the same clamping and truncation as the setting.
  if (ParamSpecAt(paramIdx)->IsColor()) {
    mColorRecords[static_cast<std::size_t>(paramIdx)] =
        ColorRecord::FromPacked(mSettings.Int(paramIdx));
  }
  return changed;
}

void EditorController::BuildStyleSets() {
  if (!mEditorBuild) return;
  mEditorBuild->BuildControlStyles(
      mStyleSets, [this](int param) { return ColorOf(param).color; });
}

// Looked up anew on each call and not kept, so no pointer outlives an editor that was closed. The
// cast of a null GUI gives null.
IGraphics* EditorController::Editor() const { return dynamic_cast<IGraphics*>(mPlug.GetGUI()); }

IControl* EditorController::EditorControl(int controlIdx) const {
  IGraphics* editor = Editor();
  // The index -1 of a control that was not built, such as the initial mGraphControlIdx, ends here
  // too.
  if (!editor || controlIdx < 0 || controlIdx >= editor->NControls()) return nullptr;
  return editor->GetControl(controlIdx);
}

void EditorController::RequestRedraw(int controlIdx) {
  if (IControl* c = EditorControl(controlIdx)) {
    c->mRedraw = true;
    c->MarkDirty(false);
  }
}

// False without an editor, in which case Korvanelle::ClampParamRange returns a level unchanged.
bool EditorController::UserGesture() const {
  const IGraphics* editor = Editor();
  return editor && editor->mUserGesture;
}

namespace {

FileSelection* SelectorAt(const EditorController& controller, int slot) {
  // The slot is checked before it indexes the array; the cast then gives null for a missing
  // control or one that is no file selector.
  if (slot < 0 || slot >= ControlIndices::kNumExportSelectors) return nullptr;
  return dynamic_cast<FileSelection*>(
      controller.EditorControl(controller.mControlIdx.mExportSelectorIdx[slot]));
}

}  // namespace

EditorController::ChosenFile EditorController::ChosenFileOf(int slot) const {
  const FileSelection* selector = SelectorAt(*this, slot);
  if (!selector) return {};
  return {selector->mFileName, selector->mDirectory};
}

// Only the name is replaced; the selector's folder stays as it was.
void EditorController::ProposeFileName(int slot, const std::string& name) {
  if (FileSelection* selector = SelectorAt(*this, slot)) selector->mFileName = name;
}

bool EditorController::RunFileSelector(int slot) {
  FileSelection* selector = SelectorAt(*this, slot);
  // The same object as the selector, fetched again as the IControl that RunClick takes.
  IControl* control = selector ? EditorControl(mControlIdx.mExportSelectorIdx[slot]) : nullptr;
  if (!control) return false;
  selector->RunClick(*control);
  return true;
}

void EditorController::ShowZeroTime() {
  char zero[20];
  // Gives " 00:00:00.0", eleven characters and the terminator, which fits the buffer.
  std::snprintf(zero, sizeof zero, " %02d:%02d:%02d.%01d", 0, 0, 0, 0);
  SetControlText(mControlIdx.mTimeValueControlIdx, zero);
  RequestRedraw(mControlIdx.mReadoutPanelControlIdx);
}

void EditorController::RedrawColorPanels(ColorPanels which) {
  if (which == ColorPanels::kReadoutColors) {
    RequestRedraw(mControlIdx.mGUI2PanelIdx);
    RequestRedraw(mControlIdx.mReadoutPanelControlIdx);
  } else {
    RequestRedraw(mControlIdx.mGUI1PanelIdx);
  }
}

void EditorController::RedrawControlsOf(int paramIdx) {
  IGraphics* editor = Editor();
  if (!editor) return;
  // Goes through the whole list, since several controls may show one parameter.
  for (int i = 0; i < editor->NControls(); ++i) {
    IControl* c = editor->GetControl(i);
    if (c && c->mParamIdx == paramIdx) RequestRedraw(i);
  }
}

void EditorController::ApplyRefresh(EditorRefresh refresh) {
  switch (refresh) {
    case EditorRefresh::kNone: break;
    case EditorRefresh::kDisplay: ApplyDisplaySettings(); break;
    case EditorRefresh::kSeparatorText: ShowSeparatorText(); break;
  }
}

void EditorController::ShowSeparatorText() {
  IParam* separator = mPlug.GetParam(kExport_CSVSeparator);
  if (!separator) return;
  const char* text = Setting(kExport_DecimalFormat) != 0.0
                         ? kvexport::kCommaSeparatorWithDecimalCommaText
                         : kvexport::kCommaSeparatorText;
  // Changes the parameter's own display text for value 0 and leaves the other values' texts alone;
  // the redraw follows so that the controls pick up the new text.
  for (IParam::DisplayText& t : separator->mDisplayTexts) {
    if (t.mValue == 0) t.mText = text;
  }
  RedrawControlsOf(kExport_CSVSeparator);
}

void EditorController::ShowTooltips(bool on) {
  IGraphics* editor = Editor();
  if (!editor) return;
  // Tooltips need mouse-over events; turning them off leaves those alone.
  editor->mEnableTooltips = on;
  if (on) editor->mHandleMouseOver = true;
}

// The indices and style sets are handed over as pointers to this object's members, so the build
// writes straight into the controller, which must outlive the target. The unit texts are worked
// out from the settings at this call.
void EditorController::FillEditorTarget(EditorBuildTarget& t) {
  t.indices = &mControlIdx;
  t.graphControlIdx = &mGraphControlIdx;
  t.triggerControlIdx = &mTriggerControlIdx;
  t.pageLists = mSetupPageLists;
  t.styleSets = &mStyleSets;
  t.textTemplates = mTextTemplates;
  t.noValueText = mNoValueText;
  t.unitTexts = UnitTextsOfSettings(*this);
  t.history = &mMeter.History();
  t.storedHistory = &mMeter.StoredHistory();
  t.lock = &mMeter.Mutex();
  t.meterViewBuilt = [this] { SetUpMeterView(); };
}

void EditorController::FinishBuild(int mode) {
  if (mode == 0) {
    // New meters and a new graph start with the controls' own defaults: they take the
    // settings' look and scale, and the graph its view settings.
    ApplyDisplaySettings();
    ApplyGraphViewSettings();
  }
  // The display refresh above already does this after a full build, but not for other modes or
  // while a RefreshHold defers it.
  UpdateUnitLabels();
  mPlug.RefreshParamControls();
  // Comes after UpdateUnitLabels, which shows and hides some readout controls itself, so that the
  // current page has the last word on visibility.
  ShowSetupPageControls();
}
