#pragma once
// The modal and system services of the window-system stand-in. None of them waits for a
// person: each answers from a script of queued answers (an empty queue cancels or dismisses)
// and records what it was asked, so that tests and the host driver can check it.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/wsys/WsysEvent.h"

namespace wsys {

// A popup menu: items with flags, optional submenus (not owned) and one reference word per
// item (item 0 holds the menu's own).
class Menu {
 public:
  enum : std::uint32_t { kSeparator = 1, kDisabled = 2, kSectionHeader = 4, kChecked = 8 };
  struct Item {
    std::string text;
    std::uint32_t flags = 0;
    Menu* submenu = nullptr;
    void* refCon = nullptr;
  };
  explicit Menu(int id, std::uint32_t attributes = 0) : mId(id), mAttributes(attributes) {}
  int Id() const { return mId; }
  std::uint32_t Attributes() const { return mAttributes; }
  // Items are numbered from 1; 0 is the menu itself (only its reference word).
  int AppendItem(const std::string& text, std::uint32_t flags = 0);
  int CountItems() const { return static_cast<int>(mItems.size()); }
  Item* GetItem(int number);
  const Item* GetItem(int number) const;
  bool SetRefCon(int number, void* ref);
  void* GetRefCon(int number) const;

 private:
  int mId;
  std::uint32_t mAttributes;
  void* mOwnRef = nullptr;
  std::vector<Item> mItems;
};

// The answer of a popup: the menu chosen from (the top menu or a submenu) and its 1-based item.
struct MenuChoice {
  Menu* menu = nullptr;
  int item = 0;
};

struct MenuShown {
  Point screenAt;
  int popUpItem = 0;
  std::vector<std::string> items;
  bool answered = false;  // a scripted answer was there
  // Why the scripted answer chose nothing ("" when it chose an item or dismissed the menu).
  std::string refused;
};

struct AlertShown {
  std::string header;
  std::string message;
  std::string defaultButton, alternateButton, otherButton;  // "" none; "(default)" the system's
  bool answered = false;  // a scripted answer was there (else the default button is pressed)
};

struct PanelShown {
  bool save = false;
  std::string startFolder;
  std::string defaultName;
  std::vector<std::string> types;
  bool answered = false;  // a scripted answer was there (else the panel is cancelled)
  // Why an open panel refused the scripted answer, which it could not have shown (a folder, a
  // file of another type), or why the host's check refused a save panel's answer: the panel
  // then counts as cancelled. "" when it took the answer.
  std::string refused;
};

struct TagShown {
  std::string text;
  Point screenAt;
  int side = 0;
  double shownAt = 0.0;
  double hiddenAt = -1.0;  // -1 while on screen
};

struct Rgb16 {
  int r = 0, g = 0, b = 0;
};

struct ColorAsked {
  std::string prompt;
  Rgb16 start;
  bool answered = false;  // a scripted answer was there (else the dialog is cancelled)
};

class Services {
 public:
  // Alert answers: the button pressed.
  enum AlertAnswer { kDefaultButton = 0, kAlternateButton = 1, kOtherButton = 2, kNoButton = 3 };

  // ---- The script ----
  // A menu answer is the path of 0-based item indices from the top menu down ({} dismisses).
  std::deque<std::vector<int>> mMenuAnswers;
  std::deque<std::optional<std::string>> mPanelAnswers;  // a path, or nullopt for cancel
  std::deque<std::optional<Rgb16>> mColorAnswers;
  std::deque<int> mAlertAnswers;
  // The host's check of the file a save panel is answered with, as a save panel refuses a
  // place it cannot write: a line that refuses it (the panel is then cancelled), or "" to take
  // it. None: every answer is taken.
  std::function<std::string(const std::string& path)> mSaveAnswerCheck;

  // ---- Services ----
  // Pops the menu up; the answer is taken from the script (disabled, separator and header
  // items cannot be chosen: choosing one dismisses).
  MenuChoice PopUpMenuSelect(Menu* menu, Point screenAt, int popUpItem);
  int DisplayAlert(const AlertShown& alert);
  std::optional<std::string> RunPanel(const PanelShown& panel);
  std::optional<Rgb16> GetColor(const std::string& prompt, Rgb16 start);
  // Records the page; opening fails for an empty address.
  bool OpenURL(const std::string& url, bool isFile);
  void DisplayTag(const std::string& text, Point screenAt, int side, double now);
  void HideTag(double now);
  bool TagVisible() const { return !mTags.empty() && mTags.back().hiddenAt < 0.0; }
  void SetCursor(int kind) { mCursors.push_back(kind); }
  bool HideCursor() { mCursorHidden = true; return true; }
  bool ShowCursor() { mCursorHidden = false; return true; }
  void MoveCursorTo(Point p) { mCursorAt = p; }

  // ---- What was asked ----
  std::vector<MenuShown> mMenus;
  std::vector<AlertShown> mAlerts;
  std::vector<PanelShown> mPanels;
  std::vector<ColorAsked> mColors;
  std::vector<std::string> mOpenedURLs;
  std::vector<TagShown> mTags;
  std::vector<int> mCursors;
  bool mCursorHidden = false;
  Point mCursorAt;
  Point mMouseAt;  // where the injected mouse is, in screen coordinates
  // A menu popped up while the button was down tracks the release itself: the next mouse-up
  // of the button never reaches the window.
  bool mButtonDown = false;
  bool mMenuTookMouseUp = false;

  void Reset() { *this = Services(); }
};

// The services the back ends use.
Services& SystemServices();

}  // namespace wsys
