// Korvanelle: the settings folders, the default preset file and the factory presets.
//
// At construction the default preset file ("RTAS/default.kvp" in the product settings folder)
// overlays the built-in defaults; then the working preset (preset 0) is made from the values
// as they stand, under the file's preset name or "Init", and the 50 factory presets follow it
// as presets 1 to 50. Parameters a factory preset does not list take those same values.

#include "framework/graphics/mac/IGraphicsMac.h"
#include "plugin/KorvanelleIdentity.h"
#include "meter/FactoryPresetTable.h"
#include "plugin/Korvanelle.h"

namespace {

constexpr const char* kDefaultPresetName = "default";
constexpr const char* kPresetExtension = ".kvp";
constexpr const char* kNoPresetName = "Init";

void AddSlash(std::string* s) {
  if (s->empty() || s->back() != '/') s->push_back('/');
}

}  // namespace

// ---- Settings folders ----

std::string IPlugPathes::ProductFolder() {
  std::string folder;
  GetUserAppSupportPath(&folder);
  AddSlash(&folder);
  folder += kvmeter::kProductName;
  CreateFolderIfMissing(&folder);
  folder += "/";
  return folder;
}

void IPlugPathes::CreateFolders() {
  mPluginFolder.clear();
  mProductFolder.clear();
  mRtasFolder.clear();
  if (!mOwner) return;
  if (IGraphics* editor = mOwner->Editor()) editor->GetPluginFolderPath(&mPluginFolder);
  mProductFolder = ProductFolder();
  mRtasFolder = mProductFolder + "RTAS";
  CreateFolderIfMissing(&mRtasFolder);
  mRtasFolder += "/";
}

// ---- Default preset file ----

void IPlugPresetmanager::Init(Korvanelle* owner, const std::string& settingsFolder,
                              const std::string& defaultPresetFolder) {
  mOwner = owner;
  mSettingsFolder = settingsFolder;
  mDefaultPresetFolder = defaultPresetFolder;
  mNumFactoryPresets = 0;
  mCurrentPresetName = kNoPresetName;
}

bool IPlugPresetmanager::LoadDefaultPreset(bool load) {
  if (!load || !mOwner) return false;
  // A FIFO, a device, a folder or a file over 1 MB in the file's place is passed over as a
  // missing file (the preset file reader opens without blocking and reads regular files only).
  const bool ok = mOwner->LoadPresetFile(kvmeter::kMakerName, kvmeter::kProductName,
                                         Korvanelle::kPluginVersionText, mDefaultPresetFolder,
                                         kDefaultPresetName, kPresetExtension,
                                         &mCurrentPresetName, false, false, nullptr);
  if (!ok) mCurrentPresetName = kNoPresetName;
  return ok;
}

void IPlugPresetmanager::SaveDefaultPreset(const std::string* folder) {
  if (!mOwner || !folder || folder->empty()) return;
  std::string path = *folder;
  std::string name = mOwner->PresetNameAt(mOwner->mCurrentPresetIdx);
  // Written to a temporary beside the old file and renamed over it, so that a crash half-way
  // never costs the user the defaults of every new instance.
  mOwner->SavePresetFile(kvmeter::kMakerName, kvmeter::kProductName,
                         Korvanelle::kPluginVersionText, &path, kDefaultPresetName,
                         kPresetExtension, &name, false, false, "");
}

// ---- Factory presets ----

int Korvanelle::MakeFactoryPresets() {
  MakeFactoryPresetsKv();
  return kNumFactoryPresets;
}

void Korvanelle::MakeFactoryDefaultPreset(IPreset* target) { MakeFactoryDefaultPresetKv(target); }

void Korvanelle::MakeFactoryPresetsKv() {
  // Preset 0, the working preset: the current values under the default file's preset name.
  MakePresetFromNamedParams(mCurrentPresetName.c_str(), {});
  for (int n = 1; n <= kNumFactoryPresets; ++n) {
    const std::vector<IParamValue> pairs = FactoryPresetPairs(n);
    AddPresetFromNamedParams(FactoryPresetName(n), pairs);
  }
}

void Korvanelle::MakeFactoryDefaultPresetKv(IPreset* target) {
  if (target) MakeDefaultPresetInto(target, "Factory Default");
}
