#pragma once
// IGraphicsCarbon: the view that embeds an IGraphicsMac in the host's window. It makes a user
// pane of the editor's size, turns the window's mouse, key, draw and deactivate events into
// editor calls, runs the editor's timer, shows tooltips as help tags, and provides the text
// entry and popup menus.
//
// The timer's idle call may close this view (a size change closes and reopens the editor): the
// timer then returns without touching the deleted view; the host opens a new one later.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/wsys/EventLoop.h"
#include "platform/wsys/Services.h"
#include "platform/wsys/Window.h"

class IControl;
class IGraphicsMac;
class IParam;
class IPopupMenu;
struct IRECT;
struct IText;

class IGraphicsCarbon {
 public:
  static constexpr std::uint32_t kPaneFeaturesComposited = 0x12000026;
  static constexpr std::uint32_t kPaneFeatures = 0x26;
  static constexpr std::uint32_t kMenuAttributes = 32;
  static constexpr int kTagSide = 19;
  static constexpr int kTooltipYOffset = 23;
  static constexpr std::size_t kMaxEnteredBytes = 511;

  IGraphicsCarbon(IGraphicsMac* graphics, wsys::Window* window, wsys::View* parent, short x,
                  short y);
  ~IGraphicsCarbon();
  IGraphicsCarbon(const IGraphicsCarbon&) = delete;
  IGraphicsCarbon& operator=(const IGraphicsCarbon&) = delete;

  int HandleCarbonEvent(const wsys::NextHandler& next, wsys::Event& event);
  void HandleCarbonTimer();
  bool Resize(int w, int h);
  IPopupMenu* CreateIPopupMenu(IPopupMenu* menu, IRECT* rect);
  // Builds the menu (and its submenus into `made`); null for a menu without items.
  wsys::Menu* BuildCarbonMenu(IPopupMenu* menu, std::vector<std::unique_ptr<wsys::Menu>>* made);
  void CreateTextEntry(IControl* control, IText* text, IRECT* rect, const char* str,
                       IParam* param);
  void EndUserInput(bool commit);
  int HandleTextEntryEvent(const wsys::NextHandler& next, wsys::Event& event);

  wsys::View* GetView() const { return mView.get(); }
  wsys::Window* GetWindow() const { return mWindow; }
  bool IsComposited() const { return mIsComposited; }
  // The draw event's context while a draw event runs, else null.
  wsys::DrawContext* GetCGContext() const { return mCGC; }
  bool TextEntryOpen() const { return mTextEntryView != nullptr; }
  wsys::View* TextEntryView() const { return mTextEntryView.get(); }
  int TooltipCountdown() const { return mTooltipTimer; }
  bool ShowingTooltip() const { return mShowingTooltip; }
  // The construction's result: 0, or the failure of embedding the pane.
  int OpenStatus() const { return mOpenStatus; }

  // The editor key code of a key (-1 for keys the editor does not handle).
  static int KeyCodeOf(int carbonKeyCode, char character);

 private:
  void HideTooltip();

  IGraphicsMac* mGraphics;
  bool mIsComposited;
  wsys::Window* mWindow;
  std::unique_ptr<wsys::View> mView;
  wsys::TimerRef mTimer = 0;
  wsys::HandlerRef mControlHandler = 0, mWindowHandler = 0, mTextEntryHandler = 0;
  wsys::DrawContext* mCGC = nullptr;
  std::unique_ptr<wsys::View> mTextEntryView;
  IControl* mEdControl = nullptr;
  IParam* mEdParam = nullptr;
  int mPrevX = 0, mPrevY = 0;
  std::int16_t mLeftOffset, mTopOffset;
  bool mShowingTooltip = false;
  int mTooltipIdx = -1;
  int mTooltipTimer = 0;
  std::string mTooltipText;  // a copy of the control's tooltip
  int mOpenStatus = 0;
  // Cleared when the view is deleted; the timer holds a copy to see it after the idle call.
  std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};
