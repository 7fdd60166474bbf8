/*
 * Builds and edits a popup menu's item list and composes the text shown for each entry. The adding
 * methods all end in the InsertItem that takes a unique_ptr, which picks the position and stores
 * the item. Later insertions move just the owning pointers, so an item pointer handed out stays
 * valid until that item is destroyed.
 */
#include "framework/plug/IPopupMenu.h"

#include <algorithm>
#include <cstdio>

IPopupMenuItem* IPopupMenu::GetItem(int index) const {
  if (index < 0 || index >= GetNItems()) return nullptr;
  return mItems[static_cast<std::size_t>(index)].get();
}

const char* IPopupMenu::GetItemText(int index) const {
  const IPopupMenuItem* item = GetItem(index);
  return item ? item->GetText() : "";
}

IPopupMenuItem* IPopupMenu::InsertItem(std::unique_ptr<IPopupMenuItem> item, int index) {
  if (!item) return nullptr;
  IPopupMenuItem* raw = item.get();
  std::size_t at;
  // With 3 items, index 7 is cut to 3 and appends, while -2 inserts at 0.
  if (index == -1)
    at = mItems.size();
  else if (index >= 0)
    at = std::min(static_cast<std::size_t>(index), mItems.size());
  else
    at = 0;
  mItems.insert(mItems.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
  return raw;
}

// The item must come from new and have no other owner, since the menu will delete it.
IPopupMenuItem* IPopupMenu::InsertItem(IPopupMenuItem* item, int index) {
  return InsertItem(std::unique_ptr<IPopupMenuItem>(item), index);
}

IPopupMenuItem* IPopupMenu::AddItem(const char* text, int index, int flags) {
  return InsertItem(std::make_unique<IPopupMenuItem>(text, flags), index);
}

IPopupMenuItem* IPopupMenu::AddSubmenu(const char* text, IPopupMenu* submenu) {
  return InsertItem(std::make_unique<IPopupMenuItem>(text, IPopupMenuItem::kNoFlags, submenu), -1);
}

IPopupMenuItem* IPopupMenu::AddSeparator(int index) {
  return InsertItem(std::make_unique<IPopupMenuItem>("", IPopupMenuItem::kSeparator), index);
}

bool IPopupMenu::SetItemChecked(int index, bool checked) {
  IPopupMenuItem* item = GetItem(index);
  if (!item) return false;
  item->SetChecked(checked);
  return true;
}

// An index outside the list leaves every item unchecked.
void IPopupMenu::CheckOnlyItem(int index) {
  for (int i = 0; i < GetNItems(); ++i) mItems[static_cast<std::size_t>(i)]->SetChecked(i == index);
}

void IPopupMenu::DestroyItems() {
  while (!mItems.empty()) mItems.pop_back();
  // Popping keeps the vector's capacity; swapping with an empty temporary frees it.
  std::vector<std::unique_ptr<IPopupMenuItem>>().swap(mItems);
}

// Index 4 under kPrefix2 gives "05: " before the text; the width is a minimum, so index 99 gives
// "100: ". Separators are numbered too.
std::string IPopupMenu::ShownItemText(int index) const {
  const char* text = GetItemText(index);
  const char* fmt = nullptr;
  switch (mPrefix) {
    case kPrefix1: fmt = "%1d: "; break;
    case kPrefix2: fmt = "%02d: "; break;
    case kPrefix3: fmt = "%03d: "; break;
    default: return text;
  }
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, fmt, index + 1);
  return std::string(prefix) + text;
}
