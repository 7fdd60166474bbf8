/*
 * Runs the preset button: a left click builds a menu from the plug-in's presets and the preset
 * folder, waits for the choice and carries it out, while a right click opens a text entry whose
 * result arrives in ApplyEnteredText. The name is asked from the plug-in whenever it is needed, so
 * the label follows preset changes made elsewhere. Dialog and "User" choices pass through
 * mLastPresetPath to the load and save helpers. Those helpers use mPlug unchecked and rely on
 * ShowPresetMenu having tested it.
 */
#include "controls/menus/IPresetMenu_SVG1_New.h"

#include <mutex>

#include "controls/kit/ControlRect.h"
#include "controls/kit/StyleSet.h"
#include "controls/kit/StyleSetDrawing.h"
#include "controls/kit/TextPlacement.h"
#include "framework/graphics/IGraphics.h"
#include "framework/plug/IPlugBase.h"
#include "framework/plug/IPopupMenu.h"
#include "framework/plug/IPreset.h"
#include "framework/plug/PlugText.h"
#include "framework/plug/PresetFolder.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// The plug-in's packed version (0xMMMMmmpp) as the preset files carry it ("2.0.13").
std::string VersionText(int packed) {
  // The major number takes the upper 16 bits and the other two a byte each: 0x0002000D gives 2, 0
  // and 13.
  return std::to_string(packed >> 16) + "." + std::to_string((packed >> 8) & 0xFF) + "." +
         std::to_string(packed & 0xFF);
}

}  // namespace

// The three parts joined again give the path unchanged. "Presets/Lead.kvp" splits into "Presets/",
// "Lead" and ".kvp"; without a slash the folder is empty.
PresetPathParts SplitPresetPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = path.rfind('.');
  // A dot counts only after the name's first character. The one in "my.dir/Lead" belongs to the
  // folder, and "Presets/.kvp" is a name without an extension. The npos test is needed because
  // npos compares greater than any base.
  const std::size_t end = dot != std::string::npos && dot > base ? dot : path.size();
  return PresetPathParts{path.substr(0, base), path.substr(base, end - base), path.substr(end)};
}

IPresetMenu_SVG1_New::IPresetMenu_SVG1_New(IPlugBase* plug, IRECT rect, IStyleSet* style,
                                           int saveDefaultCommand, const char* presetFolder,
                                           const char* extension, int maxLabelChars,
                                           IPreset* factoryDefault)
    : IControl(plug, kvctl::ResizeRuleOf(rect), -1, IChannelBlend(0, 1.0f)),
      mStyleSet(style),
      mSaveDefaultCommand(saveDefaultCommand),
      mPresetFolder(presetFolder ? presetFolder : ""),
      mExtension(extension ? extension : ""),
      mMaxLabelChars(maxLabelChars),
      mFactoryDefault(factoryDefault) {
  mRECT = mHitRect = rect;
  mDotExtension = "." + mExtension;
  mMaxEntryLength = kMaxEntryChars;
  // Reads mStyleSet and mRECT, so it comes after both are set.
  PlaceText();
}

void IPresetMenu_SVG1_New::PlaceText() {
  IShapeStyle* entry = StyleTextEntry(mStyleSet);
  if (!entry) {
    // Without a text entry in the style the label gets the whole button, and mText keeps its
    // present style.
    mTextRect = mRECT;
    return;
  }
  mText = entry->mTextStyle;
  IRECT r = TextBand(mRECT, mText.mSize, entry->mTextVAlign);
  // Indents the label by half the text size: 7 pixels for size 14.
  r.left += mText.mSize / 2;
  mTextRect = r;
}

void IPresetMenu_SVG1_New::Rescale(double scaleX, double scaleY) {
  IControl::Rescale(scaleX, scaleY);
  SetAllRects(GetResizedRECT(this));
  // The label rectangle is derived from mRECT and has to be placed again once the new rectangles
  // are set.
  PlaceText();
}

std::string IPresetMenu_SVG1_New::CurrentName() const {
  if (!mPlug) return std::string();
  const char* name = mPlug->PresetNameAt(mPlug->mCurrentPresetIdx);
  return name ? name : "";
}

