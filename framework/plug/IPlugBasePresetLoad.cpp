// IPlugBase: the preset menu's operations on the working preset (preset 0): a preset of the
// list chosen, and a preset file loaded, checked before anything changes.
#include <tinyxml.h>

#include "framework/plug/IPlugBase.h"
#include "framework/plug/PlugText.h"
#include "framework/plug/XmlGuard.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

std::string ChildText(const TiXmlElement* root, const char* name) {
  const TiXmlElement* e = root ? root->FirstChildElement(name) : nullptr;
  const char* t = e ? e->GetText() : nullptr;
  return t ? t : "";
}

}  // namespace

bool IPlugBase::LoadPresetFileIntoWorkingPreset(const std::string& folder,
                                                const std::string& fileName,
                                                const std::string& ext, std::string* failure) {
  std::string reason;
  const std::string path = folder + fileName + ext;
  // The file is read and checked whole before anything changes: a missing, unreadable or
  // foreign file leaves the settings as the user had them.
  TiXmlDocument doc;
  PresetTextContent content;
  std::string raw;
  if (folder.empty() || !kvplug::ReadPresetFileBytes(path, &raw)) {
    reason = "The preset file \"" + path + "\" cannot be read.";
  } else if (!kvplug::ParseXmlFileBytes(raw, &doc) || !doc.FirstChildElement("PresetXMLTree")) {
    reason = "\"" + path + "\" is not a preset file.";
  } else {
    const TiXmlElement* root = doc.FirstChildElement("PresetXMLTree");
    const std::string vendor = ChildText(root, "PluginVendor");
    const std::string product = ChildText(root, "PluginName");
    if (vendor != mVendor || product != mPluginName) {
      reason = "\"" + path + "\" is a preset of " + kvplug::ShownText(vendor) + " " +
               kvplug::ShownText(product) + ", not of " +
               mVendor + " " + mPluginName + ".";
    } else {
      Lock lock(mPlugLock);
      std::string why;
      if (!ReadPresetDocument(doc, mVendor, mPluginName, true, false, &content, &why))
        reason = "The preset file \"" + path + "\" is refused: " + why + ".";
    }
  }
  if (!reason.empty()) {
    if (failure) *failure = reason;
    return false;
  }

  Lock lock(mPlugLock);
  // The working preset's own settings first, then the file's preset parameters over them;
  // the result is stored in the working preset under the file's preset name and applied.
  ApplyPreset(0, true);
  for (const IParamValue& v : content.values)
    mParams[static_cast<std::size_t>(v.paramIdx)]->SetPlainClamped(v.value);
  ModifyCurrentPreset(content.presetName.c_str());
  const std::string name0 = PresetNameAt(0);
  ApplyPreset(mCurrentPresetIdx, true);
  SetPresetName(0, name0.c_str());
  NotifyHostAllParams();
  if (failure) failure->clear();
  return true;
}

bool IPlugBase::ApplyPresetAsWorkingPreset(int idx) {
  Lock lock(mPlugLock);
  return ApplyPresetRecordAsWorkingPreset(GetPreset(idx));
}

bool IPlugBase::ApplyPresetRecordAsWorkingPreset(const IPreset* chosen) {
  Lock lock(mPlugLock);
  IPreset* working = GetPreset(0);
  if (!chosen || !working || !chosen->mInitialized) return false;
  if (chosen != working) {
    IByteBuffer copy;
    if (!copy.Append(chosen->mChunk.Data(), chosen->mChunk.Size())) return false;
    working->mChunk.Swap(copy);
    working->mInitialized = true;
    if (!chosen->mName.empty()) working->SetName(chosen->mName);
  }
  const std::string name0 = PresetNameAt(0);
  if (!ApplyPreset(0, true)) return false;
  SetPresetName(0, name0.c_str());
  NotifyHostAllParams();
  NotifyHostAllParamValues();
  return true;
}
