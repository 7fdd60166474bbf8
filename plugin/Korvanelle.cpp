#include "plugin/Korvanelle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

#include "dsp/ChannelRouting.h"
#include "framework/graphics/IGraphics.h"
#include "plugin/KorvanelleIdentity.h"
#include "plugin/MeterDefaultColors.h"
#include "meter/ParameterTable.h"

namespace {

constexpr int kVersionPacked = 0x0002000D;
constexpr const char* kBundleID = "com.Brindlecor.rtas.Korvanelle";

}  // namespace

// ---- Factory ----

Korvanelle* CreateKorvanelle(const EditorBuild* editorBuild) {
  static std::recursive_mutex factoryLock;
  std::lock_guard<std::recursive_mutex> lock(factoryLock);
  return new Korvanelle(editorBuild);
}

// ---- Construction ----

Korvanelle::Korvanelle(const EditorBuild* editorBuild)
    : IPlugRTAS(kNumParams, kNumParams, kvmeter::kChannelConfigText, 1, kvmeter::kProductName, "",
                kvmeter::kMakerName, kVersionPacked, static_cast<int>(kvmeter::kPlugInCode),
                static_cast<int>(kvmeter::kMakerCode), 0, true, true, false, 0),
      EditorController(static_cast<IPlugBase&>(*this), editorBuild) {
  mStateIsXML = true;
  SetVendorNameVersion(kvmeter::kMakerName, kvmeter::kProductName, kPluginVersionText);
  mNumInputs = NInChannels();
  mNumOutputs = NOutChannels();
  mSampleRate = mHostSampleRate;
  mBlockSize = mHostBlockSize;
  mLatency = mHostLatency;

  // Setting members at their defaults; alerts from their parameters' defaults.
  for (int i = 0; i < kNumParams; ++i) {
    const ParamSpec* entry = ParamSpecAt(i);
    if (!entry || entry->kind == ParamSpec::kNone || entry->output) continue;
    StoreSetting(i, ParamDefaultValue(i));
  }
  mPreGainLinear = 1.0;
  InitAlerts(mAlerts);
  for (const MeterDefaultColor& c : kMeterDefaultColors) {
    mColorRecords[c.param] = ColorRecord::FromText(c.text);
  }
  InitDefaultColors();
  for (int i = kColor_RVC11; i <= kColor_Text_Peakc; ++i) {
    mColorRecords[i].packed = PackColor(mColorRecords[i].color);
  }
  mGraphColor1.packed = PackColor(mGraphColor1.color);
  mGraphColor2.packed = PackColor(mGraphColor2.color);

  InitParams(*this);

  // The editor, made by the editor build: the base owns it from BindEditor on, and nothing that
  // can fail comes between. Without a build there is no editor.
  IGraphics* editor = mEditorBuild ? mEditorBuild->CreateEditor(this, kEditorWidth, kEditorHeight,
                                                                kEditorFps, kBundleID)
                                   : nullptr;
  BindEditor(editor);

  IPlugPathes::mOwner = this;
  CreateFolders();
  IPlugPresetmanager::Init(this, mProductFolder, mRtasFolder);
  MarkUserSettings(*this);

  // The measurement is set up once, as at any DSP set-up; the default preset's values then
  // reach it through the handler, as any later preset's do.
  mLoudnessEngine = std::make_unique<LoudnessEngine>();
  StartMeasurement(kStartOnDspSetup);
  LoadDefaultPreset(true);
  // The preset file sets parameter values only: apply them so that every member, alert record
  // and colour equals its parameter.
  ApplyAllParams();
  MakeFactoryDefaultPreset(&mFactoryDefaultPreset);
  mNumFactoryPresets = MakeFactoryPresets();

  ApplyGUIScale();
  mStoredHistory.Clear();
  for (auto& p : mPaths) p.clear();

  mStyleSets.reserve(kNumStyleSets);
  for (int i = 0; i < kNumStyleSets; ++i) mStyleSets.push_back(std::make_unique<IStyleSet>());
  if (mEditorBuild) {
    mEditorBuild->BuildControlStyles(mStyleSets, [this](int param) {
      return mColorRecords[static_cast<std::size_t>(param)].color;
    });
  }
  RunEditorBuild(editor, 0);
  // The meters, scales and the graph take their look and scale as the display refresh gives
  // it, and the graph its view settings.
  ApplyDisplaySettings();
  ApplyGraphViewSettings();
  UpdateUnitLabels();
  RefreshParamControls();
  ShowSetupPageControls();
  // The requests the set-up left for the editor, applied to the new controls.
  ApplyEditorRequests();
  mAutoExportFolder.reserve(kvexport::ExportWorker::kFolderCapacity);
  mFallbackExportFolder = &mProductFolder;
  mExportWorker = std::make_unique<kvexport::ExportWorker>(mHistory.Capacity());
}

Korvanelle::~Korvanelle() {
  // Every export queued is written before the plug-in goes; the worker's thread ends here.
  mExportWorker.reset();
  // The editor's worker calls into the plug-in: stop it before any member goes.
  if (IGraphics* editor = Editor()) editor->StopIdleThread();
  mLoudnessEngine.reset();
  DeleteStyleSets(mStyleSets);
  mStoredHistory.Clear();
  mHistory.Clear();
}

void Korvanelle::InitDefaultColors() {
  auto set = [this](int param, const char* text) {
    mColorRecords[param].color = ColorFromHexString(text);
  };
  set(kColor_RVC11, "#141516");
  set(kColor_RVC13, "#1E1E1E");
  set(kColor_BG_Readoutc, "#232323");
  mGraphColor1.color = ColorFromHexString("#2323DE");
  mGraphColor2.color = ColorFromHexString("#DE2323");
  // Per readout block (IL, SL, ML, Time, Range, Peak): text, background, label, inner.
  for (int block = 0; block < 6; ++block) {
    const int bg = kColor_BG_ILc + 4 * block;
    set(bg + 3, "#D7D7D7");
    set(bg, "#434343");
    set(bg + 1, "#A7A8AC");
    set(bg + 2, "#1E1E1E");
  }
}

void Korvanelle::SetVendorNameVersion(const std::string& vendor, const std::string& product,
                                      const std::string& version) {
  mVendor = vendor;
  mPluginName = product;
  mPluginVersion = version;
}
