/*
 * Opens, measures and closes the plug-in's editor inside a host window, with one EditorRouteState
 * carrying the glue, the rectangle and the views between calls. A rectangle or view request makes
 * the glue on first need, and attaching a port then opens or closes the editor through it. A port
 * that arrives before the glue exists is only stored, so the rectangle or the view has to be asked
 * for first.
 */
#include "framework/rtas/editor/IPlugCustomUICarbon.h"

#include <cstring>

#include "framework/graphics/mac/IGraphicsMac.h"
#include "framework/plug/IPlugBase.h"
#include "platform/wsys/Window.h"

namespace {
IGraphicsMac* MacEditorOf(IPlugBase* plug) {
  return plug ? dynamic_cast<IGraphicsMac*>(GraphicsOf(plug)) : nullptr;
}

// Packs four characters into one number with the first in the highest byte, so 'SETV' gives
// 0x53455456; the array size of 5 counts the literal's closing zero.
constexpr std::uint32_t Code(const char (&s)[5]) {
  return static_cast<std::uint32_t>(s[0]) << 24 | static_cast<std::uint32_t>(s[1]) << 16 |
         static_cast<std::uint32_t>(s[2]) << 8 | static_cast<std::uint32_t>(s[3]);
}
}  // namespace

IPlugCustomUICarbon::IPlugCustomUICarbon(IPlugBase* plug, IGraphicsMac* graphics)
    : mPlug(plug), mGraphics(graphics) {}

bool IPlugCustomUICarbon::Open(wsys::Window* window, short x, short y) {
  mWindow = window;
  if (mGraphics) {
    mGraphics->OpenInCarbonWindow(window, nullptr, x, y);
    mGraphics->MarkAllControlsDirty(false);
    // The instance is whole by now: its editor's worker may call into it.
    mGraphics->StartIdleThread();
    if (mPlug) mPlug->OnEditorOpened();
  }
  return true;
}

bool IPlugCustomUICarbon::Close() {
  // Once mWindow is cleared a repeated call skips the editor, as when ResizeEditorRoute has closed
  // the view and a null port follows.
  if (mWindow && mGraphics) mGraphics->CloseEditorWindow();
  mWindow = nullptr;
  return true;
}

void IPlugCustomUICarbon::Draw(short, short, short, short) {
  if (mGraphics) mGraphics->MarkAllControlsDirty(false);
}

void IPlugCustomUICarbon::GetRect(short* left, short* top, short* right, short* bottom) {
  // The outputs stay untouched here, so EditorViewRect, which starts from zeros, stores an empty
  // rectangle.
  if (!mGraphics) return;
  if (left) *left = 0;
  if (top) *top = 0;
  if (right) *right = static_cast<short>(mGraphics->Width());
  if (bottom) *bottom = static_cast<short>(mGraphics->Height());
}

void IPlugDigiView::DrawContents(short top, short left, short bottom, short right) {
  if (mGlue) mGlue->Draw(left, top, right, bottom);
}

std::array<std::uint8_t, kWindowRenewalBytes> MakeWindowRenewalRecord(std::uint32_t hostToken) {
  std::array<std::uint8_t, kWindowRenewalBytes> rec{};  // every byte starts at zero
  const std::uint32_t fields[9] = {hostToken,     Code("SETV"), Code("WNRS"),
                                   Code("DGDN"),  Code("Proc"), hostToken,
                                   0,             0,            0};
  std::memcpy(rec.data(), fields, sizeof fields);
  const std::uint16_t tail = 38;
  std::memcpy(rec.data() + 36, &tail, sizeof tail);
  return rec;
}

bool EditorViewRect(IPlugBase* plug, EditorRouteState* state, short* top, short* left,
                    short* bottom, short* right) {
  if (!plug || !state) return false;
  if (!state->customUI) state->customUI = std::make_unique<IPlugCustomUICarbon>(plug, MacEditorOf(plug));
  short l = 0, t = 0, r = 0, b = 0;
  state->customUI->GetRect(&l, &t, &r, &b);
  state->rect[0] = t;
  state->rect[1] = l;
  state->rect[2] = b;
  state->rect[3] = r;
  if (top) *top = t;
  if (left) *left = l;
  if (bottom) *bottom = b;
  if (right) *right = r;
  return state->customUI->mGraphics != nullptr;
}

CNoResourceView* MakeEditorView(IPlugBase* plug, EditorRouteState* state) {
  if (!plug || !state || !MacEditorOf(plug)) return nullptr;
  EditorViewRect(plug, state, nullptr, nullptr, nullptr, nullptr);
  // For an editor 600 wide and 400 high, rect holds 0, 0, 400, 600, which gives w = 600 and h =
  // 400.
  const int w = state->rect[3] - state->rect[1], h = state->rect[2] - state->rect[0];
  auto container = std::make_unique<CNoResourceView>(w, h);
  auto digi = std::make_unique<IPlugDigiView>();
  digi->SetEditorInterface(state->customUI.get());
  state->digiView = digi.get();
  container->mSubview = std::move(digi);
  // Replacing the container destroys the previous one with its inner view, so a pointer returned
  // by an earlier call is dead from here; digiView already points to the new view.
  state->container = std::move(container);
  return state->container.get();
}

void AttachHostPort(EditorRouteState* state, wsys::Window* port) {
  if (!state) return;
  state->hostPort = port;
  if (!state->customUI) return;
  if (port) state->customUI->Open(port, state->offsetX, state->offsetY);
  else state->customUI->Close();
}

bool ResizeEditorRoute(EditorRouteState* state, IPlugBase* plug, int mode,
                       std::uint32_t hostToken, DispatchTokenFn dispatch) {
  // The view is closed first so that none stands open on controls being rebuilt. Without a
  // dispatch function both steps are still done and the answer is false.
  if (state && state->customUI) state->customUI->Close();
  if (plug) plug->RebuildGUI(mode);
  if (!dispatch) return false;
  auto rec = MakeWindowRenewalRecord(hostToken);
  return dispatch(kDispatchRenewWindow, rec.data()) == 0;
}
