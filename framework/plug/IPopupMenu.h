#pragma once
// IPopupMenu: the platform-neutral description of a popup menu. The back ends show
// it and report the choice in the menu that holds the chosen item (mChosenIndex).
#include <memory>
#include <string>
#include <vector>

class IPopupMenu;

class IPopupMenuItem {
 public:
  enum Flags { kNoFlags = 0, kDisabled = 1, kTitle = 2, kChecked = 4, kSeparator = 8 };

  explicit IPopupMenuItem(const char* text = nullptr, int flags = kNoFlags,
                          IPopupMenu* submenu = nullptr)
      : mText(text ? text : ""), mSubmenu(submenu), mFlags(flags) {}

  const char* GetText() const { return mText.c_str(); }
  void SetText(const char* text) { mText = text ? text : ""; }
  IPopupMenu* GetSubmenu() const { return mSubmenu; }
  int GetFlags() const { return mFlags; }
  void SetFlags(int flags) { mFlags = flags; }
  bool GetEnabled() const { return !(mFlags & kDisabled); }
  bool GetChecked() const { return (mFlags & kChecked) != 0; }
  bool GetIsTitle() const { return (mFlags & kTitle) != 0; }
  bool GetIsSeparator() const { return (mFlags & kSeparator) != 0; }
  void SetChecked(bool checked) {
    mFlags = checked ? (mFlags | kChecked) : (mFlags & ~kChecked);
  }

  std::string mText;       // UTF-8; empty for separators
  IPopupMenu* mSubmenu;    // not owned by the item
  int mFlags;
};

class IPopupMenu {
 public:
  enum Prefix { kNoPrefix = 0, kPrefix1 = 1, kPrefix2 = 2, kPrefix3 = 3 };

  IPopupMenu() = default;
  ~IPopupMenu() { DestroyItems(); }
  IPopupMenu(const IPopupMenu&) = delete;
  IPopupMenu& operator=(const IPopupMenu&) = delete;

  int GetNItems() const { return static_cast<int>(mItems.size()); }
  IPopupMenuItem* GetItem(int index) const;
  // The item's text, "" for an empty text or an index outside the list.
  const char* GetItemText(int index) const;

  // Index -1 appends; 0 or more inserts at min(index, count); any other negative index
  // inserts at 0. The menu takes ownership. A null item is ignored (null result).
  IPopupMenuItem* InsertItem(IPopupMenuItem* item, int index);
  IPopupMenuItem* InsertItem(std::unique_ptr<IPopupMenuItem> item, int index);
  IPopupMenuItem* AddItem(const char* text, int index = -1, int flags = IPopupMenuItem::kNoFlags);
  IPopupMenuItem* AddSubmenu(const char* text, IPopupMenu* submenu);
  IPopupMenuItem* AddSeparator(int index = -1);
  bool SetItemChecked(int index, bool checked);
  void CheckOnlyItem(int index);
  // Deletes every item, last first, and releases the list's storage (submenus stay).
  void DestroyItems();

  int GetPrefix() const { return mPrefix; }
  void SetPrefix(int prefix) { mPrefix = prefix; }
  // The text an item shows, with this menu's numbering prefix of its 1-based position.
  std::string ShownItemText(int index) const;
  int GetChosenItemIdx() const { return mChosenIndex; }
  void SetChosenItemIdx(int index) { mChosenIndex = index; }

  int mPrefix = kNoPrefix;
  int mChosenIndex = -1;
  std::vector<std::unique_ptr<IPopupMenuItem>> mItems;
};