std::string IPresetMenu_SVG1_New::ShownLabel() const {
  return kvplug::TruncateWithEllipsis(CurrentName(), mMaxLabelChars);
}

bool IPresetMenu_SVG1_New::Draw(IGraphics* graphics) {
  mLabel = CurrentName();
  // The full name stays in mLabel for the tooltip; the shortened one is just for the button's
  // face.
  const std::string shown = kvplug::TruncateWithEllipsis(mLabel, mMaxLabelChars);
  // The button always shows its first state.
  DrawStyleLayers(mStyleSet, 0, graphics, mRECT, &mBlend);
  if (shown.empty() || !graphics) return true;
  mTooltip = kvplug::TruncateUtf8Chars(mLabel, kMaxTooltipChars);
  IRECT at = mTextRect;
  return graphics->DrawTextBlock(&mText, shown.c_str(), &at, false);
}

IRECT IPresetMenu_SVG1_New::PaintBounds(IGraphics* graphics) {
  IRECT bounds = StyleLayersPaintBounds(mStyleSet, 0, graphics, mRECT).Union(mRECT);
  IText style = mText;
  const IRECT ink = TextInkBounds(graphics, &style, ShownLabel().c_str(), mTextRect);
  // An empty ink rectangle is left out, so that its coordinates cannot stretch the bounds.
  return ink.Empty() ? bounds : bounds.Union(ink);
}

void IPresetMenu_SVG1_New::HandleMouseDown(int, int, IMouseMod* mod) {
  IGraphics* g = GetGraphics();
  // The menu or the entry takes the mouse-up: no change made here counts as a drag gesture.
  if (g) g->mUserGesture = false;
  if (mod && mod->right) {
    if (g) {
      const std::string name = CurrentName();
      IRECT at = mTextRect;
      // The entry starts with the full name, not the shortened label; otherwise confirming it
      // unchanged would rename the preset to the cut text.
      g->CreateTextEntry(this, &mText, &at, name.c_str(), nullptr);
    }
  } else {
    ShowPresetMenu();
  }
  mRedraw = true;
  MarkDirty(true);
}

void IPresetMenu_SVG1_New::ApplyEnteredText(const char* text) {
  if (!mPlug) return;
  const std::string name = kvplug::TruncateUtf8Chars(text ? text : "", kMaxEntryChars);
  {
    // One lock covers the change and both notifications, so no other thread that takes mPlugLock
    // gets in between. It ends before MarkDirty.
    Lock lock(mPlug->mPlugLock);
    // An empty text stores the settings and keeps the name.
    mPlug->ModifyCurrentPreset(name.c_str());
    mPlug->NotifyHostAllParams();
    mPlug->NotifyHostAllParamValues();
  }
  MarkDirty(false);
}

