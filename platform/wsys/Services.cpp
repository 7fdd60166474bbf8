/*
 * Plays the user's part for menus, alerts, panels and colour choosers: each request is recorded,
 * then answered from the front of a queue filled beforehand. An answer that a real menu or panel
 * could not have given is used up, treated as a cancel, and its reason is stored in the record.
 * Opened URLs and tags are recorded too, so the whole exchange can be inspected afterwards. State
 * is process-wide, so unused answers wait for the next request of their kind.
 */
#include "platform/wsys/Services.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

#include "platform/wsys/Paths.h"

namespace wsys {

namespace {

std::string Lower(std::string s) {
  // The cast matters: tolower is undefined for the negative values a plain char can have.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Why an open panel could not show `answer`: it lists files of its types only (of any type
// without any), and no folder can be chosen as a file. "" when it could.
std::string OpenPanelRefusal(const PanelShown& panel, const std::string& answer) {
  const std::string path = ExpandTilde(answer);
  struct stat st {};
  // Only an existing folder is refused here; a path that does not exist goes on to the type check.
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return answer + " is a folder";
  if (panel.types.empty()) return "";
  const std::size_t slash = path.rfind('/');
  // A dot before the last slash belongs to a folder name, so "/a.b/song" has no extension. Both
  // sides are compared in lower case, so "WAV" matches "wav".
  const std::size_t dot = path.rfind('.');
  const std::string ext =
      dot == std::string::npos || (slash != std::string::npos && dot < slash) ? ""
                                                                              : Lower(path.substr(dot + 1));
  const bool listed = std::any_of(panel.types.begin(), panel.types.end(),
                                  [&](const std::string& t) { return Lower(t) == ext; });
  if (listed) return "";
  std::string types;
  // Types are listed without their dot; "aif" and "aiff" give "x.wav is no .aif or .aiff file".
  for (const std::string& t : panel.types) types += (types.empty() ? "." : " or .") + t;
  return answer + " is no " + types + " file";
}

}  // namespace

Services& SystemServices() {
  static Services services;
  return services;
}

int Menu::AppendItem(const std::string& text, std::uint32_t flags) {
  mItems.push_back(Item{text, flags, nullptr, nullptr});
  // The new item is the last one, so the count is also its number, counted from 1.
  return CountItems();
}

Menu::Item* Menu::GetItem(int number) {
  // Numbers run from 1 to the count; 0 and others outside give null, which SetRefCon and GetRefCon
  // rely on.
  return number >= 1 && number <= CountItems() ? &mItems[static_cast<std::size_t>(number - 1)]
                                               : nullptr;
}

const Menu::Item* Menu::GetItem(int number) const {
  return number >= 1 && number <= CountItems() ? &mItems[static_cast<std::size_t>(number - 1)]
                                               : nullptr;
}

bool Menu::SetRefCon(int number, void* ref) {
  // Number 0 means the menu itself, which has a reference of its own besides those of its items.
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
  // With the button held, the release belongs to the menu, so SendMouse is told to swallow the
  // next one. This happens even if no answer is waiting.
  if (mButtonDown) mMenuTookMouseUp = true;
  shown.answered = !mMenuAnswers.empty();
  mMenus.push_back(std::move(shown));
  // Without a menu the waiting answer stays in the queue for a later one.
  if (!menu || mMenuAnswers.empty()) return {};
  const std::vector<int> path = mMenuAnswers.front();
  mMenuAnswers.pop_front();
  std::string& refused = mMenus.back().refused;
  Menu* current = menu;
  for (std::size_t i = 0; i < path.size(); ++i) {
    // Answers count from 0 and menu items from 1, hence the + 1. For the path {2, 0}, item 3 must
    // have a submenu, the loop moves into it, and the result is that submenu with item 1.
    const Menu::Item* item = current->GetItem(path[i] + 1);
    if (!item) {
      refused = "item " + std::to_string(path[i]) + " is outside the " +
                (i == 0 ? std::string("menu") : std::string("submenu")) + "'s " +
                std::to_string(current->CountItems()) + " items (0-" +
                std::to_string(current->CountItems() - 1) + ")";
      return {};
    }
    if (i + 1 < path.size()) {
      if (!item->submenu) {
        refused = "item " + std::to_string(path[i]) + " (\"" + item->text + "\") has no submenu";
        return {};
      }
      current = item->submenu;
      continue;
    }
    // The last position must be an item a user could pick, so one that opens a submenu is refused
    // along with separators, headers and disabled items.
    if (item->submenu || (item->flags & (Menu::kSeparator | Menu::kDisabled |
                                         Menu::kSectionHeader))) {
      refused = "item " + std::to_string(path[i]) + " (\"" + item->text + "\") cannot be chosen: " +
                (item->submenu ? "it opens a submenu"
                 : (item->flags & Menu::kSeparator) ? "it is a separator"
                 : (item->flags & Menu::kDisabled)  ? "it is disabled"
                                                    : "it is a section header");
      return {};
    }
    return {current, path[i] + 1};
  }
  // Reached for an empty path, a dismissal: the record says answered and gives no refusal.
  return {};
}

int Services::DisplayAlert(const AlertShown& alert) {
  mAlerts.push_back(alert);
  // Set on the stored copy, so it tells a scripted answer from the default button returned when
  // the queue is empty.
  mAlerts.back().answered = !mAlertAnswers.empty();
  if (mAlertAnswers.empty()) return kDefaultButton;
  const int a = mAlertAnswers.front();
  mAlertAnswers.pop_front();
  return a;
}

std::optional<std::string> Services::RunPanel(const PanelShown& panel) {
  mPanels.push_back(panel);
  PanelShown& shown = mPanels.back();
  shown.answered = !mPanelAnswers.empty();
  if (mPanelAnswers.empty()) return std::nullopt;
  auto a = mPanelAnswers.front();
  mPanelAnswers.pop_front();
  if (a) {
    // An open answer is checked against the panel's types, a save answer only by mSaveAnswerCheck
    // if one is set. A queued cancel skips both.
    shown.refused = !panel.save        ? OpenPanelRefusal(panel, *a)
                    : mSaveAnswerCheck ? mSaveAnswerCheck(*a)
                                       : std::string();
    if (!shown.refused.empty()) return std::nullopt;
  }
  return a;
}

std::optional<Rgb16> Services::GetColor(const std::string& prompt, Rgb16 start) {
  // The last value notes whether an answer was waiting; a scripted cancel and an empty queue both
  // return nothing, and only this tells them apart.
  mColors.push_back({prompt, start, !mColorAnswers.empty()});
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
  // The old tag must be closed before the new one is added, because HideTag works on the last
  // entry. Earlier tags stay in the list as a history.
  HideTag(now);
  mTags.push_back({text, screenAt, side, now, -1.0});
}

void Services::HideTag(double now) {
  if (TagVisible()) mTags.back().hiddenAt = now;
}

}  // namespace wsys
