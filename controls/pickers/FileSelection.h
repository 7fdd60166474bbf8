#pragma once
// FileSelection: what the two file selectors share, the file they choose and the click
// protocol with the plug-in. A click sends the before-dialog command (it may propose a name in
// mFileName), runs the editor's file dialog, then always sends the after-dialog command, which
// reads mFileName: the chosen file's full path, or empty after a cancelled dialog. The selectors
// write no file themselves.
#include <string>

class IControl;

class FileSelection {
 public:
  enum Action { kOpenDialog = 0, kSaveDialog = 1 };
  enum State { kNeverClicked = 0, kDialogOpen = 1, kDialogClosed = 2 };

  // A null directory or extension leaves the string empty. beforeCommand -1: none.
  FileSelection(int afterCommand, int beforeCommand, int action, const char* directory,
                const char* extension);
  virtual ~FileSelection() = default;

  // The click protocol of the control that owns this selection (its plug-in and editor).
  // Nothing without a plug-in or an editor.
  void RunClick(IControl& control);

  std::string mDirectory;   // where the dialog opens; after a confirmed one the file's folder + "/"
  std::string mFileName;    // proposed name on the way in, chosen full path (or empty) on the way out
  std::string mExtension;   // file types without the dot, separated by " "
  int mAction = kOpenDialog;   // kSaveDialog: save dialog; any other value: open dialog
  int mSelectorState = kNeverClicked;
  int mAfterCommand = -1;   // always sent after the dialog
  int mBeforeCommand = -1;  // sent before the dialog; -1: none
};
