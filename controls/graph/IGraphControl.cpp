#include "controls/graph/IGraphControl.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "controls/kit/LevelScale.h"
#include "controls/kit/PlaceholderDrawing.h"
#include "framework/graphics/IGraphics.h"
#include "framework/plug/IPlugBase.h"
#include "plugin/history/HistoryList.h"

IGraphControl::IGraphControl(IPlugBase* plug, IRECT rect, int commandId, double scale,
                             int blendMethod, HistoryList* history, HistoryList* memory,
                             std::recursive_mutex* plugLock)
    : IControl(plug, kvctl::ResizeRuleOf(rect), -1, IChannelBlend(blendMethod)),
      mCommandId(commandId),
      mGuiScale(scale),
      mHistoryList(history),
      mMemoryList(memory),
      mPlugMutex(plugLock ? plugLock : (plug ? &plug->mPlugLock : nullptr)) {}

void IGraphControl::Rescale(double scaleX, double scaleY) {
  IControl::Rescale(scaleX, scaleY);
  SetAllRects(GetResizedRECT(this));
  mGuiScale = scaleX;
}

void IGraphControl::HandleMouseOver(int x, int y, IMouseMod*) {
  mMouseX = x;
  mMouseY = y;
  mHover = mRECT.Contains(x, y);
  if (mHover) SendAction(kActionHover);
  MarkDirty(true);
}

void IGraphControl::HandleMouseOut() {
  mMouseX = mMouseY = -1;
  mHover = false;
  MarkDirty(true);
}

void IGraphControl::SetScroll(int on) {
  mScroll = on;
  if (on == 0) mFrozenEnd = mViewEnd = mHistoryList ? mHistoryList->Count() : 0;
  MarkDirty(true);
}

void IGraphControl::ResetView() {
  mViewEnd = mFrozenEnd = 0;
  mHover = false;
  MarkDirty(true);
}

void IGraphControl::SendAction(int code) {
  mActionCode = code;
  if (mPlug) mPlug->HandleParamChange(mCommandId);
  mActionCode = 0;
}

bool IGraphControl::Draw(IGraphics* graphics) {
  if (kvctl::NothingToDraw(*this)) return true;
  // Declared in this order so the Keeps end (and a deferred emptying runs) before the mutex
  // is given back.
  std::unique_lock<std::recursive_mutex> lock;
  if (mPlugMutex) lock = std::unique_lock<std::recursive_mutex>(*mPlugMutex);
  std::optional<HistoryList::Keep> keepHistory;
  std::optional<HistoryList::Keep> keepMemory;
  if (mHistoryList) keepHistory.emplace(*mHistoryList);
  if (mMemoryList) keepMemory.emplace(*mMemoryList);
  const bool result = DrawGraph(graphics);
  keepMemory.reset();
  keepHistory.reset();
  return result;
}

namespace {

// The short-term loudness of the records [first, end) of list, one record per pixel column
// from x0, on the meters' scale.
void DrawShortTermLine(IGraphics* g, const HistoryList& list, int first, int end, int x0,
                       int top, int bottom, const IColor& colour) {
  int prevX = 0, prevY = 0;
  bool havePrev = false;
  for (int i = first; i < end; ++i) {
    const HistoryRecord* r = list.At(i);
    if (!r) break;
    const int x = x0 + (i - first);
    const int y = kvctl::RowForFraction(kvctl::ScaleFraction(r->shortTerm), top, bottom - 1);
    if (havePrev)
      g->DrawLine(&colour, static_cast<float>(prevX), static_cast<float>(prevY),
                  static_cast<float>(x), static_cast<float>(y));
    prevX = x;
    prevY = y;
    havePrev = true;
  }
}

}  // namespace

bool IGraphControl::DrawGraph(IGraphics* graphics) {
  if (!graphics) return true;
  kvctl::DrawOutline(graphics, mRECT, &mBlend);
  const int count = mHistoryList ? mHistoryList->Count() : 0;
  const int end = mScroll == 1 ? count : std::clamp(mViewEnd, 0, count);
  const int columns = std::max(mRECT.W() - 2, 0);
  const int first = std::max(end - columns, 0);
  const int top = mRECT.top + 1, bottom = mRECT.bottom - 1;
  if (mMemoryList) {
    const int memEnd = std::min(end, mMemoryList->Count());
    DrawShortTermLine(graphics, *mMemoryList, first, memEnd, mRECT.left + 1, top, bottom,
                      kvctl::kFillGrey);
  }
  if (mHistoryList)
    DrawShortTermLine(graphics, *mHistoryList, first, end, mRECT.left + 1, top, bottom,
                      kvctl::kLineLight);
  char text[48];
  std::snprintf(text, sizeof text, "%d records%s", count, mScroll == 1 ? "" : " (stopped)");
  IRECT band(mRECT.left, mRECT.top, mRECT.right, std::min(mRECT.top + 16, mRECT.bottom));
  kvctl::DrawCentredText(graphics, mText, text, band);
  return true;
}
