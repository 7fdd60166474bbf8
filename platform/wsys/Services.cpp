#include "platform/wsys/Services.h"

namespace wsys {

Services& SystemServices() {
  static Services services;
  return services;
}

int Menu::AppendItem(const std::string& text, std::uint32_t flags) {
  mItems.push_back(Item{text, flags, nullptr, nullptr});
  return CountItems();
}

Menu::Item* Menu::GetItem(int number) {
  return number >= 1 && number <= CountItems() ? &mItems[static_cast<std::size_t>(number - 1)]
                                               : nullptr;
}

const Menu::Item* Menu::GetItem(int number) const {
  return number >= 1 && number <= CountItems() ? &mItems[static_cast<std::size_t>(number - 1)]
                                               : nullptr;
}

bool Menu::SetRefCon(int number, void* ref) {
  if (number == 0) {
    mOwnRef = ref;
    return true;
  }
  Item* item = GetItem(number);
  if (!item) return false;
  item->refCon = ref;
  return true;
}

void* Menu::GetRefCon(int number) const {
  if (number == 0) return mOwnRef;
  const Item* item = GetItem(number);
  return item ? item->refCon : nullptr;
}

MenuChoice Services::PopUpMenuSelect(Menu* menu, Point screenAt, int popUpItem) {
  MenuShown shown;
  shown.screenAt = screenAt;
  shown.popUpItem = popUpItem;
  if (menu)
    for (int i = 1; i <= menu->CountItems(); ++i) shown.items.push_back(menu->GetItem(i)->text);
  mMenus.push_back(std::move(shown));
  if (mButtonDown) mMenuTookMouseUp = true;
  if (!menu || mMenuAnswers.empty()) return {};
  const std::vector<int> path = mMenuAnswers.front();
  mMenuAnswers.pop_front();
  Menu* current = menu;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const Menu::Item* item = current->GetItem(path[i] + 1);
    if (!item) return {};
    if (i + 1 < path.size()) {
      if (!item->submenu) return {};
      current = item->submenu;
      continue;
    }
    if (item->submenu || (item->flags & (Menu::kSeparator | Menu::kDisabled |
                                         Menu::kSectionHeader)))
      return {};
    return {current, path[i] + 1};
  }
  return {};
}

int Services::DisplayAlert(const AlertShown& alert) {
  mAlerts.push_back(alert);
  if (mAlertAnswers.empty()) return kDefaultButton;
  const int a = mAlertAnswers.front();
  mAlertAnswers.pop_front();
  return a;
}

std::optional<std::string> Services::RunPanel(const PanelShown& panel) {
  mPanels.push_back(panel);
  if (mPanelAnswers.empty()) return std::nullopt;
  auto a = mPanelAnswers.front();
  mPanelAnswers.pop_front();
  return a;
}

std::optional<Rgb16> Services::GetColor(const std::string& prompt, Rgb16 start) {
  mColors.push_back({prompt, start});
  if (mColorAnswers.empty()) return std::nullopt;
  auto a = mColorAnswers.front();
  mColorAnswers.pop_front();
  return a;
}

bool Services::OpenURL(const std::string& url, bool isFile) {
  if (url.empty()) return false;
  mOpenedURLs.push_back(isFile ? "file://" + url : url);
  return true;
}

void Services::DisplayTag(const std::string& text, Point screenAt, int side, double now) {
  HideTag(now);
  mTags.push_back({text, screenAt, side, now, -1.0});
}

void Services::HideTag(double now) {
  if (TagVisible()) mTags.back().hiddenAt = now;
}

}  // namespace wsys
