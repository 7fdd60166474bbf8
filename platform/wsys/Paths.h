#pragma once
// Folders of the window-system stand-in: the user's application-support and desktop folders
// (XDG rules), "~" expansion, folder creation, and the bundles whose resources the editor reads
// (a registered bundle, or the folder of the module the code was loaded from).
#include <string>

namespace wsys {

// "~" or "~/..." becomes the home folder; other texts are returned unchanged.
std::string ExpandTilde(const std::string& path);
std::string HomeFolder();
// $XDG_DATA_HOME when set to an absolute path (a leading ~/ expanded), else ~/.local/share
// (no trailing "/").
std::string AppSupportFolder();
// The XDG desktop folder ($XDG_DESKTOP_DIR, else the user-dirs file), else ~/Desktop when it
// exists, else the home folder (no trailing "/").
std::string DesktopFolder();

// Makes the folder and any missing parents with mode 0700 (the process umask is never
// changed); true when the folder exists afterwards.
bool MakeFolders(const std::string& path);

struct Bundle {
  std::string resourceFolder;  // where the images are
  std::string executablePath;  // the module file
};
// Registers (or replaces) a bundle under an identifier.
void RegisterBundle(const std::string& id, const Bundle& bundle);
void UnregisterBundle(const std::string& id);
// The bundle of that identifier; an unregistered one is the module that holds `codeAddress`
// (its folder holds the resources). False when neither is known.
bool FindBundle(const std::string& id, const void* codeAddress, Bundle* out);

}  // namespace wsys
