/*
 * Gives the editor core its window, screen and system services on macOS. OpenInCarbonWindow makes
 * the view that feeds events and timer ticks into the base class; when the core has painted,
 * BlitToScreen copies the painted areas of the back buffer into the context of the view's current
 * draw event. Text entries and popup menus are passed to that view, and dialogs, cursor and
 * addresses to wsys::SystemServices. The view pointer is owned here and can become null during a
 * call into the plug-in, so it is read afresh after such calls. Images and paths are found through
 * the plug-in's bundle.
 */
#include "framework/graphics/mac/IGraphicsMac.h"

#include <sys/stat.h>

#include <cctype>
#include <cstring>

#include "framework/graphics/mac/IGraphicsCarbon.h"
#include "framework/graphics/mac/IGraphicsCocoa.h"
#include "framework/plug/IPopupMenu.h"
#include "platform/imaging/Png.h"
#include "platform/wsys/Paths.h"
#include "platform/wsys/Services.h"

IGraphicsMac::IGraphicsMac(IPlugBase* plug, int width, int height, int fps)
    : IGraphics(plug, width, height, fps) {}

IGraphicsMac::~IGraphicsMac() {
  // The view holds a plain pointer to this object, so it has to go while the editor is still
  // whole.
  CloseEditorWindow();
  mBlitBuffer.clear();
  mBlitBuffer.shrink_to_fit();
}

// ---- Screen blit ----

bool IGraphicsMac::BlitToScreen(IRECT*) {
  wsys::DrawContext* ctx = mCarbonView ? mCarbonView->GetCGContext() : nullptr;
  // The view has a context only during a draw event; at other times nothing is drawn and the
  // result is false.
  if (!ctx || !mDrawBitmap || mDrawBitmap->IsEmpty()) return false;
  mColorSpace = true;
  const kvimg::Pixel* bits = mDrawBitmap->Bits();
  const int span = mDrawBitmap->RowSpan();
  const int w = mDrawBitmap->Width(), h = mDrawBitmap->Height();
  // Only what this paint painted is drawn to the screen (all of the editor outside a paint, or
  // when the back buffer is not of the editor's size and is drawn stretched to it): elsewhere
  // the screen holds the back buffer's pixels already.
  const IRECT editor(0, 0, w, h);
  // Painted areas are in back buffer pixels, so they can be placed one by one only if the buffer
  // has the editor's size; otherwise the whole buffer is drawn.
  const bool ownSize = w == mWidth && h == mHeight;
  mBlitAreas.clear();
  for (const IRECT& r : mPaintedAreas) {
    const IRECT a = editor.Intersect(r);
    if (ownSize && !a.Empty()) mBlitAreas.push_back(a);
  }
  if (mPaintedAreas.empty() || !ownSize) mBlitAreas.push_back(editor);
  if (mBlitAreas.empty()) return true;  // nothing painted within the editor: nothing to show
  // Double resolution: each pixel becomes a 2 x 2 block of a buffer kept at twice the editor's
  // size, whose rows are a multiple of 4 pixels long and start 32-byte aligned; the areas drawn
  // are doubled into it.
  const bool doubled = ctx->ConvertSizeToDeviceSpace({1.0, 1.0}).x > 1.9;
  const int factor = doubled ? 2 : 1;
  const kvimg::Pixel* src = bits;
  int srcSpan = span;
  if (doubled) {
    // Rounds up to a multiple of 4: a width of 301 needs 602 pixels, and (602 + 3) & ~3 gives 604.
    const int span2 = (2 * w + 3) & ~3;
    // The 8 spare words leave room to move the start forward to a 32-byte boundary, which takes at
    // most 7 words.
    const std::size_t words = static_cast<std::size_t>(span2) * 2 * h + 8;
    // The buffer is kept between paints and cleared only when its size changes. Old pixels outside
    // the current areas do no harm, since only those areas are drawn from it.
    if (mBlitBuffer.size() != words) mBlitBuffer.assign(words, 0);
    std::uint32_t* base = mBlitBuffer.data();
    while (reinterpret_cast<std::uintptr_t>(base) % 32 != 0) ++base;
    for (const IRECT& a : mBlitAreas) {
      for (int y = a.top; y < a.bottom; ++y) {
        const kvimg::Pixel* in = bits + static_cast<std::size_t>(y) * span;
        std::uint32_t* out0 = base + static_cast<std::size_t>(2 * y) * span2;
        std::uint32_t* out1 = out0 + span2;
        // The pixel at column 3 of row 5 lands in columns 6 and 7 of rows 10 and 11.
        for (int x = a.left; x < a.right; ++x)
          out0[2 * x] = out0[2 * x + 1] = out1[2 * x] = out1[2 * x + 1] = in[x];
      }
    }
    src = base;
    srcSpan = span2;
  }
  // User space has y going up (the draw event turned it): an area's top row lies at the top
  // of its rectangle.
  bool drawn = false;
  for (const IRECT& a : mBlitAreas) {
    const kvimg::Pixel* first = src + static_cast<std::size_t>(factor * a.top) * srcSpan +
                                static_cast<std::size_t>(factor * a.left);
    const int aw = factor * a.W(), ah = factor * a.H();
    // The last row counts only its own pixels, so the size does not reach past the buffer's end.
    // With a span of 604, an area of 20 by 10 takes 604 * 4 * 9 + 80 = 21824 bytes.
    const std::size_t bytes =
        static_cast<std::size_t>(srcSpan) * 4 * static_cast<std::size_t>(ah - 1) +
        static_cast<std::size_t>(aw) * 4;
    std::unique_ptr<wsys::Image> image =
        wsys::CreateImage(aw, ah, 8, 32, srcSpan * 4, wsys::kImageNoneSkipFirst, first, bytes);
    if (!image) continue;  // nothing of it reached the screen
    // With y going up, the rectangle starts at the area's lower edge: in an editor 200 high, rows
    // 30 to 50 are drawn from y 150 with height 20.
    if (!ownSize)
      ctx->DrawImage({0, 0, static_cast<double>(mWidth), static_cast<double>(mHeight)}, *image);
    else
      ctx->DrawImage({static_cast<double>(a.left), static_cast<double>(h - a.bottom),
                      static_cast<double>(a.W()), static_cast<double>(a.H())},
                     *image);
    drawn = true;
  }
  // True as soon as one area was drawn, even if the image for another could not be made.
  return drawn;
}

