/*
 * Shows a popup menu when the control is clicked and carries out the chosen item: an About box,
 * one of two links, or switching the tooltip parameter. The menu is rebuilt at each opening, so
 * its check mark follows the parameter's current value. A switch is reported to the host first and
 * then passed on to the editor's controls for that parameter.
 */
#include "controls/menus/IMyHelpMenuExt.h"

#include <cstdio>

#include "controls/kit/ControlRect.h"
#include "framework/graphics/IGraphics.h"
#include "framework/plug/IParam.h"
#include "framework/plug/IPlugBase.h"

namespace {

// The date of the release whose version the About box names.
constexpr const char* kBuildDateText = "Jan 29 2021";

// The value is truncated, so 1.0 up to just below 2.0 counts as on, while 0.99 counts as off.
bool TooltipsOn(const IParam* p) { return p && static_cast<int>(p->mValue) == 1; }

}  // namespace

// Null links are stored as empty strings, since a std::string must not be built from a null
// pointer. A tooltipParamIdx of -1 leaves the tooltip item out of the menu.
IMyHelpMenuExt::IMyHelpMenuExt(IPlugBase* plug, IRECT rect, const char* manualLink,
                               const char* versionLink, int tooltipParamIdx)
    : IControl(plug, kvctl::ResizeRuleOf(rect), -1, IChannelBlend(0, 1.0f)),
      mManualLink(manualLink ? manualLink : ""),
      mVersionLink(versionLink ? versionLink : ""),
      mTooltipParamIdx(tooltipParamIdx) {}

void IMyHelpMenuExt::HandleMouseDown(int, int, IMouseMod*) {
  // The menu takes the mouse: what follows is no drag of the user.
  if (IGraphics* g = GetGraphics()) g->mUserGesture = false;
  ShowInfoMenu();
}

void IMyHelpMenuExt::BuildMenu() {
  // The menu is a member that is reused, so the old items go first or each opening would append
  // another set.
  mMenu.DestroyItems();
  mMenu.AddItem("Info", -1, IPopupMenuItem::kTitle);
  mMenu.AddSeparator();
  // ShowInfoMenu matches the choice by item index, so adding or reordering items here means
  // adjusting the item constants too.
  mMenu.AddItem("About ...");
  mMenu.AddItem("Open Manual ...");
  mMenu.AddItem("Check Version ...");
  if (mTooltipParamIdx == -1) return;
  mMenu.AddSeparator();
  mMenu.AddItem("Enable Tooltips");
  // Without a plug or the parameter the item is shown unchecked.
  mMenu.SetItemChecked(kTooltipItem,
                       TooltipsOn(mPlug ? mPlug->GetParam(mTooltipParamIdx) : nullptr));
}

void IMyHelpMenuExt::ShowInfoMenu() {
  BuildMenu();
  IGraphics* g = GetGraphics();
  if (!g) return;
  IRECT at = mRECT;
  // A choice counts only when this very menu is handed back; any other result, null included, ends
  // here without action.
  if (g->CreateIPopupMenu(&mMenu, &at) != &mMenu) return;
  switch (mMenu.GetChosenItemIdx()) {
    case kAboutItem: g->ShowAlertBox(AboutText().c_str(), "About", 0); break;
    case kManualItem: g->OpenURL(mManualLink.c_str()); break;
    case kVersionItem: g->OpenURL(mVersionLink.c_str()); break;
    case kTooltipItem:
      if (mTooltipParamIdx != -1) ToggleTooltips();
      break;
    default: break;
  }
}

void IMyHelpMenuExt::ToggleTooltips() {
  IParam* p = mPlug ? mPlug->GetParam(mTooltipParamIdx) : nullptr;
  if (!p) return;
  const double next = TooltipsOn(p) ? 0.0 : 1.0;
  // One gesture of the user on the parameter, as the host sees a click on a switch.
  mPlug->NotifyHostTouchParam(mTooltipParamIdx);
  mPlug->SetParameterFromGUI(mTooltipParamIdx, next);
  mPlug->NotifyHostReleaseParam(mTooltipParamIdx);
  if (IGraphics* g = GetGraphics()) g->SetParamControlsFromPlug(mTooltipParamIdx, next, true);
}

std::string IMyHelpMenuExt::AboutText() const {
  if (!mPlug) return std::string();
  IPlugBase& plug = *mPlug;
  std::string host;
  plug.HostNameText(&host);
  // Connected channels come first and the available ones in parentheses: one of two inputs and
  // both outputs connected give "1-2 (2-2)".
  int inputs = 0, outputs = 0;
  for (int i = 0; i < plug.NInChannels(); ++i) inputs += plug.IsInputConnected(i) ? 1 : 0;
  for (int i = 0; i < plug.NOutChannels(); ++i) outputs += plug.IsOutputConnected(i) ? 1 : 0;
  char channels[64];
  std::snprintf(channels, sizeof channels, "%d-%d (%d-%d)", inputs, outputs, plug.NInChannels(),
                plug.NOutChannels());
  char delay[32];
  // The second argument supplies the space before the unit, so a latency of 64 reads "64 smp".
  std::snprintf(delay, sizeof delay, "%d%ssmp", plug.GetLatency(), " ");

  std::string text;
  text += "Manufacturer: " + plug.mVendor + "\n";
  text += "Plugin name: " + plug.mPluginName + "\n";
  text += "Version: " + plug.mPluginVersion + "\n";
  text += std::string("Build date: ") + kBuildDateText + "\n";
  text += std::string("Format: ") + plug.PluginApiText() + " " + plug.ArchitectureText() + "\n";
  text += "Host: " + host + "\n";
  text += std::string("Channels: ") + channels + "\n";
  text += std::string("Plugin delay: ") + delay + "\n";
  return text;
}