void IPresetMenu_SVG1_New::ShowPresetMenu() {
  IGraphics* g = GetGraphics();
  if (!g || !mPlug) return;
  // The submenus are handed over by address and the choice is recognised by address below, so all
  // three menus have to live until the end of this method.
  IPopupMenu main, factory, user;
  main.AddItem("Load Preset...");
  main.AddItem("Reset to Default");
  main.AddSeparator();
  main.AddItem("Save Preset...");
  main.AddItem("Save as Default");
  main.AddSeparator();
  main.AddSubmenu("Factory", &factory);
  // Preset 0 is the working preset and is not offered, so submenu item 0 is preset 1. The handling
  // of the choice adds the 1 back.
  for (int i = 1; i < mPlug->NPresets(); ++i) {
    const char* name = mPlug->PresetNameAt(i);
    factory.AddItem(name ? name : "", -1,
                    i == mCheckedFactoryPreset ? IPopupMenuItem::kChecked : 0);
  }
  const std::vector<std::string> files =
      mPresetFolder.empty() ? std::vector<std::string>()
                            : kvplug::ListPresetFiles(mPresetFolder, mDotExtension,
                                                      kMaxUserPresets);
  // Without files the separator is left out as well. Separators take up item indices, which is why
  // the MainItem values skip 2, 5 and 7; a new entry here means renumbering them.
  if (!files.empty()) {
    for (const std::string& name : files) user.AddItem(name.c_str());
    main.AddSeparator();
    main.AddSubmenu("User", &user);
  }

  IRECT at = mRECT;
  IPopupMenu* chosen = g->CreateIPopupMenu(&main, &at);
  if (!chosen) return;  // dismissed: the check mark stays
  const int item = chosen->GetChosenItemIdx();
  // Stays -1 unless a factory preset is applied below. Another choice therefore removes the old
  // check mark, even when its file dialog is then cancelled.
  int checked = -1;
  if (chosen == &main) {
    switch (item) {
      case kLoadItem:
        if (PickPresetFile(kOpenDialog)) LoadPresetFile(mLastPresetPath);
        break;
      case kResetItem: ResetToDefault(); break;
      case kSaveItem:
        if (PickPresetFile(kSaveDialog)) SavePresetFile(mLastPresetPath);
        break;
      case kSaveDefaultItem: SendSaveDefault(); break;
      default: break;
    }
  } else if (chosen == &factory) {
    const int presetIdx = item + 1;
    // The mark goes only to a preset that was applied.
    if (item >= 0 && presetIdx < mPlug->NPresets() && ApplyFactoryPreset(presetIdx))
      checked = presetIdx;
  } else if (chosen == &user) {
    if (item >= 0 && item < user.GetNItems()) {
      // The submenu shows bare names, so the path is put together again: "Presets/", "Lead" and
      // ".kvp" give "Presets/Lead.kvp".
      mLastPresetPath = mPresetFolder + user.GetItemText(item) + mDotExtension;
      LoadPresetFile(mLastPresetPath);
    }
  }
  mCheckedFactoryPreset = checked;
}

bool IPresetMenu_SVG1_New::PickPresetFile(int action) {
  IGraphics* g = GetGraphics();
  std::string file, dir = mPresetFolder;
  // The dialog gets a copy of the folder, so whatever it writes there leaves mPresetFolder alone.
  // It takes the extension without the dot.
  if (g) g->PickFile(&file, action, &dir, mExtension.c_str());
  // A cancelled dialog empties the remembered path too.
  mLastPresetPath = file;
  return !file.empty();
}

void IPresetMenu_SVG1_New::LoadPresetFile(const std::string& path) {
  const PresetPathParts parts = SplitPresetPath(path);
  // The comparison is exact, upper and lower case included: "Lead.KVP" is passed over without a
  // message, as is a path without a folder.
  if (parts.extension != mDotExtension || parts.folder.empty() || parts.name.empty()) return;
  // The file is checked before anything changes; a missing or foreign one is reported and the
  // settings stay as the user had them.
  std::string failure;
  if (!mPlug->LoadPresetFileIntoWorkingPreset(parts.folder, parts.name, parts.extension,
                                              &failure)) {
    if (IGraphics* g = GetGraphics()) g->ShowAlertBox(failure.c_str(), "Load Preset", 0);
  }
}

void IPresetMenu_SVG1_New::SavePresetFile(const std::string& path) {
  PresetPathParts parts = SplitPresetPath(path);
  if (parts.folder.empty() || parts.name.empty()) return;
  // The save dialog admits only the preset extension: the file always gets it.
  std::string presetName = parts.name;
  // Held until the method returns, so the whole write happens under the plug-in's lock.
  Lock lock(mPlug->mPlugLock);
  mPlug->SavePresetFile(mPlug->mVendor, mPlug->mPluginName, VersionText(mPlug->mVersion),
                        &parts.folder, parts.name, mDotExtension, &presetName, false, false,
                        std::string());
}

void IPresetMenu_SVG1_New::ResetToDefault() {
  mPlug->ApplyPresetRecordAsWorkingPreset(mFactoryDefault);
}

bool IPresetMenu_SVG1_New::ApplyFactoryPreset(int presetIdx) {
  // The result decides whether ShowPresetMenu gives the preset its check mark.
  return mPlug->ApplyPresetAsWorkingPreset(presetIdx);
}

void IPresetMenu_SVG1_New::SendSaveDefault() {
  if (mSaveDefaultCommand < 0) return;
  Lock lock(mPlug->mPlugLock);
  // The command travels as a parameter index, so saving the default runs in the plug-in's own
  // parameter handler.
  mPlug->HandleParamChange(mSaveDefaultCommand);
}
