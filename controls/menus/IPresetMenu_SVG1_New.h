#pragma once
// IPresetMenu_SVG1_New: the tool bar's preset button. It shows the current preset's name
// (shortened to a label length), opens the preset menu on a click and a rename entry on a right
// click. The menu loads a preset file through an open dialog, returns to the factory default,
// saves a preset file through a save dialog, saves the default preset (a plug-in command),
// applies a factory preset or loads one of the files of the user preset folder. Every result
// lands in the working preset (preset 0).
#include <string>

#include "framework/graphics/IControl.h"

class IPopupMenu;
struct IPreset;
struct IStyleSet;

class IPresetMenu_SVG1_New : public IControl {
 public:
  // Main menu items, in menu order.
  enum MainItem {
    kLoadItem = 0,
    kResetItem = 1,
    kSaveItem = 3,
    kSaveDefaultItem = 4,
    kFactoryItem = 6,
    kUserItem = 8,
  };
  // The "User" submenu lists at most this many preset files, the first ones in byte order.
  static constexpr int kMaxUserPresets = 21;
  // The longest preset name the rename entry takes, in characters.
  static constexpr int kMaxEntryChars = 253;
  // The tooltip carries at most this many characters of the name.
  static constexpr int kMaxTooltipChars = 79;

  // presetFolder ends in "/" (null or empty: no folder; the dialogs then start where the
  // platform chooses and no "User" submenu is offered); extension without the dot ("kvp").
  // saveDefaultCommand < 0 makes "Save as Default" do nothing. factoryDefault is not owned.
  IPresetMenu_SVG1_New(IPlugBase* plug, IRECT rect, IStyleSet* style, int saveDefaultCommand,
                       const char* presetFolder, const char* extension, int maxLabelChars,
                       IPreset* factoryDefault);

  void Rescale(double scaleX, double scaleY) override;
  void HandleMouseDown(int x, int y, IMouseMod* mod) override;
  bool Draw(IGraphics* graphics) override;
  void ApplyEnteredText(const char* text) override;
  IRECT PaintBounds(IGraphics* graphics) override;

  // Builds, runs and performs the preset menu.
  void ShowPresetMenu();
  // The current preset's name as the button draws it.
  std::string ShownLabel() const;

  IStyleSet* mStyleSet = nullptr;  // owned by the plug-in
  IRECT mTextRect;                 // the label's rectangle, also the rename entry's
  int mSaveDefaultCommand = -1;
  std::string mPresetFolder;
  std::string mLastPresetPath;  // the file last chosen in a dialog or from "User"
  std::string mExtension;       // "kvp"
  std::string mDotExtension;    // ".kvp"
  std::string mLabel;           // the current preset's full name, as last drawn
  int mMaxLabelChars = 0;
  IPreset* mFactoryDefault = nullptr;
  int mCheckedFactoryPreset = -1;  // preset index of the factory preset last applied, -1 none

 private:
  enum { kOpenDialog = 0, kSaveDialog = 1 };
  // Runs the file dialog from the preset folder; the chosen path becomes mLastPresetPath. False
  // when cancelled.
  bool PickPresetFile(int action);
  // Text style and label rectangle from the look and the current rectangle.
  void PlaceText();
  void LoadPresetFile(const std::string& path);
  void SavePresetFile(const std::string& path);
  void ResetToDefault();
  bool ApplyFactoryPreset(int presetIdx);
  void SendSaveDefault();
  // The current preset's name.
  std::string CurrentName() const;
};

// A chosen path split into the folder (with its final "/"), the name and the extension (from
// the name's last ".", or empty). Nothing is cut, however long the path.
struct PresetPathParts {
  std::string folder;
  std::string name;
  std::string extension;
};
PresetPathParts SplitPresetPath(const std::string& path);
