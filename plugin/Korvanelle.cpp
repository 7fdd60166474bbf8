#include "plugin/Korvanelle.h"

#include <mutex>

#include "framework/graphics/IGraphics.h"
#include "plugin/KorvanelleIdentity.h"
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
      mEditorBuild(editorBuild),
      mMeter(mMeterHost, mHostSampleRate, ProductFolder()),
      mController(*this, mMeter, editorBuild) {
  mStateIsXML = true;
  SetVendorNameVersion(kvmeter::kMakerName, kvmeter::kProductName, kPluginVersionText);
  InitParams(*this);

  // The editor, made by the editor build: the base owns it from BindEditor on, and nothing that
  // can fail comes between. Without a build there is no editor.
  IGraphics* editor = editorBuild ? editorBuild->CreateEditor(this, kEditorWidth, kEditorHeight,
                                                              kEditorFps, kBundleID)
                                  : nullptr;
  BindEditor(editor);

  IPlugPathes::mOwner = this;
  CreateFolders();
  IPlugPresetmanager::Init(this, mProductFolder, mRtasFolder);
  MarkUserSettings(*this);

  // The meter measures from its construction on; the default preset's values reach it through
  // the handler, as any later preset's do.
  LoadDefaultPreset(true);
  // The preset file sets parameter values only: apply them so that every setting, alert record
  // and colour equals its parameter.
  ApplyAllParams();
  MakeFactoryDefaultPreset(&mFactoryDefaultPreset);
  mNumFactoryPresets = MakeFactoryPresets();

  ApplyGUIScale();
  // A default preset file brings no memory of its own.
  mMeter.ClearMemory();
  mController.BuildStyleSets();
  RunEditorBuild(editor, 0);
  // The requests the set-up left for the editor, applied to the new controls.
  ApplyEditorRequests();
}

Korvanelle::~Korvanelle() {
  // The editor's worker calls into the plug-in: stop it before any member goes. The meter then
  // writes every queued export before it goes.
  if (IGraphics* editor = Editor()) editor->StopIdleThread();
}

void Korvanelle::SetVendorNameVersion(const std::string& vendor, const std::string& product,
                                      const std::string& version) {
  mVendor = vendor;
  mPluginName = product;
  mPluginVersion = version;
}
