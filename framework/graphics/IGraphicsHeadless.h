#pragma once
// IGraphicsHeadless: a back end without a window system, for tests. Its "screen" is a memory
// bitmap that BlitToScreen copies the repainted area into; images are PNG files read from a
// resource folder; popup menus, text entries, alerts, file and colour dialogs return answers the
// test scripts in advance and are recorded.
#include <deque>
#include <string>
#include <vector>

#include "framework/graphics/IGraphics.h"
#include "platform/imaging/Bitmap.h"

class IGraphicsHeadless : public IGraphics {
 public:
  struct TextEntryCall {
    IControl* control = nullptr;
    IParam* param = nullptr;
    IRECT rect;
    std::string text;
    int maxLength = 0;
  };
  struct MenuCall {
    std::vector<std::string> items;
    std::vector<int> flags;
    IRECT rect;
  };

  IGraphicsHeadless(IPlugBase* plug, int width, int height, int fps = 0,
                    std::string resourceDir = std::string())
      : IGraphics(plug, width, height, fps), mResourceDir(std::move(resourceDir)) {}

  // One timer tick as a back end runs it: the idle hook, the redraw test and, when something
  // is dirty, the repaint of the collected area. True when something was painted.
  bool Tick();

  // Writes the memory screen as a PNG file (a snapshot of what the window would show).
  bool WriteScreenPng(const std::string& path) const;

  // Commits the last text entry with the given text, as the back ends do on Enter.
  void CommitTextEntry(const char* text);

  // ---- IGraphics ----
  bool BlitToScreen(IRECT* area) override;
  void EndUserInput() override {}
  int ShowAlertBox(const char* text, const char* caption, int type) override;
  IPopupMenu* CreateIPopupMenu(IPopupMenu* menu, IRECT* rect) override;
  void CreateTextEntry(IControl* control, IText* text, IRECT* rect, const char* str,
                       IParam* param) override;
  void GetExecutablePath(std::string* out) override { if (out) *out = mResourceDir; }
  void GetPluginFolderPath(std::string* out) override { if (out) *out = mResourceDir; }
  void GetDesktopPath(std::string* out) override { if (out) *out = mDesktopPath; }
  void GetAppSupportPath(std::string* out) override { if (out) *out = mAppSupportPath; }
  void PickFile(std::string* file, int action, std::string* folder,
                const char* extensions) override;
  bool ChooseColor(IColor* inOut, const char* prompt = nullptr) override;
  bool OpenURL(const char* url) override;
  void* OpenInCocoaView(void* parentView) override;
  void CloseEditorWindow() override { mWindowOpen = false; }
  void* GetWindow() override { return mWindowOpen ? this : nullptr; }
  void* GetNullWindow() override { return nullptr; }
  void UpdateFPS(int fps) override { mFPS = fps > 0 ? fps : mFPS; }
  void SetCursorKind(int kind) override { mCursorKind = kind; }
  void SetWindowTransparency(int alpha) override { mTransparency = alpha; }
  void RefreshTooltips() override { ++mTooltipRefreshes; }
  std::unique_ptr<kvimg::Bitmap> LoadPlatformBitmap(int id, const char* name) override;

  // ---- The memory screen and what the back end was asked ----
  kvimg::MemBitmap mScreen;
  std::vector<IRECT> mBlits;
  std::string mResourceDir;
  std::string mDesktopPath = "/tmp/";
  std::string mAppSupportPath = "/tmp/";
  bool mWindowOpen = false;
  int mCursorKind = 0;
  int mTransparency = 255;
  int mTooltipRefreshes = 0;
  int mPlatformLoads = 0;

  std::deque<int> mMenuAnswers;  // chosen item per menu, -1 dismisses; empty: dismissed
  std::vector<MenuCall> mMenus;
  std::vector<TextEntryCall> mTextEntries;
  int mAlertAnswer = 1;
  std::vector<std::string> mAlerts;
  std::string mPickFileAnswer;  // empty: cancelled
  bool mColorAnswerOk = false;
  IColor mColorAnswer;
  std::vector<std::string> mOpenedURLs;
};
