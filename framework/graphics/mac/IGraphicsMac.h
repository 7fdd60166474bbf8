#pragma once
// IGraphicsMac: the editor object the plug-in creates. It implements the editor core's
// platform operations over the window system: the screen blit, PNG images from the bundle's
// resources, alerts, popup menus and text entry through the open view, open and save panels,
// the colour picker, web pages, standard folders and the cursor. It owns at most one view:
// the Carbon view of the host route, or (never on that route) a Cocoa view.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/IGraphics.h"
#include "framework/plug/IEditorTeardown.h"

class IGraphicsCarbon;

class IGraphicsMac : public IGraphics, public IEditorTeardown {
 public:
  IGraphicsMac(IPlugBase* plug, int width, int height, int fps = 0);
  ~IGraphicsMac() override;

  // ---- IGraphics ----
  bool BlitToScreen(IRECT* area) override;
  void EndUserInput() override;
  bool Resize(int width, int height, int mode) override;
  bool IsEditorWindowOpen() override;
  const char* GetGUIAPI() override;
  int ShowAlertBox(const char* text, const char* caption, int type) override;
  IPopupMenu* CreateIPopupMenu(IPopupMenu* menu, IRECT* rect) override;
  void CreateTextEntry(IControl* control, IText* text, IRECT* rect, const char* str,
                       IParam* param) override;
  void GetExecutablePath(std::string* out) override;
  void GetPluginFolderPath(std::string* out) override;
  void GetDesktopPath(std::string* out) override;
  void GetAppSupportPath(std::string* out) override;
  void PickFile(std::string* file, int action, std::string* folder,
                const char* extensions) override;
  bool ChooseColor(IColor* inOut, const char* prompt = nullptr) override;
  bool OpenURL(const char* url) override;
  void* OpenInCocoaView(void* parentView) override;
  void* OpenInCarbonWindow(void* window, void* parentControl, short x, short y) override;
  void EmbedCocoaInCarbonWindow(void* window) override;
  void RemoveCocoaFromCarbonWindow() override;
  void CloseEditorWindow() override;
  void* GetWindow() override { return mCocoaView; }
  void* GetNullWindow() override { return nullptr; }
  void UpdateFPS(int fps) override;
  void SetCursorKind(int kind) override;
  void SetWindowTransparency(int alpha) override;
  void HideMouseCursor() override;
  void ShowMouseCursor() override;
  void RefreshTooltips() override;
  std::unique_ptr<kvimg::Bitmap> LoadPlatformBitmap(int id, const char* name) override;

  // ---- What the host adapter asks before it deletes the plug-in ----
  void CloseEditorView() override { CloseEditorWindow(); }
  void StopWorkerThread() override { StopIdleThread(); }

  IGraphicsCarbon* CarbonView() const { return mCarbonView; }

  // ---- Members ----
  IGraphicsCarbon* mCarbonView = nullptr;  // owned
  void* mCocoaView = nullptr;              // never set on the host route
  std::string mBundleID;
  bool mColorSpace = false;  // the blit's colour space is made on the first blit
  std::vector<std::uint32_t> mBlitBuffer;  // the editor at double resolution
  std::vector<IRECT> mBlitAreas;           // of a blit: the areas it draws
  void* mHostWindow = nullptr;
};

// Reads the PNG image `name` from the resources of the bundle bundleID: only names whose
// extension is "png" (any case); folders in name are ignored. Null when it cannot be read.
std::unique_ptr<kvimg::Bitmap> LoadPNGFromBundle(const char* bundleID, const char* name);
// The user's application-support folder, without an editor.
void GetUserAppSupportPath(std::string* out);
// Makes the folder (and missing parents) when it does not exist, readable and writable by
// its owner only; the process umask is left alone. Reports nothing.
void CreateFolderIfMissing(std::string* path);