// ---- The view ----

void IGraphicsMac::EndUserInput() {
  // Closes an open field without committing its text.
  if (mCarbonView) mCarbonView->EndUserInput(false);
}

bool IGraphicsMac::Resize(int width, int height, int mode) {
  IGraphics::Resize(width, height, mode);
  // The plug-in's size change may have closed the view: read it again.
  if (mCarbonView) mCarbonView->Resize(width, height);
  return false;
}

bool IGraphicsMac::IsEditorWindowOpen() { return mCarbonView || mCocoaView; }

const char* IGraphicsMac::GetGUIAPI() {
  if (!mCarbonView) return "Cocoa GUI";
  return mCarbonView->IsComposited() ? "Carbon Composited GUI" : "Carbon Non-Composited GUI";
}

void* IGraphicsMac::OpenInCocoaView(void* parentView) {
  // An earlier view is closed first, so the editor has one view at most.
  CloseEditorWindow();
  mCocoaView = OpenCocoaView(this, parentView);
  if (mCocoaView) RefreshTooltips();
  return mCocoaView;
}

void* IGraphicsMac::OpenInCarbonWindow(void* window, void* parentControl, short x, short y) {
  // The old view must go first, since its pointer is overwritten below. The pane is returned even
  // when the window is null, though it is then embedded nowhere.
  CloseEditorWindow();
  mCarbonView = new IGraphicsCarbon(this, static_cast<wsys::Window*>(window),
                                    static_cast<wsys::View*>(parentControl), x, y);
  return mCarbonView->GetView();
}

void IGraphicsMac::EmbedCocoaInCarbonWindow(void*) {}
void IGraphicsMac::RemoveCocoaFromCarbonWindow() {}

void IGraphicsMac::CloseEditorWindow() {
  if (mCarbonView) {
    IGraphicsCarbon* view = mCarbonView;
    // Cleared before the delete, so that calls arriving while the view is torn down find no view.
    mCarbonView = nullptr;
    delete view;
  } else if (mCocoaView) {
    mCocoaView = nullptr;
  }
}

void IGraphicsMac::UpdateFPS(int) {}
void IGraphicsMac::SetCursorKind(int) {}  // Cocoa view only
void IGraphicsMac::SetWindowTransparency(int) {}
void IGraphicsMac::RefreshTooltips() {}   // Cocoa view only

void IGraphicsMac::HideMouseCursor() {
  if (mCursorHidden) return;
  wsys::Services& s = wsys::SystemServices();
  // The position is stored only when hiding succeeded; a second call while hidden returns early
  // and so keeps the first position.
  if (s.HideCursor()) {
    mCursorHidden = true;
    mHiddenCursorX = static_cast<int>(s.mMouseAt.x);
    mHiddenCursorY = static_cast<int>(s.mMouseAt.y);
  }
}

