/*
 * Runs the editor without a window: a tick does the idle work, finds what changed and paints it,
 * and the pixels end up in mScreen, which can be written as a PNG. Alerts, menus, text entries and
 * opened URLs are recorded, and answers come from member fields, so nothing waits for a user. A
 * text entry is only recorded when requested; CommitTextEntry delivers its text later.
 */
#include "framework/graphics/IGraphicsHeadless.h"

#include <cstring>

#include "framework/plug/IPopupMenu.h"
#include "framework/plug/PlugText.h"
#include "platform/imaging/Draw.h"
#include "platform/imaging/Png.h"

bool IGraphicsHeadless::Tick() {
  OnEditorIdle();
  IRECT area;
  if (!NeedsRedraw(&area)) return false;
  // The area must arrive as NeedsRedraw left it: Draw paints only the collected changes when it
  // matches them, and the whole area otherwise.
  Draw(&area);
  return true;
}

bool IGraphicsHeadless::WriteScreenPng(const std::string& path) const {
  return kvimg::WritePng(path, mScreen);
}

bool IGraphicsHeadless::BlitToScreen(IRECT* area) {
  if (!area || !mDrawBitmap) return false;
  if (mScreen.Width() != mDrawBitmap->Width() || mScreen.Height() != mDrawBitmap->Height())
    mScreen.Resize(mDrawBitmap->Width(), mDrawBitmap->Height());
  mBlits.push_back(*area);
  kvimg::Blit(&mScreen, mDrawBitmap.get(), area->left, area->top, area->left, area->top, area->W(),
              area->H(), 1.0f, kvimg::kBlendCopy);
  return true;
}

int IGraphicsHeadless::ShowAlertBox(const char* text, const char* caption, int) {
  mAlerts.push_back(std::string(caption ? caption : "") + ": " + (text ? text : ""));
  return mAlertAnswer;
}

IPopupMenu* IGraphicsHeadless::CreateIPopupMenu(IPopupMenu* menu, IRECT* rect) {
  // Comes before the null check, so a call without a menu ends the capture too.
  EndMouseCapture();
  if (!menu) return nullptr;
  MenuCall call;
  for (int i = 0; i < menu->GetNItems(); ++i) {
    call.items.push_back(menu->GetItemText(i));
    call.flags.push_back(menu->GetItem(i)->GetFlags());
  }
  if (rect) call.rect = *rect;
  mMenus.push_back(std::move(call));
  if (mMenuAnswers.empty()) return nullptr;
  // Each answer serves one menu, even when out of range: with 3 items, 0 to 2 choose, while -1 or
  // 3 is used up and returns null.
  const int answer = mMenuAnswers.front();
  mMenuAnswers.pop_front();
  if (answer < 0 || answer >= menu->GetNItems()) return nullptr;
  menu->SetChosenItemIdx(answer);
  return menu;
}

void IGraphicsHeadless::CreateTextEntry(IControl* control, IText*, IRECT* rect, const char* str,
                                        IParam* param) {
  TextEntryCall call;
  call.control = control;
  call.param = param;
  if (rect) call.rect = *rect;
  call.text = str ? str : "";
  call.maxLength = control ? control->mMaxEntryLength : 0;
  mTextEntries.push_back(std::move(call));
}

void IGraphicsHeadless::CommitTextEntry(const char* text) {
  if (mTextEntries.empty()) return;
  // A copy, because applying the text may record another entry. The entry stays listed, so a
  // second commit reaches the same control.
  const TextEntryCall call = mTextEntries.back();
  if (!call.control) return;
  // The field accepts at most the control's entry length in characters, and never keeps part
  // of one.
  std::string entered = text ? text : "";
  // A negative length means no limit; zero leaves an empty text.
  if (call.maxLength >= 0)
    entered = kvplug::TruncateUtf8Chars(entered, static_cast<std::size_t>(call.maxLength));
  if (call.param)
    ApplyTextEntryResult(call.control, call.param, entered.c_str());
  else
    call.control->ApplyEnteredText(entered.c_str());
}

void IGraphicsHeadless::PickFile(std::string* file, int, std::string* folder, const char*) {
  if (!file) return;
  file->clear();
  if (!mWindowOpen) return;
  if (folder && folder->empty()) *folder = "~/Desktop";
  if (mPickFileAnswer.empty()) return;
  *file = mPickFileAnswer;
  if (folder) {
    const std::size_t slash = file->rfind('/');
    // The slash is kept: "/a/b.png" gives "/a/".
    if (slash != std::string::npos) *folder = file->substr(0, slash + 1);
  }
}

bool IGraphicsHeadless::ChooseColor(IColor* inOut, const char*) {
  if (!inOut || !mColorAnswerOk) return false;
  *inOut = mColorAnswer;
  return true;
}

bool IGraphicsHeadless::OpenURL(const char* url) {
  if (!url) return false;
  mOpenedURLs.emplace_back(url);
  return true;
}

void* IGraphicsHeadless::OpenInCocoaView(void*) {
  mWindowOpen = true;
  return this;
}

std::unique_ptr<kvimg::Bitmap> IGraphicsHeadless::LoadPlatformBitmap(int, const char* name) {
  // Counted before the name check, so failed loads count; images found in the cache never get
  // here.
  ++mPlatformLoads;
  if (!name || !*name) return nullptr;
  std::string path = mResourceDir;
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return kvimg::LoadPng(path);
}
