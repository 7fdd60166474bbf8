// The view or set-up page the settings choose: its controls shown, every other list's hidden.
#include "controls/buttons/IBitmapControlExt.h"
#include "controls/buttons/IRadioButtonsControl7_SVG1.h"
#include "framework/graphics/IControl.h"
#include "framework/graphics/IPanelControl.h"
#include "plugin/controller/EditorController.h"

bool EditorController::IsPageListControl(int controlIdx) const {
  // The background panel, the background image and the tab row stay whatever a list says.
  IControl* c = EditorControl(controlIdx);
  return c && controlIdx != 0 && controlIdx != mControlIdx.mBackgroundControlIdx &&
         controlIdx != mControlIdx.mSetupTabsControlIdx && !dynamic_cast<IPanelControl*>(c);
}

void EditorController::ShowSetupPageControls() {
  if (mRefreshHolds > 0) {
    mSetupPageDue = true;
    return;
  }
  mSetupPageDue = false;
  // Each recorded index is checked against the editor's list and the class it must name, and
  // a page list's entries against the controls no list may hide: a stale or damaged index
  // touches nothing.
  IControl* image = EditorControl(mControlIdx.mBackgroundControlIdx);
  if (auto* background = dynamic_cast<IBitmapControlExt*>(image)) background->MarkDirty(true);
  auto* tabs =
      dynamic_cast<IRadioButtonsControl7_SVG1*>(EditorControl(mControlIdx.mSetupTabsControlIdx));
  if (tabs && tabs->mParamIdx != kSetupPage) tabs = nullptr;
  auto showList = [this](const std::vector<int>& list, bool shown) {
    for (int idx : list) {
      if (IsPageListControl(idx)) EditorControl(idx)->SetHidden(!shown);
    }
  };
  showList(mSetupPageLists[kMeterViewList], false);
  showList(mSetupPageLists[kGraphViewList], false);
  if (tabs) tabs->SetHidden(true);
  for (int page = 0; page < kNumSetupPages; ++page)
    showList(mSetupPageLists[kMain1List + page], false);
  const int setupPage = SettingInt(kSetupPage);
  if (SettingInt(kSetup) != 0) {
    if (tabs) tabs->SetHidden(false);
    if (setupPage >= 0 && setupPage < kNumSetupPages) {
      showList(mSetupPageLists[kMain1List + setupPage], true);
    }
  } else if (SettingInt(kDisplayMode) != 0) {
    showList(mSetupPageLists[kGraphViewList], true);
  } else {
    showList(mSetupPageLists[kMeterViewList], true);
  }
}