void IGraphicsMac::ShowMouseCursor() {
  if (!mCursorHidden) return;
  wsys::Services& s = wsys::SystemServices();
  // Moved back before it is shown, so the pointer reappears where it vanished. If showing fails,
  // mCursorHidden stays set and a later call tries again.
  s.MoveCursorTo({static_cast<double>(mHiddenCursorX), static_cast<double>(mHiddenCursorY)});
  if (s.ShowCursor()) mCursorHidden = false;
}

// ---- Dialogs and services ----

int IGraphicsMac::ShowAlertBox(const char* text, const char* caption, int type) {
  wsys::AlertShown a;
  // Texts are UTF-8 and pass through unchanged.
  a.header = caption ? caption : "";
  a.message = text ? text : "";
  // The type selects the buttons, and an unlisted type gets the default button alone. Type 3
  // offers Yes, No and Cancel, which come back as 1, 7 and 2.
  switch (type) {
    case 1: a.defaultButton = "(default)"; a.alternateButton = "Cancel"; break;
    case 3: a.defaultButton = "Yes"; a.alternateButton = "No"; a.otherButton = "Cancel"; break;
    case 4: a.defaultButton = "Yes"; a.alternateButton = "No"; break;
    default: a.defaultButton = "(default)"; break;
  }
  switch (wsys::SystemServices().DisplayAlert(a)) {
    case wsys::Services::kDefaultButton: return 1;
    case wsys::Services::kAlternateButton: return 7;
    case wsys::Services::kOtherButton: return 2;
    default: return 0;
  }
}

IPopupMenu* IGraphicsMac::CreateIPopupMenu(IPopupMenu* menu, IRECT* rect) {
  // The mouse capture ends before the menu opens, because the menu takes over the mouse.
  EndMouseCapture();
  if (!mCarbonView) return nullptr;
  IPopupMenu* result = mCarbonView->CreateIPopupMenu(menu, rect);
  // The menu took the button's release; the control that opened it gets it now, so that its
  // gesture ends and the host sees the release.
  IMouseMod none;
  const IRECT r = rect ? *rect : IRECT();
  // Sent after a dismissed menu too; without a rectangle the release is placed at 0, 0.
  HandleMouseUp(r.left, r.top, &none);
  return result;
}

void IGraphicsMac::CreateTextEntry(IControl* control, IText* text, IRECT* rect, const char* str,
                                   IParam* param) {
  if (mCarbonView) mCarbonView->CreateTextEntry(control, text, rect, str, param);
}

void IGraphicsMac::GetExecutablePath(std::string* out) {
  wsys::Bundle b;
  // The bundle is looked up by its ID and the address of a function in this code. If none is
  // found, out keeps its value.
  if (out && wsys::FindBundle(mBundleID, reinterpret_cast<const void*>(&LoadPNGFromBundle), &b))
    *out = b.executablePath;
}

void IGraphicsMac::GetPluginFolderPath(std::string* out) {
  wsys::Bundle b;
  if (!out ||
      !wsys::FindBundle(mBundleID, reinterpret_cast<const void*>(&LoadPNGFromBundle), &b))
    return;
  // Cuts the executable's path after its last slash: "/a/b/c" gives "/a/b/".
  const std::size_t slash = b.executablePath.rfind('/');
  *out = (slash == std::string::npos ? std::string() : b.executablePath.substr(0, slash)) + "/";
}

void IGraphicsMac::GetDesktopPath(std::string* out) {
  if (out) *out = wsys::DesktopFolder();
}

void IGraphicsMac::GetAppSupportPath(std::string* out) {
  if (out) *out = wsys::AppSupportFolder();
}

void IGraphicsMac::PickFile(std::string* file, int action, std::string* folder,
                            const char* extensions) {
  if (!file) return;
  // Without an open editor no panel is shown, and the empty name reads as a cancelled choice.
  if (!IsEditorWindowOpen()) {
    file->clear();
    return;
  }
  wsys::PanelShown panel;
  panel.save = action == 1;
  // Read before file is cleared below, since the same string carries the suggested name in and the
  // chosen path out.
  panel.defaultName = *file;
  std::string start = folder ? *folder : std::string();
  if (start.empty()) {
    start = "~/Desktop";
    // The caller gets the short form with the tilde; only the panel gets the expanded path.
    if (folder) *folder = start;
  }
  panel.startFolder = wsys::ExpandTilde(start);
  file->clear();
  // Splits the extensions at blanks; an empty piece is skipped, so "wav  aif" with two blanks
  // still gives two types.
  for (const char* p = extensions ? extensions : ""; *p;) {
    const char* e = std::strchr(p, ' ');
    const std::size_t n = e ? static_cast<std::size_t>(e - p) : std::strlen(p);
    if (n) panel.types.emplace_back(p, n);
    p += n;
    if (*p == ' ') ++p;
  }
  const std::optional<std::string> chosen = wsys::SystemServices().RunPanel(panel);
  // On cancel file stays empty, and folder keeps the start folder.
  if (!chosen || chosen->empty()) return;
  *file = wsys::ExpandTilde(*chosen);
  if (folder) {
    const std::size_t slash = file->rfind('/');
    *folder = (slash == std::string::npos ? std::string() : file->substr(0, slash)) + "/";
  }
}

