#pragma once
// IMyHelpMenuExt: an invisible click area over the product logo that opens the Info menu: an
// About box with the product, build and host facts of the running instance, the manual and the
// version-history pages, and a switch for the editor's tooltips.
#include <string>

#include "framework/graphics/IControl.h"
#include "framework/plug/IPopupMenu.h"

class IMyHelpMenuExt : public IControl {
 public:
  // Item indices of the menu as the editor's menu reports them.
  enum Item {
    kTitleItem = 0,
    kAboutItem = 2,
    kManualItem = 3,
    kVersionItem = 4,
    kTooltipItem = 6,
  };

  // No parameter. A null link leaves it empty; tooltipParamIdx -1 gives a menu without the
  // tooltip switch.
  IMyHelpMenuExt(IPlugBase* plug, IRECT rect, const char* manualLink, const char* versionLink,
                 int tooltipParamIdx);

  // Opens the menu; the modifiers are not looked at.
  void HandleMouseDown(int x, int y, IMouseMod* mod) override;
  void HandleDoubleClick(int /*x*/, int /*y*/, IMouseMod* /*mod*/) override {}
  bool Draw(IGraphics* /*graphics*/) override { return true; }

  // Rebuilds the menu (the tooltip item's check mark from the parameter), shows it and does
  // what the chosen item says.
  void ShowInfoMenu();
  // The About box's eight lines, each ended by a line feed.
  std::string AboutText() const;

  IPopupMenu mMenu;
  std::string mManualLink;
  std::string mVersionLink;
  int mTooltipParamIdx = -1;

 private:
  void BuildMenu();
  // Flips the tooltip parameter as a click on a switch does: the host is told, the handler
  // runs, and every control of the parameter shows the new value.
  void ToggleTooltips();
};