bool IGraphicsMac::ChooseColor(IColor* inOut, const char*) {
  if (!inOut) return false;
  // Scales 0..255 to 0..65535 and back, cutting off fractions: 255 becomes 65535, while a returned
  // 65534 becomes 254. Alpha is left as it was.
  wsys::Rgb16 start{static_cast<int>(inOut->R / 255.0 * 65535.0),
                    static_cast<int>(inOut->G / 255.0 * 65535.0),
                    static_cast<int>(inOut->B / 255.0 * 65535.0)};
  const std::optional<wsys::Rgb16> c = wsys::SystemServices().GetColor("Select Color", start);
  if (!c) return false;
  inOut->R = static_cast<int>(c->r / 65535.0 * 255.0);
  inOut->G = static_cast<int>(c->g / 65535.0 * 255.0);
  inOut->B = static_cast<int>(c->b / 65535.0 * 255.0);
  return true;
}

namespace {
// Whether text can be an address: printable ASCII without blanks or the characters an
// address may not hold unescaped.
bool FormsAddress(const char* text) {
  if (!text || !*text) return false;
  // Bytes from 0x7F up are refused as well, so an accented letter must arrive percent-escaped.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    if (*p <= 0x20 || *p >= 0x7F || std::strchr("\"<>\\^`{|}", *p)) return false;
  return true;
}
}  // namespace

bool IGraphicsMac::OpenURL(const char* url) {
  if (!url) return false;
  // Text containing "http" is opened as an address, provided it passes the check; anything else is
  // opened as a file path with the tilde expanded.
  if (std::strstr(url, "http")) {
    if (!FormsAddress(url)) return false;
    return wsys::SystemServices().OpenURL(url, false);
  }
  if (!*url) return false;
  return wsys::SystemServices().OpenURL(wsys::ExpandTilde(url), true);
}

std::unique_ptr<kvimg::Bitmap> IGraphicsMac::LoadPlatformBitmap(int, const char* name) {
  // The image is found by name alone; the ID is not used.
  return LoadPNGFromBundle(mBundleID.c_str(), name);
}

// ---- Free functions ----

std::unique_ptr<kvimg::Bitmap> LoadPNGFromBundle(const char* bundleID, const char* name) {
  if (!name) return nullptr;
  const std::string n = name;
  const std::size_t dot = n.rfind('.');
  const std::string ext = dot == std::string::npos ? n : n.substr(dot + 1);
  // Only the ending png is accepted, in either case, so "knob.PNG" passes and "knob.jpg" gives
  // null before the bundle is searched.
  if (ext.size() != 3 || std::tolower(static_cast<unsigned char>(ext[0])) != 'p' ||
      std::tolower(static_cast<unsigned char>(ext[1])) != 'n' ||
      std::tolower(static_cast<unsigned char>(ext[2])) != 'g')
    return nullptr;
  wsys::Bundle b;
  if (!wsys::FindBundle(bundleID ? bundleID : "", reinterpret_cast<const void*>(&LoadPNGFromBundle),
                        &b))
    return nullptr;
  // Folders in the name are ignored: the resource is looked up by its last component.
  const std::size_t slash = n.rfind('/');
  // "img/knob.png" is looked up as "knob.png"; a name ending in a slash leaves nothing and gives
  // null.
  const std::string base = n.substr(slash == std::string::npos ? 0 : slash + 1);
  if (base.empty() || b.resourceFolder.empty()) return nullptr;
  return kvimg::LoadPng(b.resourceFolder + "/" + base);
}

void GetUserAppSupportPath(std::string* out) {
  if (out) *out = wsys::AppSupportFolder();
}

void CreateFolderIfMissing(std::string* path) {
  if (!path || path->empty()) return;
  struct stat st {};
  // Whatever already exists at the path, file or folder, is left alone.
  if (stat(path->c_str(), &st) != 0) wsys::MakeFolders(*path);
}
